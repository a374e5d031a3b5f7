/*
 * Turns a list of permission strings into a set of allowed facility and operation pairs, and puts
 * a check against that set in front of facility calls. PermissionSet matches the strings against
 * one fixed table, and PermissionGuard turns a pair missing from the set into a Failure. The
 * decorators name their operation and hand their completion to `guarded`, which passes it either
 * to the real facility or to the refusal. Only pairs from the table can enter the set, so the
 * names the decorators use must match the table's spelling exactly.
 */
#include "core/permissions/PermissionGuard.h"

#include <array>
#include <utility>
#include <vector>

namespace corvane::core {

namespace {

// Every operation of every facility the program has, which is what the Guarded* decorators below
// check: those that "facility:default" grants, and those that must be granted one by one. The
// clipboard, the store, link opening and the window grant nothing by default: what the pages may do
// with them is listed operation by operation. A permission for anything else grants nothing.
struct FacilityOperations
{
    const char16_t* facility;
    std::vector<const char16_t*> byDefault;
    std::vector<const char16_t*> onRequest;
};

// Built on the first call and kept until the program ends, so the entry pointers handed out by
// `findFacility` stay valid. An operation that a decorator starts to check needs an entry here
// too; without one no permission can grant it and it is refused every time.
const std::array<FacilityOperations, 6>& operationTable()
{
    // clang-format off
    static const std::array<FacilityOperations, 6> table { {
        { u"clipboard", {}, { u"read-text", u"write-text" } },
        { u"notification", { u"is-permission-granted", u"request-permission", u"permission-state", u"notify" }, {} },
        { u"store", {}, { u"load", u"get", u"set", u"delete", u"save" } },
        { u"link", {}, { u"open-url" } },
        { u"window", {}, { u"show", u"set-focus" } },
        { u"event", { u"listen" }, {} },
    } };
    // clang-format on
    return table;
}

// Null for an unknown name. The comparison is exact and case-sensitive: "Store" does not find
// "store".
const FacilityOperations* findFacility(QStringView name)
{
    for (const FacilityOperations& entry : operationTable()) {
        if (name == QStringView(entry.facility))
            return &entry;
    }
    return nullptr;
}

bool contains(const std::vector<const char16_t*>& operations, QStringView operation)
{
    for (const char16_t* known : operations) {
        if (operation == QStringView(known))
            return true;
    }
    return false;
}

// The one form in which grants are stored and looked up: "store" and "get" give "store:get".
QString key(QStringView facility, QStringView operation)
{
    return facility.toString() + QLatin1Char(':') + operation.toString();
}

// Forwards `call` when the guard allows the operation; otherwise completes `done` with the refusal.
template <typename T, typename Call>
void guarded(const PermissionGuard& guard, const QString& facility, const QString& operation, Completion<T> done,
             Call call)
{
    // `done` is moved in exactly one of the two branches. `call` runs before this function
    // returns, which is what lets the decorators' lambdas capture their arguments by reference;
    // keeping `call` for later would leave those references dangling.
    if (std::optional<Failure> refusal = guard.check(facility, operation))
        completeLater(std::move(done), std::move(*refusal));
    else
        call(std::move(done));
}

// These names must equal the facility names in `operationTable`; a differing spelling would have
// every call of that facility refused.
const QString CLIPBOARD = QStringLiteral("clipboard");
const QString NOTIFICATION = QStringLiteral("notification");
const QString STORE = QStringLiteral("store");
const QString LINK = QStringLiteral("link");
const QString WINDOW = QStringLiteral("window");
const QString EVENT = QStringLiteral("event");

// Wraps a store that has already been loaded, so that having been allowed to load it does not by
// itself allow reading or changing it: each operation is checked again when it is called.
class GuardedStore final : public KeyValueStore
{
public:
    GuardedStore(std::shared_ptr<KeyValueStore> store, const PermissionGuard& guard)
        : m_store(std::move(store))
        , m_guard(guard)
    {
    }

    void get(const QString& key, Completion<std::optional<QJsonValue>> done) override
    {
        guarded(m_guard, STORE, QStringLiteral("get"), std::move(done),
                [&](auto d) { m_store->get(key, std::move(d)); });
    }
    void set(const QString& key, const QJsonValue& value, Completion<void> done) override
    {
        guarded(m_guard, STORE, QStringLiteral("set"), std::move(done),
                [&](auto d) { m_store->set(key, value, std::move(d)); });
    }
    void remove(const QString& key, Completion<void> done) override
    {
        // The permission is called "delete", as in the table, although the method is `remove`.
        guarded(m_guard, STORE, QStringLiteral("delete"), std::move(done),
                [&](auto d) { m_store->remove(key, std::move(d)); });
    }
    void save(Completion<void> done) override
    {
        guarded(m_guard, STORE, QStringLiteral("save"), std::move(done), [&](auto d) { m_store->save(std::move(d)); });
    }

private:
    // Shared ownership keeps the loaded store alive for as long as this wrapper is held, while the
    // guard below is only referenced.
    std::shared_ptr<KeyValueStore> m_store;
    const PermissionGuard& m_guard;
};

} // namespace

PermissionSet::PermissionSet(const QStringList& permissions)
{
    for (const QString& permission : permissions) {
        // Splits at the first colon: "clipboard:read-text" has it at 9, so the facility is the
        // first 9 characters and the operation starts at 10. Without a colon the index is -1 and
        // the facility stays null, which sends the string to the last branch whatever `operation`
        // holds.
        const qsizetype colon = permission.indexOf(QLatin1Char(':'));
        const FacilityOperations* facility = colon < 0 ? nullptr : findFacility(QStringView(permission).left(colon));
        const QStringView operation = QStringView(permission).mid(colon + 1);
        // "default" is expanded here and not stored itself: "event:default" inserts
        // "event:listen". For "store:default" the list is empty, so the test fails, the next
        // branch finds no operation called "default", and the string ends up as ineffective.
        if (facility && operation == u"default" && !facility->byDefault.empty()) {
            for (const char16_t* granted : facility->byDefault)
                m_granted.insert(key(QStringView(facility->facility), QStringView(granted)));
        } else if (facility && (contains(facility->byDefault, operation) || contains(facility->onRequest, operation))) {
            // Both halves matched the table exactly, so the string already has the form that `key`
            // builds. Repeated permissions collapse in the set.
            m_granted.insert(permission);
        } else {
            m_ineffective.append(permission);
        }
    }
}

bool PermissionSet::allows(QStringView facility, QStringView operation) const
{
    // An exact lookup with no wildcard or fallback: what was not inserted by the constructor is
    // refused.
    return m_granted.contains(key(facility, operation));
}

PermissionGuard::PermissionGuard(PermissionSet permissions)
    : m_permissions(std::move(permissions))
{
}

std::optional<Failure> PermissionGuard::check(const QString& facility, const QString& operation) const
{
    if (m_permissions.allows(facility, operation))
        return std::nullopt;
    // The message joins the names with a dot, whereas permissions are written with a colon.
    Failure refusal;
    refusal.name = QStringLiteral("PermissionError");
    refusal.message = QStringLiteral("Not allowed: ") + facility + QLatin1Char('.') + operation
        + QStringLiteral(" is outside the program's permissions");
    return refusal;
}

GuardedClipboard::GuardedClipboard(ClipboardFacility& clipboard, const PermissionGuard& guard)
    : m_clipboard(clipboard)
    , m_guard(guard)
{
}

void GuardedClipboard::readClipboardText(qsizetype limit, Completion<ClipboardText> done)
{
    guarded(m_guard, CLIPBOARD, QStringLiteral("read-text"), std::move(done),
            [&](auto d) { m_clipboard.readClipboardText(limit, std::move(d)); });
}

void GuardedClipboard::writeClipboardText(const QString& text, Completion<void> done)
{
    guarded(m_guard, CLIPBOARD, QStringLiteral("write-text"), std::move(done),
            [&](auto d) { m_clipboard.writeClipboardText(text, std::move(d)); });
}

GuardedNotifications::GuardedNotifications(NotificationFacility& notifications, const PermissionGuard& guard)
    : m_notifications(notifications)
    , m_guard(guard)
{
}

void GuardedNotifications::permissionState(Completion<QString> done)
{
    guarded(m_guard, NOTIFICATION, QStringLiteral("permission-state"), std::move(done),
            [&](auto d) { m_notifications.permissionState(std::move(d)); });
}

void GuardedNotifications::isPermissionGranted(Completion<bool> done)
{
    // Has its own permission, separate from "permission-state". A caller that asks both in turn,
    // as PlatformOperations does for an undecided state, needs both; "notification:default" grants
    // them together.
    guarded(m_guard, NOTIFICATION, QStringLiteral("is-permission-granted"), std::move(done),
            [&](auto d) { m_notifications.isPermissionGranted(std::move(d)); });
}

void GuardedNotifications::requestPermission(Completion<QString> done)
{
    guarded(m_guard, NOTIFICATION, QStringLiteral("request-permission"), std::move(done),
            [&](auto d) { m_notifications.requestPermission(std::move(d)); });
}

void GuardedNotifications::sendNotification(const QString& title, const QString& body, Completion<void> done)
{
    guarded(m_guard, NOTIFICATION, QStringLiteral("notify"), std::move(done),
            [&](auto d) { m_notifications.sendNotification(title, body, std::move(d)); });
}

void GuardedNotifications::sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                                     Completion<void> done)
{
    // Shares the "notify" permission with `sendNotification`, so the two kinds of notification are
    // granted or refused together.
    guarded(m_guard, NOTIFICATION, QStringLiteral("notify"), std::move(done),
            [&](auto d) { m_notifications.sendDetectionNotification(title, body, offerCopySafe, std::move(d)); });
}

GuardedKeyValueStore::GuardedKeyValueStore(KeyValueStoreFacility& stores, const PermissionGuard& guard)
    : m_stores(stores)
    , m_guard(guard)
{
}

void GuardedKeyValueStore::load(const QString& fileName, const StoreOptions& options,
                                Completion<std::shared_ptr<KeyValueStore>> done)
{
    guarded(m_guard, STORE, QStringLiteral("load"), std::move(done), [&](auto d) {
        // The completion captures the guard's address and not `this`, so a load that finishes late
        // does not depend on this decorator still existing; the guard must still exist by then.
        m_stores.load(
            fileName, options, [guard = &m_guard, d = std::move(d)](Outcome<std::shared_ptr<KeyValueStore>> outcome) {
                if (!outcome.ok()) {
                    // A failed load is passed on as it came; there is no store to wrap.
                    d(std::move(outcome));
                    return;
                }
                // The caller receives only the wrapper, never the bare store, so its later calls
                // cannot skip the guard.
                d(std::shared_ptr<KeyValueStore>(std::make_shared<GuardedStore>(std::move(outcome.value()), *guard)));
            });
    });
}

GuardedLinks::GuardedLinks(LinkFacility& links, const PermissionGuard& guard)
    : m_links(links)
    , m_guard(guard)
{
}

void GuardedLinks::openUrl(const QString& url, Completion<void> done)
{
    guarded(m_guard, LINK, QStringLiteral("open-url"), std::move(done),
            [&](auto d) { m_links.openUrl(url, std::move(d)); });
}

GuardedWindow::GuardedWindow(WindowFacility& window, const PermissionGuard& guard)
    : m_window(window)
    , m_guard(guard)
{
}

void GuardedWindow::show(Completion<void> done)
{
    // Showing and focusing are granted separately: "window:show" alone still leaves `setFocus`
    // refused.
    guarded(m_guard, WINDOW, QStringLiteral("show"), std::move(done), [&](auto d) { m_window.show(std::move(d)); });
}

void GuardedWindow::setFocus(Completion<void> done)
{
    guarded(m_guard, WINDOW, QStringLiteral("set-focus"), std::move(done),
            [&](auto d) { m_window.setFocus(std::move(d)); });
}

GuardedEvents::GuardedEvents(EventFacility& events, const PermissionGuard& guard)
    : m_events(events)
    , m_guard(guard)
{
}

void GuardedEvents::listen(const QString& event, EventHandler handler, Completion<Unsubscribe> done)
{
    // Only subscribing is checked. The handler and the resulting Unsubscribe pass through
    // unwrapped, so delivering an event or ending the subscription does not consult the guard
    // again. After a refusal the handler is never handed to the facility.
    guarded(m_guard, EVENT, QStringLiteral("listen"), std::move(done),
            [&](auto d) { m_events.listen(event, std::move(handler), std::move(d)); });
}

} // namespace corvane::core
