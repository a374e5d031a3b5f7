#pragma once

// CommandRegistry: the program's own native commands, called by name with a JSON object of
// arguments. Built in: `get_clipboard_text` (answers "" and reads nothing) and `set_clipboard_text`
// (takes the string `text`, drops it, answers null). Neither touches the clipboard, stores or logs
// anything.
//
// Every call runs as its own task on QThreadPool::globalInstance() (argument checks included) and
// its completion comes back on the GUI thread, following core/async/Outcome.h. Names are compared
// exactly: an unknown name is refused with "Command <name> not found".

#include "core/async/Outcome.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>

namespace corvane::shell {

class CommandRegistry
{
public:
    CommandRegistry();

    void invoke(const QString& name, const QJsonObject& arguments, core::Completion<QJsonValue> done);

private:
    using Command = std::function<core::Outcome<QJsonValue>(const QJsonObject& arguments)>;

    std::map<QString, Command> m_commands;
};

} // namespace corvane::shell
