/*
 * Turns the manifest's JSON into a Manifest in a single pass. load reads the bytes, and parse
 * checks that they hold a JSON object and hands its root to four read functions in turn. These
 * share one Reader, which notes the first problem and supplies defaults, so none of them has to
 * stop or return an error. parse asks the Reader at the end and gives out the Manifest only if
 * nothing was noted. With several faults, the order of the reads decides which one is reported.
 */
#include "shell/manifest/Manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace corvane::shell {

namespace {

using core::Failure;
using core::Outcome;

// Reads members with their paths in mind. The first problem is kept (later reads still return
// defaults), so one pass over the document reports the earliest faulty member.
class Reader
{
public:
    const std::optional<QString>& problem() const { return m_problem; }

    // Later calls change nothing, so a caller may run follow-up checks on a default value. A
    // missing productName is noted as "`productName` is missing", and the emptiness check after it
    // cannot replace that message.
    void fail(const QString& path, const QString& what)
    {
        if (!m_problem)
            m_problem = QLatin1Char('`') + path + QStringLiteral("` ") + what;
    }

    // An empty path stands for the root and adds no dot: "version" stays "version", while
    // "windows[0]" with "minWidth" gives "windows[0].minWidth".
    static QString at(const QString& path, QLatin1String key)
    {
        return path.isEmpty() ? QString(key) : path + QLatin1Char('.') + key;
    }
    static QString at(const QString& path, qsizetype index)
    {
        return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

    // member() has already noted an absent key, so the type test passes over Undefined. After
    // either fault toString() gives an empty string; an explicit null counts as a wrong type. The
    // boolean, object and array readers follow the same pattern.
    QString string(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        const QJsonValue value = member(object, path, key);
        if (!value.isUndefined() && !value.isString())
            fail(at(path, key), QStringLiteral("must be a string"));
        return value.toString();
    }

    bool boolean(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        const QJsonValue value = member(object, path, key);
        if (!value.isUndefined() && !value.isBool())
            fail(at(path, key), QStringLiteral("must be true or false"));
        return value.toBool();
    }

    int size(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        return sizeOf(member(object, path, key), at(path, key));
    }

    // Looks the key up directly, not through member(), so absence is no fault. An explicit null
    // also means no limit; anything else must pass the same range check as a required size.
    std::optional<int> optionalSize(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return sizeOf(value, at(path, key));
    }

    QJsonObject object(const QJsonObject& parent, const QString& path, QLatin1String key)
    {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isObject())
            fail(at(path, key), QStringLiteral("must be an object"));
        return value.toObject();
    }

    QJsonArray array(const QJsonObject& parent, const QString& path, QLatin1String key)
    {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isArray())
            fail(at(path, key), QStringLiteral("must be an array"));
        return value.toArray();
    }

    // A faulty element still adds an empty string, which keeps positions in the result equal to
    // those in the array. readPermissions builds its error paths from these positions.
    QStringList strings(const QJsonArray& array, const QString& path)
    {
        QStringList result;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString())
                fail(at(path, i), QStringLiteral("must be a string"));
            result.append(array.at(i).toString());
        }
        return result;
    }

    QStringList strings(const QJsonObject& parent, const QString& path, QLatin1String key)
    {
        return strings(array(parent, path, key), at(path, key));
    }

private:
    // The one place where absence becomes a fault. Undefined is returned as it is, so the callers
    // can tell it from a wrong type.
    QJsonValue member(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            fail(at(path, key), QStringLiteral("is missing"));
        return value;
    }

    // Accepts 1, 800 and 100000; notes a fault for 0, 640.5, 100001 and the string "800".
    int sizeOf(const QJsonValue& value, const QString& path)
    {
        const double number = value.toDouble(-1);
        // Only a required size can arrive here undefined, and member() has noted it by then.
        if (value.isUndefined())
            return 0;
        if (!value.isDouble() || number < 1 || number > 100000 || std::floor(number) != number) {
            fail(path, QStringLiteral("must be a whole number of pixels from 1 to 100000"));
            return 0;
        }
        // The range test above comes first because converting a double that does not fit an int is
        // undefined behaviour.
        return static_cast<int>(number);
    }

    std::optional<QString> m_problem;
};

// "1.0.0-rc.1+build.5" passes; "1.0" lacks a part, and "01.0.0" and "1.0.0-01" have leading zeros.
// The static pattern is built once and reused.
bool isSemanticVersion(const QString& text)
{
    // The grammar of semantic versions 2.0.0: no leading zeros, optional pre-release and build parts.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)"));
    return pattern.match(text).hasMatch();
}

void readIdentity(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
    // At least one label must stand before the ending: "org.example.desktop" passes, "desktop"
    // alone does not. Labels take ASCII letters, digits and hyphens, so an underscore or a slash
    // is refused.
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.desktop$)"));

    manifest.productName = reader.string(root, {}, QLatin1String("productName"));
    if (manifest.productName.isEmpty())
        reader.fail(QStringLiteral("productName"), QStringLiteral("must not be empty"));
    manifest.version = reader.string(root, {}, QLatin1String("version"));
    if (!isSemanticVersion(manifest.version))
        reader.fail(QStringLiteral("version"), QStringLiteral("must be a semantic version such as 1.0.0"));
    manifest.identifier = reader.string(root, {}, QLatin1String("identifier"));
    if (!identifier.match(manifest.identifier).hasMatch())
        reader.fail(QStringLiteral("identifier"),
                    QStringLiteral("must be a reverse-domain identifier ending in \".desktop\""));
}

WindowConfig readWindow(Reader& reader, const QJsonObject& entry, const QString& path)
{
    WindowConfig w;
    w.label = reader.string(entry, path, QLatin1String("label"));
    if (w.label.isEmpty())
        reader.fail(Reader::at(path, QLatin1String("label")), QStringLiteral("must not be empty"));
    w.create = reader.boolean(entry, path, QLatin1String("create"));
    w.title = reader.string(entry, path, QLatin1String("title"));
    w.width = reader.size(entry, path, QLatin1String("width"));
    w.height = reader.size(entry, path, QLatin1String("height"));
    w.minWidth = reader.size(entry, path, QLatin1String("minWidth"));
    w.minHeight = reader.size(entry, path, QLatin1String("minHeight"));
    w.maxWidth = reader.optionalSize(entry, path, QLatin1String("maxWidth"));
    w.maxHeight = reader.optionalSize(entry, path, QLatin1String("maxHeight"));

    // Pairs each flag with its JSON key, so one loop reads them all, and each is required. A flag
    // added to WindowConfig but not here would keep its default, and its key would be ignored.
    const std::pair<bool WindowConfig::*, QLatin1String> flags[] = {
        { &WindowConfig::center, QLatin1String("center") },
        { &WindowConfig::focus, QLatin1String("focus") },
        { &WindowConfig::resizable, QLatin1String("resizable") },
        { &WindowConfig::maximizable, QLatin1String("maximizable") },
        { &WindowConfig::minimizable, QLatin1String("minimizable") },
        { &WindowConfig::closable, QLatin1String("closable") },
        { &WindowConfig::decorations, QLatin1String("decorations") },
        { &WindowConfig::alwaysOnTop, QLatin1String("alwaysOnTop") },
        { &WindowConfig::alwaysOnBottom, QLatin1String("alwaysOnBottom") },
    };
    for (const auto& [flag, key] : flags)
        w.*flag = reader.boolean(entry, path, key);
    return w;
}

void readWindows(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
    const QString path = QStringLiteral("windows");
    const QJsonArray windows = reader.array(root, {}, QLatin1String("windows"));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QString entryPath = Reader::at(path, i);
        if (!windows.at(i).isObject()) {
            reader.fail(entryPath, QStringLiteral("must be an object"));
            // A skipped entry still uses up its index, so later paths keep the positions of the
            // document.
            continue;
        }
        WindowConfig window = readWindow(reader, windows.at(i).toObject(), entryPath);
        // Must run before the push_back below: the search then covers earlier windows only, and an
        // entry cannot be taken for its own duplicate.
        if (manifest.window(window.label))
            reader.fail(Reader::at(entryPath, QLatin1String("label")),
                        QStringLiteral("repeats another window's label"));
        manifest.windows.push_back(std::move(window));
    }
}

void readPermissions(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
    // Lower-case words joined by single hyphens on both sides of one colon: "clipboard:write-text"
    // passes, "Clipboard:write", "clipboard" and "a:b:c" do not.
    static const QRegularExpression permission(QStringLiteral(R"(^[a-z]+(-[a-z]+)*:[a-z]+(-[a-z]+)*$)"));

    const QString path = QStringLiteral("security");
    const QJsonObject security = reader.object(root, {}, QLatin1String("security"));

    const QString capabilitiesPath = QStringLiteral("security.capabilities");
    const QJsonArray capabilities = reader.array(security, path, QLatin1String("capabilities"));
    for (qsizetype i = 0; i < capabilities.size(); ++i) {
        const QString capabilityPath = Reader::at(capabilitiesPath, i);
        if (!capabilities.at(i).isObject()) {
            reader.fail(capabilityPath, QStringLiteral("must be an object"));
            continue;
        }
        const QJsonObject capability = capabilities.at(i).toObject();
        const QStringList windows = reader.strings(capability, capabilityPath, QLatin1String("windows"));
        const QStringList permissions = reader.strings(capability, capabilityPath, QLatin1String("permissions"));
        for (qsizetype p = 0; p < permissions.size(); ++p) {
            if (!permission.match(permissions.at(p)).hasMatch())
                reader.fail(Reader::at(Reader::at(capabilityPath, QLatin1String("permissions")), p),
                            QStringLiteral("must read facility:operation"));
        }
        // Comes after the format check, so a malformed permission fails the manifest even in a
        // capability that does not include "main".
        if (!windows.contains(QLatin1String("main")))
            continue;
        for (const QString& granted : permissions) {
            // A repeated permission keeps its first place: lists of a:x, b:y and then b:y, c:z
            // merge into a:x, b:y, c:z.
            if (!manifest.permissions.contains(granted))
                manifest.permissions.append(granted);
        }
    }
}

void readLinkScope(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
    manifest.linkScope = reader.string(root, {}, QLatin1String("linkScope"));
    // Compiled here only to test it; the manifest keeps the text. The empty pattern is a valid
    // expression, so it needs its own test.
    const QRegularExpression scope(manifest.linkScope);
    if (manifest.linkScope.isEmpty() || !scope.isValid())
        reader.fail(QStringLiteral("linkScope"), QStringLiteral("must be a valid regular expression"));
}

} // namespace

// The result points into `windows`, so it must not be used after that vector is changed or
// destroyed.
const WindowConfig* Manifest::window(QStringView label) const
{
    for (const WindowConfig& w : windows) {
        if (w.label == label)
            return &w;
    }
    return nullptr;
}

Outcome<Manifest> Manifest::parse(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure::error(QStringLiteral("Invalid manifest: not JSON (") + parseError.errorString()
                              + QStringLiteral(" at offset ") + QString::number(parseError.offset) + QLatin1Char(')'));
    if (!document.isObject())
        return Failure::error(QStringLiteral("Invalid manifest: the top level must be an object"));

    const QJsonObject root = document.object();
    Reader reader;
    Manifest manifest;
    readIdentity(reader, root, manifest);
    readWindows(reader, root, manifest);
    readPermissions(reader, root, manifest);
    readLinkScope(reader, root, manifest);
    // Checked once all four reads are done; until then the manifest may hold defaults in place of
    // faulty members.
    if (reader.problem())
        return Failure::error(QStringLiteral("Invalid manifest: ") + *reader.problem());
    return manifest;
}

// A file that cannot be opened fails here with the path and the system's reason; faults in its
// content come from parse.
Outcome<Manifest> Manifest::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::error(QStringLiteral("Cannot open the manifest ") + path + QStringLiteral(": ")
                              + file.errorString());
    return parse(file.readAll());
}

} // namespace corvane::shell
