/*
 * Runs a loop on its own thread that alternates between queued commands and one turn of the
 * derived class's connection. Other threads append to a locked list and write to an eventfd, which
 * ends the wait in `serve`. Reads become commands too, so the read queue is touched by the worker
 * thread alone and needs no lock. Results go back as queued calls on the context object.
 */
#include "shell/platform/clipboard/ClipboardWorker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace corvane::shell {

ClipboardWorker::ClipboardWorker()
    : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ClipboardWorker::~ClipboardWorker()
{
    // The thread has been stopped by the derived class, whose `serve` it would otherwise still run.
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void ClipboardWorker::start()
{
    // `run` makes virtual calls, so start only once the most derived object is fully constructed.
    m_thread = std::thread([this] { run(); });
}

void ClipboardWorker::stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the wake-up, so the loop that wakes already sees it.
    m_stopping.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
}

void ClipboardWorker::post(std::function<void()> command)
{
    {
        const std::lock_guard lock(m_commandsMutex);
        m_commands.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
}

void ClipboardWorker::read(qsizetype limit, core::Completion<ClipboardText> done)
{
    post([this, limit, done = std::move(done)]() mutable {
        m_reads.push_back(Read { std::max<qsizetype>(limit, 0), std::move(done), 0 });
        startNextRead();
    });
}

void ClipboardWorker::run()
{
    threadStarted();
    while (!m_stopping.load()) {
        runCommands();
        serve();
    }
}

void ClipboardWorker::runCommands()
{
    // Drained before the commands are taken: a command posted after this wakes the next poll.
    uint64_t count = 0;
    [[maybe_unused]] const auto drained = ::read(m_wakeFd, &count, sizeof count);
    std::vector<std::function<void()>> commands;
    {
        const std::lock_guard lock(m_commandsMutex);
        commands.swap(m_commands);
    }
    // Run without the lock, so a command may itself post. Three posts before a turn leave the
    // counter at 3; one read clears it and the swap takes all three.
    for (auto& command : commands)
        command();
}

void ClipboardWorker::selectionChanged()
{
    // Counted before announcing, so a listener that asks sees the new count.
    m_changeCount.fetch_add(1, std::memory_order_acq_rel);
    m_changes.announce(&m_context);
}

void ClipboardWorker::startNextRead()
{
    // A read that ends as it begins starts the next one itself; the loop then finds it under way.
    while (!m_reading && !m_reads.empty()) {
        if (isLost()) {
            Read read = std::move(m_reads.front());
            m_reads.pop_front();
            complete<ClipboardText>(std::move(read.done), core::Failure::error(m_lostReason));
            continue;
        }
        m_reading = true;
        m_reads.front().changeCount = changeCount();
        beginRead(m_reads.front());
    }
}

void ClipboardWorker::finishRead(core::Outcome<ClipboardText> outcome)
{
    readEnded();
    // Popped before completing and before the next read starts, since `currentRead` is the queue's
    // front.
    Read read = std::move(m_reads.front());
    m_reads.pop_front();
    m_reading = false;
    if (outcome.ok())
        outcome.value().changeCount = read.changeCount;
    complete<ClipboardText>(std::move(read.done), std::move(outcome));
    startNextRead();
}

void ClipboardWorker::connectionLost(const QString& reason)
{
    if (isLost())
        return;
    // Set first: startNextRead then fails the queue instead of beginning reads. It must not be
    // empty, or isLost stays false.
    m_lostReason = reason;
    if (m_reading)
        finishRead(core::Failure::error(reason));
    else
        startNextRead(); // fails what is queued
    onConnectionLost();
}

int ClipboardWorker::pollTimeoutMs(std::optional<SteadyClock::time_point> deadline)
{
    if (!deadline)
        return -1;
    // Rounded up: 0.4 ms left gives 1, not a busy 0. A past deadline gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

void ClipboardWorker::consider(std::optional<SteadyClock::time_point>& next, SteadyClock::time_point deadline)
{
    next = next ? std::min(*next, deadline) : deadline;
}

} // namespace corvane::shell
