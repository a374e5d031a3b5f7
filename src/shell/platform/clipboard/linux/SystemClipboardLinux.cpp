#include "shell/platform/clipboard/SystemClipboard.h"
#include "shell/platform/clipboard/qt/QtClipboard.h"
#include "shell/platform/clipboard/wayland/WaylandClipboard.h"
#include "shell/platform/clipboard/x11/X11Clipboard.h"

#include <QGuiApplication>
#include <QtDebug>

namespace corvane::shell {

SystemClipboard openSystemClipboard()
{
    const QString platform = QGuiApplication::platformName();
    QString whyNot;
    if (platform == u"xcb") {
        if (auto x11 = X11Clipboard::connect(&whyNot)) {
            X11Clipboard* connection = x11.get(); // owned by the facility, which outlives the call
            return { std::move(x11), {}, [connection] { connection->handOverToManager(); } };
        }
        // Qt's own clipboard still sees the X11 selection, reading it on the GUI thread.
        qWarning().noquote()
            << QStringLiteral("The X11 clipboard connection failed (%1); using Qt's clipboard").arg(whyNot);
        return { std::make_unique<QtClipboard>(), {} };
    }
    if (platform == u"wayland") {
        if (auto wayland = WaylandClipboard::connect(&whyNot))
            return { std::move(wayland), {} };
        // Qt's clipboard follows the selection only while one of our windows has the focus.
        return {
            std::make_unique<QtClipboard>(),
            QStringLiteral("a Wayland session with no way to follow the clipboard in the background (%1)").arg(whyNot)
        };
    }
    // offscreen, minimal and platforms we do not know: Qt's clipboard.
    return { std::make_unique<QtClipboard>(), {} };
}

} // namespace corvane::shell
