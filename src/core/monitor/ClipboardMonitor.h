#pragma once

// ClipboardMonitor: polls the clipboard's plain text every POLL_INTERVAL_MS of its clock, scans each new text with
// the Detector its owner last handed it (`setDetector`), and reports through the owner's callbacks.
//
// - At most one scan is in flight: `isScanning` is set before a scan's first wait and cleared at each
//   of its exits, so a tick during a scan is dropped, not queued, and `scanNow` yields null.
// - The text is remembered (in memory only) before the size test, so polling reports a too-large text
//   once; a forced scan skips only the "same as last time" test.
// - The Detector runs on a worker thread so the GUI never waits on a scan; everything else, the
//   callbacks included, runs on the GUI thread.
// - `stop` cancels the timer only: a scan under way completes and its callbacks run. A monitor is
//   owned through a shared_ptr, which a scan in flight keeps alive.
// - Lengths are UTF-16 code units: the limit is 200 * 1024 units, not bytes or characters.
// - Over a clipboard with a change counter, a poll tick reads only when the counter moved since the
//   last read; otherwise it ends as that read did (nothing new, or the same failure again). The first
//   tick of a monitor always reads. A forced scan always reads.
// - Over a clipboard that is told of changes as they happen (`watchChanges`), a change starts a poll
//   check at once instead of at the next tick: the time from a copy to its detection is the read and
//   the scan, not up to a tick's wait. It is the same check as a tick's (the pause and the change
//   counter are asked the same way), so a tick that follows finds nothing new; a change during a
//   scan is checked once the scan has ended, so at most one scan is in flight. The ticks go on
//   as the floor, for a change that no announcement covers.
// - The detector is the owner's to change: it hands a new one when its policy changes, and every scan
//   begun after that uses the new one; a scan in flight keeps the one it began with. A scan with no
//   detector handed fails.
// - `isRepeatedFailure` tells `onError` that its failure is the same as the previous one with no text
//   read in between, so the owner can log a lasting failure once instead of every tick.

#include "core/async/Outcome.h"
#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/state/AppState.h"
#include "engine/detect/Detector.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

inline constexpr int POLL_INTERVAL_MS = 750;
inline constexpr qsizetype MAX_CLIPBOARD_CHARS = 200 * 1024;

struct MonitorCallbacks
{
    // A scan found something: `result` has detections, `text` is exactly the text scanned.
    std::function<void(const ScanResultPtr& result, const QString& text)> onDetection;
    // The text is longer than MAX_CLIPBOARD_CHARS and was not scanned.
    std::function<void()> onTooLarge;
    // A read, a scan or a callback failed, or the write of replaceSanitized failed. Must not fail.
    std::function<void(const Failure& failure)> onError;
    // What the system lets the program read changed (seen on a poll tick, also while paused). While
    // the system refuses reads, ticks do not read. May be empty.
    std::function<void(const ClipboardAccess& access)> onAccessChanged = {};
    // Asked once per poll tick before the clipboard is read; never by a forced scan.
    std::function<bool()> shouldScan;
};

// A scan's outcome: its result, or null when nothing was scanned or the scan failed.
using ScanCallback = std::function<void(ScanResultPtr result)>;

class ClipboardMonitor : public std::enable_shared_from_this<ClipboardMonitor>
{
public:
    ~ClipboardMonitor();

    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // The detector the scans begun from now on use. It is shared and immutable, so the owner may keep
    // it for as long as its policy holds; null makes those scans fail.
    void setDetector(std::shared_ptr<const detect::Detector> detector) { m_detector = std::move(detector); }
    const std::shared_ptr<const detect::Detector>& detector() const { return m_detector; }

    // Starts polling and runs one check at once; does nothing at all while already polling.
    void start();
    // Stops polling; a scan under way is not interrupted.
    void stop();
    // A forced scan: yields null at once, without reading the clipboard, while a scan is in flight.
    void scanNow(ScanCallback done);
    // One poll tick.
    void checkClipboard();
    void performScan(bool force, ScanCallback done);
    // Writes `text` to the clipboard and, once that succeeded, remembers it so polling sees no change.
    void replaceSanitized(const QString& text, std::function<void()> done = {});
    bool isRunning() const { return m_intervalTimer->isActive(); }
    bool isScanning() const { return m_isScanning; }
    // True while `onError` runs for the same failure as the previous one, no text read in between.
    bool isRepeatedFailure() const { return m_isRepeatedFailure; }
    // How many texts were handed to a detector so far.
    int scanCount() const { return m_scanCount; }

private:
    friend std::shared_ptr<ClipboardMonitor> createClipboardMonitor(ClipboardFacility&, MonitorCallbacks, const Clock&);
    ClipboardMonitor(ClipboardFacility& clipboard, MonitorCallbacks callbacks, const Clock& clock);

    // Runs `work` on the GUI thread after the current call has returned; safe from the worker.
    void postToGuiThread(std::function<void()> work);
    void scanText(const QString& text, ScanCallback done);
    void finishScan(ScanResultPtr result, const ScanCallback& done);
    void fail(const Failure& failure, const ScanCallback& done);
    void reportFailure(const Failure& failure);
    // An announced change of the clipboard.
    void onClipboardChanged();
    // Ends a scan: clears `m_isScanning` and checks a change announced meanwhile.
    void endScan();

    // The outcome of the last read, against the clipboard's change counter when it began.
    struct LastRead
    {
        quint64 changeCount = 0;
        std::optional<Failure> failure;
    };

    std::unique_ptr<ClockTimer> m_intervalTimer; // the poll timer; active exactly while polling
    QObject m_guiThread; // receives the work posted back from the worker (lives on the GUI thread)
    QString m_lastClipboardContent;
    MonitorCallbacks m_callbacks;
    std::shared_ptr<const detect::Detector> m_detector;
    int m_scanCount = 0;
    bool m_isScanning = false;
    std::optional<LastRead> m_lastRead;       // only over a clipboard with a change counter
    std::optional<QString> m_lastFailureText; // the last failure, until a text is read
    bool m_isRepeatedFailure = false;
    ClipboardAccess m_access;            // as last reported
    std::shared_ptr<void> m_changeWatch; // held while polling, over a clipboard told of changes
    bool m_changedDuringScan = false;
    ClipboardFacility& m_clipboard;
};

// The poll ticks run on `clock`'s timer.
std::shared_ptr<ClipboardMonitor> createClipboardMonitor(ClipboardFacility& clipboard, MonitorCallbacks callbacks,
                                                         const Clock& clock = systemClock());

} // namespace corvane::core
