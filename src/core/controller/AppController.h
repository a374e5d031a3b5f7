#pragma once

// AppController: the root of the program's logic.
//
// - At start it subscribes to the four shell events, then copies the saved settings into AppState in
//   one read of the store: `first_run_completed`, then (only after a completed first run) ten values
//   (nine and `precise_detection`), applied only when all ten were read. Loading ends in every case;
//   failures are logged with "Failed to initialize:".
// - Monitoring rule, applied at start and whenever `isLoading` or `isFirstRun` changes: stop the
//   current monitor, and make and start a new one exactly while loading is over and the first run has
//   been completed. A new monitor starts with nothing remembered, so the text on the clipboard is
//   scanned at once.
// - The monitor's reports become notifications, window activation and the detection review page.
//   The actions of a detection's notification: Review brings the window forward (on the review
//   page while that detection is still under review); Copy Safe asks for the review page's "Copy
//   Safe" (`copySafeRequested`), only while the detection it was posted for is the one under review
//   and has a sanitized text.
// - The monitor scans with the detector of the effective rules and allowlist and of the Precise
//   Detection switch: the controller hands it one when it makes the monitor and again whenever the
//   configuration or the switch changes (the same detector while they are equal), so every scan, a
//   forced one ("Scan Clipboard Now") too, uses the detector of the policy in force.
// - The route (which page the window shows) is a function of the state.
// - Going away ends the event subscriptions and the polling.

#include "core/controller/DetectorCache.h"
#include "core/monitor/ClipboardMonitor.h"
#include "core/operations/PlatformOperations.h"
#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/platform/EventFacility.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"

#include <QObject>

#include <memory>
#include <vector>

namespace corvane::core {

class AppController : public QObject
{
    Q_OBJECT

public:
    // The page the window shows, and its name (AppState::pageName).
    Q_PROPERTY(corvane::core::AppState::PageId route READ route NOTIFY routeChanged)
    Q_PROPERTY(QString routeName READ routeName NOTIFY routeChanged)

    AppController(AppState& state, SettingsStore& settings, ClipboardFacility& clipboard, PlatformOperations& platform,
                  EventFacility& events, const Clock& clock, QObject* parent = nullptr);
    ~AppController() override;

    void start();

    // The page for a state: loading, then the first run, then the current page.
    static AppState::PageId routeFor(const AppState& state);
    AppState::PageId route() const { return m_route; }
    QString routeName() const { return AppState::pageName(m_route); }

    // The current monitor; null until monitoring first begins.
    const std::shared_ptr<ClipboardMonitor>& monitor() const { return m_monitor; }

    static QString detectionNotificationBody(const records::ScanResult& result);

signals:
    void routeChanged();
    // A detection notification's "Copy Safe" for the detection under review: the review page's
    // button, pressed.
    void copySafeRequested();

private:
    void subscribe(const QString& event, EventHandler handler);
    void loadSettings();
    void applyMonitoringRule();
    // Gives the monitor the detector of the policy in force.
    void handDetector();
    void updateRoute();
    MonitorCallbacks monitorCallbacks();
    void onDetection(const ScanResultPtr& result, const QString& text);
    void onTooLarge();
    void onNotificationAction(NotificationAction action);

    AppState& m_state;
    SettingsStore& m_settings;
    ClipboardFacility& m_clipboard;
    PlatformOperations& m_platform;
    EventFacility& m_events;
    const Clock& m_clock;

    std::shared_ptr<ClipboardMonitor> m_monitor;
    DetectorCache m_detectors;
    std::vector<Unsubscribe> m_unsubscribes;
    AppState::PageId m_route = AppState::PageId::Loading;
    // The result the last detection notification was posted for.
    std::weak_ptr<const records::ScanResult> m_notified;
    bool m_actionsHandled = false;
};

} // namespace corvane::core
