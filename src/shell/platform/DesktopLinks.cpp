/*
 * Tests an address against a pattern compiled once in the constructor, passes a match to
 * QDesktopServices, and reports either result through core::completeLater.
 */
#include "shell/platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace corvane::shell {

DesktopLinks::DesktopLinks(const QString& scopePattern)
    : m_scope(QRegularExpression::anchoredPattern(scopePattern))
{
}

bool DesktopLinks::inScope(const QString& url) const
{
    return m_scope.isValid() && m_scope.match(url).hasMatch();
}

void DesktopLinks::openUrl(const QString& url, core::Completion<void> done)
{
    core::Outcome<void> outcome;
    if (!inScope(url)) {
        outcome = core::Failure::error(QStringLiteral("The address is outside the program's link scope"));
    } else {
        // Strict mode makes a malformed address invalid where the tolerant default would try to
        // correct it.
        const QUrl address(url, QUrl::StrictMode);
        if (!address.isValid() || !QDesktopServices::openUrl(address))
            outcome = core::Failure::error(QStringLiteral("The system could not open the address"));
    }
    core::completeLater(std::move(done), std::move(outcome));
}

} // namespace corvane::shell
