#pragma once

// The program's own main window. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

namespace corvane::core {

class WindowFacility
{
public:
    virtual ~WindowFacility() = default;

    virtual void show(Completion<void> done) = 0;
    virtual void setFocus(Completion<void> done) = 0;
};

} // namespace corvane::core
