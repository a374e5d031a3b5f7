#pragma once

// Outcome<T> and Completion<T>: how an asynchronous operation of the core reports back.
//
// Contract of every operation that takes a Completion:
// - the completion is called exactly once, on the GUI thread, and never before the operation has
//   returned (so a caller's state is settled before its continuation runs);
// - it carries either the value or the Failure that ended the operation;
// - it may run after the caller is gone: callers guard what they capture.

#include <QCoreApplication>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane::core {

// A failed operation as it travels to the caller that started it. Messages never carry clipboard
// text, matched text or a credential.
struct Failure
{
    QString name = QStringLiteral("Error"); // "Error", "ApiError", "NetworkError", "SyntaxError"
    QString message;
    // Set on an ApiError only: the response's HTTP status and its body's `details` member.
    int statusCode = 0;
    std::optional<QJsonValue> details;

    static Failure error(QString message)
    {
        Failure failure;
        failure.message = std::move(message);
        return failure;
    }

    // "name: message", as a console line shows a failure.
    QString toString() const { return name + QStringLiteral(": ") + message; }
};

template <typename T> class Outcome
{
public:
    Outcome(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Outcome(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    const T& value() const { return std::get<0>(m_state); }
    T& value() { return std::get<0>(m_state); }
    const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <> class Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Failure failure)
        : m_failure(std::move(failure))
    {
    }

    bool ok() const { return !m_failure; }
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

template <typename T> using Completion = std::function<void(Outcome<T>)>;

// Completes `done` with `outcome` on a later turn of the GUI thread's event loop, as the contract
// above asks of an operation that already knows its answer.
template <typename T> void completeLater(Completion<T> done, std::type_identity_t<Outcome<T>> outcome)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
        Qt::QueuedConnection);
}

} // namespace corvane::core
