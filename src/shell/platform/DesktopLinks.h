#pragma once

// DesktopLinks: the link-opening facility. An address opens with the system's default handler only
// when the program's link scope (a regular expression; \w is ASCII there) matches the whole address.
// Failures never repeat the address: it may be anything the page was given.

#include "core/platform/LinkFacility.h"

#include <QRegularExpression>

namespace corvane::shell {

class DesktopLinks final : public core::LinkFacility
{
public:
    explicit DesktopLinks(const QString& scopePattern);

    // Whether the address lies within the link scope.
    bool inScope(const QString& url) const;

    void openUrl(const QString& url, core::Completion<void> done) override;

private:
    QRegularExpression m_scope; // an invalid pattern admits nothing
};

} // namespace corvane::shell
