// The permission set of the program's manifest against the operation table, and the guarded
// facilities: a refused call completes later with a PermissionError and never reaches the facility.

#include "core/permissions/PermissionGuard.h"
#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <utility>

using namespace corvane;

namespace {

// The permissions the program's manifest grants the main window.
QStringList manifestPermissions()
{
    // CORVANE_MANIFEST has to expand to a string literal holding the path. If the file can't be
    // opened the list is empty, which the tests that depend on the manifest's content check for or
    // would fail on.
    QFile file(QStringLiteral(CORVANE_MANIFEST));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Follows security, capabilities, first entry. A missing key, a wrong type or an empty array
    // yields an empty object at that step instead of an error, so a malformed manifest also ends
    // in an empty list. Further capabilities are not read.
    const QJsonObject capability = QJsonDocument::fromJson(file.readAll())
                                       .object()
                                       .value(QLatin1String("security"))
                                       .toObject()
                                       .value(QLatin1String("capabilities"))
                                       .toArray()
                                       .at(0)
                                       .toObject();
    QStringList permissions;
    // An entry that is not a string becomes an empty string and stays in the list, where
    // ineffective() can be asked about it.
    for (const QJsonValue& permission : capability.value(QLatin1String("permissions")).toArray())
        permissions.append(permission.toString());
    return permissions;
}

// The fakes behind the guarded facilities, and a record of every call that reached one of them.
struct Fixture
{
    test::FakeClipboard clipboard;
    test::FakeNotifications notifications;
    test::FakeKeyValueStoreFacility store;
    test::FakeLinks links;
    test::FakeWindow window;
    test::FakeEvents events;
    // Members are initialised in the order of declaration. The fakes and the guard must stay above
    // the guarded facilities, whose initialisers use them.
    core::PermissionGuard guard;
    core::GuardedClipboard guardedClipboard { clipboard, guard };
    core::GuardedNotifications guardedNotifications { notifications, guard };
    core::GuardedKeyValueStore guardedStore { store, guard };
    core::GuardedLinks guardedLinks { links, guard };
    core::GuardedWindow guardedWindow { window, guard };
    core::GuardedEvents guardedEvents { events, guard };
    // Null until onStore() has loaded a store. It keeps the store alive while an operation on it
    // is pending, and decorators() reads it to tell whether loading has happened.
    std::shared_ptr<core::KeyValueStore> openStore;

    // The permission list is fixed for the life of a fixture; a test that wants other permissions
    // builds another one.
    explicit Fixture(const QStringList& permissions)
        : guard(core::PermissionSet(permissions))
    {
        clipboard.content = QStringLiteral("text");
    }

    // Gathers the traces of the fakes into one list of labels, which decorators() compares with
    // the record of its row. The order is by facility, not by time, so the list tells whether a
    // call arrived but not when.
    QStringList reached() const
    {
        QStringList calls;
        // Several reads leave one label, whereas each write leaves its own with the text: writing
        // "new" gives "clipboard write new".
        if (clipboard.reads > 0)
            calls << QStringLiteral("clipboard read");
        for (const QString& written : clipboard.writes)
            calls << QStringLiteral("clipboard write ") + written;
        calls << notifications.calls << store.calls << window.calls;
        for (const QString& url : links.opened)
            calls << QStringLiteral("open ") + url;
        // Judged by the listeners registered at this moment and for this one event name; listening
        // to another event would leave no label.
        if (events.listenerCount(QStringLiteral("scan-clipboard")) > 0)
            calls << QStringLiteral("listen scan-clipboard");
        return calls;
    }
};

// One guarded operation, brought to a Completion<void> whatever its value.
using Call = std::function<void(Fixture&, core::Completion<void>)>;

// Adapts a completion without a value to an operation that yields a T. The value is dropped, while
// a failure is passed on whole, so its name and message can still be checked. T appears only in
// the return type and can't be deduced; callers write it out, as in settle<QString>(done).
template <typename T> core::Completion<T> settle(core::Completion<void> done)
{
    return [done = std::move(done)](core::Outcome<T> outcome) {
        if (outcome.ok())
            done({});
        else
            done(outcome.failure());
    };
}

// Opens a store (the fixture always grants loading), then runs `then` on it.
Call onStore(std::function<void(core::KeyValueStore&, core::Completion<void>)> then)
{
    // Two asynchronous steps in a row: `then` starts only from the completion of load(). The
    // fixture is captured by reference and must outlive both, which decorators() ensures by
    // waiting for the result before its fixture goes out of scope.
    return [then](Fixture& f, core::Completion<void> done) {
        f.guardedStore.load(QStringLiteral("settings.json"), {},
                            [&f, then, done](core::Outcome<std::shared_ptr<core::KeyValueStore>> outcome) {
                                // The value is taken without asking whether loading succeeded, so
                                // store:load must be among the fixture's permissions. The store is
                                // kept in the fixture before `then` runs, because `then` receives
                                // a plain reference.
                                f.openStore = outcome.value();
                                then(*f.openStore, done);
                            });
    };
}

} // namespace

// Lets a std::function travel in a test data column. The macro specialises a Qt template and
// therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class PermissionGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void manifestPermissions_data()
    {
        QTest::addColumn<QString>("facility");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("allowed");

        const auto row = [](const char* facility, const char* operation, bool allowed) {
            // The expected answer is part of the tag, so a failing row shows at once whether a
            // grant is missing or one is too many.
            QTest::addRow("%s:%s %s", facility, operation, allowed ? "allowed" : "refused")
                << QString::fromLatin1(facility) << QString::fromLatin1(operation) << allowed;
        };
        // What the program does, each granted.
        for (const char* operation : { "read-text", "write-text" })
            row("clipboard", operation, true);
        for (const char* operation : { "permission-state", "is-permission-granted", "request-permission", "notify" })
            row("notification", operation, true);
        for (const char* operation : { "load", "get", "set", "delete", "save" })
            row("store", operation, true);
        row("link", "open-url", true);
        for (const char* operation : { "show", "set-focus" })
            row("window", operation, true);
        row("event", "listen", true);
        // What it does not do, each refused: no permission names it.
        for (const char* operation : { "clear", "read-image", "write-image", "write-html" })
            row("clipboard", operation, false);
        for (const char* operation : { "check-permissions", "cancel", "list-channels", "register-listener" })
            row("notification", operation, false);
        for (const char* operation :
             { "clear", "has", "keys", "values", "entries", "length", "reset", "reload", "get-store" })
            row("store", operation, false);
        for (const char* operation : { "inner-size", "is-visible", "title", "hide", "close", "set-title", "maximize",
                                       "set-size", "start-dragging", "destroy" })
            row("window", operation, false);
        for (const char* operation : { "emit", "emit-to", "unlisten" })
            row("event", operation, false);
        // std::pair deduces const char* for both members whatever the length of the literals, so
        // the entries have one common type and can share a braced list.
        for (const auto& [facility, operation] :
             { std::pair { "app", "name" }, std::pair { "app", "app-hide" }, std::pair { "webview", "create-webview" },
               std::pair { "menu", "append" }, std::pair { "tray", "set-icon" }, std::pair { "image", "rgba" },
               std::pair { "path", "join" }, std::pair { "resources", "close" }, std::pair { "shell", "execute" } })
            row(facility, operation, false);
        // "default" is the name of a set of permissions, as in notification:default. Asked for as
        // an operation it is refused.
        row("clipboard", "default", false);
    }

    void manifestPermissions()
    {
        QFETCH(QString, facility);
        QFETCH(QString, operation);
        QFETCH(bool, allowed);

        // The leading :: selects the free function. Without it the name would find the slot of the
        // same name in this class.
        const QStringList permissions = ::manifestPermissions();
        // An empty set allows nothing, so with an unreadable manifest the rows that expect a
        // refusal would pass for the wrong reason.
        QVERIFY(!permissions.isEmpty());
        QCOMPARE(core::PermissionSet(permissions).allows(facility, operation), allowed);
    }

    void grants_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("facility");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("allowed");

        // What a default set contains differs by facility: those of the clipboard, store, link and
        // window do not cover the operation asked for here, while that of notification covers
        // notify.
        QTest::newRow("clipboard:default grants no reading")
            << QStringLiteral("clipboard:default") << QStringLiteral("clipboard") << QStringLiteral("read-text")
            << false;
        QTest::newRow("store:default grants no loading")
            << QStringLiteral("store:default") << QStringLiteral("store") << QStringLiteral("load") << false;
        QTest::newRow("link:default grants no opening")
            << QStringLiteral("link:default") << QStringLiteral("link") << QStringLiteral("open-url") << false;
        QTest::newRow("window:default grants no show")
            << QStringLiteral("window:default") << QStringLiteral("window") << QStringLiteral("show") << false;
        QTest::newRow("notification:default grants notify")
            << QStringLiteral("notification:default") << QStringLiteral("notification") << QStringLiteral("notify")
            << true;
        QTest::newRow("an explicit grant")
            << QStringLiteral("window:show") << QStringLiteral("window") << QStringLiteral("show") << true;
        // Read together with the row before: the same permission is asked for a second operation
        // of the same facility, and must not spread to it.
        QTest::newRow("an explicit grant is only that")
            << QStringLiteral("window:show") << QStringLiteral("window") << QStringLiteral("hide") << false;
        // Permission and request name the same operation, so comparing the two texts would allow
        // it. The refusal shows that an operation must also be known to the table.
        QTest::newRow("an unknown operation grants nothing")
            << QStringLiteral("clipboard:frobnicate") << QStringLiteral("clipboard") << QStringLiteral("frobnicate")
            << false;
        QTest::newRow("an unknown facility grants nothing")
            << QStringLiteral("shell:default") << QStringLiteral("shell") << QStringLiteral("open") << false;
        // Without a colon there is no operation part, and the bare facility name must not be taken
        // as a grant for the whole facility.
        QTest::newRow("no colon grants nothing")
            << QStringLiteral("clipboard") << QStringLiteral("clipboard") << QStringLiteral("read-text") << false;
        QTest::newRow("names are case-sensitive")
            << QStringLiteral("Clipboard:Read-Text") << QStringLiteral("clipboard") << QStringLiteral("read-text")
            << false;
    }

    // The manifest grants the user interface's whole permission set, also operations and
    // facilities this program has no use for (they grant nothing here); any other permission that
    // grants nothing is a mistake, a misspelt operation say.
    void manifestGrantsWithEveryPermission()
    {
        const QStringList permissions = ::manifestPermissions();
        QVERIFY(!permissions.isEmpty());
        const core::PermissionSet set(permissions);
        QStringList ineffective = set.ineffective();
        // Sorted so that the order of the manifest does not matter. The expected list must be kept
        // in alphabetical order too, or the comparison fails although the entries are the same.
        ineffective.sort();
        // The comparison is exact in both directions: a new permission without effect fails until
        // it is listed here, and a listed one that gains an effect or leaves the manifest fails as
        // well. The outer parentheses are needed because the commas inside the braces would
        // otherwise split the macro's arguments.
        QCOMPARE(ineffective,
                 (QStringList {
                     QStringLiteral("app:default"), QStringLiteral("image:default"), QStringLiteral("menu:default"),
                     QStringLiteral("path:default"), QStringLiteral("resources:default"), QStringLiteral("store:clear"),
                     QStringLiteral("tray:default"), QStringLiteral("webview:default"), QStringLiteral("window:close"),
                     QStringLiteral("window:default"), QStringLiteral("window:hide") }));
    }

    void ineffectivePermissions()
    {
        // Seven permissions go in and five come back, in the order given. clipboard:read-text and
        // event:default are missing from the result because they grant something; "clipboard"
        // comes back for its missing colon and store:Get for its capital letter.
        const core::PermissionSet set({ QStringLiteral("clipboard:read-text"), QStringLiteral("clipboard:clear"),
                                        QStringLiteral("window:default"), QStringLiteral("event:default"),
                                        QStringLiteral("webview:default"), QStringLiteral("clipboard"),
                                        QStringLiteral("store:Get") });
        QCOMPARE(set.ineffective(),
                 QStringList({ QStringLiteral("clipboard:clear"), QStringLiteral("window:default"),
                               QStringLiteral("webview:default"), QStringLiteral("clipboard"),
                               QStringLiteral("store:Get") }));
    }

    void grants()
    {
        QFETCH(QString, permission);
        QFETCH(QString, facility);
        QFETCH(QString, operation);
        QFETCH(bool, allowed);

        // The set holds this single permission, so the answer can't come from another grant.
        QCOMPARE(core::PermissionSet({ permission }).allows(facility, operation), allowed);
    }

    void refusalNamesTheOperation()
    {
        const core::PermissionGuard guard { core::PermissionSet(::manifestPermissions()) };
        // check() returns the failure, not a yes or no: an empty optional means the operation is
        // allowed, hence the negation.
        QVERIFY(!guard.check(QStringLiteral("clipboard"), QStringLiteral("read-text")));
        const std::optional<core::Failure> refusal = guard.check(QStringLiteral("clipboard"), QStringLiteral("clear"));
        QVERIFY(refusal);
        QCOMPARE(refusal->name, QStringLiteral("PermissionError"));
        // The message joins facility and operation with a dot, although the permission is written
        // with a colon: clipboard:clear appears as clipboard.clear. decorators() relies on that
        // form.
        QCOMPARE(refusal->message, QStringLiteral("Not allowed: clipboard.clear is outside the program's permissions"));
    }

    // A row pairs the one permission an operation needs with a call through the guarded facility
    // and the label reached() gives when the call arrives. A new guarded operation needs a row
    // here and a trace in its fake that reached() reports.
    void decorators_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("record"); // what the call leaves in the fake when it gets through

        QTest::newRow("clipboard read") << QStringLiteral(
            "clipboard:read-text") << Call([](Fixture& f, core::Completion<void> done) {
            f.guardedClipboard.readClipboardText(100, settle<core::ClipboardText>(std::move(done)));
        }) << QStringLiteral("clipboard read");
        // Writing already completes without a value, so `done` is handed over directly. Operations
        // that yield something, like the read above, go through settle().
        QTest::newRow("clipboard write") << QStringLiteral(
            "clipboard:write-text") << Call([](Fixture& f, core::Completion<void> done) {
            f.guardedClipboard.writeClipboardText(QStringLiteral("new"), std::move(done));
        }) << QStringLiteral("clipboard write new");
        QTest::newRow("notification state")
            << QStringLiteral("notification:permission-state") << Call([](Fixture& f, core::Completion<void> done) {
                   f.guardedNotifications.permissionState(settle<QString>(std::move(done)));
               })
            << QStringLiteral("permissionState");
        QTest::newRow("notification granted?")
            << QStringLiteral("notification:is-permission-granted")
            << Call([](Fixture& f, core::Completion<void> done) {
                   f.guardedNotifications.isPermissionGranted(settle<bool>(std::move(done)));
               })
            << QStringLiteral("isPermissionGranted");
        QTest::newRow("notification request")
            << QStringLiteral("notification:request-permission") << Call([](Fixture& f, core::Completion<void> done) {
                   f.guardedNotifications.requestPermission(settle<QString>(std::move(done)));
               })
            << QStringLiteral("requestPermission");
        QTest::newRow("notification post") << QStringLiteral(
            "notification:notify") << Call([](Fixture& f, core::Completion<void> done) {
            f.guardedNotifications.sendNotification(QStringLiteral("Title"), QStringLiteral("Body"), std::move(done));
        }) << QStringLiteral("sendNotification");
        // The store rows use onStore(), because the guarded operations are those of the store that
        // load() hands out, not of the facility itself.
        QTest::newRow("store get") << QStringLiteral(
            "store:get") << onStore([](core::KeyValueStore& s, core::Completion<void> done) {
            s.get(QStringLiteral("k"), settle<std::optional<QJsonValue>>(std::move(done)));
        }) << QStringLiteral("get k");
        QTest::newRow("store set") << QStringLiteral("store:set")
                                   << onStore([](core::KeyValueStore& s, core::Completion<void> done) {
                                          s.set(QStringLiteral("k"), 1, std::move(done));
                                      })
                                   << QStringLiteral("set k");
        // The permission says delete, the method is called remove, and the fake records the
        // method's name.
        QTest::newRow("store delete") << QStringLiteral("store:delete")
                                      << onStore([](core::KeyValueStore& s, core::Completion<void> done) {
                                             s.remove(QStringLiteral("k"), std::move(done));
                                         })
                                      << QStringLiteral("remove k");
        QTest::newRow("store save") << QStringLiteral("store:save")
                                    << onStore([](core::KeyValueStore& s, core::Completion<void> done) {
                                           s.save(std::move(done));
                                       })
                                    << QStringLiteral("save");
        QTest::newRow("link open") << QStringLiteral("link:open-url")
                                   << Call([](Fixture& f, core::Completion<void> done) {
                                          f.guardedLinks.openUrl(QStringLiteral("https://x.y"), std::move(done));
                                      })
                                   << QStringLiteral("open https://x.y");
        QTest::newRow("window show") << QStringLiteral("window:show")
                                     << Call([](Fixture& f, core::Completion<void> done) {
                                            f.guardedWindow.show(std::move(done));
                                        })
                                     << QStringLiteral("show");
        QTest::newRow("window focus") << QStringLiteral("window:set-focus")
                                      << Call([](Fixture& f, core::Completion<void> done) {
                                             f.guardedWindow.setFocus(std::move(done));
                                         })
                                      << QStringLiteral("setFocus");
        QTest::newRow("event listen") << QStringLiteral(
            "event:listen") << Call([](Fixture& f, core::Completion<void> done) {
            // The handle for unsubscribing is dropped by settle(); the row looks only at whether
            // the listener was registered.
            f.guardedEvents.listen(
                QStringLiteral("scan-clipboard"), [](const QJsonValue&) {}, settle<core::Unsubscribe>(std::move(done)));
        }) << QStringLiteral("listen scan-clipboard");
    }

    // Makes the same call twice, once with the row's permission and once without it. The first
    // pass proves that the label really appears when the call gets through; without that, its
    // absence in the second pass would prove nothing.
    void decorators()
    {
        QFETCH(QString, permission);
        QFETCH(Call, call);
        QFETCH(QString, record);

        for (const bool granted : { true, false }) {
            // Loading is granted in both passes, so in the store rows a refusal comes from the
            // operation on the store and not from opening it.
            QStringList permissions { QStringLiteral("store:load") };
            if (granted)
                permissions << permission;
            // A fresh fixture for each pass, so that the record left by the granted call can't be
            // mistaken for one from the refused call.
            Fixture f(permissions);

            bool returned = false;
            bool early = false;
            std::optional<core::Outcome<void>> result;
            call(f, [&](core::Outcome<void> outcome) {
                // A completion is early if it runs before call() has returned. For window show,
                // finishing inside the call means `returned` is false and no store is open, so
                // `early` becomes true and the test fails. Once a store is open the test no longer
                // applies, as the operation is then started from the completion of load() and not
                // directly by call().
                early = !returned && !f.openStore;
                result = std::move(outcome);
            });
            returned = true;
            // Runs the event loop until the completion arrives. The lambda refers to locals of
            // this pass, so the wait must come before they go out of scope.
            QTRY_VERIFY(result.has_value());
            QVERIFY2(!early, "the completion ran before the call returned");

            if (granted) {
                QVERIFY(result->ok());
                // The label is looked for among the others, since a row may leave further traces;
                // on failure the whole list is printed.
                QVERIFY2(f.reached().contains(record), qPrintable(f.reached().join(u", ")));
            } else {
                QVERIFY(!result->ok());
                QCOMPARE(result->failure().name, QStringLiteral("PermissionError"));
                // Takes what follows the first colon: clipboard:read-text gives read-text, and the
                // message must contain ".read-text ". The dot and the space make sure the whole
                // operation name is matched and not part of a longer one.
                const QString operation = permission.section(QLatin1Char(':'), 1);
                QVERIFY2(result->failure().message.contains(QLatin1Char('.') + operation + QLatin1Char(' ')),
                         qPrintable(result->failure().message));
                // Gives events that are still queued a chance to run first, so a call passed on to
                // the facility late would leave its record before the check below.
                QCoreApplication::processEvents();
                // Only this row's label must be absent. The list as a whole need not be empty,
                // because the store rows have been through a permitted load.
                QVERIFY2(!f.reached().contains(record), qPrintable(f.reached().join(u", ")));
            }
        }
    }

    // The change counter and its announcements tell nothing of the content: they pass the guard
    // whatever the permissions, so the monitor behind it still checks at the moment of a copy.
    void changesPassTheGuardWithoutAPermission()
    {
        Fixture f({});
        f.clipboard.counter = 3;
        f.clipboard.announces = true;
        QCOMPARE(f.guardedClipboard.changeCount(), std::optional<quint64>(3));
        int heard = 0;
        // The returned handle stands for the watch and is held to the end of the test. `heard` is
        // declared before it, so the counter the callback refers to is still there when the handle
        // is destroyed.
        const std::shared_ptr<void> watch = f.guardedClipboard.watchChanges([&] { ++heard; });
        QVERIFY(watch);
        // One copy on the fake moves the counter from 3 to 4 and is announced once; both must be
        // seen through the guard.
        f.clipboard.copy(QStringLiteral("new"));
        QCOMPARE(heard, 1);
        QCOMPARE(f.guardedClipboard.changeCount(), std::optional<quint64>(4));
    }

    void refusedLoadYieldsNoStore()
    {
        // A permission for an operation on a store does not include opening one: store:get alone
        // leaves load refused.
        Fixture f({ QStringLiteral("store:get") });
        std::optional<core::Outcome<std::shared_ptr<core::KeyValueStore>>> result;
        f.guardedStore.load(QStringLiteral("settings.json"), {}, [&](auto outcome) { result = std::move(outcome); });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->ok());
        QCOMPARE(result->failure().message,
                 QStringLiteral("Not allowed: store.load is outside the program's permissions"));
        // The failure alone would not show where the call ended. The count of zero proves that the
        // guard stopped it before the facility was asked.
        QCOMPARE(f.store.loadCount, 0);
    }
};

QTEST_GUILESS_MAIN(PermissionGuardTest)
#include "PermissionGuardTest.moc"
