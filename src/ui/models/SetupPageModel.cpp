/*
 * Keeps what the first-run page shows and turns its button presses into calls on the platform, the
 * settings store and the application state. shown() resets the page and starts a permission check;
 * requestPermission() and finishSetup() start further asynchronous work. Their answers return
 * through callbacks that hold a QPointer to the model and the generation number of the showing
 * that started them. A callback touches the page only if the model still exists and that number is
 * still current. The private setters hold the change detection, so a notify signal goes out only
 * when a value really differs.
 */
#include "ui/models/SetupPageModel.h"

#include "core/async/Sequence.h"
#include "core/log/Console.h"
#include "ui/models/WebsitePages.h"

#include <QPointer>
#include <QVariantMap>

#include <utility>

namespace corvane::ui {

SetupPageModel::SetupPageModel(core::AppState& state, core::SettingsStore& settings, core::PlatformOperations& platform,
                               QString websiteUrl, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_platform(platform)
    , m_websiteUrl(std::move(websiteUrl))
{
}

QString SetupPageModel::notificationsText() const
{
    // Must come before the test below: permissionGranted() is false for Unavailable, so the page
    // would otherwise ask for a permission that no service can give.
    if (m_permission == Permission::Unavailable)
        return QStringLiteral("No notification service: detections bring the window forward");
    return permissionGranted() ? QStringLiteral("Enabled - You'll be alerted on detections")
                               : QStringLiteral("Required to alert you of sensitive data");
}

QString SetupPageModel::enableButtonText() const
{
    return m_requesting ? QStringLiteral("Enabling...") : QStringLiteral("Enable");
}

QString SetupPageModel::protectionText() const
{
    return m_protectionOn ? QStringLiteral("Your clipboard will be protected") : QStringLiteral("Protection disabled");
}

QString SetupPageModel::mainButtonText() const
{
    // Saving is tested first because canFinish() stays true during the save, which would leave
    // "Get Started" on the button.
    if (m_saving)
        return QStringLiteral("Setting up...");
    return canFinish() ? QStringLiteral("Get Started") : QStringLiteral("Enable Notifications to Continue");
}

QVariantList SetupPageModel::features()
{
    const auto card = [](const char16_t* icon, const char16_t* title, const char16_t* description) {
        return QVariantMap { { QStringLiteral("icon"), QString::fromUtf16(icon) },
                             { QStringLiteral("title"), QString::fromUtf16(title) },
                             { QStringLiteral("description"), QString::fromUtf16(description) } };
    };
    return {
        card(u"eye", u"Smart Detection", u"Scans clipboard for API keys, passwords, SSNs, and sensitive data."),
        card(u"eye-off", u"Privacy First", u"No keylogging. No storage. No data leaves your device."),
        card(u"lock", u"100% Local", u"All scanning happens on-device. Zero cloud dependency."),
    };
}

void SetupPageModel::setPermission(Permission permission)
{
    // std::exchange stores the new value and returns the old one, so the value is in place before
    // any signal and a binding that reads it back gets the new one. Setting Denied over Denied
    // returns here without a signal.
    if (std::exchange(m_permission, permission) == permission)
        return;
    emit permissionChanged();
    // The main button's text depends on the permission through canFinish(), so it needs its own
    // signal.
    emit mainButtonChanged();
}

void SetupPageModel::setRequesting(bool requesting)
{
    if (std::exchange(m_requesting, requesting) != requesting)
        emit requestingPermissionChanged();
}

void SetupPageModel::setSaving(bool saving)
{
    if (std::exchange(m_saving, saving) == saving)
        return;
    emit savingChanged();
    // Both the text and the enabled state of the main button are computed from m_saving.
    emit mainButtonChanged();
}

void SetupPageModel::setProblemText(const QString& text)
{
    if (std::exchange(m_problemText, text) != text)
        emit problemTextChanged();
}

void SetupPageModel::setProtectionOn(bool on)
{
    if (std::exchange(m_protectionOn, on) != on)
        emit protectionOnChanged();
}

void SetupPageModel::showStorageProblem()
{
    const QString problem = m_settings.storageProblem();
    // An empty problem also clears the text, which removes a save failure left from an earlier
    // showing.
    setProblemText(problem.isEmpty() ? QString()
                                     : QStringLiteral("Your settings cannot be stored (%1). Corvane protects you "
                                                      "with the default settings until it quits.")
                                           .arg(problem));
}

void SetupPageModel::shown()
{
    // The callbacks compare this copy with m_generation. If the page is shown twice, the first
    // check holds 1 while the member is 2, and its answer is dropped.
    const int generation = ++m_generation;
    // Has to be set before the check starts, because the answer is accepted only while the
    // permission is still Unknown.
    setPermission(Permission::Unknown);
    setRequesting(false);
    setProtectionOn(true);
    setSaving(false);
    showStorageProblem();
    using Answer = core::PlatformOperations::NotificationPermission;
    m_platform.checkNotificationPermission([page = QPointer(this), generation](const core::Outcome<Answer>& answer) {
        if (!answer.ok())
            core::logError(u"Failed to check notification permission:", answer.failure());
        // A request answered before the check did is the newer word on the permission.
        SetupPageModel* self = page.data();
        if (!self || self->m_generation != generation || self->m_permission != Permission::Unknown)
            return;
        // A failed check counts as Denied, so the page goes on offering "Enable" and a press can
        // still settle the matter.
        if (!answer.ok())
            self->setPermission(Permission::Denied);
        else if (answer.value() == Answer::Granted)
            self->setPermission(Permission::Granted);
        else
            self->setPermission(answer.value() == Answer::Unavailable ? Permission::Unavailable : Permission::Denied);
    });
}

void SetupPageModel::requestPermission()
{
    // Covers both ways in, the "Enable" button and the main button by way of continueSetup().
    if (m_requesting)
        return;
    setRequesting(true);
    const int generation = m_generation;
    core::NotificationFacility& notifications = m_platform.notifications();
    notifications.requestPermission([page = QPointer(this), generation](const core::Outcome<QString>& answer) {
        if (!answer.ok())
            core::logError(u"Failed to request notification permission:", answer.failure());
        SetupPageModel* self = page.data();
        if (!self || self->m_generation != generation)
            return;
        // A failed request leaves the state as it was.
        if (answer.ok()) {
            const QString& state = answer.value();
            // Any word other than these two, known or not, becomes Denied.
            self->setPermission(state == QStringLiteral("granted")           ? Permission::Granted
                                    : state == QStringLiteral("unavailable") ? Permission::Unavailable
                                                                             : Permission::Denied);
        }
        // Runs after a failure too; otherwise the guard at the top would turn away every further
        // request until the page is shown again.
        self->setRequesting(false);
    });
}

void SetupPageModel::toggleProtection()
{
    setProtectionOn(!m_protectionOn);
}

void SetupPageModel::continueSetup()
{
    if (m_saving)
        return;
    if (!canFinish()) {
        // Only asks. A permission granted this way does not finish the setup; the user presses the
        // button again.
        requestPermission();
        return;
    }
    finishSetup();
}

void SetupPageModel::finishSetup()
{
    // Set before the first write starts, so that a second press is stopped by the guard in
    // continueSetup().
    setSaving(true);
    // The choice as it was when the button was pressed is both stored and applied.
    const bool protectionOn = m_protectionOn;
    // The steps capture the store itself and not the model, since the writes may outlast the page.
    core::SettingsStore& settings = m_settings;
    std::vector<core::Step> writes {
        [&settings, protectionOn](core::Completion<void> next) {
            settings.writeProtectionEnabled(protectionOn, std::move(next));
        },
        [&settings](core::Completion<void> next) { settings.writeFirstRunCompleted(true, std::move(next)); },
    };
    core::AppState& state = m_state;
    const int generation = m_generation;
    core::runInSequence(
        std::move(writes),
        [page = QPointer(this), generation, &state, protectionOn](const core::Outcome<void>& written) {
            SetupPageModel* self = page.data();
            // Guards only the page's own fields. A successful save changes AppState even if the
            // model is gone or the page was shown again.
            const bool current = self && self->m_generation == generation;
            if (!written.ok()) {
                core::logError(u"Failed to save setup:", written.failure());
                if (current)
                    self->setProblemText(
                        QStringLiteral("Your choices could not be saved (%1).").arg(written.failure().message));
            } else {
                state.setProtectionEnabled(protectionOn);
                state.setFirstRun(false);
                state.setCurrentPage(core::AppState::PageId::Login);
            }
            // Cleared after success and failure alike, which makes the button usable for another
            // try.
            if (current)
                self->setSaving(false);
        });
}

void SetupPageModel::openPrivacyPolicy()
{
    openPrivacyPolicyPage(m_platform, m_websiteUrl);
}

} // namespace corvane::ui
