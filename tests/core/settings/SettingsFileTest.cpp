// SettingsStore over the JSON file store and a real settings file in a temporary data home: how each
// stored value reads, and that every completed change is already in the file.

#include "core/settings/JsonFileStore.h"
#include "core/settings/SettingsStore.h"

#include "support/AwaitOutcome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace corvane;
using core::Completion;
using core::JsonFileStoreFacility;
using core::Outcome;
using core::SettingsStore;
namespace KEYS = core::STORE_KEYS;

using Change = std::function<void(SettingsStore&, Completion<void>)>;
// Test data columns carry their values through QVariant, so a custom column type must be known to
// Qt's meta-type system before addColumn and QFETCH can use it. Change lets a row carry the call
// to make as data.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using BoolReader = void (SettingsStore::*)(Completion<bool>);
using TextReader = void (SettingsStore::*)(Completion<std::optional<QString>>);

// A stored value as the JSON text of its member; an empty text for no member at all.
struct StoredValue
{
    // Ends up in the row name. Text values are labelled with their quotes, so the text "false" and
    // a stored false give different rows.
    const char* label;
    QByteArray json;
};

// Has no JSON text at all, unlike EMPTY_TEXT, whose JSON is the two quote characters and therefore
// a real member.
const StoredValue ABSENT { "absent", QByteArray() };
const StoredValue STORED_FALSE { "stored false", "false" };
const StoredValue STORED_TRUE { "stored true", "true" };
const StoredValue TEXT_FALSE { "the text \"false\"", "\"false\"" };
const StoredValue TEXT_TRUE { "the text \"true\"", "\"true\"" };
const StoredValue STORED_NULL { "null", "null" };
const StoredValue NUMBER_ZERO { "the number 0", "0" };
const StoredValue NUMBER_ONE { "the number 1", "1" };
const StoredValue EMPTY_TEXT { "the empty text", "\"\"" };
const StoredValue TEXT { "a text", "\"ws-7f3a\"" };
const StoredValue OBJECT { "an object", "{\"id\": \"ws-7f3a\"}" };
const StoredValue ARRAY { "an array", "[\"ws-7f3a\"]" };

// Builds a whole settings file around one member: the key config with OBJECT gives {"config":
// {"id": "ws-7f3a"}}. The key goes in unescaped, so it must not contain quotes or backslashes.
QByteArray fileWith(const QString& key, const StoredValue& stored)
{
    // An absent value still gives a valid, non-empty object, so these rows test a missing member.
    // A missing file has its own test below.
    if (stored.json.isEmpty())
        return "{\"unrelated\": true}";
    return "{\"" + key.toUtf8() + "\": " + stored.json + "}";
}

} // namespace

// Each test puts a file in place where it needs one, opens a new facility and store on the
// directory, makes its calls through test::await and compares the result or the file on disk. The
// paths are worked out once in initTestCase(), while init() empties the directory before each data
// row, so rows don't depend on their order.
class SettingsFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Must be set before appDataDirectory() is asked for the path. The comparison below proves
        // that the result lies in the temporary home, so that the deletions and writes that follow
        // can't reach a user's real settings.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        m_directory = core::appDataDirectory(QStringLiteral("com.quellbar.desktop"));
        QCOMPARE(m_directory, m_home.path() + QStringLiteral("/com.quellbar.desktop"));
        m_path = m_directory + QStringLiteral("/quellbar.json");
    }

    // Qt Test runs this before every test function and every data row. Removing a directory that
    // doesn't exist counts as success, so the first run passes too. m_directory must be filled in
    // by then, because a QDir with an empty path means the working directory; if initTestCase()
    // fails, no test function is run.
    void init() { QVERIFY(QDir(m_directory).removeRecursively()); }

    // Gives 40 rows: four keys with eight stored values each, then eight for the protection key.
    // The two tables differ in which value is the exception, so anything that isn't a real boolean
    // falls back to the same answer as an absent member: false for the four, true for protection.
    void booleanReaders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("expected");

        // Four keys count as on only when they hold exactly true.
        const std::pair<StoredValue, bool> exactlyTrue[] = {
            { ABSENT, false },    { STORED_FALSE, false }, { STORED_TRUE, true }, { TEXT_FALSE, false },
            { TEXT_TRUE, false }, { STORED_NULL, false },  { NUMBER_ONE, false }, { OBJECT, false },
        };
        for (const QString& key :
             { KEYS::FIRST_RUN_COMPLETED, KEYS::LOCAL_ONLY_MODE, KEYS::TELEMETRY_ENABLED, KEYS::PRECISE_DETECTION }) {
            for (const auto& [stored, expected] : exactlyTrue)
                addRow(key, stored, expected);
        }
        // Protection counts as off only when it holds exactly false.
        const std::pair<StoredValue, bool> exactlyFalse[] = {
            { ABSENT, true },    { STORED_FALSE, false }, { STORED_TRUE, true }, { TEXT_FALSE, true },
            { TEXT_TRUE, true }, { STORED_NULL, true },   { NUMBER_ZERO, true }, { OBJECT, true },
        };
        // The number here is 0 where the other table has 1. Each is the number a loose conversion
        // to bool would take for the exceptional value, so these rows show that no such conversion
        // takes place.
        for (const auto& [stored, expected] : exactlyFalse)
            addRow(KEYS::PROTECTION_ENABLED, stored, expected);
    }

    void booleanReaders()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, file);
        QFETCH(bool, expected);
        // Every key used in the data function needs an entry here. QHash::value() returns a null
        // member pointer for an unknown key, and calling through that is undefined behaviour.
        static const QHash<QString, BoolReader> readers {
            { KEYS::FIRST_RUN_COMPLETED, &SettingsStore::readFirstRunCompleted },
            { KEYS::PROTECTION_ENABLED, &SettingsStore::readProtectionEnabled },
            { KEYS::LOCAL_ONLY_MODE, &SettingsStore::readLocalOnlyMode },
            { KEYS::TELEMETRY_ENABLED, &SettingsStore::readTelemetryEnabled },
            { KEYS::PRECISE_DETECTION, &SettingsStore::readPreciseDetection },
        };
        writeFile(file);
        // Declared before the store that is built on it, so it is destroyed after the store.
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        // The lambda starts the read and hands over the completion that await supplies. The member
        // call readers.value(key) binds tighter than the .* operator, so the reader is looked up
        // first and then called on settings.
        const auto read = test::await<bool>([&](auto done) { (settings.*readers.value(key))(done); });
        // The order of the checks matters: the outcome's value is taken only after the contract
        // and the success of the call are confirmed, and a failed check leaves the test before
        // that.
        QVERIFY(read->keptContract());
        QVERIFY2(read->ok(), qPrintable(read->failureMessage()));
        QCOMPARE(read->outcome->value(), expected);
    }

    void textReaders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::optional<QString>>("expected");

        // Only a JSON text gives a value; numbers, booleans, objects and arrays read as no value
        // rather than being converted or reported as a failure. An empty text is still a value: it
        // expects an optional that holds an empty string, which is not equal to std::nullopt.
        const std::pair<StoredValue, std::optional<QString>> values[] = {
            { ABSENT, std::nullopt },     { TEXT, QStringLiteral("ws-7f3a") },
            { EMPTY_TEXT, QString() },    { STORED_NULL, std::nullopt },
            { NUMBER_ONE, std::nullopt }, { STORED_TRUE, std::nullopt },
            { OBJECT, std::nullopt },     { ARRAY, std::nullopt },
        };
        for (const QString& key :
             { KEYS::ACCESS_TOKEN, KEYS::WORKSPACE_ID, KEYS::WORKSPACE_NAME, KEYS::USER_EMAIL, KEYS::USER_ID }) {
            for (const auto& [stored, expected] : values) {
                // The quotes around an expected text keep an empty string, shown as "", apart from
                // no value, shown as null.
                const QString name
                    = QStringLiteral("%1 holding %2 reads as %3")
                          .arg(key, QLatin1String(stored.label),
                               expected ? QLatin1Char('"') + *expected + QLatin1Char('"') : QStringLiteral("null"));
                QTest::newRow(qPrintable(name)) << key << fileWith(key, stored) << expected;
            }
        }
    }

    void textReaders()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, file);
        QFETCH(std::optional<QString>, expected);
        // As with the boolean readers, a key in the data function without an entry here would give
        // a null member pointer.
        static const QHash<QString, TextReader> readers {
            { KEYS::ACCESS_TOKEN, &SettingsStore::readAccessToken },
            { KEYS::WORKSPACE_ID, &SettingsStore::readWorkspaceId },
            { KEYS::WORKSPACE_NAME, &SettingsStore::readWorkspaceName },
            { KEYS::USER_EMAIL, &SettingsStore::readUserEmail },
            { KEYS::USER_ID, &SettingsStore::readUserId },
        };
        writeFile(file);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        const auto read = test::await<std::optional<QString>>([&](auto done) { (settings.*readers.value(key))(done); });
        QVERIFY(read->keptContract());
        QVERIFY2(read->ok(), qPrintable(read->failureMessage()));
        QCOMPARE(read->outcome->value(), expected);
    }

    // Unlike the typed readers, readSetting() hands back the stored JSON whatever its type, so
    // false and 0 must come through unchanged. An absent member is expected as Null, which
    // QJsonValue treats as different from Undefined.
    void readSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QJsonValue>("expected");

        QTest::newRow("absent reads as null") << fileWith(KEYS::CONFIG, ABSENT) << QJsonValue(QJsonValue::Null);
        QTest::newRow("stored null reads as null")
            << fileWith(KEYS::CONFIG, STORED_NULL) << QJsonValue(QJsonValue::Null);
        QTest::newRow("an object reads as itself")
            << fileWith(KEYS::CONFIG, OBJECT)
            << QJsonValue(QJsonObject { { QStringLiteral("id"), QStringLiteral("ws-7f3a") } });
        QTest::newRow("false reads as false") << fileWith(KEYS::CONFIG, STORED_FALSE) << QJsonValue(false);
        QTest::newRow("a number reads as itself") << fileWith(KEYS::CONFIG, NUMBER_ZERO) << QJsonValue(0);
    }

    void readSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(QJsonValue, expected);
        writeFile(file);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        const auto read = test::await<QJsonValue>([&](auto done) { settings.readSetting(KEYS::CONFIG, done); });
        QVERIFY(read->keptContract());
        QVERIFY2(read->ok(), qPrintable(read->failureMessage()));
        QCOMPARE(read->outcome->value(), expected);
    }

    // Writes no file itself and relies on init() having removed the directory, so the store starts
    // with nothing on disk.
    void missingFileReadsDefaultsAndIsCreatedByTheFirstWrite()
    {
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        QCOMPARE(readBool(settings, &SettingsStore::readFirstRunCompleted), std::optional(false));
        QCOMPARE(readBool(settings, &SettingsStore::readProtectionEnabled), std::optional(true));
        QCOMPARE(readBool(settings, &SettingsStore::readLocalOnlyMode), std::optional(false));
        QCOMPARE(readBool(settings, &SettingsStore::readTelemetryEnabled), std::optional(false));
        QCOMPARE(readBool(settings, &SettingsStore::readPreciseDetection), std::optional(false));
        const auto config = test::await<QJsonValue>([&](auto done) { settings.readSetting(KEYS::CONFIG, done); });
        // isNull() is true for Null but not for Undefined, so this also pins down which of the two
        // an absent setting gives.
        QVERIFY(config->ok() && config->outcome->value().isNull());
        const auto token = test::await<std::optional<QString>>([&](auto done) { settings.readAccessToken(done); });
        QVERIFY(token->ok() && !token->outcome->value());
        // Reading must leave no trace: after seven reads even the directory is still missing.
        QVERIFY(!QFileInfo::exists(m_directory));

        QVERIFY(test::await<void>([&](auto done) { settings.writeFirstRunCompleted(true, done); })->ok());
        // The file holds just the member that was written. The defaults returned by the reads
        // above, such as protection being on, are not saved with it.
        QCOMPARE(fileObject(), (QJsonObject { { KEYS::FIRST_RUN_COMPLETED, true } }));
    }

    // Every row starts from the same three members and gives the complete file expected
    // afterwards, so a change that disturbs a neighbouring member fails as well.
    void everyCompletedChangeIsInTheFile_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // Holds both workspace members, so the rows that remove, replace or clear them have
        // something to act on, while the switches other than the first-run one start out absent
        // and must be added.
        const QByteArray start = R"({"first_run_completed": false, "workspace_id": "ws-1", "workspace_name": "Acme"})";
        const auto row = [&](const char* name, Change change, const QByteArray& after) {
            QTest::newRow(name) << change << start << after;
        };
        row(
            "first run completed",
            [](SettingsStore& s, Completion<void> done) { s.writeFirstRunCompleted(true, done); },
            R"({"first_run_completed": true, "workspace_id": "ws-1", "workspace_name": "Acme"})");
        row(
            "protection switched off",
            [](SettingsStore& s, Completion<void> done) { s.writeProtectionEnabled(false, done); },
            R"({"first_run_completed": false, "protection_enabled": false, "workspace_id": "ws-1",
                "workspace_name": "Acme"})");
        row(
            "local-only mode on", [](SettingsStore& s, Completion<void> done) { s.writeLocalOnlyMode(true, done); },
            R"({"first_run_completed": false, "local_only_mode": true, "workspace_id": "ws-1",
                "workspace_name": "Acme"})");
        row(
            "telemetry on", [](SettingsStore& s, Completion<void> done) { s.writeTelemetryEnabled(true, done); },
            R"({"first_run_completed": false, "telemetry_enabled": true, "workspace_id": "ws-1",
                "workspace_name": "Acme"})");
        row(
            "precise detection on",
            [](SettingsStore& s, Completion<void> done) { s.writePreciseDetection(true, done); },
            R"({"first_run_completed": false, "precise_detection": true, "workspace_id": "ws-1",
                "workspace_name": "Acme"})");
        row(
            "workspace id replaced",
            [](SettingsStore& s, Completion<void> done) { s.writeWorkspaceId(QStringLiteral("ws-2"), done); },
            R"({"first_run_completed": false, "workspace_id": "ws-2", "workspace_name": "Acme"})");
        // Writing an empty id removes the member instead of storing "", so workspace_id is gone
        // from the result while workspace_name stays.
        row(
            "workspace id written empty is removed",
            [](SettingsStore& s, Completion<void> done) { s.writeWorkspaceId(QString(), done); },
            R"({"first_run_completed": false, "workspace_name": "Acme"})");
        row(
            "workspace name written null is removed",
            [](SettingsStore& s, Completion<void> done) { s.writeWorkspaceName(std::nullopt, done); },
            R"({"first_run_completed": false, "workspace_id": "ws-1"})");
        row(
            "config written",
            [](SettingsStore& s, Completion<void> done) {
                s.writeSetting(KEYS::CONFIG,
                               QJsonObject { { QStringLiteral("mode"), QStringLiteral("CUSTOM") },
                                             { QStringLiteral("rules"), QJsonArray() } },
                               done);
            },
            R"({"config": {"mode": "CUSTOM", "rules": []}, "first_run_completed": false, "workspace_id": "ws-1",
                "workspace_name": "Acme"})");
        row(
            "setting deleted",
            [](SettingsStore& s, Completion<void> done) { s.deleteSetting(KEYS::WORKSPACE_ID, done); },
            R"({"first_run_completed": false, "workspace_name": "Acme"})");
        // Deleting a key that isn't there must complete successfully and leave the content as it
        // was, hence start as the expected result.
        row(
            "absent setting deleted",
            [](SettingsStore& s, Completion<void> done) { s.deleteSetting(KEYS::USER_EMAIL, done); }, start);
        // Both workspace members go in one call, and the first-run switch stays.
        row(
            "signed-in state cleared", [](SettingsStore& s, Completion<void> done) { s.clearStoredAuth(done); },
            R"({"first_run_completed": false})");
    }

    void everyCompletedChangeIsInTheFile()
    {
        QFETCH(Change, change);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeFile(before);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        const auto changed = test::await<void>([&](auto done) { change(settings, done); });
        QVERIFY(changed->keptContract());
        QVERIFY2(changed->ok(), qPrintable(changed->failureMessage()));
        // The file is read as soon as the completion has arrived, while the store and facility
        // still exist, so a save put off until their destruction would not pass. Both sides are
        // compared as parsed objects, which makes member order and spacing irrelevant.
        QCOMPARE(fileObject(), QJsonDocument::fromJson(after).object());
    }

    void clearingTheSignedInStateKeepsTheSwitches_data()
    {
        QTest::addColumn<QByteArray>("file");

        // Nothing to remove here: clearing must still succeed and keep the four switches.
        QTest::newRow("file without the signed-in keys")
            << QByteArray(R"({"first_run_completed": true, "protection_enabled": false, "local_only_mode": true,
                             "telemetry_enabled": false})");
        // Seven of the eleven members must go: the token, the two workspace members, the two user
        // members, config and last_sync_at. The four switches remain, the same result as for the
        // other row.
        QTest::newRow("file with all eleven keys")
            << QByteArray(R"({"first_run_completed": true, "protection_enabled": false, "local_only_mode": true,
                             "telemetry_enabled": false, "access_token": "tok", "workspace_id": "ws-1",
                             "workspace_name": "Acme", "user_email": "a@example.com", "user_id": "u-1",
                             "config": {"rules": []}, "last_sync_at": "2025-12-15T09:45:12.123Z"})");
    }

    void clearingTheSignedInStateKeepsTheSwitches()
    {
        QFETCH(QByteArray, file);
        writeFile(file);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        const auto cleared = test::await<void>([&](auto done) { settings.clearStoredAuth(done); });
        QVERIFY(cleared->keptContract());
        QVERIFY2(cleared->ok(), qPrintable(cleared->failureMessage()));
        QCOMPARE(fileObject(),
                 QJsonDocument::fromJson(R"({"first_run_completed": true, "protection_enabled": false,
                                                           "local_only_mode": true, "telemetry_enabled": false})")
                     .object());
    }

    void unknownMembersSurviveASave()
    {
        // Members the tests use no key for, chosen to cover nesting, a null inside an array, a
        // text and a fraction, so that a save which rebuilt the file from known settings would
        // lose something visible.
        const QByteArray file = R"({"first_run_completed": true, "window": {"x": 10, "tags": ["a", null]},
                                    "note": "kept", "ratio": 0.5})";
        writeFile(file);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        QVERIFY(test::await<void>([&](auto done) { settings.writeProtectionEnabled(false, done); })->ok());
        // Derived from the same text as the file, so the one permitted difference is the added
        // protection member.
        QJsonObject expected = QJsonDocument::fromJson(file).object();
        expected.insert(KEYS::PROTECTION_ENABLED, false);
        QCOMPARE(fileObject(), expected);
    }

    void corruptFileOpensAsDefaultsAndIsKept()
    {
        // Cut off in the middle of the word false, so it isn't valid JSON. The readable part says
        // first run is true, yet the read below expects false: nothing is salvaged from a broken
        // file. Protection likewise reads as its default, true.
        const QByteArray broken = R"({"first_run_completed": true, "protection_enabled": fal)";
        writeFile(broken);
        JsonFileStoreFacility facility(m_directory);
        SettingsStore settings(facility);
        QCOMPARE(readBool(settings, &SettingsStore::readFirstRunCompleted), std::optional(false));
        QCOMPARE(readBool(settings, &SettingsStore::readProtectionEnabled), std::optional(true));
        const QStringList aside = QDir(m_directory).entryList({ QStringLiteral("quellbar.json.corrupt-*") });
        // Exactly one copy, although two settings were read. The check also guards aside.first()
        // below, which needs a non-empty list.
        QCOMPARE(aside.size(), 1);
        QFile kept(m_directory + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, so the broken content can still be recovered by hand.
        QCOMPARE(kept.readAll(), broken);
    }

private:
    // Adds the columns in the order booleanReaders_data() declares them: key, file, expected. The
    // stream operators rely on that order and on the exact types.
    static void addRow(const QString& key, const StoredValue& stored, bool expected)
    {
        const QString name
            = QStringLiteral("%1 holding %2 reads as %3")
                  .arg(key, QLatin1String(stored.label), expected ? QStringLiteral("true") : QStringLiteral("false"));
        QTest::newRow(qPrintable(name)) << key << fileWith(key, stored) << expected;
    }

    // Turns a broken contract or a failed read into std::nullopt. Callers compare with
    // std::optional(true) or std::optional(false), and an empty optional equals neither, so a
    // failure shows up as a mismatch.
    static std::optional<bool> readBool(SettingsStore& settings, BoolReader reader)
    {
        const auto read = test::await<bool>([&](auto done) { (settings.*reader)(done); });
        if (!read->keptContract() || !read->ok())
            return std::nullopt;
        return read->outcome->value();
    }

    // Creates the directory first, because init() has removed it and QFile doesn't create missing
    // parents. The file is closed when this returns, so the bytes are on disk before a store is
    // opened on it.
    void writeFile(const QByteArray& bytes) const
    {
        QVERIFY(QDir().mkpath(m_directory));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // QVERIFY can't be used in a function that returns a value, so a file that won't open is
    // reported as an object with a marker member, which matches no expected content and carries
    // the error text. Content that isn't a JSON object comes back as an empty object.
    QJsonObject fileObject() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject { { QStringLiteral("<unreadable>"), file.errorString() } };
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Lives as long as the test object and deletes its directory with everything in it when
    // destroyed.
    QTemporaryDir m_home;
    QString m_directory;
    QString m_path;
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
