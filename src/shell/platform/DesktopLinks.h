#pragma once

// DesktopLinks: the link-opening facility. An address opens with the system's default handler only
// when the program's link scope (a regular expression; \w is ASCII there) matches the whole address.
// Failures never repeat the address: it may be anything the page was given.
//
// On Linux the handler is the desktop's opener program (`xdg-open`), run directly so that its
// failure (no browser, no handler for the scheme) is seen: Qt's own path only starts it and
// reports success. An opener that is still running after OPENER_GRACE_MS has handed the address
// to a program that runs in the foreground (a browser started on the spot): that counts as opened,
// and the opener is left to finish on its own. Without an opener program, Qt's handler serves.

#include "core/platform/LinkFacility.h"

#include <QRegularExpression>
#include <QString>

namespace corvane::shell {

class DesktopLinks final : public core::LinkFacility
{
public:
    static constexpr int OPENER_GRACE_MS = 5000;

    // The opener program found on PATH where the platform has one (`xdg-open` on Linux); empty
    // otherwise.
    static QString systemOpener();

    // `opener` empty: Qt's default handler opens addresses.
    explicit DesktopLinks(const QString& scopePattern, QString opener = systemOpener());

    // Whether the address lies within the link scope.
    bool inScope(const QString& url) const;

    void openUrl(const QString& url, core::Completion<void> done) override;

private:
    QRegularExpression m_scope; // an invalid pattern admits nothing
    QString m_opener;
};

} // namespace corvane::shell
