#pragma once

// SetupPageModel: the first-run page's state and actions. The page only binds to it.
//
// - The page's state starts afresh each time the page is shown (`shown()`), which also checks the
//   notification permission once. Until the check answers the page shows the not-granted look; a
//   request that settles the permission first wins over a late check. Answers to calls made before
//   the latest showing leave the page's state alone.
// - One permission request at a time: "Enable" is disabled meanwhile, and the main button, which
//   stays enabled, does not start a second one.
// - Finishing the setup writes the protection choice and then the first-run flag (each saved on its
//   own) and only then changes AppState: protection, first run over, the sign-in page. A failed
//   write leaves AppState as it was and the page in place, saying why; a value already written stays
//   written. Where the settings file cannot be used at all, the page says so: the setup then
//   finishes on settings held in memory for this run, so protection runs all the same.

#include "core/operations/PlatformOperations.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

class SetupPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The setup page is given its model.")
    Q_PROPERTY(Permission permission READ permission NOTIFY permissionChanged)
    Q_PROPERTY(bool permissionGranted READ permissionGranted NOTIFY permissionChanged)
    Q_PROPERTY(QString notificationsText READ notificationsText NOTIFY permissionChanged)
    Q_PROPERTY(bool requestingPermission READ requestingPermission NOTIFY requestingPermissionChanged)
    Q_PROPERTY(QString enableButtonText READ enableButtonText NOTIFY requestingPermissionChanged)
    Q_PROPERTY(bool protectionOn READ protectionOn NOTIFY protectionOnChanged)
    Q_PROPERTY(QString protectionText READ protectionText NOTIFY protectionOnChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY mainButtonChanged)
    Q_PROPERTY(bool mainButtonEnabled READ mainButtonEnabled NOTIFY mainButtonChanged)
    Q_PROPERTY(QString problemText READ problemText NOTIFY problemTextChanged)
    Q_PROPERTY(QVariantList features READ features CONSTANT)

public:
    // Unavailable: the desktop has no notification service. The setup can be finished all the
    // same; detections then rely on the window coming forward.
    enum class Permission { Unknown, Granted, Denied, Unavailable };
    Q_ENUM(Permission)

    // `websiteUrl` is the web site's origin without a trailing slash. The references outlive the model.
    SetupPageModel(core::AppState& state, core::SettingsStore& settings, core::PlatformOperations& platform,
                   QString websiteUrl, QObject* parent = nullptr);

    Permission permission() const { return m_permission; }
    bool permissionGranted() const { return m_permission == Permission::Granted; }
    QString notificationsText() const;
    bool requestingPermission() const { return m_requesting; }
    // "Enable", or "Enabling..." while a request is under way.
    QString enableButtonText() const;
    bool protectionOn() const { return m_protectionOn; }
    QString protectionText() const;
    bool saving() const { return m_saving; }
    // "Setting up...", "Enable Notifications to Continue" or "Get Started".
    QString mainButtonText() const;
    // Whether the main button finishes the setup (rather than asking for permission).
    bool canFinish() const { return m_permission == Permission::Granted || m_permission == Permission::Unavailable; }
    // Disabled only while saving.
    bool mainButtonEnabled() const { return !m_saving; }
    // Why the choices are not stored, in words: the settings are held in memory for this run, or the
    // last attempt to finish the setup could not save them. Empty otherwise.
    const QString& problemText() const { return m_problemText; }
    // The three feature cards, in order: {icon, title, description}.
    static QVariantList features();

    // The page was shown: everything starts afresh and the permission is checked.
    Q_INVOKABLE void shown();
    // The "Enable" button: asks the system for permission.
    Q_INVOKABLE void requestPermission();
    // The protection switch: flips the choice; nothing is stored until the setup is finished.
    Q_INVOKABLE void toggleProtection();
    // The main button: asks for permission while it is not granted (and a service is there to
    // grant it), otherwise finishes the setup.
    Q_INVOKABLE void continueSetup();
    Q_INVOKABLE void openPrivacyPolicy();

signals:
    void permissionChanged();
    void requestingPermissionChanged();
    void protectionOnChanged();
    void savingChanged();
    void mainButtonChanged();
    void problemTextChanged();

private:
    void setProtectionOn(bool on);
    void setPermission(Permission permission);
    void setRequesting(bool requesting);
    void setSaving(bool saving);
    void setProblemText(const QString& text);
    void showStorageProblem();
    void finishSetup();

    core::AppState& m_state;
    core::SettingsStore& m_settings;
    core::PlatformOperations& m_platform;
    const QString m_websiteUrl;
    // Raised by shown(): answers to calls of an earlier showing leave the page's state alone.
    int m_generation = 0;
    Permission m_permission = Permission::Unknown;
    bool m_requesting = false;
    bool m_protectionOn = true;
    bool m_saving = false;
    QString m_problemText;
};

} // namespace corvane::ui
