// corvane: the desktop program. It takes no arguments of its own and reads no environment
// variables of its own; it runs until Quit is chosen in the tray (or the platform asks it to quit),
// and exits with status 0 then. A start-up failure ends it with a message and status 1.

#include "engine/regex/Regex.h"
#include "shell/app/ShellApplication.h"
#include "shell/app/SingleInstance.h"
#include "shell/platform/clipboard/QtPlatformChoice.h"

#include <QApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace {

int fatal(const QString& message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace corvane;

    shell::chooseQtPlatform();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    core::Outcome<shell::Manifest> manifest = shell::Manifest::load();
    if (!manifest.ok())
        return fatal(QStringLiteral("Cannot read the manifest: ") + manifest.failure().message);
    QApplication::setApplicationName(manifest.value().productName);
    QApplication::setApplicationVersion(manifest.value().version);
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    if (!regex::Regex::jitAvailable())
        return fatal(QStringLiteral("The regular-expression JIT compiler is not available"));

    shell::SingleInstance instance(manifest.value().identifier);
    if (instance.signalRunningInstance())
        return 0;

    shell::ShellApplication program(std::move(manifest.value()));
    const core::Outcome<void> started = program.start();
    if (!started.ok())
        return fatal(started.failure().message);
    instance.listen([&program] { program.bringForward(); });

    return QApplication::exec();
}
