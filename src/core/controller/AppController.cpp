/*
 * Turns state changes, shell events and clipboard reports into monitoring, notifications and the
 * page shown. Control runs in a loop through AppState: handlers and the settings read only write
 * to it, and its change signals then bring the monitor, its detector and the route into line.
 * start() has to be called once the object exists, since the constructor only connects signals.
 * Callbacks handed to other components may run after the controller is gone, so the settings,
 * subscription and monitor callbacks check a QPointer before touching it.
 */
#include "core/controller/AppController.h"

#include "core/log/Console.h"

#include <QPointer>

#include <exception>

namespace corvane::core {

namespace {

const QString DETECTED_TITLE = QStringLiteral("Sensitive Data Detected");
const QString TOO_LARGE_TITLE = QStringLiteral("Clipboard Too Large");
const QString TOO_LARGE_BODY = QStringLiteral("Clipboard content exceeds 200KB limit, skipping scan");

// A completion that logs a failure and ignores success.
Completion<void> logFailure()
{
    return [](const Outcome<void>& outcome) {
        if (!outcome.ok())
            logError(outcome.failure());
    };
}

} // namespace

// The route is computed from the state before any signal is connected, so routeChanged reports
// only later differences. The collaborators are held by reference, and the destructor still uses
// the platform, which must therefore outlive the controller.
AppController::AppController(AppState& state, SettingsStore& settings, ClipboardFacility& clipboard,
                             PlatformOperations& platform, EventFacility& events, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_clipboard(clipboard)
    , m_platform(platform)
    , m_events(events)
    , m_clock(clock)
    , m_route(routeFor(state))
{
    // Slots run in the order they were connected, so when loading or the first run changes,
    // monitoring is settled before routeChanged is emitted.
    connect(&m_state, &AppState::isLoadingChanged, this, &AppController::applyMonitoringRule);
    connect(&m_state, &AppState::isFirstRunChanged, this, &AppController::applyMonitoringRule);
    connect(&m_state, &AppState::configChanged, this, &AppController::handDetector);
    connect(&m_state, &AppState::preciseDetectionChanged, this, &AppController::handDetector);
    for (auto signal : { &AppState::isLoadingChanged, &AppState::isFirstRunChanged, &AppState::currentPageChanged })
        connect(&m_state, signal, this, &AppController::updateRoute);
}

AppController::~AppController()
{
    // The action handler captures a bare `this`, so it must be removed here. The flag keeps a
    // controller that was never started from clearing a handler it did not install.
    if (m_actionsHandled)
        m_platform.notifications().setActionHandler(nullptr);
    for (const Unsubscribe& unsubscribe : m_unsubscribes)
        unsubscribe();
    // Others may share ownership of the monitor, so dropping our pointer alone need not end its
    // polling.
    if (m_monitor)
        m_monitor->stop();
}

void AppController::start()
{
    m_actionsHandled = true;
    m_platform.notifications().setActionHandler([this](NotificationAction action) { onNotificationAction(action); });
    subscribe(SHELL_EVENTS::SCAN_CLIPBOARD, [this](const QJsonValue&) {
        if (m_monitor)
            m_monitor->scanNow([](const ScanResultPtr&) {});
    });
    subscribe(SHELL_EVENTS::TOGGLE_PAUSE, [this](const QJsonValue&) {
        m_state.setPauseState(m_state.pauseState().paused ? PauseState::resumed() : PauseState::untilResumed());
    });
    subscribe(SHELL_EVENTS::PAUSE_FOR, [this](const QJsonValue& payload) {
        // The tray sends a whole number of milliseconds; anything else would make a pause without a
        // meaningful end, so it is ignored.
        if (!payload.isDouble())
            return;
        // The payload is a duration but the state stores an end time: with the clock at 1,000,000
        // ms, a payload of 300,000 pauses until 1,300,000.
        m_state.setPauseState(PauseState::until(m_clock.nowMs() + static_cast<qint64>(payload.toDouble())));
    });
    subscribe(SHELL_EVENTS::OPEN_SETTINGS,
              [this](const QJsonValue&) { m_state.setCurrentPage(AppState::PageId::Settings); });

    // The signals cover only changes, so this call handles a state that is already past loading.
    applyMonitoringRule();
    loadSettings();
}

void AppController::subscribe(const QString& event, EventHandler handler)
{
    m_events.listen(event, std::move(handler), [self = QPointer(this)](Outcome<Unsubscribe> subscribed) {
        if (!subscribed.ok()) {
            logError(subscribed.failure());
            return;
        }
        if (self)
            self->m_unsubscribes.push_back(std::move(subscribed.value()));
        else
            subscribed.value()(); // the controller went away while subscribing
    });
}

void AppController::loadSettings()
{
    m_settings.readStartupSettings([this, self = QPointer(this)](Outcome<StartupSettings> read) {
        if (!self)
            return;
        // Ending loading here also triggers the monitoring rule, so after a failed read monitoring
        // can still start, with the values AppState already holds.
        const auto failed = [this](const Failure& failure) {
            logError(u"Failed to initialize:", failure);
            m_state.setLoading(false);
        };
        if (!read.ok()) {
            failed(read.failure());
            return;
        }
        const StartupSettings& values = read.value();
        // Set before the check for unread values, so that even a partial failure leads to the
        // right page, setup or the current one.
        m_state.setFirstRun(!values.firstRunCompleted);
        if (values.unread) {
            failed(*values.unread);
            return;
        }
        if (values.firstRunCompleted) {
            m_state.setProtectionEnabled(values.protectionEnabled);
            m_state.setAuth(values.accessToken, values.workspaceId, values.workspaceName, values.userEmail,
                            values.userId);
            m_state.setConfig(PolicyConfig::fromStored(values.config));
            m_state.setLastSyncAt(values.lastSyncAt);
            m_state.setLocalOnlyMode(values.localOnlyMode);
            m_state.setPreciseDetection(values.preciseDetection);
        }
        // This comes last because it starts the monitor at once: the policy and switches set above
        // must already be in place for the first scan.
        m_state.setLoading(false);
    });
}

void AppController::applyMonitoringRule()
{
    // The stopped monitor stays in m_monitor until a new one replaces it, so a non-null pointer
    // does not mean that polling is running.
    if (m_monitor)
        m_monitor->stop();
    if (m_state.isLoading() || m_state.isFirstRun() || !m_state.clipboardAvailable())
        return;
    m_monitor = createClipboardMonitor(m_clipboard, monitorCallbacks(), m_clock);
    // The detector goes in before start(), so the first scan already has one.
    handDetector();
    m_monitor->start();
}

void AppController::handDetector()
{
    if (!m_monitor)
        return;
    std::shared_ptr<const detect::Detector> detector;
    try {
        detector = m_detectors.detectorFor(m_state.getEffectiveRules(), m_state.getAllowlist(),
                                           { .precise = m_state.preciseDetection() });
    } catch (const std::exception& exception) {
        // The monitor's scans then fail, each reporting that there is no detector.
        logError(u"Clipboard monitor error:", Failure::error(QString::fromUtf8(exception.what())));
    }
    // After an exception this hands over null, replacing the earlier detector, so scans do not go
    // on under an outdated policy.
    m_monitor->setDetector(std::move(detector));
}

MonitorCallbacks AppController::monitorCallbacks()
{
    // A scan in flight may outlive the controller: its reports then go nowhere.
    const QPointer<AppController> self(this);
    return MonitorCallbacks {
        .onDetection =
            [self](const ScanResultPtr& result, const QString& text) {
                if (AppController* controller = self.data())
                    controller->onDetection(result, text);
            },
        .onTooLarge =
            [self] {
                if (AppController* controller = self.data())
                    controller->onTooLarge();
            },
        // A lasting failure (an empty clipboard, an owner that never answers) is logged once, not on
        // every tick; it is logged again after a text was read or another failure came between.
        .onError =
            [self](const Failure& failure) {
                // With no controller or monitor left to ask, the failure counts as new and is
                // logged.
                const AppController* controller = self.data();
                if (!controller || !controller->m_monitor || !controller->m_monitor->isRepeatedFailure())
                    logError(u"Clipboard monitor error:", failure);
            },
        .onAccessChanged =
            [self](const ClipboardAccess& access) {
                if (AppController* controller = self.data())
                    controller->m_state.setClipboardAccess(access);
            },
        .shouldScan =
            [self] {
                AppController* controller = self.data();
                // Asked anew on each call, so a change in protection takes effect without a new
                // monitor.
                return controller && controller->m_state.isProtectionActive();
            },
    };
}

QString AppController::detectionNotificationBody(const records::ScanResult& result)
{
    return QStringLiteral("Found %1 sensitive item(s) in clipboard").arg(result.detections.size());
}

void AppController::onDetection(const ScanResultPtr& result, const QString& text)
{
    // Other actions raise no notification or window; they only reach the state below.
    if (result->overallAction == records::Action::BLOCK || result->overallAction == records::Action::SANITIZE) {
        m_notified = result;
        m_platform.notifications().sendDetectionNotification(DETECTED_TITLE, detectionNotificationBody(*result),
                                                             result->sanitizedText.has_value(), logFailure());
        m_platform.window().show(logFailure());
        m_platform.window().setFocus(logFailure());
    }
    m_state.setCurrentDetection(result, text);
}

void AppController::onNotificationAction(NotificationAction action)
{
    const ScanResultPtr notified = m_notified.lock();
    // Compares identity, not content: a later scan with equal findings is a different result. The
    // null test keeps an expired result from matching an empty review.
    const bool underReview = notified && notified == m_state.currentDetection();
    switch (action) {
    case NotificationAction::Review:
        m_platform.window().show(logFailure());
        m_platform.window().setFocus(logFailure());
        break;
    case NotificationAction::CopySafe:
        if (underReview && notified->sanitizedText)
            emit copySafeRequested();
        break;
    }
}

void AppController::onTooLarge()
{
    m_platform.notifications().sendNotification(TOO_LARGE_TITLE, TOO_LARGE_BODY, logFailure());
}

AppState::PageId AppController::routeFor(const AppState& state)
{
    if (state.isLoading())
        return AppState::PageId::Loading;
    if (state.isFirstRun())
        return AppState::PageId::Setup;
    return state.currentPage();
}

void AppController::updateRoute()
{
    const AppState::PageId route = routeFor(m_state);
    // A page change during loading, for example, leaves the route at Loading and emits nothing.
    if (route == m_route)
        return;
    m_route = route;
    emit routeChanged();
}

} // namespace corvane::core
