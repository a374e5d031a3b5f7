/*
 * Watches the clipboard and scans new text off the GUI thread. Timer ticks and change
 * announcements both lead to `checkClipboard`, which decides whether a read is worthwhile;
 * `scanNow` skips those tests. Both go on to `performScan`, which reads the text, and `scanText`,
 * which runs the detector on a pool thread and posts the outcome back. A scan leaves through
 * `finishScan` or `fail`, and both call `endScan` before the caller's callback. `m_isScanning`
 * ties these steps together and is touched only on the GUI thread, so it needs no lock.
 */
#include "core/monitor/ClipboardMonitor.h"

#include <QThreadPool>

#include <exception>
#include <utility>
#include <variant>

namespace corvane::core {

namespace {

Failure failureOf(const std::exception& exception)
{
    return Failure::error(QString::fromUtf8(exception.what()));
}

// The view borrows the string's buffer, so `text` must outlive it and stay unchanged; the scan
// meets this by holding its own QString.
std::u16string_view utf16View(const QString& text)
{
    return { reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()) };
}

} // namespace

std::shared_ptr<ClipboardMonitor> createClipboardMonitor(ClipboardFacility& clipboard, MonitorCallbacks callbacks,
                                                         const Clock& clock)
{
    return std::shared_ptr<ClipboardMonitor>(new ClipboardMonitor(clipboard, std::move(callbacks), clock));
}

// The timer callback holds a plain `this`: the monitor owns the timer, and a shared_ptr here would
// form a cycle that keeps both alive.
ClipboardMonitor::ClipboardMonitor(ClipboardFacility& clipboard, MonitorCallbacks callbacks, const Clock& clock)
    : m_intervalTimer(clock.makeTimer(POLL_INTERVAL_MS, TimerRepeat::Repeating, [this] { checkClipboard(); }))
    , m_callbacks(std::move(callbacks))
    , m_clipboard(clipboard)
{
}

ClipboardMonitor::~ClipboardMonitor() = default;

void ClipboardMonitor::start()
{
    if (m_intervalTimer->isActive())
        return;
    m_intervalTimer->start();
    // The watch is stored in the monitor, so its callback holds a weak reference; a strong one
    // would keep the monitor alive until `stop`.
    m_changeWatch = m_clipboard.watchChanges([weak = weak_from_this()] {
        if (const std::shared_ptr<ClipboardMonitor> self = weak.lock())
            self->onClipboardChanged();
    });
    checkClipboard();
}

void ClipboardMonitor::stop()
{
    m_intervalTimer->stop();
    m_changeWatch.reset();
    // A change noted during a scan is forgotten here, since `start` runs a check of its own.
    m_changedDuringScan = false;
}

void ClipboardMonitor::onClipboardChanged()
{
    if (!m_intervalTimer->isActive())
        return;
    if (m_isScanning) {
        m_changedDuringScan = true;
        return;
    }
    checkClipboard();
}

void ClipboardMonitor::endScan()
{
    // The flag is cleared before anything else, as the posted check would otherwise find a scan in
    // flight and be dropped. The exchange turns several changes announced during one scan into a
    // single check.
    m_isScanning = false;
    if (!std::exchange(m_changedDuringScan, false))
        return;
    // After the scan's own completion has run.
    postToGuiThread([weak = weak_from_this()] {
        // `stop` may have run between the posting and this call, so polling is tested again.
        if (const std::shared_ptr<ClipboardMonitor> self = weak.lock(); self && self->m_intervalTimer->isActive())
            self->checkClipboard();
    });
}

void ClipboardMonitor::scanNow(ScanCallback done)
{
    if (m_isScanning) {
        // Posted rather than called directly, so `done` does not run inside `scanNow`.
        postToGuiThread([done = std::move(done)] { done(nullptr); });
        return;
    }
    performScan(true, std::move(done));
}

void ClipboardMonitor::checkClipboard()
{
    const ClipboardAccess access = m_clipboard.access();
    // Access is compared before the pause and scan tests below, so the owner hears of a change
    // even while those hold back the read.
    if (access != m_access) {
        m_access = access;
        if (m_callbacks.onAccessChanged)
            m_callbacks.onAccessChanged(access);
    }
    if (!access.deniedReason.isEmpty() || m_isScanning || !m_callbacks.shouldScan())
        return;
    const std::optional<quint64> changeCount = m_clipboard.changeCount();
    if (changeCount && m_lastRead && m_lastRead->changeCount == *changeCount) {
        // The clipboard still holds what the last read saw: a text already dealt with, or none.
        if (m_lastRead->failure)
            reportFailure(*m_lastRead->failure);
        return;
    }
    performScan(false, [](const ScanResultPtr&) {});
}

void ClipboardMonitor::performScan(bool force, ScanCallback done)
{
    // This method does not test for a scan in flight; its callers do so before they call it.
    m_isScanning = true;
    // A read that fails tells no counter of its own: the one before the read stands for it.
    const std::optional<quint64> changeCount = m_clipboard.changeCount();
    m_clipboard.readClipboardText(
        MAX_CLIPBOARD_CHARS,
        [self = shared_from_this(), force, changeCount, done = std::move(done)](Outcome<ClipboardText> read) {
            // A successful read brings the counter that belongs to its text. If the counter is 4
            // before the read and the text was read at 5, 5 is stored, and a tick that still sees
            // 5 does not read again. After a failure 4 is stored, so a move to 5 leads to a new
            // read.
            const std::optional<quint64> readCount = read.ok() ? read.value().changeCount : changeCount;
            if (readCount)
                self->m_lastRead = LastRead { *readCount, read.ok() ? std::nullopt : std::optional(read.failure()) };
            if (read.ok())
                self->m_lastFailureText.reset();
            if (!read.ok()) {
                self->fail(read.failure(), done);
                return;
            }
            const QString& text = read.value().text;
            // An empty text ends the scan without replacing the remembered one.
            if (text.isEmpty() || (!force && text == self->m_lastClipboardContent)) {
                self->finishScan(nullptr, done);
                return;
            }
            // Remembered before the scan, so a text whose scan or callback fails is not retried by
            // polling; a forced scan can still take it.
            self->m_lastClipboardContent = text;
            if (read.value().tooLarge) {
                try {
                    self->m_callbacks.onTooLarge();
                } catch (const std::exception& exception) {
                    self->fail(failureOf(exception), done);
                    return;
                }
                self->finishScan(nullptr, done);
                return;
            }
            self->scanText(text, done);
        });
}

void ClipboardMonitor::scanText(const QString& text, ScanCallback done)
{
    std::shared_ptr<const detect::Detector> detector = m_detector;
    if (!detector) {
        fail(Failure::error(QStringLiteral("No detector to scan with")), done);
        return;
    }
    ++m_scanCount;

    // The worker holds its own reference to the text (QString is shared, and nobody mutates it). It
    // hands its reference to the monitor back to the GUI thread, so the monitor (and its timer) is
    // never destroyed on the worker.
    QThreadPool::globalInstance()->start([self = shared_from_this(), detector, text, done = std::move(done)]() mutable {
        std::variant<ScanResultPtr, Failure> outcome;
        try {
            outcome = std::make_shared<const records::ScanResult>(detector->scan(utf16View(text)));
        } catch (const std::exception& exception) {
            outcome = failureOf(exception);
        }
        detector.reset();
        // `self` is moved into the posted work, so the pointer for the call has to be taken first.
        ClipboardMonitor* monitor = self.get();
        monitor->postToGuiThread(
            [self = std::move(self), text = std::move(text), done = std::move(done), outcome = std::move(outcome)] {
                if (const Failure* failure = std::get_if<Failure>(&outcome)) {
                    self->fail(*failure, done);
                    return;
                }
                const ScanResultPtr& result = std::get<ScanResultPtr>(outcome);
                if (result->hasDetections) {
                    try {
                        self->m_callbacks.onDetection(result, text);
                    } catch (const std::exception& exception) {
                        // When the detection callback throws, `done` receives null although the
                        // scan itself had a result.
                        self->fail(failureOf(exception), done);
                        return;
                    }
                }
                self->finishScan(result, done);
            });
    });
}

void ClipboardMonitor::postToGuiThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_guiThread, std::move(work), Qt::QueuedConnection);
}

void ClipboardMonitor::finishScan(ScanResultPtr result, const ScanCallback& done)
{
    // The scan ends before `done` runs, so `done` may call `scanNow` and get a real scan instead
    // of null.
    endScan();
    done(std::move(result));
}

void ClipboardMonitor::fail(const Failure& failure, const ScanCallback& done)
{
    endScan();
    reportFailure(failure);
    done(nullptr);
}

void ClipboardMonitor::reportFailure(const Failure& failure)
{
    const QString text = failure.toString();
    // Compared before the text is overwritten. With no remembered failure the optional is empty
    // and equals no text, so a first failure is not a repeat.
    m_isRepeatedFailure = m_lastFailureText == text;
    m_lastFailureText = text;
    m_callbacks.onError(failure);
    m_isRepeatedFailure = false;
}

void ClipboardMonitor::replaceSanitized(const QString& text, std::function<void()> done)
{
    // The text is remembered only after a successful write. If a later poll reads it back,
    // `performScan` finds it equal to the remembered text and ends without scanning.
    m_clipboard.writeClipboardText(text,
                                   [self = shared_from_this(), text, done = std::move(done)](Outcome<void> written) {
                                       if (written.ok())
                                           self->m_lastClipboardContent = text;
                                       else
                                           self->reportFailure(written.failure());
                                       if (done)
                                           done();
                                   });
}

} // namespace corvane::core
