#pragma once

// Starting an asynchronous operation of the core and waiting for its completion, while checking the
// completion contract: called once, and not before the operation has returned.

#include "core/async/Outcome.h"

#include <QTest>

#include <memory>
#include <optional>
#include <utility>

namespace corvane::test {

template <typename T> struct Delivery
{
    std::optional<core::Outcome<T>> outcome; // the last outcome delivered
    int calls = 0;
    bool early = false; // delivered while the operation was still running

    bool arrived() const { return calls > 0; }
    // Delivered exactly once, after the operation returned.
    bool keptContract() const { return calls == 1 && !early; }
    bool ok() const { return outcome && outcome->ok(); }
    QString failureMessage() const { return outcome && !outcome->ok() ? outcome->failure().message : QString(); }
};

// Starts an operation: `start` receives the completion. Does not wait.
template <typename T, typename Start> std::shared_ptr<Delivery<T>> begin(Start&& start)
{
    auto delivery = std::make_shared<Delivery<T>>();
    auto returned = std::make_shared<bool>(false);
    std::forward<Start>(start)(core::Completion<T>([delivery, returned](core::Outcome<T> outcome) {
        ++delivery->calls;
        delivery->early = delivery->early || !*returned;
        delivery->outcome.emplace(std::move(outcome));
    }));
    *returned = true;
    return delivery;
}

// Runs the event loop until the delivery arrives or five seconds pass; true when it arrived.
template <typename T> bool wait(const std::shared_ptr<Delivery<T>>& delivery)
{
    return QTest::qWaitFor([&delivery] { return delivery->arrived(); }, 5000);
}

// Starts an operation and waits for its completion.
template <typename T, typename Start> std::shared_ptr<Delivery<T>> await(Start&& start)
{
    std::shared_ptr<Delivery<T>> delivery = begin<T>(std::forward<Start>(start));
    wait(delivery);
    return delivery;
}

} // namespace corvane::test
