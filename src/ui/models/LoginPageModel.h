#pragma once

// LoginPageModel: the sign-in page's state and actions. The page only binds to it.
//
// - Three views (select, email, code) share one busy flag and one error line. The page's state
//   starts afresh each time the page is shown (`shown()`); an answer to a request made before that
//   no longer touches it.
// - One request at a time: while busy, "Send Magic Link" and "Connect" (buttons or Enter) do nothing.
// - White space is the same set everywhere the pages trim or strip it: the detector's `\s`.
// - Connecting stores the workspace through storeConnectResponse (written first, then applied to
//   AppState) and then shows the main page. Going to the main page after an answer (connect, local
//   mode) happens only while the sign-in page is still the current page, so a detection that took
//   over meanwhile stays on screen.

#include "core/cloud/CloudClient.h"
#include "core/operations/PlatformOperations.h"
#include "core/platform/Clock.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

class LoginPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sign-in page is given its model.")
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(EmailStep emailStep READ emailStep NOTIFY emailStepChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString sendButtonText READ sendButtonText NOTIFY busyChanged)
    Q_PROPERTY(QString connectButtonText READ connectButtonText NOTIFY busyChanged)
    Q_PROPERTY(bool connectEnabled READ connectEnabled NOTIFY connectEnabledChanged)

public:
    enum class View { Select, Email, Code };
    Q_ENUM(View)
    enum class EmailStep { Input, Sent };
    Q_ENUM(EmailStep)

    static constexpr qsizetype CODE_LENGTH = 6;

    // `websiteUrl` is the web site's origin without a trailing slash. The references outlive the model.
    LoginPageModel(core::AppState& state, core::SettingsStore& settings, core::CloudClient& cloud,
                   core::PlatformOperations& platform, const core::Clock& clock, QString websiteUrl,
                   QObject* parent = nullptr);

    View view() const { return m_view; }
    EmailStep emailStep() const { return m_emailStep; }
    // As typed; the sent step shows it so.
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    // What the code field shows: upper case, at most CODE_LENGTH code units.
    QString code() const { return m_code; }
    // Takes the field's new text and keeps it normalised. The change signal is also emitted when the
    // normalised text equals the old one but the field's text did not, so the field shows it again.
    void setCode(const QString& text);
    bool busy() const { return m_busy; }
    // The one error line; empty when there is none.
    QString error() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    // "Send Magic Link", or "Sending..." while busy.
    QString sendButtonText() const;
    // "Connect", or "Connecting..." while busy.
    QString connectButtonText() const;
    // Not while busy, and only with exactly CODE_LENGTH code units in the field (spaces count).
    bool connectEnabled() const { return !m_busy && m_code.size() == CODE_LENGTH; }

    // The code field's text for `typed`: upper case, cut to its first CODE_LENGTH code units.
    static QString normalizedCodeInput(const QString& typed);
    // The code sent to the service: the field's text without any white space, in upper case.
    static QString connectCode(const QString& field);
    // The address sent to the service: white space removed from both ends.
    static QString trimmedEmail(const QString& typed);

    // The page was shown: everything starts afresh.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void chooseEmail();
    Q_INVOKABLE void chooseCode();
    // From the e-mail view: back to the choices, the error cleared, the step and address kept. From
    // the code view: also empties the code.
    Q_INVOKABLE void back();
    // "Send Magic Link" or Enter in the address field.
    Q_INVOKABLE void sendLink();
    // "Use a different email": back to the address field, the address kept.
    Q_INVOKABLE void useDifferentEmail();
    // "Connect" or Enter in the code field (also while the button is disabled for a short code).
    Q_INVOKABLE void connectWithCode();
    // "Continue without signing in (local mode)".
    Q_INVOKABLE void continueInLocalMode();
    Q_INVOKABLE void openDashboard();

signals:
    void viewChanged();
    void emailStepChanged();
    void emailChanged();
    void codeChanged();
    void busyChanged();
    void errorChanged();
    void connectEnabledChanged();

private:
    void setView(View view);
    void setEmailStep(EmailStep step);
    void setBusy(bool busy);
    void setError(const QString& error);
    // Ends a request made in `generation`, with its failure's message (or `fallback`) on failure.
    void finishRequest(int generation, const core::Outcome<void>& outcome, const QString& fallback);

    core::AppState& m_state;
    core::SettingsStore& m_settings;
    core::CloudClient& m_cloud;
    core::PlatformOperations& m_platform;
    const core::Clock& m_clock;
    const QString m_websiteUrl;

    // Raised by shown(): answers to requests of an earlier showing leave the page's state alone.
    int m_generation = 0;
    View m_view = View::Select;
    EmailStep m_emailStep = EmailStep::Input;
    QString m_email;
    QString m_code;
    bool m_busy = false;
    QString m_error;
};

} // namespace corvane::ui
