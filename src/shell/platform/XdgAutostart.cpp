#include "shell/platform/XdgAutostart.h"
#include "shell/platform/StartAtLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace corvane::shell {

namespace {

const QString ENTRY_NAME = QStringLiteral("corvane.desktop");

// Characters that need no quoting in an Exec argument.
bool isPlain(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || QStringView(u"/._+-,:@").contains(c);
}

// One Exec argument as the line must hold it: quoted when it has a character outside the plain
// set (with ", `, $ and \ escaped inside the quotes), % doubled, and then, because the whole value
// is a desktop-entry string, every backslash escaped once more.
QString execArgument(const QString& argument)
{
    QString quoted = argument;
    if (!std::all_of(argument.begin(), argument.end(), isPlain)) {
        quoted.clear();
        for (const QChar c : argument) {
            if (QStringView(u"\"`$\\").contains(c))
                quoted += u'\\';
            quoted += c;
        }
        quoted = u'"' + quoted + u'"';
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    // This must come after the quoting, so that the escapes added there are doubled too. The path
    // /a b$c becomes "/a b\$c" and then "/a b\\$c"; one backslash in the path ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

// Whether the entry's own group says `Hidden=true`.
bool markedHidden(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Keys of other groups are passed over. The first Hidden key inside the group decides,
    // whatever its value, and spaces around the = do not matter.
    bool inEntryGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inEntryGroup && line.section(u'=', 0, 0).trimmed() == QStringLiteral("Hidden"))
            return line.section(u'=', 1).trimmed() == QStringLiteral("true");
    }
    return false;
}

} // namespace

XdgAutostart::XdgAutostart(QString folder, QString programPath)
    : m_folder(std::move(folder))
    , m_programPath(std::move(programPath))
{
}

QString XdgAutostart::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

std::optional<QString> XdgAutostart::programPathProblem(const QString& programPath)
{
    if (programPath.isEmpty())
        return QStringLiteral("The program's path is not known, so no autostart entry can start it");
    if (!QDir::isAbsolutePath(programPath))
        return QStringLiteral("The program's path \"%1\" is not absolute, so no autostart entry can start it")
            .arg(programPath);
    if (std::any_of(programPath.begin(), programPath.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("The program's path cannot be written in an autostart entry");
    return std::nullopt;
}

std::optional<QString> XdgAutostart::entryText(const QString& programPath)
{
    if (programPathProblem(programPath))
        return std::nullopt;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.4\n"
                          "Name=Corvane\n"
                          "Comment=Open Corvane in the tray when you sign in\n"
                          "Exec=%1 --hidden\n"
                          "Icon=corvane\n"
                          "Terminal=false\n")
        .arg(execArgument(programPath));
}

QString XdgAutostart::entryPath() const
{
    return m_folder + u'/' + ENTRY_NAME;
}

void XdgAutostart::isEnabled(core::Completion<bool> done)
{
    // isFile follows links, so a link whose target is gone reads as off.
    const QFileInfo entry(entryPath());
    core::completeLater(std::move(done), entry.isFile() && !markedHidden(entry.filePath()));
}

void XdgAutostart::setEnabled(bool enabled, core::Completion<void> done)
{
    core::completeLater(std::move(done), enabled ? writeEntry() : removeEntry());
}

core::Outcome<void> XdgAutostart::writeEntry() const
{
    if (const std::optional<QString> problem = programPathProblem(m_programPath))
        return core::Failure::error(*problem);
    const std::optional<QString> text = entryText(m_programPath);
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir())
        return core::Failure::error(QStringLiteral("Cannot create the folder %1").arg(m_folder));
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text->toUtf8()) < 0 || !file.commit())
        return core::Failure::error(QStringLiteral("Cannot write %1: %2").arg(entryPath(), file.errorString()));
    return {};
}

core::Outcome<void> XdgAutostart::removeEntry() const
{
    QFile file(entryPath());
    const QFileInfo entry(entryPath());
    // exists follows links and is false for a dangling one, so the link itself is asked for as
    // well. When neither is there the setting is already off, and the call succeeds.
    if (!entry.exists() && !entry.isSymLink())
        return {};
    if (!file.remove())
        return core::Failure::error(QStringLiteral("Cannot remove %1: %2").arg(entryPath(), file.errorString()));
    return {};
}

std::unique_ptr<core::StartAtLoginFacility> createStartAtLogin()
{
    return std::make_unique<XdgAutostart>(XdgAutostart::defaultFolder(), QCoreApplication::applicationFilePath());
}

} // namespace corvane::shell
