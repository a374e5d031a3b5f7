#pragma once

// DetectionPageModel: what the review page shows about the detection under review, and its
// actions. Every action records its choice (a counter or a pause) and then clears the detection,
// which returns to the main page; only "Copy Safe" changes the clipboard.
//
// "Copy Safe" shows "Copied!" for COPIED_FEEDBACK_MS before it leaves the page. That step belongs
// to the detection it was started for: when another detection replaces it, or the page is left
// another way, the step is cancelled, so it never clears a detection the user has not seen.

#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/state/AppState.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

class DetectionPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The review page is given its model.")
    Q_PROPERTY(bool hasDetection READ hasDetection NOTIFY changed)
    Q_PROPERTY(bool severe READ severe NOTIFY changed)
    Q_PROPERTY(QString headerSeverity READ headerSeverity NOTIFY changed)
    Q_PROPERTY(QString headerIcon READ headerIcon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString issueCountText READ issueCountText NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(bool hasSanitizedText READ hasSanitizedText NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(QString previewLongestWord READ previewLongestWord NOTIFY changed)
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    static constexpr int COPIED_FEEDBACK_MS = 1500;
    static constexpr qsizetype PREVIEW_UNITS = 400;

    DetectionPageModel(core::AppState& state, core::ClipboardFacility& clipboard, const core::Clock& clock,
                       QObject* parent = nullptr);

    bool hasDetection() const { return m_state.currentDetection() != nullptr; }
    // BLOCK or SANITIZE.
    bool severe() const;
    // The severity whose colours tint the header: CRITICAL (red) when severe, MEDIUM (amber) otherwise.
    QString headerSeverity() const;
    // The header's icon: "octagon-alert" when severe, "triangle-alert" otherwise.
    QString headerIcon() const;
    // "Sensitive Data Detected" when severe, "Warning" otherwise.
    QString title() const;
    // "1 issue found in clipboard", "2 issues found in clipboard": detections, not matches.
    QString issueCountText() const;
    // One entry per detection, in order: {label, matchCount, severity}.
    QVariantList categories() const;
    bool hasSanitizedText() const;
    // The first PREVIEW_UNITS code units of the sanitized text (then "..."), white space flowing as
    // single spaces.
    QString preview() const;
    // The preview's longest word (the first of equal length): the preview box is at least as wide, so
    // a word that does not fit makes it scroll sideways rather than break.
    QString previewLongestWord() const { return longestWordOf(preview()); }
    // One entry per detection, in order: {label, severity, description, matchText}.
    QVariantList details() const;
    bool copied() const { return m_copied; }

    // The category's display label; a category without one shows its own name.
    static QString categoryLabel(const records::CategoryValue& category);
    static QString previewOf(const QString& sanitized);
    // The longest run between single spaces, in code units; the first of equal length.
    static QString longestWordOf(const QString& preview);
    static QString matchCountText(qsizetype matches);

    Q_INVOKABLE void back();
    Q_INVOKABLE void copySafe();
    Q_INVOKABLE void keepOriginal();
    Q_INVOKABLE void pauseFor5Minutes();
    Q_INVOKABLE void pauseFor1Hour();
    Q_INVOKABLE void pauseUntilResumed();

signals:
    void changed();
    void copiedChanged();

private:
    void setCopied(bool copied);
    // The sanitized copy of the detection under review is on the clipboard.
    void markCopied();
    void leave();

    core::AppState& m_state;
    core::ClipboardFacility& m_clipboard;
    const core::Clock& m_clock;
    bool m_copied = false;
    std::unique_ptr<core::ClockTimer> m_copiedTimer; // on m_clock
};

} // namespace corvane::ui
