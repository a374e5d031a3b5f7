/*
 * Feeds the settings page from AppState and from three things the model holds itself: the
 * telemetry flag, the start-at-login state and the sync spin. Changes in AppState are forwarded as
 * one changed signal, while the model's own values have setters that emit only on a real
 * difference. Switches go through a store or facility call, and the value shown changes in its
 * completion callback. Callbacks that touch the model hold a QPointer to it; those that touch only
 * AppState capture the state directly and do not depend on the model. The page has to call shown()
 * on each appearance to refresh what AppState does not carry.
 */
#include "ui/models/SettingsPageModel.h"

#include "core/BuildConfig.h"
#include "core/log/Console.h"
#include "ui/models/WebsitePages.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <utility>

namespace corvane::ui {

namespace {

bool isSet(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

SettingsPageModel::SettingsPageModel(core::AppState& state, core::SettingsStore& settings,
                                     core::PlatformOperations& platform, core::StartAtLoginFacility& startAtLogin,
                                     QString websiteUrl, const core::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_platform(platform)
    , m_startAtLoginFacility(startAtLogin)
    , m_websiteUrl(std::move(websiteUrl))
{
    using core::AppState;
    // Connects signal to signal, so any of these changes makes the page read all properties tied
    // to changed again. A getter that starts using another AppState field needs that field's
    // signal in this list, or its text goes stale.
    for (auto signal :
         { &AppState::protectionEnabledChanged, &AppState::preciseDetectionChanged, &AppState::configChanged,
           &AppState::lastSyncAtChanged, &AppState::localOnlyModeChanged, &AppState::accessTokenChanged,
           &AppState::workspaceIdChanged, &AppState::workspaceNameChanged, &AppState::userEmailChanged })
        connect(&m_state, signal, this, &SettingsPageModel::changed);

    m_syncTimer = clock.makeTimer(SYNC_SPIN_MS, core::TimerRepeat::Once, [this] { setSyncing(false); });
}

bool SettingsPageModel::connected() const
{
    // Differs from signedIn: a configuration alone counts as connected but not signed in, and an
    // access token alone counts as signed in but not connected.
    return m_state.config().has_value() || isSet(m_state.workspaceId());
}

bool SettingsPageModel::signedIn() const
{
    return isSet(m_state.accessToken()) || isSet(m_state.workspaceId());
}

QString SettingsPageModel::workspaceTitle() const
{
    if (const std::optional<core::PolicyConfig>& config = m_state.config()) {
        // An empty name in the configuration is passed over like a missing one, so the stored name
        // gets its turn.
        if (const std::optional<QString> name = config->workspaceName(); isSet(name))
            return *name;
    }
    if (isSet(m_state.workspaceName()))
        return *m_state.workspaceName();
    return QStringLiteral("Connected Workspace");
}

QString SettingsPageModel::policyMode() const
{
    const std::optional<core::PolicyConfig>& config = m_state.config();
    return config ? config->policyMode().value_or(QString()) : QString();
}

QString SettingsPageModel::userEmail() const
{
    return m_state.userEmail().value_or(QString());
}

QString SettingsPageModel::rulesText() const
{
    const std::optional<core::PolicyConfig>& config = m_state.config();
    return QStringLiteral("%1 rules active").arg(config ? config->enabledRuleCount() : 0);
}

QString SettingsPageModel::syncTimeText(const std::optional<QString>& iso)
{
    if (!isSet(iso))
        return QStringLiteral("Never");
    // A text that does not parse in the form with milliseconds gets a second try in the plain ISO
    // form before it is given up as "Never".
    QDateTime instant = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!instant.isValid())
        instant = QDateTime::fromString(*iso, Qt::ISODate);
    // A stored text that names no instant has no time to show.
    if (!instant.isValid())
        return QStringLiteral("Never");
    return QLocale().toString(instant.toLocalTime(), QLocale::ShortFormat);
}

QString SettingsPageModel::lastSyncText() const
{
    return syncTimeText(m_state.lastSyncAt());
}

QString SettingsPageModel::versionText()
{
    return u'v' + QString::fromUtf16(core::VERSION);
}

QStringList SettingsPageModel::collectedItems()
{
    return { QStringLiteral("\u2022 Detection category counts"), QStringLiteral("\u2022 Actions taken"),
             QStringLiteral("\u2022 App version") };
}

QStringList SettingsPageModel::neverCollectedItems()
{
    return { QStringLiteral("\u2022 Clipboard content"), QStringLiteral("\u2022 Detected text"),
             QStringLiteral("\u2022 Personal information") };
}

void SettingsPageModel::setSyncing(bool syncing)
{
    // The exchange returns the old value, so the signal goes out only when the value really
    // changed.
    if (std::exchange(m_syncing, syncing) != syncing)
        emit syncingChanged();
}

void SettingsPageModel::setTelemetryEnabled(bool enabled)
{
    if (std::exchange(m_telemetryEnabled, enabled) != enabled)
        emit telemetryEnabledChanged();
}

// The system's note is fetched anew on each call, so a changed note alone is enough to notify the
// page. All three fields are assigned before the signal because their properties share it, and a
// reader must not see a new switch position beside an old error.
void SettingsPageModel::setStartAtLogin(bool enabled, const QString& error)
{
    const QString note = m_startAtLoginFacility.stateNote();
    if (m_startAtLogin == enabled && m_startAtLoginError == error && m_startAtLoginNote == note)
        return;
    m_startAtLogin = enabled;
    m_startAtLoginError = error;
    m_startAtLoginNote = note;
    emit startAtLoginChanged();
}

void SettingsPageModel::shown()
{
    // The timer is stopped as well as the flag cleared; otherwise a leftover shot could cut short
    // a spin started after the page came back.
    m_syncTimer->stop();
    setSyncing(false);
    // QPointer turns null when the model is destroyed, so a late answer is dropped. When the state
    // can't be read, the switch keeps its last known position and the failure message appears with
    // it; a successful read clears an earlier error.
    m_startAtLoginFacility.isEnabled([page = QPointer(this)](const core::Outcome<bool>& enabled) {
        SettingsPageModel* self = page.data();
        if (!self)
            return;
        if (enabled.ok())
            self->setStartAtLogin(enabled.value(), QString());
        else
            self->setStartAtLogin(self->m_startAtLogin, enabled.failure().message);
    });
    m_settings.readTelemetryEnabled([page = QPointer(this)](const core::Outcome<bool>& stored) {
        // A failed read is only logged, and the flag keeps the value it had, which is false until
        // a first read or write succeeds.
        if (!stored.ok()) {
            core::logError(stored.failure());
            return;
        }
        if (SettingsPageModel* self = page.data())
            self->setTelemetryEnabled(stored.value());
    });
}

void SettingsPageModel::back()
{
    m_state.setCurrentPage(core::AppState::PageId::Main);
}

void SettingsPageModel::connectWorkspace()
{
    m_state.setCurrentPage(core::AppState::PageId::Login);
}

// The member pointers let the three switches kept in AppState share one path. The callback
// captures AppState and not the model, so a finished write is applied even if the model has gone
// by then; AppState must therefore outlive any pending write.
void SettingsPageModel::storeThenApply(void (core::SettingsStore::*write)(bool, core::Completion<void>), bool enabled,
                                       void (core::AppState::*apply)(bool))
{
    (m_settings.*write)(enabled, [&state = m_state, enabled, apply](const core::Outcome<void>& written) {
        if (!written.ok()) {
            core::logError(written.failure());
            return;
        }
        (state.*apply)(enabled);
    });
}

void SettingsPageModel::toggleProtection()
{
    storeThenApply(&core::SettingsStore::writeProtectionEnabled, !m_state.protectionEnabled(),
                   &core::AppState::setProtectionEnabled);
}

void SettingsPageModel::togglePreciseDetection()
{
    storeThenApply(&core::SettingsStore::writePreciseDetection, !m_state.preciseDetection(),
                   &core::AppState::setPreciseDetection);
}

void SettingsPageModel::toggleLocalOnlyMode()
{
    storeThenApply(&core::SettingsStore::writeLocalOnlyMode, !m_state.localOnlyMode(),
                   &core::AppState::setLocalOnlyMode);
}

void SettingsPageModel::toggleTelemetry()
{
    // The flag lives in this model and not in AppState, so storeThenApply does not fit and the
    // callback needs the QPointer. The new value is fixed at the click and captured, so the flag
    // ends up equal to what was written.
    const bool enabled = !m_telemetryEnabled;
    m_settings.writeTelemetryEnabled(enabled, [page = QPointer(this), enabled](const core::Outcome<void>& written) {
        if (!written.ok()) {
            core::logError(written.failure());
            return;
        }
        if (SettingsPageModel* self = page.data())
            self->setTelemetryEnabled(enabled);
    });
}

void SettingsPageModel::toggleStartAtLogin()
{
    if (m_startAtLoginChanging)
        return;
    // Set before the call, so that a facility that answers at once finds the flag up and can clear
    // it. Set afterwards, it would stay up and block every later click.
    m_startAtLoginChanging = true;
    const bool enabled = !m_startAtLogin;
    m_startAtLoginFacility.setEnabled(enabled, [page = QPointer(this), enabled](const core::Outcome<void>& changed) {
        SettingsPageModel* self = page.data();
        if (!self)
            return;
        // Cleared on success and failure alike, since a failed change must leave the switch usable
        // for another try.
        self->m_startAtLoginChanging = false;
        if (changed.ok())
            self->setStartAtLogin(enabled, QString());
        else
            self->setStartAtLogin(!enabled,
                                  (enabled ? QStringLiteral("Start at Login was not turned on: ")
                                           : QStringLiteral("Start at Login was not turned off: "))
                                      + changed.failure().message);
    });
}

// Starts no transfer of data; it raises the flag, and the one-shot timer lowers it again after
// 1000 ms.
void SettingsPageModel::sync()
{
    if (m_syncing)
        return;
    setSyncing(true);
    m_syncTimer->start();
}

void SettingsPageModel::signOut()
{
    // Captures only AppState, so signing out completes even if the model is destroyed while the
    // keys are being deleted.
    m_settings.clearStoredAuth([&state = m_state](const core::Outcome<void>& cleared) {
        if (!cleared.ok()) {
            // The stored sign-in may be half deleted; AppState keeps the workspace and the page stays.
            core::logError(cleared.failure());
            return;
        }
        state.clearAuth();
        // The page is checked when the deletion finishes, not at the click, because another page
        // may have opened in between and should stay in view.
        if (state.currentPage() == core::AppState::PageId::Settings)
            state.setCurrentPage(core::AppState::PageId::Login);
    });
}

void SettingsPageModel::openDashboard()
{
    openDashboardPage(m_platform, m_websiteUrl);
}

void SettingsPageModel::openPrivacyPolicy()
{
    openPrivacyPolicyPage(m_platform, m_websiteUrl);
}

} // namespace corvane::ui
