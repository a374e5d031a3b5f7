/*
 * Turns a termination signal into an ordinary quit: the handler writes a byte to a socket pair,
 * and a notifier on the other end quits from the event loop.
 */
#include "shell/app/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#endif

namespace corvane::shell {

#if defined(Q_OS_UNIX)

namespace {

constexpr std::array<int, 2> QUIT_SIGNALS { SIGTERM, SIGINT };
int g_pipe[2] = { -1, -1 }; // [0] read by the event loop, [1] written by the handler

void onQuitSignal(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent)
    : QObject(parent)
{
    // On failure m_notifier stays null and the signals keep their handling; the destructor relies
    // on that.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [] {
        char bytes[16];
        // Drains every queued byte; the socket is non-blocking, so the loop ends when it is empty.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : QUIT_SIGNALS)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first, so none writes to a closed descriptor.
    for (const int signal : QUIT_SIGNALS)
        ::signal(signal, SIG_DFL);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

#else

QuitOnSignals::QuitOnSignals(QObject* parent)
    : QObject(parent)
{
}

QuitOnSignals::~QuitOnSignals() = default;

#endif

} // namespace corvane::shell
