// corvane: the desktop program. Its one argument, `--hidden` (written into the autostart entry),
// starts it in the tray with its window hidden; `--help` and `--version` print the usage or the
// version and exit with status 0; any other argument is a usage error (status 2). Of
// the environment it reads only the session's displays, to choose the Qt platform (see
// QtPlatformChoice.h), and QT_QUICK_BACKEND; it runs until Quit is chosen in the tray (or the
// platform asks it to quit: SIGTERM, SIGINT or the session's quit request), and exits with status 0
// then. A start-up failure ends it with a message and status 1. Before anything else it turns off
// core dumps and outside access to its memory (ProcessHardening.h).
//
// The window is drawn by Qt Quick's software renderer unless QT_QUICK_BACKEND chooses another:
// flat cards need no GPU pipeline, and a GL stack on a software rasteriser costs tens of MiB and
// keeps a core busy while anything animates.

#include "core/BuildConfig.h"
#include "engine/regex/Regex.h"
#include "shell/app/ProcessHardening.h"
#include "shell/app/QtPlatformChoice.h"
#include "shell/app/QuitOnSignals.h"
#include "shell/app/ShellApplication.h"
#include "shell/app/SingleInstance.h"

#include <QApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace {

int fatal(const QString& message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    return 1;
}

using WindowAtStart = corvane::shell::ShellApplication::WindowAtStart;

constexpr char USAGE[] = "usage: corvane [--hidden]\n"
                         "  --hidden   start in the tray without showing the window (as at login)\n"
                         "  --help     print this help and exit\n"
                         "  --version  print the version and exit\n";

// What the command line asks for: run (with the window shown or hidden), or end at once with a
// status.
struct Arguments
{
    std::optional<WindowAtStart> run;
    int exitStatus = 0;
};

// Read before Qt sees the arguments, so that none of Qt's own options slips through either.
Arguments parseArguments(int argc, char** argv)
{
    if (argc <= 1)
        return { WindowAtStart::Shown };
    if (argc == 2 && std::strcmp(argv[1], "--hidden") == 0)
        return { WindowAtStart::Hidden };
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return {};
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvane %s\n", qUtf8Printable(QString::fromUtf16(corvane::core::VERSION)));
        return {};
    }
    const char* offending = argc == 2 || std::strcmp(argv[1], "--hidden") != 0 ? argv[1] : argv[2];
    std::fprintf(stderr, "corvane: unexpected argument \"%s\"\n%s", offending, USAGE);
    return { std::nullopt, 2 };
}

} // namespace

int main(int argc, char** argv)
{
    using namespace corvane;
    shell::hardenProcess();

    const Arguments arguments = parseArguments(argc, argv);
    if (!arguments.run)
        return arguments.exitStatus;
    const std::optional<WindowAtStart> windowAtStart = arguments.run;

    shell::chooseQtPlatform();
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
    const core::Outcome<void> started = program.start(*windowAtStart);
    if (!started.ok())
        return fatal(started.failure().message);
    instance.onActivate([&program] { program.bringForward(); });
#if defined(__GLIBC__)
    // Every scan allocates and frees a few buffers of up to 400 KB (a 200 KB text in UTF-16 and its
    // copies) on worker threads. After the first such buffer is freed, glibc would raise its mmap
    // threshold past that size and serve the next ones from the threads' heaps, where freed space
    // stays with the process while anything allocated later sits above it. A fixed threshold maps
    // each large buffer on its own and gives it back when it is freed. Set once start-up is done:
    // start-up's own large allocations are quicker served from the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

    return QApplication::exec();
}
