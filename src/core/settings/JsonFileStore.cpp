#include "core/settings/JsonFileStore.h"

#include "core/json/JsonWriter.h"
#include "core/settings/JsonObjectStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

namespace corvane::core {

namespace {

constexpr QFileDevice::Permissions OWNER_ONLY = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OTHERS_ANY = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

Failure fileFailure(const QString& what, const QString& path, const QString& reason)
{
    return Failure::error(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

void appendText(QByteArray& out, const QString& text)
{
    const QStringView view(text);
    JsonWriter::appendString(out, std::u16string_view(view.utf16(), static_cast<size_t>(view.size())));
}

// A number as JavaScript prints it: whole numbers without a fraction, others in the shortest form
// that reads back as the same double, exponent notation outside [1e-6, 1e21).
void appendNumber(QByteArray& out, const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        out.append("null");
        return;
    }
    if (number == 0) { // -0 too
        out.append('0');
        return;
    }
    // Whole numbers within qint64 print exactly; an integer stored beyond 2^53 keeps every digit.
    if (number == std::trunc(number) && std::abs(number) < 9.2e18) {
        out.append(QByteArray::number(value.toInteger()));
        return;
    }

    char buffer[32];
    const auto converted = std::to_chars(std::begin(buffer), std::end(buffer), number, std::chars_format::scientific);
    Q_ASSERT(converted.ec == std::errc());
    const std::string_view text(buffer, static_cast<size_t>(converted.ptr - buffer));

    // "-d.ddde±x": split into the sign, the significant digits and the decimal exponent.
    const size_t exponentAt = text.find('e');
    std::string_view mantissa = text.substr(0, exponentAt);
    if (mantissa.front() == '-') {
        out.append('-');
        mantissa.remove_prefix(1);
    }
    QByteArray digits;
    for (const char c : mantissa) {
        if (c != '.')
            digits.append(c);
    }
    int exponent = 0;
    const std::string_view exponentText = text.substr(exponentAt + 1);
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    const qsizetype k = digits.size();
    const int n = exponent + 1; // the decimal point sits after n digits
    if (k <= n && n <= 21) {
        out.append(digits).append(n - k, '0');
    } else if (0 < n && n <= 21) {
        out.append(digits.left(n)).append('.').append(digits.mid(n));
    } else if (-6 < n && n <= 0) {
        out.append("0.").append(-n, '0').append(digits);
    } else {
        out.append(digits.front());
        if (k > 1)
            out.append('.').append(digits.mid(1));
        out.append('e').append(n - 1 < 0 ? '-' : '+').append(QByteArray::number(std::abs(n - 1)));
    }
}

void appendIndent(QByteArray& out, int depth)
{
    out.append(2 * depth, ' ');
}

void appendPretty(QByteArray& out, const QJsonValue& value, int depth);

void appendPrettyArray(QByteArray& out, const QJsonArray& array, int depth)
{
    if (array.isEmpty()) {
        out.append("[]");
        return;
    }
    out.append('[');
    bool first = true;
    for (const QJsonValue& item : array) {
        out.append(first ? "\n" : ",\n");
        first = false;
        appendIndent(out, depth + 1);
        appendPretty(out, item, depth + 1);
    }
    out.append('\n');
    appendIndent(out, depth);
    out.append(']');
}

void appendPrettyObject(QByteArray& out, const QJsonObject& object, int depth)
{
    if (object.isEmpty()) {
        out.append("{}");
        return;
    }
    out.append('{');
    bool first = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        out.append(first ? "\n" : ",\n");
        first = false;
        appendIndent(out, depth + 1);
        appendText(out, it.key());
        out.append(": ");
        appendPretty(out, it.value(), depth + 1);
    }
    out.append('\n');
    appendIndent(out, depth);
    out.append('}');
}

void appendPretty(QByteArray& out, const QJsonValue& value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        appendNumber(out, value);
        break;
    case QJsonValue::String:
        appendText(out, value.toString());
        break;
    case QJsonValue::Array:
        appendPrettyArray(out, value.toArray(), depth);
        break;
    case QJsonValue::Object:
        appendPrettyObject(out, value.toObject(), depth);
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    }
}

// The object as UTF-8 JSON with two-space indentation and a final newline.
QByteArray prettyJson(const QJsonObject& object)
{
    QByteArray out;
    appendPrettyObject(out, object, 0);
    out.append('\n');
    return out;
}

class JsonFileStore final : public JsonObjectStore
{
public:
    JsonFileStore(QString path, QJsonObject contents, bool autoSave)
        : JsonObjectStore(contents)
        , m_path(std::move(path))
        , m_saved(std::move(contents))
        , m_autoSave(autoSave)
    {
    }

    void save(Completion<void> done) override { completeLater(done, write()); }

private:
    void changed(Completion<void> done) override { completeLater(done, m_autoSave ? write() : Outcome<void>()); }

    // Writes the store to its file. When that fails, the store goes back to what the file holds, so
    // a change that could not be saved is not read back later, nor written by the next save.
    Outcome<void> write()
    {
        Outcome<void> written = writeFile();
        if (written.ok())
            m_saved = m_contents;
        else
            m_contents = m_saved;
        return written;
    }

    Outcome<void> writeFile() const
    {
        const QString directory = QFileInfo(m_path).absolutePath();
        std::error_code error;
        const std::filesystem::path folder(QFile::encodeName(directory).toStdString());
        // The program's own folder is made private when it is created; the folders above are the user's.
        if (std::filesystem::create_directories(folder, error))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        if (error)
            return fileFailure(QStringLiteral("Cannot create the directory of"), m_path,
                               QString::fromStdString(error.message()));

        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            return fileFailure(QStringLiteral("Cannot write"), m_path, file.errorString());
        // Set on the new file before it replaces the old one, so it is never visible with a wider
        // mode, whatever mode an older file had.
        if (!file.setPermissions(OWNER_ONLY)) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fileFailure(QStringLiteral("Cannot restrict the permissions of"), m_path, reason);
        }
        const QByteArray bytes = prettyJson(m_contents);
        if (file.write(bytes) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fileFailure(QStringLiteral("Cannot write"), m_path, reason);
        }
        if (!file.commit())
            return fileFailure(QStringLiteral("Cannot write"), m_path, file.errorString());
        return {};
    }

    const QString m_path;
    QJsonObject m_saved; // what the file holds
    const bool m_autoSave;
};

// Whether a save could put a file at `path`: a link to nothing, a read-only file or a folder that
// cannot be written or created are found when the store opens, not at its first save. (Only what
// the system reports can be found: as root, for example, modes deny nothing.)
Outcome<void> checkWritable(const QString& path)
{
    const QFileInfo file(path);
    if (file.isSymLink() && !file.exists()) {
        return fileFailure(QStringLiteral("Cannot write"), path,
                           QStringLiteral("it is a link to %1, which does not exist")
                               .arg(QDir::toNativeSeparators(file.symLinkTarget())));
    }
    if (file.exists() && !file.isDir() && !file.isWritable())
        return fileFailure(QStringLiteral("Cannot write"), path, QStringLiteral("the file is read-only"));
    // The nearest folder that exists must let the file, or the folders still missing, be made in it.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isSymLink() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    if (!folder.isDir())
        return fileFailure(QStringLiteral("Cannot write"), path,
                           QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder.filePath())));
    if (!folder.isWritable())
        return fileFailure(
            QStringLiteral("Cannot write"), path,
            QStringLiteral("the folder %1 is read-only").arg(QDir::toNativeSeparators(folder.filePath())));
    return {};
}

// Reads the object kept at `path`; a file that holds no JSON object is moved aside and reads as empty.
Outcome<QJsonObject> readObject(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QJsonObject();
    // A file others can read is made private before it is read, not only at the next save; the copy
    // kept aside below keeps that mode too.
    if ((file.permissions() & OTHERS_ANY) && !file.setPermissions(file.permissions() & OWNER_ONLY))
        return fileFailure(QStringLiteral("Cannot restrict the permissions of"), path, file.errorString());
    if (!file.open(QIODevice::ReadOnly))
        return fileFailure(QStringLiteral("Cannot read"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileFailure(QStringLiteral("Cannot read"), path, file.errorString());
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        return document.object();

    const QString aside = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    if (!file.rename(aside)) {
        return Failure::error(
            QStringLiteral("Cannot move %1, which holds no JSON object, aside to %2: %3")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside), file.errorString()));
    }
    return QJsonObject();
}

} // namespace

QString appDataDirectory(const QString& applicationId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + applicationId;
}

JsonFileStoreFacility::JsonFileStoreFacility(QString directory)
    : m_directory(std::move(directory))
{
}

void JsonFileStoreFacility::load(const QString& fileName, const StoreOptions& options,
                                 Completion<std::shared_ptr<KeyValueStore>> done)
{
    using Result = Outcome<std::shared_ptr<KeyValueStore>>;
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String("..")) { // a name, not a path
        completeLater(done, Result(Failure::error(QStringLiteral("Not a store file name: %1").arg(fileName))));
        return;
    }
    const QString path = QDir(m_directory).filePath(fileName);
    if (Outcome<void> writable = checkWritable(path); !writable.ok()) {
        completeLater(done, Result(writable.failure()));
        return;
    }
    Outcome<QJsonObject> read = readObject(path);
    if (!read.ok()) {
        completeLater(done, Result(read.failure()));
        return;
    }
    QJsonObject& contents = read.value();
    for (auto it = options.defaults.constBegin(); it != options.defaults.constEnd(); ++it) {
        if (!contents.contains(it.key()))
            contents.insert(it.key(), it.value());
    }
    completeLater(done, Result(std::make_shared<JsonFileStore>(path, std::move(contents), options.autoSave)));
}

} // namespace corvane::core
