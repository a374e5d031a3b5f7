/*
 * Turns the current detection in AppState into texts and lists for the review page, and turns the
 * user's choice into a counter or a pause. Nothing about the detection is cached: the getters read
 * AppState afresh, and changed() tells bindings to do so again. The model's own state is the
 * copied flag and its one-shot timer, which are reset together whenever the detection changes or
 * the page is left. Actions read the detection first and call leave() last, because leave() clears
 * it; copySafe() instead leaves through the timer.
 */
#include "ui/models/DetectionPageModel.h"

#include "core/json/PolicyJson.h"
#include "core/log/Console.h"

#include <QPointer>

#include <array>
#include <utility>

namespace corvane::ui {

namespace {

using records::Action;
using records::Category;

// Searched in order by categoryLabel(); a category missing here is shown by its own text.
constexpr std::array<std::pair<Category, const char16_t*>, 9> CATEGORY_LABELS { {
    { Category::SECRET_TOKEN, u"API Key / Token" },
    { Category::PRIVATE_KEY, u"Private Key" },
    { Category::PASSWORD_MARKER, u"Password" },
    { Category::EMAIL, u"Email Address" },
    { Category::PHONE, u"Phone Number" },
    { Category::ADDRESS, u"Physical Address" },
    { Category::ID_NUMBER, u"ID Number (SSN/CC)" },
    { Category::FINANCIAL, u"Financial Data" },
    { Category::CUSTOM, u"Custom Pattern" },
} };

// As qint64 it keeps the pause arithmetic in 64 bits.
constexpr qint64 MINUTE_MS = 60 * 1000;

} // namespace

// The timer's callback and both connections use this object. The timer is the last member
// declared, so it is destroyed before the fields its callback touches, and the connections end
// with the object because it is their context.
DetectionPageModel::DetectionPageModel(core::AppState& state, core::ClipboardFacility& clipboard,
                                       const core::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clipboard(clipboard)
    , m_clock(clock)
    , m_copiedTimer(clock.makeTimer(COPIED_FEEDBACK_MS, core::TimerRepeat::Once, [this] {
        // Runs once the feedback time is over: the flag drops first, then the detection is
        // cleared, which ends the review.
        setCopied(false);
        m_state.clearDetection();
    }))
{
    connect(&m_state, &core::AppState::currentDetectionChanged, this, [this] {
        // Another detection (or none): a "Copy Safe" step under way belonged to the previous one.
        m_copiedTimer->stop();
        setCopied(false);
        emit changed();
    });
    // Covers leaving the page while the detection stays the same, when the handler above does not
    // run. Without the stop, the timer could still clear a detection after the user had gone
    // elsewhere.
    connect(&m_state, &core::AppState::currentPageChanged, this, [this] {
        if (m_state.currentPage() != core::AppState::PageId::Detection) {
            m_copiedTimer->stop();
            setCopied(false);
        }
    });
}

// False without a detection, so the header texts and icon then take their milder form.
bool DetectionPageModel::severe() const
{
    const core::ScanResultPtr& result = m_state.currentDetection();
    return result && (result->overallAction == Action::BLOCK || result->overallAction == Action::SANITIZE);
}

QString DetectionPageModel::headerSeverity() const
{
    return severe() ? QStringLiteral("CRITICAL") : QStringLiteral("MEDIUM");
}

QString DetectionPageModel::headerIcon() const
{
    return severe() ? QStringLiteral("octagon-alert") : QStringLiteral("triangle-alert");
}

QString DetectionPageModel::title() const
{
    return severe() ? QStringLiteral("Sensitive Data Detected") : QStringLiteral("Warning");
}

QString DetectionPageModel::issueCountText() const
{
    // No detection counts as zero, which reads "0 issues found in clipboard"; only exactly 1 drops
    // the "s".
    const core::ScanResultPtr& result = m_state.currentDetection();
    const qsizetype count = result ? static_cast<qsizetype>(result->detections.size()) : 0;
    return QStringLiteral("%1 issue%2 found in clipboard").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString DetectionPageModel::categoryLabel(const records::CategoryValue& category)
{
    for (const auto& [known, label] : CATEGORY_LABELS) {
        if (category == known)
            return QString::fromUtf16(label);
    }
    return core::toQString(category.text());
}

QString DetectionPageModel::matchCountText(qsizetype matches)
{
    return QStringLiteral("%1 match%2 found").arg(matches).arg(matches == 1 ? QString() : QStringLiteral("es"));
}

// Gives the match count as a number, whereas details() gives it as a finished phrase. The list is
// empty without a detection.
QVariantList DetectionPageModel::categories() const
{
    QVariantList chips;
    if (const core::ScanResultPtr& result = m_state.currentDetection()) {
        for (const records::Detection& detection : result->detections) {
            chips.append(QVariantMap { { QStringLiteral("label"), categoryLabel(detection.category) },
                                       { QStringLiteral("matchCount"), qsizetype(detection.matches.size()) },
                                       { QStringLiteral("severity"), core::toQString(detection.severity.text()) } });
        }
    }
    return chips;
}

QVariantList DetectionPageModel::details() const
{
    QVariantList boxes;
    if (const core::ScanResultPtr& result = m_state.currentDetection()) {
        for (const records::Detection& detection : result->detections) {
            boxes.append(
                QVariantMap { { QStringLiteral("label"), categoryLabel(detection.category) },
                              { QStringLiteral("severity"), core::toQString(detection.severity.text()) },
                              { QStringLiteral("description"), core::toQString(detection.description) },
                              { QStringLiteral("matchText"), matchCountText(qsizetype(detection.matches.size())) } });
        }
    }
    return boxes;
}

// Guards preview() and copySafe(), which dereference both the detection and its optional text
// without checking again. An empty text counts as none.
bool DetectionPageModel::hasSanitizedText() const
{
    const core::ScanResultPtr& result = m_state.currentDetection();
    return result && result->sanitizedText && !result->sanitizedText->empty();
}

QString DetectionPageModel::previewOf(const QString& sanitized)
{
    // The cut comes before the white space is collapsed, so the result can be well under
    // PREVIEW_UNITS. A text of 400 units stays whole; one of 401 becomes its first 400 plus "...",
    // 403 units before collapsing.
    QString shown
        = sanitized.size() > PREVIEW_UNITS ? sanitized.left(PREVIEW_UNITS) + QStringLiteral("...") : sanitized;
    // Flowing text: line breaks and runs of white space read as single spaces.
    return shown.simplified();
}

// Relies on single spaces as separators, which previewOf() ensures. The dots of a cut text count
// as part of its last word.
QString DetectionPageModel::longestWordOf(const QString& preview)
{
    QStringView longest;
    for (const QStringView word : QStringView(preview).split(u' ')) {
        // Strictly greater keeps the first of equals: "ab cde fgh" gives "cde". An empty preview
        // gives an empty string.
        if (word.size() > longest.size())
            longest = word;
    }
    return longest.toString();
}

QString DetectionPageModel::preview() const
{
    if (!hasSanitizedText())
        return {};
    return previewOf(core::toQString(*m_state.currentDetection()->sanitizedText));
}

// Stores the new value before signalling, and signals only on a real change, so the repeated
// resets here cause no needless updates.
void DetectionPageModel::setCopied(bool copied)
{
    if (std::exchange(m_copied, copied) != copied)
        emit copiedChanged();
}

// Shared end of the actions that leave at once. It also cancels a running "Copied!" step, so the
// timer cannot fire after the detection is cleared.
void DetectionPageModel::leave()
{
    m_copiedTimer->stop();
    setCopied(false);
    m_state.clearDetection();
}

// Counts BLOCK as blocked and WARN as warned; any other action leaves the counters alone. The
// count has to come before leave(), after which there is no result to read.
void DetectionPageModel::back()
{
    if (const core::ScanResultPtr result = m_state.currentDetection()) {
        if (result->overallAction == Action::BLOCK)
            m_state.incrementStat(core::AppState::StatKey::Blocked);
        else if (result->overallAction == Action::WARN)
            m_state.incrementStat(core::AppState::StatKey::Warned);
    }
    leave();
}

// A WARN result counts as warned, any other as allowed. Without a detection nothing is counted,
// but the page is still left.
void DetectionPageModel::keepOriginal()
{
    if (const core::ScanResultPtr result = m_state.currentDetection()) {
        m_state.incrementStat(result->overallAction == Action::WARN ? core::AppState::StatKey::Warned
                                                                    : core::AppState::StatKey::Allowed);
    }
    leave();
}

void DetectionPageModel::copySafe()
{
    if (!hasSanitizedText())
        return;
    // Kept for the callback, which compares it with the detection current at that time.
    const core::ScanResultPtr reviewed = m_state.currentDetection();
    // The callback may run after this model is gone, so it holds a QPointer, which turns null on
    // destruction, rather than a bare this. A failed write is only logged: no counter moves, and
    // the detection stays open for another choice.
    m_clipboard.writeClipboardText(core::toQString(*reviewed->sanitizedText),
                                   [page = QPointer(this), reviewed](const core::Outcome<void>& written) {
                                       if (!written.ok()) {
                                           logError(written.failure());
                                           return;
                                       }
                                       // The page may have moved on while the text was written.
                                       DetectionPageModel* self = page.data();
                                       // Compares pointers, not contents, so a newer detection
                                       // with the same text is still a different one and is left
                                       // untouched.
                                       if (self && self->m_state.currentDetection() == reviewed)
                                           self->markCopied();
                                   });
}

// Counts the copy now, not when the timer fires, so the count stands even if the feedback is cut
// short by another detection.
void DetectionPageModel::markCopied()
{
    setCopied(true);
    m_state.incrementStat(core::AppState::StatKey::Sanitized);
    m_copiedTimer->start();
}

void DetectionPageModel::pauseFor5Minutes()
{
    // until() is given a point in time, not a duration: at nowMs() 1,000,000 the pause ends at
    // 1,300,000. It is set before leave(), so the pause is in place when the detection is cleared.
    m_state.setPauseState(core::PauseState::until(m_clock.nowMs() + 5 * MINUTE_MS));
    leave();
}

void DetectionPageModel::pauseFor1Hour()
{
    // 60 minutes are 3,600,000 ms, added to the same clock's time.
    m_state.setPauseState(core::PauseState::until(m_clock.nowMs() + 60 * MINUTE_MS));
    leave();
}

// Sets a pause with no end time, so the clock is not read.
void DetectionPageModel::pauseUntilResumed()
{
    m_state.setPauseState(core::PauseState::untilResumed());
    leave();
}

} // namespace corvane::ui
