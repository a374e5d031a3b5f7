#pragma once

// Opens an address with the system's default handler. Completions follow the contract of
// core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>

namespace corvane::core {

class LinkFacility
{
public:
    virtual ~LinkFacility() = default;

    // Fails for an address outside the program's link scope.
    virtual void openUrl(const QString& url, Completion<void> done) = 0;
};

} // namespace corvane::core
