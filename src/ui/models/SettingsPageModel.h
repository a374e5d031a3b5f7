#pragma once

// SettingsPageModel: what the settings page shows, from AppState and the stored telemetry flag, and
// the page's actions. The page only binds to it.
//
// - Every switch writes its new value to the settings file first and changes AppState (or, for
//   telemetry, the model's flag) only once the write has succeeded; a failed write leaves the switch
//   as it was.
// - The telemetry flag is read from the settings file each time the page is shown (`shown()`).
// - "Start at Login" is not a setting of the file: its state is the system's (an autostart entry, a
//   login item), read each time the page is shown, so an entry removed by hand reads as off. A
//   change that fails leaves the switch as it was and puts the reason under it; clicks while a
//   change is under way are ignored.
// - "Sync" only spins for SYNC_SPIN_MS; a click while it spins is ignored.
// - Signing out deletes the stored sign-in keys, then clears them in AppState, then shows the
//   sign-in page (unless a detection has taken the settings page's place meanwhile). A failed
//   deletion stops it there.
// - A text that is absent or empty counts as not set, as everywhere on the pages.

#include "core/operations/PlatformOperations.h"
#include "core/platform/StartAtLoginFacility.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace corvane::ui {

class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page is given its model.")
    Q_PROPERTY(bool protectionEnabled READ protectionEnabled NOTIFY changed)
    Q_PROPERTY(bool preciseDetection READ preciseDetection NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString workspaceTitle READ workspaceTitle NOTIFY changed)
    Q_PROPERTY(QString policyMode READ policyMode NOTIFY changed)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY changed)
    Q_PROPERTY(QString rulesText READ rulesText NOTIFY changed)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY changed)
    Q_PROPERTY(bool localOnlyMode READ localOnlyMode NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(bool telemetryEnabled READ telemetryEnabled NOTIFY telemetryEnabledChanged)
    Q_PROPERTY(bool startAtLogin READ startAtLogin NOTIFY startAtLoginChanged)
    Q_PROPERTY(QString startAtLoginError READ startAtLoginError NOTIFY startAtLoginChanged)
    Q_PROPERTY(QString startAtLoginNote READ startAtLoginNote NOTIFY startAtLoginChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QStringList collectedItems READ collectedItems CONSTANT)
    Q_PROPERTY(QStringList neverCollectedItems READ neverCollectedItems CONSTANT)

public:
    static constexpr int SYNC_SPIN_MS = 1000;

    // `websiteUrl` is the web site's origin without a trailing slash. The references outlive the model.
    SettingsPageModel(core::AppState& state, core::SettingsStore& settings, core::PlatformOperations& platform,
                      core::StartAtLoginFacility& startAtLogin, QString websiteUrl, const core::Clock& clock,
                      QObject* parent = nullptr);

    bool protectionEnabled() const { return m_state.protectionEnabled(); }
    bool preciseDetection() const { return m_state.preciseDetection(); }
    // A configuration or a workspace id is present: the workspace card shows the connected view.
    bool connected() const;
    // An access token or a workspace id is present: the about card offers "Log Out".
    bool signedIn() const;
    // The configuration's workspace name, else the stored one, else "Connected Workspace".
    QString workspaceTitle() const;
    // The configuration's policy mode as stored; empty when it has none (no pill).
    QString policyMode() const;
    // Empty when no e-mail is known (no e-mail line).
    QString userEmail() const;
    // "<enabled rules> rules active"; 0 without a configuration or a rule list.
    QString rulesText() const;
    // The last sync time in the user's locale, or "Never".
    QString lastSyncText() const;
    bool localOnlyMode() const { return m_state.localOnlyMode(); }
    bool syncing() const { return m_syncing; }
    bool telemetryEnabled() const { return m_telemetryEnabled; }
    bool startAtLogin() const { return m_startAtLogin; }
    // Why the last change of "Start at Login" failed; empty when it did not.
    QString startAtLoginError() const { return m_startAtLoginError; }
    // What the system says of the state, e.g. where to approve it; empty when nothing.
    QString startAtLoginNote() const { return m_startAtLoginNote; }
    // "v" and the program's version.
    static QString versionText();
    // "We collect:" and "We NEVER collect:", item by item.
    static QStringList collectedItems();
    static QStringList neverCollectedItems();

    // An ISO 8601 instant as the user's locale writes a date and time; "Never" when `iso` is absent,
    // empty or not an instant.
    static QString syncTimeText(const std::optional<QString>& iso);

    // The page was shown: re-reads the stored telemetry flag and the start-at-login state, and stops a
    // spin left over.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleProtection();
    Q_INVOKABLE void togglePreciseDetection();
    Q_INVOKABLE void sync();
    Q_INVOKABLE void openDashboard();
    // "Disconnect" and "Log Out".
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void connectWorkspace();
    Q_INVOKABLE void toggleLocalOnlyMode();
    Q_INVOKABLE void toggleTelemetry();
    Q_INVOKABLE void toggleStartAtLogin();
    Q_INVOKABLE void openPrivacyPolicy();

signals:
    void changed();
    void syncingChanged();
    void telemetryEnabledChanged();
    void startAtLoginChanged();

private:
    // Stores `enabled` with `write` and, once that succeeded, sets it in AppState with `apply`.
    void storeThenApply(void (core::SettingsStore::*write)(bool, core::Completion<void>), bool enabled,
                        void (core::AppState::*apply)(bool));
    void setSyncing(bool syncing);
    void setTelemetryEnabled(bool enabled);
    void setStartAtLogin(bool enabled, const QString& error);

    core::AppState& m_state;
    core::SettingsStore& m_settings;
    core::PlatformOperations& m_platform;
    core::StartAtLoginFacility& m_startAtLoginFacility;
    const QString m_websiteUrl;
    bool m_syncing = false;
    bool m_telemetryEnabled = false;
    bool m_startAtLogin = false;
    bool m_startAtLoginChanging = false;
    QString m_startAtLoginError;
    QString m_startAtLoginNote;
    std::unique_ptr<core::ClockTimer> m_syncTimer; // on the clock
};

} // namespace corvane::ui
