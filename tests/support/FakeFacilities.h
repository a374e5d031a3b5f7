#pragma once

// Fakes of the shell's facilities for logic tests of the core and the view models, one per facility.
// Each records what it was asked, answers as the test scripts it (failures included) and completes
// through DeferredCalls, so a test decides when an operation ends.

#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/platform/EventFacility.h"
#include "core/platform/LinkFacility.h"
#include "core/platform/NotificationFacility.h"
#include "core/platform/StartAtLoginFacility.h"
#include "core/platform/WindowFacility.h"
#include "support/DeferredCalls.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::test {

using core::Completion;
using core::Failure;
using core::Outcome;

// A clock that moves only when the test says so; its timers fire as `advance` passes their time.
class FakeClock final : public core::Clock
{
public:
    qint64 now = 1'800'000'000'000;
    qint64 nowMs() const override { return now; }

    std::unique_ptr<core::ClockTimer> makeTimer(int intervalMs, core::TimerRepeat repeat,
                                                std::function<void()> onTimeout) const override
    {
        return std::make_unique<Timer>(*this, intervalMs, repeat, std::move(onTimeout));
    }

    // Moves the clock on by `ms`: each timer due on the way fires at its own time, earliest first (a
    // repeating one as often as its interval fits), and the clock ends `ms` later.
    void advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            const auto due
                = std::min_element(m_timers->list.begin(), m_timers->list.end(), [](const Timer* a, const Timer* b) {
                      return a->due.value_or(INT64_MAX) < b->due.value_or(INT64_MAX);
                  });
            if (due == m_timers->list.end() || !(*due)->due || *(*due)->due > end)
                break;
            Timer& timer = **due;
            now = std::max(now, *timer.due); // a timer left behind by a jump of `now` fires late
            if (timer.repeat == core::TimerRepeat::Repeating)
                *timer.due += std::max(1, timer.intervalMs);
            else
                timer.due.reset();
            const std::function<void()> onTimeout = timer.onTimeout; // the call may destroy the timer
            onTimeout();
        }
        now = end;
    }

    // Timers started and not yet fired (a repeating one: not stopped).
    int activeTimers() const
    {
        return int(std::count_if(m_timers->list.begin(), m_timers->list.end(),
                                 [](const Timer* t) { return t->due.has_value(); }));
    }

    FakeClock() = default;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    ~FakeClock() override { m_timers->clock = nullptr; }

private:
    struct Timer;
    struct Timers
    {
        explicit Timers(const FakeClock* owner)
            : clock(owner)
        {
        }
        const FakeClock* clock;
        std::vector<Timer*> list;
    };

    struct Timer final : core::ClockTimer
    {
        Timer(const FakeClock& owner, int interval, core::TimerRepeat repeats, std::function<void()> call)
            : timers(owner.m_timers)
            , intervalMs(interval)
            , repeat(repeats)
            , onTimeout(std::move(call))
        {
            timers->list.push_back(this);
        }
        ~Timer() override { std::erase(timers->list, this); }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        void start() override
        {
            if (timers->clock)
                due = timers->clock->now + intervalMs;
        }
        void stop() override { due.reset(); }
        bool isActive() const override { return due.has_value(); }
        void setInterval(int interval) override { intervalMs = interval; }

        const std::shared_ptr<Timers> timers; // kept: a timer may outlive its clock
        int intervalMs;
        const core::TimerRepeat repeat;
        const std::function<void()> onTimeout;
        std::optional<qint64> due;
    };

    std::shared_ptr<Timers> m_timers = std::make_shared<Timers>(this);
};

class FakeClipboard final : public core::ClipboardFacility, public DeferredCalls
{
public:
    // What the clipboard holds when a read completes: a text, or no text at all (an image, nothing).
    std::optional<QString> content;
    std::optional<Failure> writeFailure; // every write fails with it while set
    // The change counter, for a clipboard that has one; a write moves it, as a new owner would.
    std::optional<quint64> counter;
    int reads = 0;
    QStringList writes;

    // What the system allows, as the facility reports it.
    core::ClipboardAccess allowed;

    std::optional<quint64> changeCount() const override { return counter; }
    core::ClipboardAccess access() const override { return allowed; }

    // Announcing changes as they happen, as a clipboard connection told of them does: set
    // `announces`, then `copy` moves the counter and calls the watchers.
    bool announces = false;
    std::vector<std::weak_ptr<std::function<void()>>> watchers;
    std::shared_ptr<void> watchChanges(std::function<void()> changed) override
    {
        if (!announces)
            return nullptr;
        auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
        watchers.push_back(watcher);
        return watcher;
    }
    int liveWatchers() const
    {
        return int(std::count_if(watchers.begin(), watchers.end(), [](const auto& w) { return !w.expired(); }));
    }
    // Another program copies `text`: the counter moves and every watcher hears of it.
    void copy(const QString& text)
    {
        content = text;
        if (counter)
            ++*counter;
        for (const auto& watcher : watchers)
            if (const auto held = watcher.lock())
                (*held)();
    }

    void readClipboardText(qsizetype limit, Completion<core::ClipboardText> done) override
    {
        ++reads;
        defer([this, limit, begun = counter, done = std::move(done)] {
            if (!content) {
                done(Failure::error(QStringLiteral("The clipboard holds no text")));
                return;
            }
            core::ClipboardText read { *content, content->size() > limit, begun };
            if (read.tooLarge)
                read.text.truncate(limit + 1);
            done(std::move(read));
        });
    }

    void writeClipboardText(const QString& text, Completion<void> done) override
    {
        defer([this, text, done = std::move(done)] {
            if (writeFailure) {
                done(*writeFailure);
                return;
            }
            writes.append(text);
            content = text;
            if (counter)
                ++*counter;
            done({});
        });
    }
};

class FakeNotifications final : public core::NotificationFacility, public DeferredCalls
{
public:
    QString state = QStringLiteral("granted");             // what permissionState answers
    bool systemGrants = true;                              // what isPermissionGranted answers
    std::optional<Failure> stateFailure;                   // permissionState fails with it while set
    QString stateAfterRequest = QStringLiteral("granted"); // what a request answers, and the state after it
    std::optional<Failure> requestFailure;                 // requestPermission fails with it while set
    std::optional<Failure> sendFailure;                    // sendNotification fails with it while set
    QList<std::pair<QString, QString>> sent;               // title, body
    QStringList calls;                                     // every facility call, by the function's name

    void permissionState(Completion<QString> done) override
    {
        calls.append(QStringLiteral("permissionState"));
        defer([this, done = std::move(done)] { stateFailure ? done(*stateFailure) : done(state); });
    }
    void isPermissionGranted(Completion<bool> done) override
    {
        calls.append(QStringLiteral("isPermissionGranted"));
        defer([this, done = std::move(done)] { done(systemGrants); });
    }
    void requestPermission(Completion<QString> done) override
    {
        calls.append(QStringLiteral("requestPermission"));
        defer([this, done = std::move(done)] {
            if (requestFailure) {
                done(*requestFailure);
                return;
            }
            state = stateAfterRequest;
            done(state);
        });
    }
    // Detection notifications: whether each offered "Copy Safe" (their title and body go to `sent`).
    QList<bool> offeredCopySafe;
    std::function<void(core::NotificationAction)> actionHandler;
    void sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                   Completion<void> done) override
    {
        calls.append(QStringLiteral("sendDetectionNotification"));
        offeredCopySafe.append(offerCopySafe);
        defer([this, title, body, done = std::move(done)] {
            if (sendFailure) {
                done(*sendFailure);
                return;
            }
            sent.append({ title, body });
            done({});
        });
    }
    void setActionHandler(std::function<void(core::NotificationAction)> handler) override
    {
        actionHandler = std::move(handler);
    }
    // The user chose `action` on the last detection notification.
    void invoke(core::NotificationAction action)
    {
        if (actionHandler)
            actionHandler(action);
    }
    void sendNotification(const QString& title, const QString& body, Completion<void> done) override
    {
        calls.append(QStringLiteral("sendNotification"));
        defer([this, title, body, done = std::move(done)] {
            if (sendFailure) {
                done(*sendFailure);
                return;
            }
            sent.append({ title, body });
            done({});
        });
    }
};

class FakeWindow final : public core::WindowFacility, public DeferredCalls
{
public:
    std::optional<Failure> failure;
    QStringList calls; // "show", "setFocus"

    void show(Completion<void> done) override { record(QStringLiteral("show"), std::move(done)); }
    void setFocus(Completion<void> done) override { record(QStringLiteral("setFocus"), std::move(done)); }

private:
    void record(const QString& call, Completion<void> done)
    {
        calls.append(call);
        defer([this, done = std::move(done)] { failure ? done(*failure) : done({}); });
    }
};

class FakeLinks final : public core::LinkFacility, public DeferredCalls
{
public:
    std::optional<Failure> failure; // every opening fails with it while set
    QStringList asked;              // every address asked for
    QStringList opened;             // the addresses whose opening succeeded

    void openUrl(const QString& url, Completion<void> done) override
    {
        asked.append(url);
        defer([this, url, done = std::move(done)] {
            if (failure) {
                done(*failure);
                return;
            }
            opened.append(url);
            done({});
        });
    }
};

class FakeStartAtLogin final : public core::StartAtLoginFacility, public DeferredCalls
{
public:
    bool enabled = false;
    std::optional<Failure> setFailure; // every change fails with it while set
    QString note;                      // what stateNote answers

    QString stateNote() const override { return note; }
    void isEnabled(Completion<bool> done) override
    {
        defer([this, done = std::move(done)] { done(enabled); });
    }
    void setEnabled(bool on, Completion<void> done) override
    {
        defer([this, on, done = std::move(done)] {
            if (setFailure) {
                done(*setFailure);
                return;
            }
            enabled = on;
            done({});
        });
    }
};

class FakeEvents final : public core::EventFacility, public DeferredCalls
{
public:
    // Delivers an event to its listeners at once, as the shell's bus would on its turn.
    void emitEvent(const QString& event, const QJsonValue& payload = QJsonValue::Null)
    {
        const auto listeners = m_listeners; // a handler may unsubscribe
        for (const auto& [id, listener] : listeners.asKeyValueRange())
            if (listener.first == event)
                listener.second(payload);
    }

    int listenerCount(const QString& event) const
    {
        int count = 0;
        for (const auto& listener : m_listeners)
            count += listener.first == event;
        return count;
    }

    void listen(const QString& event, core::EventHandler handler, Completion<core::Unsubscribe> done) override
    {
        defer([this, event, handler = std::move(handler), done = std::move(done)] {
            const int id = ++m_lastId;
            m_listeners.insert(id, { event, handler });
            done(core::Unsubscribe([this, id] { m_listeners.remove(id); }));
        });
    }

private:
    int m_lastId = 0;
    QMap<int, std::pair<QString, core::EventHandler>> m_listeners;
};

} // namespace corvane::test
