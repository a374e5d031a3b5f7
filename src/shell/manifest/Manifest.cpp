#include "shell/manifest/Manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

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

    void fail(const QString& path, const QString& what)
    {
        if (!m_problem)
            m_problem = QLatin1Char('`') + path + QStringLiteral("` ") + what;
    }

    static QString at(const QString& path, QLatin1String key)
    {
        return path.isEmpty() ? QString(key) : path + QLatin1Char('.') + key;
    }
    static QString at(const QString& path, qsizetype index)
    {
        return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    }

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
    QJsonValue member(const QJsonObject& object, const QString& path, QLatin1String key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            fail(at(path, key), QStringLiteral("is missing"));
        return value;
    }

    int sizeOf(const QJsonValue& value, const QString& path)
    {
        const double number = value.toDouble(-1);
        if (value.isUndefined())
            return 0;
        if (!value.isDouble() || number < 1 || number > 100000 || std::floor(number) != number) {
            fail(path, QStringLiteral("must be a whole number of pixels from 1 to 100000"));
            return 0;
        }
        return static_cast<int>(number);
    }

    std::optional<QString> m_problem;
};

// QJsonObject sorts its keys, but the order of the policy's directives is the manifest's. This walks
// the JSON text (already checked well-formed by QJsonDocument) to the object at `path` and yields
// its keys in the order written.
class KeyOrder
{
public:
    explicit KeyOrder(const QByteArray& json) : m_json(json) { }

    QStringList keysAt(const QStringList& path)
    {
        m_at = 0;
        skipSpace();
        for (const QString& step : path) {
            if (!enterMember(step))
                return {};
        }
        QStringList keys;
        forEachMember([&](const QString& key) {
            if (!keys.contains(key))
                keys.append(key);
            skipValue();
            return true;
        });
        return keys;
    }

private:
    // Calls `visit(key)` with the position at the member's value; `visit` consumes the value and
    // returns false to stop.
    template <typename Visit> bool forEachMember(Visit visit)
    {
        if (peek() != '{')
            return false;
        ++m_at;
        skipSpace();
        while (m_at < m_json.size() && peek() != '}') {
            const QString key = readKey();
            skipSpace();
            ++m_at; // ':'
            skipSpace();
            if (!visit(key))
                return true;
            skipSpace();
            if (peek() == ',') {
                ++m_at;
                skipSpace();
            }
        }
        ++m_at;
        return true;
    }

    bool enterMember(const QString& name)
    {
        bool found = false;
        forEachMember([&](const QString& key) {
            if (key == name) {
                found = true;
                return false;
            }
            skipValue();
            return true;
        });
        return found;
    }

    QString readKey()
    {
        const qsizetype start = m_at;
        skipString();
        // Let the JSON reader undo escapes in the key.
        const QByteArray wrapped = '[' + m_json.mid(start, m_at - start) + ']';
        return QJsonDocument::fromJson(wrapped).array().at(0).toString();
    }

    void skipString()
    {
        ++m_at; // opening quote
        while (m_at < m_json.size() && m_json.at(m_at) != '"')
            m_at += m_json.at(m_at) == '\\' ? 2 : 1;
        ++m_at;
    }

    void skipValue()
    {
        const char c = peek();
        if (c == '"') {
            skipString();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            skipSpace();
            while (m_at < m_json.size() && peek() != close) {
                skipValue();
                skipSpace();
                if (peek() == ':' || peek() == ',')
                    ++m_at;
                skipSpace();
            }
            ++m_at;
        } else {
            while (m_at < m_json.size() && !QByteArrayView(",}] \t\r\n").contains(m_json.at(m_at)))
                ++m_at;
        }
    }

    void skipSpace()
    {
        while (m_at < m_json.size() && QByteArrayView(" \t\r\n").contains(m_json.at(m_at)))
            ++m_at;
    }

    char peek() const { return m_at < m_json.size() ? m_json.at(m_at) : '\0'; }

    const QByteArray& m_json;
    qsizetype m_at = 0;
};

bool isSemanticVersion(const QString& text)
{
    // The grammar of semantic versions 2.0.0: no leading zeros, optional pre-release and build parts.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)"));
    return pattern.match(text).hasMatch();
}

bool isPolicySource(const QString& source)
{
    static const QRegularExpression keyword(QStringLiteral(R"(^'[A-Za-z0-9+/=_-]+'$)"));
    static const QRegularExpression scheme(QStringLiteral(R"(^[a-z][a-z0-9+.-]*:$)"));
    if (keyword.match(source).hasMatch() || scheme.match(source).hasMatch())
        return true;
    const QUrl url(source, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

void readIdentity(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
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

    const QString path = QStringLiteral("package");
    const QJsonObject package = reader.object(root, {}, QLatin1String("package"));
    manifest.package.displayName = reader.string(package, path, QLatin1String("displayName"));
    manifest.package.version = reader.string(package, path, QLatin1String("version"));
    if (!isSemanticVersion(manifest.package.version))
        reader.fail(QStringLiteral("package.version"), QStringLiteral("must be a semantic version such as 1.0.0"));
    manifest.package.authors = reader.strings(package, path, QLatin1String("authors"));
    manifest.package.description = reader.string(package, path, QLatin1String("description"));
    manifest.package.packageName = reader.string(package, path, QLatin1String("packageName"));
}

WindowConfig readWindow(Reader& reader, const QJsonObject& entry, const QString& path)
{
    WindowConfig w;
    w.label = reader.string(entry, path, QLatin1String("label"));
    if (w.label.isEmpty())
        reader.fail(Reader::at(path, QLatin1String("label")), QStringLiteral("must not be empty"));
    w.create = reader.boolean(entry, path, QLatin1String("create"));
    w.url = reader.string(entry, path, QLatin1String("url"));
    w.title = reader.string(entry, path, QLatin1String("title"));
    w.width = reader.size(entry, path, QLatin1String("width"));
    w.height = reader.size(entry, path, QLatin1String("height"));
    w.minWidth = reader.size(entry, path, QLatin1String("minWidth"));
    w.minHeight = reader.size(entry, path, QLatin1String("minHeight"));
    w.maxWidth = reader.optionalSize(entry, path, QLatin1String("maxWidth"));
    w.maxHeight = reader.optionalSize(entry, path, QLatin1String("maxHeight"));

    const std::pair<bool WindowConfig::*, QLatin1String> flags[] = {
        { &WindowConfig::center, QLatin1String("center") },
        { &WindowConfig::visible, QLatin1String("visible") },
        { &WindowConfig::focus, QLatin1String("focus") },
        { &WindowConfig::resizable, QLatin1String("resizable") },
        { &WindowConfig::maximizable, QLatin1String("maximizable") },
        { &WindowConfig::minimizable, QLatin1String("minimizable") },
        { &WindowConfig::closable, QLatin1String("closable") },
        { &WindowConfig::fullscreen, QLatin1String("fullscreen") },
        { &WindowConfig::maximized, QLatin1String("maximized") },
        { &WindowConfig::decorations, QLatin1String("decorations") },
        { &WindowConfig::transparent, QLatin1String("transparent") },
        { &WindowConfig::shadow, QLatin1String("shadow") },
        { &WindowConfig::alwaysOnTop, QLatin1String("alwaysOnTop") },
        { &WindowConfig::alwaysOnBottom, QLatin1String("alwaysOnBottom") },
        { &WindowConfig::visibleOnAllWorkspaces, QLatin1String("visibleOnAllWorkspaces") },
        { &WindowConfig::contentProtected, QLatin1String("contentProtected") },
        { &WindowConfig::skipTaskbar, QLatin1String("skipTaskbar") },
        { &WindowConfig::acceptFirstMouse, QLatin1String("acceptFirstMouse") },
        { &WindowConfig::dragDropEnabled, QLatin1String("dragDropEnabled") },
        { &WindowConfig::zoomHotkeysEnabled, QLatin1String("zoomHotkeysEnabled") },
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
            continue;
        }
        WindowConfig window = readWindow(reader, windows.at(i).toObject(), entryPath);
        if (manifest.window(window.label))
            reader.fail(Reader::at(entryPath, QLatin1String("label")), QStringLiteral("repeats another window's label"));
        manifest.windows.push_back(std::move(window));
    }
}

void readSecurity(Reader& reader, const QJsonObject& root, const QByteArray& json, Manifest& manifest)
{
    static const QRegularExpression directiveName(QStringLiteral(R"(^[a-z]+(-[a-z]+)*$)"));
    static const QRegularExpression permission(QStringLiteral(R"(^[a-z]+(-[a-z]+)*:[a-z]+(-[a-z]+)*$)"));

    const QString path = QStringLiteral("security");
    const QJsonObject security = reader.object(root, {}, QLatin1String("security"));

    const QString cspPath = QStringLiteral("security.csp");
    const QJsonObject csp = reader.object(security, path, QLatin1String("csp"));
    const QStringList order = KeyOrder(json).keysAt({ QStringLiteral("security"), QStringLiteral("csp") });
    for (const QString& name : order) {
        const QString directivePath = cspPath + QLatin1Char('.') + name;
        if (!directiveName.match(name).hasMatch())
            reader.fail(directivePath, QStringLiteral("is not a directive name"));
        const QJsonValue value = csp.value(name);
        if (!value.isArray())
            reader.fail(directivePath, QStringLiteral("must be an array"));
        CspDirective directive { name, reader.strings(value.toArray(), directivePath) };
        for (qsizetype i = 0; i < directive.sources.size(); ++i) {
            if (!isPolicySource(directive.sources.at(i)))
                reader.fail(Reader::at(directivePath, i),
                            QStringLiteral("is not a source (a quoted keyword, a scheme such as https:, or an https "
                                           "address)"));
        }
        manifest.csp.push_back(std::move(directive));
    }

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
        if (!windows.contains(QLatin1String("main")))
            continue;
        for (const QString& granted : permissions) {
            if (!manifest.permissions.contains(granted))
                manifest.permissions.append(granted);
        }
    }
}

void readLinksAndBundle(Reader& reader, const QJsonObject& root, Manifest& manifest)
{
    manifest.linkScope = reader.string(root, {}, QLatin1String("linkScope"));
    const QRegularExpression scope(manifest.linkScope);
    if (manifest.linkScope.isEmpty() || !scope.isValid())
        reader.fail(QStringLiteral("linkScope"), QStringLiteral("must be a valid regular expression"));

    const QString path = QStringLiteral("bundle");
    const QJsonObject bundle = reader.object(root, {}, QLatin1String("bundle"));
    manifest.bundleIcons = reader.strings(bundle, path, QLatin1String("icon"));
    const QJsonObject macOS = reader.object(bundle, path, QLatin1String("macOS"));
    manifest.minimumSystemVersion = reader.string(macOS, QStringLiteral("bundle.macOS"), QLatin1String("minimumSystemVersion"));
}

} // namespace

const WindowConfig* Manifest::window(QStringView label) const
{
    for (const WindowConfig& w : windows) {
        if (w.label == label)
            return &w;
    }
    return nullptr;
}

QString Manifest::contentSecurityPolicy() const
{
    QStringList directives;
    for (const CspDirective& directive : csp)
        directives.append((QStringList { directive.name } + directive.sources).join(QLatin1Char(' ')));
    return directives.join(QStringLiteral("; "));
}

Outcome<Manifest> Manifest::parse(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure::error(QStringLiteral("Invalid manifest: not JSON (") + parseError.errorString()
                              + QStringLiteral(" at offset ") + QString::number(parseError.offset)
                              + QLatin1Char(')'));
    if (!document.isObject())
        return Failure::error(QStringLiteral("Invalid manifest: the top level must be an object"));

    const QJsonObject root = document.object();
    Reader reader;
    Manifest manifest;
    readIdentity(reader, root, manifest);
    readWindows(reader, root, manifest);
    readSecurity(reader, root, json, manifest);
    readLinksAndBundle(reader, root, manifest);
    if (reader.problem())
        return Failure::error(QStringLiteral("Invalid manifest: ") + *reader.problem());
    return manifest;
}

Outcome<Manifest> Manifest::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::error(QStringLiteral("Cannot open the manifest ") + path + QStringLiteral(": ")
                              + file.errorString());
    return parse(file.readAll());
}

} // namespace corvane::shell
