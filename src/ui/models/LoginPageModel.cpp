/*
 * Drives the sign-in page: it holds the view, the typed fields, the busy flag and the error, and
 * runs the requests for a magic link, a code connection and local-only mode. `shown` starts a
 * fresh visit by raising a generation number; link and code requests remember theirs, and
 * `finishRequest` drops answers from an earlier visit. Lasting results do not depend on the page:
 * connecting and local-only mode update settings and state even if it is gone.
 */
#include "ui/models/LoginPageModel.h"

#include "core/log/Console.h"
#include "core/policy/ConnectResponse.h"
#include "engine/regex/CodeUnitSet.h"
#include "ui/models/WebsitePages.h"

#include <QPointer>

#include <utility>

namespace corvane::ui {

namespace {

// The set is built on the first call and reused, since this runs for each character of the input.
bool isWhiteSpace(QChar unit)
{
    static const regex::CodeUnitSet whiteSpace = regex::CodeUnitSet::whiteSpace();
    return whiteSpace.contains(unit.unicode());
}

QString messageOr(const core::Failure& failure, const QString& fallback)
{
    return failure.message.isEmpty() ? fallback : failure.message;
}

// After an answer, the main page replaces the sign-in page only if nothing (a detection) has taken
// its place meanwhile.
void showMainPageIfOnLogin(core::AppState& state)
{
    if (state.currentPage() == core::AppState::PageId::Login)
        state.setCurrentPage(core::AppState::PageId::Main);
}

} // namespace

LoginPageModel::LoginPageModel(core::AppState& state, core::SettingsStore& settings, core::CloudClient& cloud,
                               core::PlatformOperations& platform, const core::Clock& clock, QString websiteUrl,
                               QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_cloud(cloud)
    , m_platform(platform)
    , m_clock(clock)
    , m_websiteUrl(std::move(websiteUrl))
{
}

QString LoginPageModel::sendButtonText() const
{
    return m_busy ? QStringLiteral("Sending...") : QStringLiteral("Send Magic Link");
}

QString LoginPageModel::connectButtonText() const
{
    return m_busy ? QStringLiteral("Connecting...") : QStringLiteral("Connect");
}

// Upper-casing comes before the cut because it can lengthen text ("ß" becomes "SS"); the other way
// round the result could exceed CODE_LENGTH.
QString LoginPageModel::normalizedCodeInput(const QString& typed)
{
    return typed.toUpper().left(CODE_LENGTH);
}

QString LoginPageModel::connectCode(const QString& field)
{
    QString code;
    for (const QChar unit : field) {
        if (!isWhiteSpace(unit))
            code.append(unit);
    }
    return code.toUpper();
}

QString LoginPageModel::trimmedEmail(const QString& typed)
{
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && isWhiteSpace(typed[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(typed[end - 1]))
        --end;
    return typed.sliced(begin, end - begin);
}

void LoginPageModel::setEmail(const QString& email)
{
    if (std::exchange(m_email, email) != email)
        emit emailChanged();
}

void LoginPageModel::setCode(const QString& text)
{
    const QString normalized = normalizedCodeInput(text);
    const bool wasEnabled = connectEnabled();
    const bool changed = std::exchange(m_code, normalized) != normalized;
    // The signal also goes out when the stored code is unchanged but the typed text differs: with
    // "ABC123" stored, a seventh typed character normalizes back to it, and the field must reread
    // the property to drop the extra.
    if (changed || text != normalized)
        emit codeChanged();
    if (connectEnabled() != wasEnabled)
        emit connectEnabledChanged();
}

void LoginPageModel::setView(View view)
{
    if (std::exchange(m_view, view) != view)
        emit viewChanged();
}

void LoginPageModel::setEmailStep(EmailStep step)
{
    if (std::exchange(m_emailStep, step) != step)
        emit emailStepChanged();
}

void LoginPageModel::setBusy(bool busy)
{
    if (std::exchange(m_busy, busy) == busy)
        return;
    emit busyChanged();
    // Assumes that a code of another length keeps Connect disabled whatever the busy flag; if
    // `connectEnabled` came to depend on more, this condition would have to follow.
    if (m_code.size() == CODE_LENGTH)
        emit connectEnabledChanged();
}

void LoginPageModel::setError(const QString& error)
{
    if (std::exchange(m_error, error) != error)
        emit errorChanged();
}

void LoginPageModel::shown()
{
    // Raised first, so answers still on their way to the previous visit no longer match and cannot
    // touch the fields reset below.
    ++m_generation;
    setView(View::Select);
    setEmailStep(EmailStep::Input);
    setEmail({});
    setCode({});
    setBusy(false);
    setError({});
}

void LoginPageModel::chooseEmail()
{
    setView(View::Email);
}

void LoginPageModel::chooseCode()
{
    setView(View::Code);
}

// A request under way is not cancelled and keeps the page busy, since the generation stays the
// same. The typed email survives.
void LoginPageModel::back()
{
    if (m_view == View::Code)
        setCode({});
    setView(View::Select);
    setError({});
}

void LoginPageModel::useDifferentEmail()
{
    setEmailStep(EmailStep::Input);
}

void LoginPageModel::finishRequest(int generation, const core::Outcome<void>& outcome, const QString& fallback)
{
    // A stale answer must not clear the busy flag either, as that may belong to a newer request.
    if (generation != m_generation)
        return;
    if (!outcome.ok())
        setError(messageOr(outcome.failure(), fallback));
    setBusy(false);
}

void LoginPageModel::sendLink()
{
    if (m_busy)
        return;
    const QString address = trimmedEmail(m_email);
    if (address.isEmpty()) {
        setError(QStringLiteral("Please enter your email"));
        return;
    }
    // Busy is set before the call, so an answer delivered at once cannot have its reset
    // overwritten.
    setBusy(true);
    setError({});
    const int generation = m_generation;
    m_cloud.requestMagicLink(address, [page = QPointer(this), generation](const core::Outcome<QJsonValue>& sent) {
        LoginPageModel* self = page.data();
        if (!self)
            return;
        if (sent.ok() && generation == self->m_generation)
            self->setEmailStep(EmailStep::Sent);
        self->finishRequest(generation, sent.ok() ? core::Outcome<void>() : core::Outcome<void>(sent.failure()),
                            QStringLiteral("Failed to send magic link"));
    });
}

void LoginPageModel::connectWithCode()
{
    if (m_busy)
        return;
    // White space goes before the length check: "AB 123" fills six places but leaves five
    // characters and is refused.
    const QString code = connectCode(m_code);
    if (code.size() != CODE_LENGTH) {
        setError(QStringLiteral("Please enter a valid 6-character code"));
        return;
    }
    setBusy(true);
    setError({});

    const int generation = m_generation;
    const auto finish = [page = QPointer(this), generation](const core::Outcome<void>& outcome) {
        if (LoginPageModel* self = page.data())
            self->finishRequest(generation, outcome, QStringLiteral("Invalid or expired code"));
    };
    // The callbacks take these by reference instead of going through the page, which may be
    // destroyed first; the three objects must outlive the request.
    core::AppState& state = m_state;
    core::SettingsStore& settings = m_settings;
    const core::Clock& clock = m_clock;
    // The answer is stored even when the page has been left meanwhile: the service has taken the code.
    m_cloud.connect(code, [finish, &state, &settings, &clock](const core::Outcome<QJsonValue>& answer) {
        if (!answer.ok()) {
            finish(answer.failure());
            return;
        }
        core::storeConnectResponse(answer.value(), settings, state, clock,
                                   [finish, &state](const core::Outcome<void>& stored) {
                                       if (stored.ok())
                                           showMainPageIfOnLogin(state);
                                       finish(stored);
                                   });
    });
}

void LoginPageModel::continueInLocalMode()
{
    // The state follows the setting only after the write succeeds, so a failed write leaves the
    // two in agreement.
    m_settings.writeLocalOnlyMode(true, [&state = m_state](const core::Outcome<void>& written) {
        if (!written.ok()) {
            // Nothing changes and the page shows nothing; the console keeps the failure.
            core::logError(written.failure());
            return;
        }
        state.setLocalOnlyMode(true);
        showMainPageIfOnLogin(state);
    });
}

void LoginPageModel::openDashboard()
{
    openDashboardPage(m_platform, m_websiteUrl);
}

} // namespace corvane::ui
