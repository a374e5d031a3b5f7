// corvane: the desktop program. It takes no arguments of its own and reads no environment
// variables of its own; it runs until Quit is chosen in the tray (or the platform asks it to quit:
// SIGTERM, SIGINT or the session's quit request), and exits with status 0 then. A start-up failure
// ends it with a message and status 1.
//
// The window is drawn by Qt Quick's software renderer unless QT_QUICK_BACKEND chooses another:
// flat cards need no GPU pipeline, and a GL stack on a software rasteriser costs tens of MiB and
// keeps a core busy while anything animates.

#include "engine/regex/Regex.h"
#include "shell/app/QuitOnSignals.h"
#include "shell/app/ShellApplication.h"
#include "shell/app/SingleInstance.h"

#include <QApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>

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

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    core::Outcome<shell::Manifest> manifest = shell::Manifest::load();
    if (!manifest.ok())
        return fatal(QStringLiteral("Cannot read the manifest: ") + manifest.failure().message);
    QApplication::setApplicationName(manifest.value().productName);
    QApplication::setApplicationVersion(manifest.value().version);
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    // Claimed before anything else starts, so two launches at once never both run.
    shell::SingleInstance instance(manifest.value().identifier);
    if (instance.claim() == shell::SingleInstance::Role::Other)
        return 0;

    if (!regex::Regex::jitAvailable())
        return fatal(QStringLiteral("The regular-expression JIT compiler is not available"));

    shell::QuitOnSignals quitOnSignals;
    shell::ShellApplication program(std::move(manifest.value()));
    const core::Outcome<void> started = program.start();
    if (!started.ok())
        return fatal(started.failure().message);
    instance.onActivate([&program] { program.bringForward(); });

    return QApplication::exec();
}
