/*
 * Turns AppState into the texts and flags of the main page and sends the page's pause, resume and
 * settings actions back to AppState. A change of state comes in through onStateChanged, which
 * emits changed so that bindings read the getters again. While counting is on, a one-shot timer
 * emits the same signal whenever the text of a timed pause is due to change. Both pause functions
 * work from the same remaining time, so the text and the timer must round in step.
 */
#include "ui/models/MainPageModel.h"

#include <QDateTime>
#include <QLocale>
#include <QScopedValueRollback>

#include <utility>

namespace corvane::ui {

namespace {

constexpr qint64 MINUTE_MS = 60 * 1000;

} // namespace

// The first countdown interval of 1 ms is a placeholder, since armCountdown sets the real one
// before each start. The timer must exist before pauseStateChanged is connected to armCountdown,
// which uses it unchecked.
MainPageModel::MainPageModel(core::AppState& state, const core::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(clock)
{
    using core::AppState;
    for (auto signal : { &AppState::pauseStateChanged, &AppState::protectionEnabledChanged, &AppState::statsChanged,
                         &AppState::configChanged, &AppState::userEmailChanged, &AppState::workspaceNameChanged,
                         &AppState::localOnlyModeChanged, &AppState::lastSyncAtChanged,
                         &AppState::clipboardAvailableChanged, &AppState::clipboardAccessChanged })
        connect(&m_state, signal, this, &MainPageModel::onStateChanged);
    m_countdown = m_clock.makeTimer(1, core::TimerRepeat::Once, [this] {
        emit changed();
        armCountdown();
    });
    connect(&m_state, &AppState::pauseStateChanged, this, &MainPageModel::armCountdown);
}

void MainPageModel::setCounting(bool counting)
{
    // The new value is stored before the comparison, so armCountdown already sees it; when
    // counting ends, that call just stops the timer.
    if (std::exchange(m_counting, counting) == counting)
        return;
    armCountdown();
    emit countingChanged();
}

// Stopping first makes repeated calls harmless and drops an interval computed for an earlier
// pause. The wait is at most 60000 ms, so the cast to int loses nothing.
void MainPageModel::armCountdown()
{
    m_countdown->stop();
    const qint64 ms = msUntilPauseTextChanges(m_state.pauseState(), m_clock.nowMs());
    if (!m_counting || ms <= 0)
        return;
    m_countdown->setInterval(int(ms));
    m_countdown->start();
}

void MainPageModel::onStateChanged()
{
    // The flag is set only while active() asks AppState. Queuing the signal then keeps a binding
    // from being told to re-evaluate in the middle of its own evaluation.
    if (m_reading)
        QMetaObject::invokeMethod(this, &MainPageModel::changed, Qt::QueuedConnection);
    else
        emit changed();
}

bool MainPageModel::active() const
{
    // The flag must be raised before isProtectionActive is called, because that call may itself
    // change the state. An unreadable clipboard short-circuits, and AppState is then not asked at
    // all.
    const QScopedValueRollback reading(m_reading, true);
    return clipboardReadable() && m_state.isProtectionActive();
}

bool MainPageModel::clipboardReadable() const
{
    return m_state.clipboardAvailable() && m_state.clipboardAccess().deniedReason.isEmpty();
}

// Looks only at the end time, not at pause.paused, so without one the answer is "Paused". Minutes
// round up: 60001 ms gives 120000 / 60000 = 2, while 60000 ms gives 119999 / 60000 = 1.
QString MainPageModel::pauseText(const core::PauseState& pause, qint64 nowMs)
{
    if (!pause.pausedUntil)
        return QStringLiteral("Paused");
    const qint64 remaining = *pause.pausedUntil - nowMs;
    if (remaining <= 0)
        return QStringLiteral("Resuming...");
    const qint64 minutes = (remaining + MINUTE_MS - 1) / MINUTE_MS;
    return QStringLiteral("Paused for %1m").arg(minutes);
}

// Taking 1 off before the modulo and adding it back keeps the result within 1 to 60000, so 0 can
// mean that no change is due. With 90000 ms left it is 30000, when "2m" becomes "1m"; with exactly
// 60000 left it is 60000, when "Resuming..." is due.
qint64 MainPageModel::msUntilPauseTextChanges(const core::PauseState& pause, qint64 nowMs)
{
    if (!pause.paused || !pause.pausedUntil)
        return 0;
    const qint64 remaining = *pause.pausedUntil - nowMs;
    if (remaining <= 0)
        return 0;
    // The shown minutes drop when the remaining time reaches the next lower multiple of a minute.
    return (remaining - 1) % MINUTE_MS + 1;
}

int MainPageModel::msUntilPauseTextChanges() const
{
    return int(msUntilPauseTextChanges(m_state.pauseState(), m_clock.nowMs()));
}

QString MainPageModel::heading() const
{
    if (!clipboardReadable())
        return QStringLiteral("Clipboard monitoring is not available on this desktop");
    // active() runs before the pause state is read, so a pause it has just ended is not shown with
    // its old end time.
    return active() ? QStringLiteral("Protection Active") : pauseText(m_state.pauseState(), m_clock.nowMs());
}

QString MainPageModel::statusText() const
{
    if (!m_state.clipboardAccess().deniedReason.isEmpty())
        return m_state.clipboardAccess().deniedReason;
    if (!m_state.clipboardAvailable())
        return QStringLiteral("Copied text is not checked in this session");
    return active() ? QStringLiteral("Monitoring clipboard for sensitive data")
                    : QStringLiteral("Clipboard monitoring is paused");
}

QString MainPageModel::clipboardNotice() const
{
    return clipboardReadable() ? m_state.clipboardAccess().askNotice : QString();
}

QString MainPageModel::policyBadge() const
{
    const std::optional<core::PolicyConfig>& config = m_state.config();
    return config ? config->policyMode().value_or(QStringLiteral("Default")) : QStringLiteral("Default");
}

QString MainPageModel::policyLine() const
{
    const std::optional<core::PolicyConfig>& config = m_state.config();
    // A configuration with a rule list wins over local-only mode, which matters here only when
    // there are no such rules.
    if (config && config->rules()) {
        const QString count = QStringLiteral("%1 rules active").arg(config->enabledRuleCount());
        // A record without a workspace name shows the count alone rather than a dangling bullet.
        const std::optional<QString> name = config->workspaceName();
        return name ? *name + QStringLiteral(" \u2022 ") + count : count;
    }
    if (m_state.localOnlyMode())
        return QStringLiteral("Running with local rules only");
    return QStringLiteral("Using default protection rules");
}

QString MainPageModel::connectionLine() const
{
    if (m_state.localOnlyMode())
        return QStringLiteral("Local Mode");
    if (m_state.userEmail())
        return *m_state.userEmail();
    if (m_state.workspaceName())
        return *m_state.workspaceName();
    return QStringLiteral("Not connected");
}

QString MainPageModel::syncText() const
{
    if (!m_state.lastSyncAt() || m_state.localOnlyMode())
        return {};
    const QDateTime synced = QDateTime::fromString(*m_state.lastSyncAt(), Qt::ISODateWithMs);
    if (!synced.isValid())
        return {};
    return QStringLiteral("Synced ") + QLocale().toString(synced.toLocalTime().time(), QLocale::ShortFormat);
}

void MainPageModel::openSettings()
{
    m_state.setCurrentPage(core::AppState::PageId::Settings);
}

void MainPageModel::pause()
{
    m_state.setPauseState(core::PauseState::untilResumed());
}

void MainPageModel::resume()
{
    m_state.setPauseState(core::PauseState::resumed());
}

void MainPageModel::pauseFor5Minutes()
{
    // The end is an absolute time counted from now, so pressing again restarts the five minutes
    // instead of adding to them.
    m_state.setPauseState(core::PauseState::until(m_clock.nowMs() + 5 * MINUTE_MS));
}

void MainPageModel::pauseFor1Hour()
{
    m_state.setPauseState(core::PauseState::until(m_clock.nowMs() + 60 * MINUTE_MS));
}

} // namespace corvane::ui
