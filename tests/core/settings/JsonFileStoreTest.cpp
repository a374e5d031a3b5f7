// The JSON file store against real files in a temporary directory: what reaches the disk and when,
// the file's layout and mode, files that hold no JSON object, and failures.

#include "core/settings/JsonFileStore.h"

#include "support/AwaitOutcome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>

using namespace corvane;
using core::JsonFileStoreFacility;
using core::KeyValueStore;
using core::StoreOptions;
using test::await;
using StoreHandle = std::shared_ptr<KeyValueStore>;

namespace {

// Used both for loading and for building m_path, so the tests look at the same file the store
// writes.
const QString FILE_NAME = QStringLiteral("quellbar.json");

// A file that cannot be opened reads as empty bytes, just like an empty file.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Creates the parent folder first, since init() leaves the data folder missing. The result of
// mkpath is not checked because a missing folder makes open() fail, and that gives false.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Gives the permission bits without the file type. A failed stat gives 0, which matches none of
// the modes the tests expect.
unsigned fileMode(const QString& path)
{
    // The word struct is needed because the function stat hides the type of the same name. The
    // braces set the whole structure to zero.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

class JsonFileStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test slot and every data row, so each one starts on an empty
    // disk area.
    void init()
    {
        // Replacing the old value destroys the previous temporary directory and deletes its
        // contents.
        m_temp.emplace();
        QVERIFY(m_temp->isValid());
        // Only the path is composed here. The folder itself stays missing until a test or a save
        // creates it, which several tests rely on.
        m_directory = m_temp->filePath(QStringLiteral("com.quellbar.desktop"));
        m_path = m_directory + QLatin1Char('/') + FILE_NAME;
    }

    void appDataDirectoryFollowsTheDataHome()
    {
        // The variable stays set for the rest of the process. The other slots are not affected,
        // because they hand m_directory to the facility themselves.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_temp->path()));
        QCOMPARE(core::appDataDirectory(QStringLiteral("com.quellbar.desktop")),
                 m_temp->path() + QStringLiteral("/com.quellbar.desktop"));
    }

    void missingFileOpensWithDefaultsAndCreatesNothingBeforeTheFirstSave()
    {
        JsonFileStoreFacility facility(m_directory);
        // The second option is saving on every change; with false, set() and remove() alter only
        // the store in memory.
        const StoreHandle store = load(facility, StoreOptions { QJsonObject { { QStringLiteral("a"), 1 } }, false });
        QVERIFY(store);
        QCOMPARE(get(store, QStringLiteral("a")), std::optional<QJsonValue>(1));
        // A missing key is a successful read without a value. A failed read would come back from
        // get() as a marker text and not match.
        QCOMPARE(get(store, QStringLiteral("b")), std::nullopt);
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("b"), true, done); })));
        // Checks the folder and not just the file: neither loading nor set() may create anything.
        QVERIFY(!QFileInfo::exists(m_directory));

        // The save writes the whole store, so the default a = 1 lands in the file next to the
        // changed b.
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
        QCOMPARE(fileObject(), (QJsonObject { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), true } }));
    }

    // The file holds a = 2 and the default says 1, so 2 wins; b is missing and becomes 3; kept has
    // no default and stays.
    void defaultsFillOnlyMembersTheFileLacks()
    {
        QVERIFY(writeBytes(m_path, R"({"a": 2, "kept": "yes"})"));
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(
            facility, StoreOptions { QJsonObject { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), 3 } }, false });
        QVERIFY(store);
        QCOMPARE(get(store, QStringLiteral("a")), std::optional<QJsonValue>(2));
        QCOMPARE(get(store, QStringLiteral("b")), std::optional<QJsonValue>(3));
        QCOMPARE(get(store, QStringLiteral("kept")), std::optional<QJsonValue>(QStringLiteral("yes")));
    }

    void changesReachTheFileOnlyBySaving()
    {
        QVERIFY(writeBytes(m_path, R"({"a": 1, "b": 2})"));
        // The raw bytes are kept for comparison, so even a rewrite with the same content but other
        // spacing would be noticed.
        const QByteArray before = readBytes(m_path);
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("a"), 5, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->remove(QStringLiteral("b"), done); })));
        QCOMPARE(readBytes(m_path), before);

        // One save carries both pending changes: a becomes 5 and b disappears.
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
        QCOMPARE(fileObject(), (QJsonObject { { QStringLiteral("a"), 5 } }));
    }

    // The file is read as soon as each completion has arrived and save() is never called, so the
    // write has to be finished before the change reports success.
    void autoSaveWritesEveryChange()
    {
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility, StoreOptions { QJsonObject(), true });
        QVERIFY(store);
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("a"), 1, done); })));
        QCOMPARE(fileObject(), (QJsonObject { { QStringLiteral("a"), 1 } }));
        QVERIFY(ok(await<void>([&](auto done) { store->remove(QStringLiteral("a"), done); })));
        QCOMPARE(fileObject(), QJsonObject());
    }

    void removingAnAbsentKeySucceeds()
    {
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QVERIFY(ok(await<void>([&](auto done) { store->remove(QStringLiteral("absent"), done); })));
    }

    void savedFileIsIndentedByTwoSpaces()
    {
        // The members are deliberately out of order here. QJsonObject sorts its keys, which is why
        // the expected text below starts with apps and ends with ratio.
        const QByteArray config = R"({"mode": "CUSTOM", "apps": [{"key": "GOOGLE_DOCS", "enabled": true}, 7],
                                      "empty_list": [], "empty_object": {}, "ratio": 0.25})";
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QVERIFY(ok(await<void>(
            [&](auto done) { store->set(QStringLiteral("config"), QJsonDocument::fromJson(config).object(), done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("first_run_completed"), true, done); })));
        // Covers text that needs care: a letter outside ASCII, double quotes, a line break, a tab
        // and a backslash.
        QVERIFY(ok(await<void>(
            [&](auto done) { store->set(QStringLiteral("name"), QStringLiteral("Zo\u00eb \"x\"\n\t\\"), done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("nothing"), QJsonValue::Null, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));

        // The raw literal is interrupted for the letter because escapes such as \xc3 are not
        // processed inside it. The letter is expected as its two UTF-8 bytes, while the quotes,
        // line break, tab and backslash are expected as two-character escapes. The closing line
        // break belongs to the layout too.
        QCOMPARE(readBytes(m_path),
                 QByteArray(R"({
  "config": {
    "apps": [
      {
        "enabled": true,
        "key": "GOOGLE_DOCS"
      },
      7
    ],
    "empty_list": [],
    "empty_object": {},
    "mode": "CUSTOM",
    "ratio": 0.25
  },
  "first_run_completed": true,
  "name": "Zo)"
                            "\xc3\xab"
                            R"( \"x\"\n\t\\",
  "nothing": null
}
)"));
    }

    void numbersAreWrittenAsJavaScriptPrintsThem_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("whole double without a fraction") << QJsonValue(3.0) << QByteArray("3");
        QTest::newRow("negative whole number") << QJsonValue(-42) << QByteArray("-42");
        // JavaScript prints negative zero without its sign, so the sign is lost in the file.
        QTest::newRow("negative zero") << QJsonValue(-0.0) << QByteArray("0");
        QTest::newRow("shortest form of 0.1") << QJsonValue(0.1) << QByteArray("0.1");
        // The expected digits are the fewest that read back as exactly the same double, here
        // sixteen threes.
        QTest::newRow("shortest form of a third") << QJsonValue(1.0 / 3) << QByteArray("0.3333333333333333");
        QTest::newRow("sum that is not 0.3") << QJsonValue(0.1 + 0.2) << QByteArray("0.30000000000000004");
        QTest::newRow("fraction above one") << QJsonValue(-123.456) << QByteArray("-123.456");
        // Lower edge of the plain notation: 0.000001 is still written out, while the next row,
        // 1.5e-7, takes an exponent.
        QTest::newRow("smallest plain fraction") << QJsonValue(0.000001) << QByteArray("0.000001");
        QTest::newRow("below 1e-6 in exponent form") << QJsonValue(1.5e-7) << QByteArray("1.5e-7");
        // Upper edge of the plain notation: 1e20 is written with all 21 digits, while 1e21 in the
        // next row takes an exponent with a plus sign.
        QTest::newRow("large whole double") << QJsonValue(1e20) << QByteArray("100000000000000000000");
        QTest::newRow("from 1e21 in exponent form") << QJsonValue(1e21) << QByteArray("1e+21");
        QTest::newRow("largest double") << QJsonValue(std::numeric_limits<double>::max())
                                        << QByteArray("1.7976931348623157e+308");
        QTest::newRow("smallest subnormal")
            << QJsonValue(std::numeric_limits<double>::denorm_min()) << QByteArray("5e-324");
        // The value is 2^53 + 1, which no double can hold; passing through a double would give
        // 9007199254740992. It has to travel as a 64-bit integer all the way to the text.
        QTest::newRow("integer beyond 2^53 keeps its digits")
            << QJsonValue(qint64(9007199254740993)) << QByteArray("9007199254740993");
        // JSON has no notation for NaN, so null takes its place.
        QTest::newRow("not a number as null") << QJsonValue(std::nan("")) << QByteArray("null");
    }

    void numbersAreWrittenAsJavaScriptPrintsThem()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, text);
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("n"), value, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
        // Compares bytes and not parsed values, because 3 and 3.0 would be equal once parsed.
        QCOMPARE(readBytes(m_path), "{\n  \"n\": " + text + "\n}\n");
    }

    void savedFileIsReadableByItsOwnerOnly_data()
    {
        QTest::addColumn<int>("existingMode"); // 0: no file before the save

        QTest::newRow("new file") << 0;
        QTest::newRow("over a 0644 file") << 0644;
        QTest::newRow("over a 0666 file") << 0666;
    }

    void savedFileIsReadableByItsOwnerOnly()
    {
        QFETCH(int, existingMode);
        if (existingMode != 0) {
            QVERIFY(writeBytes(m_path, "{}"));
            // The mode is set explicitly because the one a new file gets depends on the umask of
            // the process.
            QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), static_cast<mode_t>(existingMode)), 0);
        }
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("a"), 1, done); })));
        // The second save goes over the file left by the first one, so the mode must hold for a
        // replaced file as well as for a new one.
        for (int save = 0; save < 2; ++save) {
            QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
            QCOMPARE(fileMode(m_path), 0600u);
        }
    }

    void fileWithoutAnObjectIsMovedAsideAndOpensEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // The text breaks off in the middle of true, as after an incomplete write.
        QTest::newRow("broken JSON") << QByteArray(R"({"first_run_completed": tr)");
        QTest::newRow("array") << QByteArray(R"([{"first_run_completed": true}])");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("string") << QByteArray(R"("text")");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("null") << QByteArray("null");
        // The bytes FF and FE cannot occur in valid UTF-8, although the structure around them is a
        // proper object.
        QTest::newRow("not UTF-8") << QByteArray("{\"a\": \"\xff\xfe\"}");
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end and leave the array empty.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\x03", 4);
    }

    void fileWithoutAnObjectIsMovedAsideAndOpensEmpty()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(m_path, bytes));
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);
        QCOMPARE(get(store, QStringLiteral("first_run_completed")), std::nullopt);

        // Hidden files are listed too. A single entry means the original was renamed and not
        // copied, and that no temporary file was left behind.
        const QStringList entries = QDir(m_directory).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(entries.size(), 1);
        // The suffix is eight digits, T, six digits, a dot, three digits and Z. Being static, the
        // expression is compiled once for all rows.
        static const QRegularExpression asideName(
            QStringLiteral("^quellbar\\.json\\.corrupt-\\d{8}T\\d{6}\\.\\d{3}Z$"));
        QVERIFY2(asideName.match(entries.first()).hasMatch(), qPrintable(entries.first()));
        const QString aside = m_directory + QLatin1Char('/') + entries.first();
        QCOMPARE(readBytes(aside), bytes);

        // Saving afterwards creates a fresh file under the usual name and leaves the one set aside
        // untouched.
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("a"), 1, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
        QCOMPARE(fileObject(), (QJsonObject { { QStringLiteral("a"), 1 } }));
        QCOMPARE(readBytes(aside), bytes);
    }

    // A file that cannot be read is treated differently from one with bad content: the load fails,
    // and nothing is moved aside or created.
    void fileThatCannotBeReadFailsTheLoad()
    {
        QVERIFY(QDir().mkpath(m_path)); // a directory where the file should be
        JsonFileStoreFacility facility(m_directory);
        // Calls the facility directly because the load() helper turns a failure into a null handle
        // and drops the message.
        const auto loaded = await<StoreHandle>([&](auto done) { facility.load(FILE_NAME, StoreOptions(), done); });
        QVERIFY(loaded->keptContract());
        QVERIFY(!loaded->ok());
        QVERIFY2(loaded->failureMessage().contains(m_path), qPrintable(loaded->failureMessage()));
        QVERIFY(QFileInfo(m_path).isDir());
        QCOMPARE(QDir(m_directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { FILE_NAME });
    }

    void filesAreKeptPrivate()
    {
        // The data folder, created by the first save, is the owner's alone.
        {
            // The inner scope ends the facility and the store before the file is changed by hand
            // for the next part.
            JsonFileStoreFacility facility(m_directory);
            const StoreHandle store = load(facility);
            QVERIFY(store);
            QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
            QCOMPARE(fileMode(m_directory), 0700u);
        }
        // A file others could read is made private when it is opened, before any save.
        QVERIFY(writeBytes(m_path, R"({"user_email": "jane@example.com"})"));
        // The file is opened up to group and others on purpose; the load alone must bring it back
        // to 0600.
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
        {
            JsonFileStoreFacility facility(m_directory);
            QVERIFY(load(facility));
            QCOMPARE(fileMode(m_path), 0600u);
        }
        // So is the copy of a file that holds no object, kept aside.
        QVERIFY(writeBytes(m_path, R"({"user_email": "jane@example.com", )"));
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
        JsonFileStoreFacility facility(m_directory);
        QVERIFY(load(facility));
        // The object was cut off after the comma, so this load moved the file aside. The mode 0644
        // must not travel along with the rename.
        const QStringList aside = QDir(m_directory).entryList({ QStringLiteral("*.corrupt-*") }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileMode(m_directory + QLatin1Char('/') + aside.first()), 0600u);
    }

    void storeThatCouldNeverBeSavedFailsTheLoad_data()
    {
        QTest::addColumn<QString>("setUp"); // what stands where the store must go
        QTest::addColumn<QString>("reason");

        QTest::newRow("a link to nothing") << QStringLiteral("dangling link") << QStringLiteral("does not exist");
        QTest::newRow("a file where its folder must go")
            << QStringLiteral("file as folder") << QStringLiteral("is not a folder");
    }

    void storeThatCouldNeverBeSavedFailsTheLoad()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, reason);
        if (setUp == QStringLiteral("dangling link")) {
            QVERIFY(QDir().mkpath(m_directory));
            // The link itself exists, but neither its target nor the target's folder does.
            QVERIFY(QFile::link(m_temp->filePath(QStringLiteral("gone/quellbar.json")), m_path));
        } else {
            // Writes a regular file at the path of the data folder, so no file can ever be created
            // below it.
            QVERIFY(writeBytes(m_directory, "not a folder"));
        }
        JsonFileStoreFacility facility(m_directory);
        const auto loaded = await<StoreHandle>([&](auto done) { facility.load(FILE_NAME, StoreOptions(), done); });
        QVERIFY(loaded->keptContract());
        QVERIFY(!loaded->ok());
        // The message has to name the full path as well as the reason, so a reader can find the
        // place that needs attention.
        QVERIFY2(loaded->failureMessage().contains(m_path), qPrintable(loaded->failureMessage()));
        QVERIFY2(loaded->failureMessage().contains(reason), qPrintable(loaded->failureMessage()));
    }

    void failedSaveLeavesTheStoreAsTheFileHoldsIt()
    {
        QVERIFY(writeBytes(m_path, R"({"protection_enabled": true, "user_id": "u-1"})"));
        JsonFileStoreFacility facility(m_directory);
        const StoreHandle store = load(facility);
        QVERIFY(store);

        // A folder where the file must go: the save cannot put the file in place.
        QVERIFY(QFile::rename(m_path, m_path + QStringLiteral(".kept")));
        // A file cannot be renamed over a directory, and the entry inside keeps the directory from
        // being removed as an empty one. The original is kept under another name so it can be put
        // back later.
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/blocker")));
        // Both changes succeed since they touch only memory; the obstacle matters first at save().
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("protection_enabled"), false, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->remove(QStringLiteral("user_id"), done); })));
        const auto failed = await<void>([&](auto done) { store->save(done); });
        QVERIFY(failed->keptContract());
        QVERIFY(!failed->ok());
        // After the refused save the store is back at what the file last held: protection_enabled
        // is true again and user_id has returned.
        QCOMPARE(get(store, QStringLiteral("protection_enabled")), std::optional<QJsonValue>(true));
        QCOMPARE(get(store, QStringLiteral("user_id")), std::optional<QJsonValue>(QStringLiteral("u-1")));

        // Once the file can be written again, the next save does not carry the refused changes.
        QVERIFY(QDir(m_path).removeRecursively());
        // Puts the original file back so that the next save starts from an unchanged file and a
        // free path.
        QVERIFY(QFile::rename(m_path + QStringLiteral(".kept"), m_path));
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("telemetry_enabled"), true, done); })));
        QVERIFY(ok(await<void>([&](auto done) { store->save(done); })));
        // Only telemetry_enabled is new. Had the refused changes been kept in memory,
        // protection_enabled would be false here and user_id missing.
        QCOMPARE(fileObject(),
                 (QJsonObject { { QStringLiteral("protection_enabled"), true },
                                { QStringLiteral("user_id"), QStringLiteral("u-1") },
                                { QStringLiteral("telemetry_enabled"), true } }));
    }

    void fileNameWithADirectoryIsRefused_data()
    {
        QTest::addColumn<QString>("fileName");

        QTest::newRow("empty") << QString();
        QTest::newRow("parent directory") << QStringLiteral("../quellbar.json");
        QTest::newRow("subdirectory") << QStringLiteral("sub/quellbar.json");
        QTest::newRow("absolute path") << QStringLiteral("/tmp/quellbar.json");
        // This name contains no slash, so looking for separators alone would not catch it.
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void fileNameWithADirectoryIsRefused()
    {
        QFETCH(QString, fileName);
        JsonFileStoreFacility facility(m_directory);
        const auto loaded = await<StoreHandle>([&](auto done) { facility.load(fileName, StoreOptions(), done); });
        QVERIFY(loaded->keptContract());
        QVERIFY(!loaded->ok());
    }

    void failedSaveNamesTheFileAndTheReasonButNoValue_data()
    {
        QTest::addColumn<QString>("blocker"); // a regular file that stands in the way
        QTest::addColumn<QString>("reason");

        // An empty blocker means the data folder itself is replaced by a file. The expected reason
        // is the system's own text for a path component that is not a directory.
        QTest::newRow("directory is a file") << QString() << QStringLiteral("Not a directory");
        QTest::newRow("file is a directory") << FILE_NAME << QStringLiteral("directory");
    }

    void failedSaveNamesTheFileAndTheReasonButNoValue()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        JsonFileStoreFacility facility(m_directory);
        // The load has to come before the obstacle is put in place; with a file where the folder
        // belongs, the load itself would already fail.
        const StoreHandle store = load(facility);
        QVERIFY(store);
        if (blocker.isEmpty())
            QVERIFY(writeBytes(m_directory, "not a directory"));
        else
            QVERIFY(QDir().mkpath(m_directory + QLatin1Char('/') + blocker));

        // A distinctive value, so finding it in the message can only mean that a stored value was
        // copied there.
        const QString secret = QStringLiteral("tok-0123456789abcdef");
        QVERIFY(ok(await<void>([&](auto done) { store->set(QStringLiteral("access_token"), secret, done); })));
        const auto saved = await<void>([&](auto done) { store->save(done); });
        QVERIFY(saved->keptContract());
        QVERIFY(!saved->ok());
        const QString message = saved->failureMessage();
        QVERIFY2(message.contains(m_path), qPrintable(message));
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY2(!message.contains(secret), qPrintable(message));
    }

private:
    // Loads the settings file with the given options. A failure is logged and gives a null handle,
    // so callers check the handle before using it.
    StoreHandle load(JsonFileStoreFacility& facility, const StoreOptions& options = StoreOptions())
    {
        const auto loaded = test::await<StoreHandle>([&](auto done) { facility.load(FILE_NAME, options, done); });
        if (!loaded->keptContract() || !loaded->ok()) {
            qWarning("load failed: %s", qPrintable(loaded->failureMessage()));
            return nullptr;
        }
        return loaded->outcome->value();
    }

    // A failed read gives a marker text in place of std::nullopt, which stands for a missing key.
    // A comparison that expects no value therefore does not pass by accident.
    static std::optional<QJsonValue> get(const StoreHandle& store, const QString& key)
    {
        const auto got = test::await<std::optional<QJsonValue>>([&](auto done) { store->get(key, done); });
        if (!got->keptContract() || !got->ok())
            return QJsonValue(QStringLiteral("<get failed>"));
        return got->outcome->value();
    }

    // True only when the operation succeeded and its completion was also delivered as agreed. The
    // two cases are logged separately, the first with the number of calls and whether one came
    // early.
    template <typename T> static bool ok(const std::shared_ptr<test::Delivery<T>>& delivery)
    {
        if (!delivery->keptContract())
            qWarning("completion called %d times, early: %d", delivery->calls, delivery->early);
        else if (!delivery->ok())
            qWarning("failed: %s", qPrintable(delivery->failureMessage()));
        return delivery->keptContract() && delivery->ok();
    }

    // A missing, empty or unparsable file gives an empty object, and so does a document that holds
    // an array.
    QJsonObject fileObject() const
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readBytes(m_path), &error);
        return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
    }

    // Optional so that init() can put a new directory in its place; QTemporaryDir itself cannot be
    // assigned.
    std::optional<QTemporaryDir> m_temp;
    QString m_directory;
    QString m_path;
};

// Runs the slots with a QCoreApplication and needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(JsonFileStoreTest)
#include "JsonFileStoreTest.moc"
