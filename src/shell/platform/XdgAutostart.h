#pragma once

// XdgAutostart: start at login on a freedesktop desktop. On, it writes a per-user autostart entry
// (`<folder>/corvane.desktop`, the folder being $XDG_CONFIG_HOME/autostart by default) whose Exec
// starts the given program with `--hidden`; off, it removes that entry. An entry the user removed,
// or one marked `Hidden=true` (the convention for a disabled entry), reads as off.
//
// - The entry is written atomically: a failed write leaves the old entry, or none.
// - Only an absolute path is written: an empty or relative one is refused with a message that says so.
// - Exec quotes the program's path as the desktop entry format asks, so any path that holds no
//   control character works (spaces, quotes, `$`, `%` and backslashes included).
// - Failures name the file or folder and the system's reason; they never carry anything else.

#include "core/platform/StartAtLoginFacility.h"

#include <QString>

#include <optional>

namespace corvane::shell {

class XdgAutostart final : public core::StartAtLoginFacility
{
public:
    // `folder` holds the entry; `programPath` is the absolute path that Exec starts.
    XdgAutostart(QString folder, QString programPath);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when the variable is unset.
    static QString defaultFolder();
    // Why `programPath` cannot be started by an entry, or nullopt: an empty path (the program's own
    // location unknown), a relative one (a login session starts it from no known folder) and one
    // with a control character (which no Exec line can carry) are refused.
    static std::optional<QString> programPathProblem(const QString& programPath);
    // The entry that starts `programPath` hidden; nullopt when the path is refused.
    static std::optional<QString> entryText(const QString& programPath);

    QString entryPath() const;

    void isEnabled(core::Completion<bool> done) override;
    void setEnabled(bool enabled, core::Completion<void> done) override;

private:
    core::Outcome<void> writeEntry() const;
    core::Outcome<void> removeEntry() const;

    QString m_folder;
    QString m_programPath;
};

} // namespace corvane::shell
