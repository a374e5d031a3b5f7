#pragma once

// MainPageModel: what the main page shows, computed from AppState, and the page's actions. The page
// only binds to it. Every property is re-read when a state field it depends on changes
// (`changed`); the model keeps no state of its own and has no timer. The page counts a timed
// pause's minutes down itself: `msUntilPauseTextChanges` tells it when the shown minutes next
// change, and `refresh` re-reads everything then.
//
// Reading `active` may end a timed pause that has run out, which changes the state under a binding
// that is being evaluated. Such a change is announced on the next turn of the event loop, when the
// page reads the state again and finds it settled.

#include "core/platform/Clock.h"
#include "core/state/AppState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace corvane::ui {

class MainPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main page is given its model.")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(int blocked READ blocked NOTIFY changed)
    Q_PROPERTY(int warned READ warned NOTIFY changed)
    Q_PROPERTY(int sanitized READ sanitized NOTIFY changed)
    Q_PROPERTY(int allowed READ allowed NOTIFY changed)
    Q_PROPERTY(QString clipboardNotice READ clipboardNotice NOTIFY changed)
    Q_PROPERTY(QString policyBadge READ policyBadge NOTIFY changed)
    Q_PROPERTY(QString policyLine READ policyLine NOTIFY changed)
    Q_PROPERTY(bool localOnly READ localOnly NOTIFY changed)
    Q_PROPERTY(QString connectionLine READ connectionLine NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(int msUntilPauseTextChanges READ msUntilPauseTextChanges NOTIFY changed)
    // Set while the page shows: a timed pause's minutes then count down on the clock.
    Q_PROPERTY(bool counting READ counting WRITE setCounting NOTIFY countingChanged)

public:
    MainPageModel(core::AppState& state, const core::Clock& clock, QObject* parent = nullptr);

    // Asks AppState, which ends a timed pause that has run out.
    bool active() const;
    bool paused() const { return m_state.pauseState().paused; }
    // "Protection Active", or the pause text; the unavailable clipboard before either.
    QString heading() const;
    // What monitoring does; the system's reason instead when it refuses the clipboard.
    QString statusText() const;
    // Why the system asks before a read, where it does; else empty.
    QString clipboardNotice() const;
    int blocked() const { return m_state.stats().blocked; }
    int warned() const { return m_state.stats().warned; }
    int sanitized() const { return m_state.stats().sanitized; }
    int allowed() const { return m_state.stats().allowed; }
    QString policyBadge() const;
    QString policyLine() const;
    bool localOnly() const { return m_state.localOnlyMode(); }
    QString connectionLine() const;
    // "Synced <time of day>" when a sync time is known and local-only mode is off; else empty.
    QString syncText() const;

    // "Paused", "Resuming..." or "Paused for <minutes rounded up>m".
    static QString pauseText(const core::PauseState& pause, qint64 nowMs);
    // While a timed pause holds: the milliseconds until its text next changes (a minute fewer, or
    // "Resuming..."); 0 otherwise.
    int msUntilPauseTextChanges() const;
    static qint64 msUntilPauseTextChanges(const core::PauseState& pause, qint64 nowMs);

    // Re-reads every property (the clock moved on).
    Q_INVOKABLE void refresh() { emit changed(); }

    bool counting() const { return m_counting; }
    void setCounting(bool counting);

    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void pauseFor5Minutes();
    Q_INVOKABLE void pauseFor1Hour();

signals:
    void changed();
    void countingChanged();

private:
    void onStateChanged();
    // Arms the countdown for the pause text's next change, while counting and a timed pause holds.
    void armCountdown();
    bool clipboardReadable() const;

    core::AppState& m_state;
    const core::Clock& m_clock;
    mutable bool m_reading = false;
    bool m_counting = false;
    std::unique_ptr<core::ClockTimer> m_countdown; // on m_clock
};

} // namespace corvane::ui
