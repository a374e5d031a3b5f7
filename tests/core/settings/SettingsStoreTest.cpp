// SettingsStore's logic over the in-memory store facility: the one shared opening, the order of the
// facility calls, failures passed on unchanged, and completions that outlive the store.

#include "core/settings/SettingsStore.h"

#include "support/AwaitOutcome.h"
#include "support/FakeKeyValueStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <memory>

using namespace corvane;
using core::Completion;
using core::Failure;
using core::Outcome;
using core::SettingsStore;
using test::FakeKeyValueStoreFacility;
namespace KEYS = core::STORE_KEYS;

// One operation of the store, seen only as success or failure.
using Operation = std::function<void(SettingsStore&, Completion<void>)>;
// Both types travel through QTest's data tables, which store cells as QVariant, so the meta-type
// system has to know them before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The keys of the signed-in state, in the order clearStoredAuth deletes them.
const QStringList AUTH_KEYS { QStringLiteral("access_token"),   QStringLiteral("workspace_id"),
                              QStringLiteral("workspace_name"), QStringLiteral("user_email"),
                              QStringLiteral("user_id"),        QStringLiteral("config"),
                              QStringLiteral("last_sync_at") };

// A file as a set-up user would have it: the seven keys of AUTH_KEYS plus four others.
// first_run_completed is true and protection_enabled false, the opposite of what the start-up read
// gives for an empty file, so a test can tell stored values from defaults. precise_detection is
// absent, although the start-up read asks for it.
QJsonObject allElevenKeys()
{
    return QJsonDocument::fromJson(R"({
        "first_run_completed": true, "protection_enabled": false, "access_token": "tok",
        "workspace_id": "ws-1", "workspace_name": "Acme", "user_email": "a@example.com", "user_id": "u-1",
        "config": {"rules": []}, "last_sync_at": "2025-12-15T09:45:12.123Z", "local_only_mode": false,
        "telemetry_enabled": true})")
        .object();
}

// Lets a typed read fill the Operation signature. The value of a success is dropped, while the
// failure is handed over whole, so name and message can still be compared. The completion is
// captured by copy because the returned function may run after this call has ended.
template <typename T> Completion<T> asVoid(Completion<void> done)
{
    return [done](Outcome<T> outcome) { done(outcome.ok() ? Outcome<void>() : Outcome<void>(outcome.failure())); };
}

// Every call builds an equal value, so a test can arm the fake with one and compare the result
// with another.
Failure diskFailure()
{
    Failure failure;
    failure.name = QStringLiteral("IOError");
    failure.message = QStringLiteral("Cannot write quellbar.json: No space left on device");
    return failure;
}

// Relies on the load being the first recorded call, so it fits only tests in which the store was
// used. A second load would stay in the list and break the comparison, which makes each use of
// this helper a check on the single opening as well.
QStringList operationCalls(const FakeKeyValueStoreFacility& fake)
{
    return fake.calls.mid(1); // without the load
}

} // namespace

// QTest runs each private slot as a test and takes the rows for it from the slot of the same name
// ending in _data. Each test declares the fake before the store, so that the facility outlives the
// store that works on it.
class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Three operations are issued before the load has answered. All of them have to wait for that
    // one load instead of starting their own, and then run in the order in which they were issued.
    void concurrentFirstUsesShareOneOpening()
    {
        FakeKeyValueStoreFacility fake;
        // In manual mode a facility call stays pending until completeNext, which holds the opening
        // in flight while the other operations arrive.
        fake.setManual(true);
        SettingsStore settings(fake);
        const auto first = test::begin<bool>([&](auto done) { settings.readFirstRunCompleted(done); });
        const auto protection = test::begin<bool>([&](auto done) { settings.readProtectionEnabled(done); });
        const auto write = test::begin<void>([&](auto done) { settings.writeLocalOnlyMode(true, done); });
        QCOMPARE(fake.loadCount, 1);
        // The single pending call is the load. Had an operation gone past the opening, its get or
        // set would be counted here too.
        QCOMPARE(fake.pendingCount(), 1);
        QCOMPARE(fake.lastOptions.defaults, QJsonObject());
        // With automatic saving off, a change reaches the file only through the store's own save,
        // which is why a save follows each successful set or remove in the expected call lists.
        QCOMPARE(fake.lastOptions.autoSave, false);

        // Completing one call can issue the next, so the loop runs until nothing is pending: load,
        // two gets, set and save, five rounds in all.
        while (fake.completeNext()) { }
        QVERIFY(first->keptContract() && first->ok());
        QVERIFY(protection->keptContract() && protection->ok());
        QVERIFY(write->keptContract() && write->ok());
        QCOMPARE(fake.loadCount, 1);
        QCOMPARE(fake.calls,
                 QStringList({ QStringLiteral("load quellbar.json"), QStringLiteral("get first_run_completed"),
                               QStringLiteral("get protection_enabled"), QStringLiteral("set local_only_mode"),
                               QStringLiteral("save") }));
    }

    // Once opened, the same handle serves explicit openings and ordinary operations alike.
    void theOpenStoreIsKeptForLaterOperations()
    {
        FakeKeyValueStoreFacility fake;
        SettingsStore settings(fake);
        using Handle = std::shared_ptr<core::KeyValueStore>;
        const auto opened = test::await<Handle>([&](auto done) { settings.openSettingsStore(done); });
        QVERIFY(opened->keptContract() && opened->ok());
        QVERIFY(test::await<void>([&](auto done) { settings.writeTelemetryEnabled(true, done); })->ok());
        QVERIFY(test::await<bool>([&](auto done) { settings.readTelemetryEnabled(done); })->ok());
        const auto again = test::await<Handle>([&](auto done) { settings.openSettingsStore(done); });
        QVERIFY(again->keptContract() && again->ok());
        // Comparing shared pointers compares addresses, so this demands the very same store object
        // and not merely one with equal contents.
        QCOMPARE(again->outcome->value(), opened->outcome->value());
        QCOMPARE(fake.loadCount, 1);
    }

    // A failed load does not fail the operations waiting on it. They go on against settings held
    // in memory, and the reason is kept for storageProblem.
    void failedOpeningRunsOnSettingsInMemoryAndSaysWhy()
    {
        FakeKeyValueStoreFacility fake;
        // The file holds first_run_completed as true, so the false expected below can only come
        // from the default and not from the file.
        fake.contents = allElevenKeys();
        fake.setManual(true);
        fake.failNext(QStringLiteral("load"), diskFailure());
        SettingsStore settings(fake);
        QCOMPARE(settings.storageProblem(), QString());
        const auto firstRun = test::begin<bool>([&](auto done) { settings.readFirstRunCompleted(done); });
        const auto write = test::begin<void>([&](auto done) { settings.writeProtectionEnabled(false, done); });
        const auto clear = test::begin<void>([&](auto done) { settings.clearStoredAuth(done); });
        // One completion is enough, since the load is the only call that reaches the facility. The
        // three waiting operations then finish without it, and QTRY_VERIFY keeps the event loop
        // running until they have.
        QVERIFY(fake.completeNext());
        QTRY_VERIFY(firstRun->keptContract() && write->keptContract() && clear->keptContract());

        // Everything works, on the defaults: nothing of the file that could not be opened is read.
        QVERIFY(firstRun->ok() && write->ok() && clear->ok());
        QCOMPARE(firstRun->outcome->value(), false);
        QCOMPARE(settings.storageProblem(), diskFailure().message);
        // Issued after the failure, this read shows that the store stays usable and gives back the
        // value the earlier write left in memory.
        const auto protection = test::await<bool>([&](auto done) { settings.readProtectionEnabled(done); });
        QVERIFY(protection->keptContract() && protection->ok());
        QCOMPARE(protection->outcome->value(), false);

        // The run stays in memory: the file is neither opened again nor written.
        QCOMPARE(fake.calls, QStringList { QStringLiteral("load quellbar.json") });
        QCOMPARE(fake.loadCount, 1);
        QCOMPARE(fake.contents, allElevenKeys());
    }

    // Each row names an operation, the facility call that fails in it and the calls expected up to
    // and including the failing one. Nothing may follow that call: a failed set or remove must not
    // be saved, because the save would write a change that did not happen.
    void facilityFailuresPassUnchanged_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("skip"); // calls of the failing operation that succeed first
        QTest::addColumn<QStringList>("calls");

        const Operation write = [](SettingsStore& s, Completion<void> done) { s.writeProtectionEnabled(false, done); };
        const Operation remove = [](SettingsStore& s, Completion<void> done) { s.deleteSetting(KEYS::CONFIG, done); };
        const QString setProtection = QStringLiteral("set protection_enabled");
        const QString removeConfig = QStringLiteral("remove config");
        const QString save = QStringLiteral("save");

        QTest::newRow("failed set fails the write before its save")
            << write << QStringLiteral("set") << 0 << QStringList { setProtection };
        QTest::newRow("failed save fails the write") << write << save << 0 << QStringList { setProtection, save };
        QTest::newRow("failed delete fails before its save")
            << remove << QStringLiteral("remove") << 0 << QStringList { removeConfig };
        QTest::newRow("failed save fails the delete") << remove << save << 0 << QStringList { removeConfig, save };
        // Only a missing key may give the default. If a failed get did so too, the caller would
        // take an unreadable setting for an unset one.
        QTest::newRow("failed get fails a typed read instead of reading the default")
            << Operation([](SettingsStore& s, Completion<void> done) { s.readProtectionEnabled(asVoid<bool>(done)); })
            << QStringLiteral("get") << 0 << QStringList { QStringLiteral("get protection_enabled") };
        QTest::newRow("failed get fails a plain read") << Operation([](SettingsStore& s, Completion<void> done) {
            s.readSetting(KEYS::CONFIG, asVoid<QJsonValue>(done));
        }) << QStringLiteral("get") << 0 << QStringList { QStringLiteral("get config") };
        // With skip at 1 the first remove succeeds and is saved, then the remove of workspace_id
        // fails. The list therefore ends without a second save and without the five keys that come
        // after.
        QTest::newRow("failed second deletion of clearStoredAuth")
            << Operation([](SettingsStore& s, Completion<void> done) { s.clearStoredAuth(done); })
            << QStringLiteral("remove") << 1
            << QStringList { QStringLiteral("remove access_token"), save, QStringLiteral("remove workspace_id") };
    }

    void facilityFailuresPassUnchanged()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, failing);
        QFETCH(int, skip);
        QFETCH(QStringList, calls);
        FakeKeyValueStoreFacility fake;
        // Armed before the store exists. The opening still succeeds, because no row names load as
        // the failing call.
        fake.failNext(failing, diskFailure(), skip);
        SettingsStore settings(fake);

        const auto failed = test::await<void>([&](auto done) { operation(settings, done); });
        QVERIFY(failed->keptContract());
        QVERIFY(!failed->ok());
        // Name and message are both compared, so wrapping the failure or rewording it on the way
        // up would be noticed.
        QCOMPARE(failed->outcome->failure().name, diskFailure().name);
        QCOMPARE(failed->outcome->failure().message, diskFailure().message);
        QCOMPARE(operationCalls(fake), calls);

        // A failure does not hold up the operations after it.
        const auto next = test::await<void>([&](auto done) { settings.writeTelemetryEnabled(true, done); });
        QVERIFY(next->keptContract() && next->ok());
        QCOMPARE(fake.saved.value(KEYS::TELEMETRY_ENABLED), QJsonValue(true));
    }

    // Saving after each deletion, and not once at the end, means that an interruption leaves the
    // keys deleted so far out of the file. Seven keys give fourteen calls after the load.
    void clearStoredAuthDeletesTheSevenKeysInOrderEachWithItsSave()
    {
        FakeKeyValueStoreFacility fake;
        fake.contents = allElevenKeys();
        SettingsStore settings(fake);
        const auto cleared = test::await<void>([&](auto done) { settings.clearStoredAuth(done); });
        QVERIFY(cleared->keptContract() && cleared->ok());

        QStringList expected;
        for (const QString& key : AUTH_KEYS)
            expected << QStringLiteral("remove ") + key << QStringLiteral("save");
        QCOMPARE(operationCalls(fake), expected);
        // The four keys outside AUTH_KEYS survive; they are listed in alphabetical order.
        QCOMPARE(QStringList(fake.saved.keys()),
                 QStringList({ QStringLiteral("first_run_completed"), QStringLiteral("local_only_mode"),
                               QStringLiteral("protection_enabled"), QStringLiteral("telemetry_enabled") }));
    }

    // The first, a middle and the last deletion, each failing once in its remove and once in its
    // save, make six rows.
    void clearStoredAuthStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("step"); // 1 to 7: the deletion whose remove or save fails

        for (const int step : { 1, 4, 7 }) {
            for (const QString& failing : { QStringLiteral("remove"), QStringLiteral("save") }) {
                // Steps count from 1 and the list from 0, so step 4 with save gives the row name
                // "save of user_email fails".
                const QString name = QStringLiteral("%1 of %2 fails").arg(failing, AUTH_KEYS[step - 1]);
                QTest::newRow(qPrintable(name)) << failing << step;
            }
        }
    }

    void clearStoredAuthStopsAtTheFirstFailure()
    {
        QFETCH(QString, failing);
        QFETCH(int, step);
        FakeKeyValueStoreFacility fake;
        fake.contents = allElevenKeys();
        // Each deletion makes one remove and one save, so skipping step - 1 calls of either kind
        // lands on the wanted deletion. For step 4, three succeed and the fourth fails.
        fake.failNext(failing, diskFailure(), step - 1);
        SettingsStore settings(fake);
        const auto cleared = test::await<void>([&](auto done) { settings.clearStoredAuth(done); });
        QVERIFY(cleared->keptContract());
        QCOMPARE(cleared->failureMessage(), diskFailure().message);

        const bool saveFails = failing == QStringLiteral("save");
        // Builds full pairs for the finished deletions and then the failing step. Step 4 gives
        // seven calls when the remove fails and eight when the save does, since a failing save is
        // still recorded.
        QStringList expected;
        for (int i = 0; i < step - 1; ++i)
            expected << QStringLiteral("remove ") + AUTH_KEYS[i] << QStringLiteral("save");
        expected << QStringLiteral("remove ") + AUTH_KEYS[step - 1];
        if (saveFails)
            expected << QStringLiteral("save");
        QCOMPARE(operationCalls(fake), expected);

        // Deletions before the failing step stay done and saved; the keys after it are untouched.
        for (int i = 0; i < AUTH_KEYS.size(); ++i) {
            const bool deletedAndSaved = i < step - 1;
            // The fake's saved state is filled by a successful save only. At step 1 there has been
            // none, so no key is found in it; at step 4 it dates from the third save and still
            // holds user_email and the keys after it.
            QCOMPARE(fake.saved.contains(AUTH_KEYS[i]), step > 1 && !deletedAndSaved);
            // The live contents can be ahead of the saved state. When the save of step 4 fails,
            // user_email is already gone here although the saved state still has it; when the
            // remove fails, it is present in both.
            QCOMPARE(fake.contents.contains(AUTH_KEYS[i]), !(deletedAndSaved || (saveFails && i == step - 1)));
        }
    }

    // Start-up's read is one operation: a write issued meanwhile waits for all of its reads. Before
    // a completed first run it reads the flag alone.
    void startupSettingsAreReadAsOneOperation_data()
    {
        QTest::addColumn<QJsonObject>("contents");
        QTest::addColumn<QStringList>("reads");
        // An absent flag reads as false, which ends the start-up read after a single get.
        QTest::newRow("first run") << QJsonObject() << QStringList { QStringLiteral("get first_run_completed") };
        QStringList allReads { QStringLiteral("get first_run_completed"), QStringLiteral("get protection_enabled") };
        // These are access_token to user_id. The last two signed-in keys, config and last_sync_at,
        // are read at the very end, so the whole of AUTH_KEYS cannot be appended here. That makes
        // eleven reads; telemetry_enabled is not one of them.
        for (const QString& key : AUTH_KEYS.mid(0, 5))
            allReads << QStringLiteral("get ") + key;
        allReads << QStringLiteral("get local_only_mode") << QStringLiteral("get precise_detection")
                 << QStringLiteral("get config") << QStringLiteral("get last_sync_at");
        QTest::newRow("set up") << allElevenKeys() << allReads;
    }

    void startupSettingsAreReadAsOneOperation()
    {
        QFETCH(QJsonObject, contents);
        QFETCH(QStringList, reads);
        FakeKeyValueStoreFacility fake;
        fake.contents = contents;
        SettingsStore settings(fake);
        // Both operations are started before either is awaited. The write targets a key that the
        // read also covers, so a write slipping in between would show in the call list and
        // possibly in the value read.
        const auto read = test::begin<core::StartupSettings>([&](auto done) { settings.readStartupSettings(done); });
        const auto write
            = test::begin<void>([&](auto done) { settings.writeWorkspaceName(QStringLiteral("New"), done); });
        QTRY_VERIFY(read->keptContract() && write->keptContract());
        QVERIFY(read->ok() && write->ok());
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between macro arguments.
        QCOMPARE(operationCalls(fake),
                 (reads + QStringList { QStringLiteral("set workspace_name"), QStringLiteral("save") }));

        const core::StartupSettings& values = read->outcome->value();
        const bool setUp = !contents.isEmpty();
        QCOMPARE(values.firstRunCompleted, setUp);
        QVERIFY(!values.unread);
        // An empty file gives true and the prepared one holds false, so the expected value is the
        // reverse of setUp.
        QCOMPARE(values.protectionEnabled, !setUp);
        // The read has to return the old name although a write of "New" was already waiting when
        // it ran.
        QCOMPARE(values.workspaceName, setUp ? std::optional(QStringLiteral("Acme")) : std::nullopt);
        QCOMPARE(values.lastSyncAt, setUp ? std::optional(QStringLiteral("2025-12-15T09:45:12.123Z")) : std::nullopt);
        QCOMPARE(values.config.isObject(), setUp);
    }

    // Nothing is awaited between the seven operations, so their order rests on the store's own
    // queue. A read issued after a write of the same key must come after that write's save.
    void operationsReachTheFacilityInTheOrderIssued()
    {
        FakeKeyValueStoreFacility fake;
        SettingsStore settings(fake);
        QStringList completed;
        // The inner function takes auto because the reads and writes complete with different
        // outcome types. It copies the name, whose original ends with the call to record, and
        // refers to the list, which lives to the end of the test.
        auto record = [&completed](const QString& name) { return [&completed, name](auto) { completed << name; }; };
        settings.writeSetting(KEYS::CONFIG, QJsonObject { { QStringLiteral("rules"), QJsonArray() } },
                              record(QStringLiteral("write config")));
        settings.readSetting(KEYS::CONFIG, record(QStringLiteral("read config")));
        settings.writeWorkspaceId(QStringLiteral("ws-1"), record(QStringLiteral("write workspace id")));
        settings.deleteSetting(KEYS::LAST_SYNC_AT, record(QStringLiteral("delete last sync")));
        settings.readWorkspaceId(record(QStringLiteral("read workspace id")));
        settings.writeFirstRunCompleted(true, record(QStringLiteral("write first run")));
        settings.readFirstRunCompleted(record(QStringLiteral("read first run")));
        QTRY_COMPARE(completed.size(), 7);

        QCOMPARE(completed,
                 QStringList({ QStringLiteral("write config"), QStringLiteral("read config"),
                               QStringLiteral("write workspace id"), QStringLiteral("delete last sync"),
                               QStringLiteral("read workspace id"), QStringLiteral("write first run"),
                               QStringLiteral("read first run") }));
        // Four changes with two calls each and three reads with one make eleven. No get falls
        // between a set or remove and its save.
        QCOMPARE(operationCalls(fake),
                 QStringList({ QStringLiteral("set config"), QStringLiteral("save"), QStringLiteral("get config"),
                               QStringLiteral("set workspace_id"), QStringLiteral("save"),
                               QStringLiteral("remove last_sync_at"), QStringLiteral("save"),
                               QStringLiteral("get workspace_id"), QStringLiteral("set first_run_completed"),
                               QStringLiteral("save"), QStringLiteral("get first_run_completed") }));
    }

    // For both workspace keys, an empty text and a missing one mean the same: the key is removed
    // and no empty value is stored.
    void emptyOrAbsentWorkspaceTextDeletesTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QStringList>("calls");

        const QString id = KEYS::WORKSPACE_ID;
        const QString name = KEYS::WORKSPACE_NAME;
        const QString save = QStringLiteral("save");
        // This optional does hold a value, an empty string, unlike the null row below. A check of
        // has_value alone would let it through as a set.
        QTest::newRow("workspace id: empty text")
            << id << std::optional<QString>(QString()) << QStringList { QStringLiteral("remove workspace_id"), save };
        QTest::newRow("workspace id: null")
            << id << std::optional<QString>() << QStringList { QStringLiteral("remove workspace_id"), save };
        QTest::newRow("workspace id: a text") << id << std::optional<QString>(QStringLiteral("ws-2"))
                                              << QStringList { QStringLiteral("set workspace_id"), save };
        QTest::newRow("workspace name: empty text") << name << std::optional<QString>(QString())
                                                    << QStringList { QStringLiteral("remove workspace_name"), save };
        QTest::newRow("workspace name: null")
            << name << std::optional<QString>() << QStringList { QStringLiteral("remove workspace_name"), save };
        QTest::newRow("workspace name: a text") << name << std::optional<QString>(QStringLiteral("Beta"))
                                                << QStringList { QStringLiteral("set workspace_name"), save };
    }

    void emptyOrAbsentWorkspaceTextDeletesTheKey()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, text);
        QFETCH(QStringList, calls);
        FakeKeyValueStoreFacility fake;
        // Both keys start with a stored value, so a removal has something to delete and a set has
        // something to replace.
        fake.contents = allElevenKeys();
        SettingsStore settings(fake);
        const auto written = test::await<void>([&](auto done) {
            if (key == KEYS::WORKSPACE_ID)
                settings.writeWorkspaceId(text, done);
            else
                settings.writeWorkspaceName(text, done);
        });
        QVERIFY(written->keptContract() && written->ok());
        QCOMPARE(operationCalls(fake), calls);
        const bool deleted = !text || text->isEmpty();
        QCOMPARE(fake.saved.contains(key), !deleted);
        if (!deleted)
            QCOMPARE(fake.saved.value(key), QJsonValue(*text));
    }

    // The number says how many facility calls are completed before the store is destroyed. After 0
    // the load is pending, after 1 the set and after 2 the save; in each case the read is still
    // queued behind the write.
    void operationsCompleteAfterTheStoreIsGone_data()
    {
        QTest::addColumn<int>("completedBeforeDestruction"); // 0: the opening is still in flight

        QTest::newRow("during the opening") << 0;
        QTest::newRow("during a set") << 1;
        QTest::newRow("during a save") << 2;
    }

    // An accepted operation is carried through even if its store is destroyed first, so whatever
    // drives the queue must not depend on the SettingsStore object still being there.
    void operationsCompleteAfterTheStoreIsGone()
    {
        QFETCH(int, completedBeforeDestruction);
        FakeKeyValueStoreFacility fake;
        fake.setManual(true);
        // Held by pointer so that the test can destroy the store at a chosen point while the fake
        // lives on.
        auto settings = std::make_unique<SettingsStore>(fake);
        const auto write = test::begin<void>([&](auto done) { settings->writeFirstRunCompleted(true, done); });
        const auto read = test::begin<bool>([&](auto done) { settings->readFirstRunCompleted(done); });
        for (int i = 0; i < completedBeforeDestruction; ++i)
            QVERIFY(fake.completeNext());
        settings.reset();

        // Completes what was pending at the destruction and everything issued as a result of it,
        // including the queued read.
        while (fake.completeNext()) { }
        QVERIFY(write->keptContract() && write->ok());
        QVERIFY(read->keptContract() && read->ok());
        // The fake started without contents, so true can only come from the write. The order of
        // the operations therefore survives the store as well.
        QCOMPARE(read->outcome->value(), true);
        QCOMPARE(fake.saved.value(KEYS::FIRST_RUN_COMPLETED), QJsonValue(true));
    }
};

// Runs the tests under a QCoreApplication without a GUI, which supplies the event loop for the
// waiting macros. The moc file has to be included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
