#pragma once

// The permission set of the user interface and the guard that enforces it.
//
// - A permission is "facility:operation", or "facility:default" for the operations a facility
//   grants by default. The operations of each facility are one fixed table (PermissionGuard.cpp)
//   that lists only what the decorators below check; a permission naming an unknown facility or
//   operation grants nothing.
// - Every facility the core and the pages reach is wrapped in a Guarded* decorator that checks the
//   operation before forwarding it. A refused call never reaches the facility: it completes on a
//   later turn of the event loop with a "PermissionError" Failure.

#include "core/async/Outcome.h"
#include "core/platform/ClipboardFacility.h"
#include "core/platform/EventFacility.h"
#include "core/platform/KeyValueStoreFacility.h"
#include "core/platform/LinkFacility.h"
#include "core/platform/NotificationFacility.h"
#include "core/platform/WindowFacility.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace corvane::core {

class PermissionSet
{
public:
    explicit PermissionSet(const QStringList& permissions);

    // Whether `operation` of `facility` ("clipboard", "read-text") is granted.
    bool allows(QStringView facility, QStringView operation) const;

    // The permissions given that grant nothing: no such facility or operation, no colon, or the
    // default of a facility that grants nothing by default. In the given order.
    const QStringList& ineffective() const { return m_ineffective; }

private:
    QSet<QString> m_granted; // "facility:operation", known operations only
    QStringList m_ineffective;
};

class PermissionGuard
{
public:
    explicit PermissionGuard(PermissionSet permissions);

    // nullopt when allowed; otherwise the refusal, e.g. "Not allowed: clipboard.clear is outside the
    // program's permissions" named "PermissionError".
    std::optional<Failure> check(const QString& facility, const QString& operation) const;

private:
    PermissionSet m_permissions;
};

// The decorators below keep references to the facility and the guard, which must outlive them
// (and, for the store, every store it yields).

class GuardedClipboard final : public ClipboardFacility
{
public:
    GuardedClipboard(ClipboardFacility& clipboard, const PermissionGuard& guard);

    void readClipboardText(qsizetype limit, Completion<ClipboardText> done) override;
    void writeClipboardText(const QString& text, Completion<void> done) override;
    // Tells nothing of the content, so it needs no permission.
    std::optional<quint64> changeCount() const override { return m_clipboard.changeCount(); }
    ClipboardAccess access() const override { return m_clipboard.access(); }
    std::shared_ptr<void> watchChanges(std::function<void()> changed) override
    {
        return m_clipboard.watchChanges(std::move(changed));
    }

private:
    ClipboardFacility& m_clipboard;
    const PermissionGuard& m_guard;
};

class GuardedNotifications final : public NotificationFacility
{
public:
    GuardedNotifications(NotificationFacility& notifications, const PermissionGuard& guard);

    void permissionState(Completion<QString> done) override;
    void isPermissionGranted(Completion<bool> done) override;
    void requestPermission(Completion<QString> done) override;
    void sendNotification(const QString& title, const QString& body, Completion<void> done) override;
    void sendDetectionNotification(const QString& title, const QString& body, bool offerCopySafe,
                                   Completion<void> done) override;
    // Receiving actions needs no permission of its own: they answer what posting sent.
    void setActionHandler(std::function<void(NotificationAction)> handler) override
    {
        m_notifications.setActionHandler(std::move(handler));
    }

private:
    NotificationFacility& m_notifications;
    const PermissionGuard& m_guard;
};

class GuardedKeyValueStore final : public KeyValueStoreFacility
{
public:
    GuardedKeyValueStore(KeyValueStoreFacility& stores, const PermissionGuard& guard);

    // The store it yields checks get, set, delete and save in the same way.
    void load(const QString& fileName, const StoreOptions& options,
              Completion<std::shared_ptr<KeyValueStore>> done) override;

private:
    KeyValueStoreFacility& m_stores;
    const PermissionGuard& m_guard;
};

class GuardedLinks final : public LinkFacility
{
public:
    GuardedLinks(LinkFacility& links, const PermissionGuard& guard);

    void openUrl(const QString& url, Completion<void> done) override;

private:
    LinkFacility& m_links;
    const PermissionGuard& m_guard;
};

class GuardedWindow final : public WindowFacility
{
public:
    GuardedWindow(WindowFacility& window, const PermissionGuard& guard);

    void show(Completion<void> done) override;
    void setFocus(Completion<void> done) override;

private:
    WindowFacility& m_window;
    const PermissionGuard& m_guard;
};

class GuardedEvents final : public EventFacility
{
public:
    GuardedEvents(EventFacility& events, const PermissionGuard& guard);

    void listen(const QString& event, EventHandler handler, Completion<Unsubscribe> done) override;

private:
    EventFacility& m_events;
    const PermissionGuard& m_guard;
};

} // namespace corvane::core
