/*
 * Keeps a map from names to functions, filled once by the constructor, and answers each call
 * through the completion it was given. A known command is copied into a thread-pool task, which
 * runs it and passes its outcome, a value or an argument failure, to core::completeLater. An
 * unknown name needs no task, but its refusal travels back through core::completeLater too.
 */
#include "shell/commands/CommandRegistry.h"

#include <QThreadPool>

namespace corvane::shell {

namespace {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        // Leaves the switch for the shared return below, so the function has a value on every
        // path.
        break;
    }
    return QStringLiteral("undefined");
}

// The string argument `key` of `command`, or the invalid-arguments failure naming both.
core::Outcome<QString> stringArgument(const QString& command, const QJsonObject& arguments, const QString& key)
{
    const QJsonValue value = arguments.value(key);
    if (value.isString())
        return value.toString();
    // An absent key reads as Undefined, while an explicit null is a value of the wrong type:
    // {"text": null} gives "invalid type: null, expected a string".
    const QString problem = value.isUndefined()
        ? QStringLiteral("missing, expected a string")
        : QStringLiteral("invalid type: ") + typeName(value) + QStringLiteral(", expected a string");
    return core::Failure::error(QStringLiteral("Invalid arguments for command `") + command + QStringLiteral("`: key `")
                                + key + QStringLiteral("` ") + problem);
}

} // namespace

CommandRegistry::CommandRegistry()
{
    m_commands.emplace(QStringLiteral("get_clipboard_text"),
                       [](const QJsonObject&) -> core::Outcome<QJsonValue> { return QJsonValue(QString()); });
    m_commands.emplace(QStringLiteral("set_clipboard_text"), [](const QJsonObject& arguments) {
        const core::Outcome<QString> text
            = stringArgument(QStringLiteral("set_clipboard_text"), arguments, QStringLiteral("text"));
        // The text is fetched for its check alone: a missing or non-string `text` fails the
        // command.
        if (!text.ok())
            return core::Outcome<QJsonValue>(text.failure());
        return core::Outcome<QJsonValue>(QJsonValue(QJsonValue::Null));
    });
}

void CommandRegistry::invoke(const QString& name, const QJsonObject& arguments, core::Completion<QJsonValue> done)
{
    const auto found = m_commands.find(name);
    if (found == m_commands.end()) {
        core::completeLater(std::move(done),
                            core::Failure::error(QStringLiteral("Command ") + name + QStringLiteral(" not found")));
        return;
    }
    // The task holds its own copies: the registry may go away while it runs.
    QThreadPool::globalInstance()->start([command = found->second, arguments, done = std::move(done)]() mutable {
        // Moving `done` out of the capture needs the lambda to be mutable.
        core::completeLater(std::move(done), command(arguments));
    });
}

} // namespace corvane::shell
