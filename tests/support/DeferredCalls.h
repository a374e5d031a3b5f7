#pragma once

// DeferredCalls: how a fake facility completes its operations. In the automatic mode a completion is
// queued on the event loop, like a real facility's; in the manual mode it waits until the test calls
// completeNext(), so a test can hold an operation open and check what happens meanwhile. Switching
// back to automatic leaves what is pending for completeNext(). Completions still queued when the fake
// goes away are dropped.

#include <QObject>

#include <deque>
#include <functional>

namespace corvane::test {

class DeferredCalls
{
public:
    void setManual(bool manual) { m_manual = manual; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    // Completes the oldest pending operation; false when none is pending.
    bool completeNext()
    {
        if (m_pending.empty())
            return false;
        std::function<void()> call = std::move(m_pending.front());
        m_pending.pop_front();
        call();
        return true;
    }

    void defer(std::function<void()> call)
    {
        if (m_manual)
            m_pending.push_back(std::move(call));
        else
            QMetaObject::invokeMethod(&m_context, std::move(call), Qt::QueuedConnection);
    }

private:
    QObject m_context; // queued completions die with it
    bool m_manual = false;
    std::deque<std::function<void()>> m_pending;
};

} // namespace corvane::test
