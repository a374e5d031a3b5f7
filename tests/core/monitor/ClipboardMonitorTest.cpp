#include "core/monitor/ClipboardMonitor.h"
#include "engine/records/DefaultRules.h"
#include "support/FakeFacilities.h"

#include <QTest>

using namespace corvane;
using core::ClipboardMonitor;
using core::ScanResultPtr;

namespace {

const QString SECRET = QStringLiteral("key AKIAIOSFODNN7EXAMPLE here");
const QString PLAIN = QStringLiteral("nothing to see");

// A monitor scanning with the built-in rules.
std::shared_ptr<ClipboardMonitor> makeMonitor(core::ClipboardFacility& clipboard, core::MonitorCallbacks callbacks,
                                              const core::Clock& clock = core::systemClock())
{
    std::shared_ptr<ClipboardMonitor> monitor = core::createClipboardMonitor(clipboard, std::move(callbacks), clock);
    monitor->setDetector(
        std::make_shared<const detect::Detector>(records::DEFAULT_RULES, std::vector<records::AllowlistEntry> {}));
    return monitor;
}

// Callbacks that count what the monitor reports.
struct Reports
{
    int detections = 0;
    int tooLarge = 0;
    int errors = 0;
    int shouldScanAsked = 0;
    bool shouldScan = true;
    QString lastDetectedText;
    QString lastError;
    QList<core::ClipboardAccess> accessChanges;

    core::MonitorCallbacks callbacks()
    {
        return {
            .onDetection =
                [this](const ScanResultPtr&, const QString& text) {
                    ++detections;
                    lastDetectedText = text;
                },
            .onTooLarge = [this] { ++tooLarge; },
            .onError =
                [this](const core::Failure& failure) {
                    ++errors;
                    lastError = failure.message;
                },
            .onAccessChanged = [this](const core::ClipboardAccess& access) { accessChanges.append(access); },
            .shouldScan =
                [this] {
                    ++shouldScanAsked;
                    return shouldScan;
                },
        };
    }
};

struct Fixture
{
    test::FakeClock clock; // the poll ticks' time
    test::FakeClipboard clipboard;
    Reports reports;
    std::shared_ptr<ClipboardMonitor> monitor = makeMonitor(clipboard, reports.callbacks(), clock);

    // One poll tick, waited for until its scan (if any) has ended.
    void tick()
    {
        monitor->checkClipboard();
        QTRY_VERIFY(!monitor->isScanning());
        QCoreApplication::processEvents();
    }

    ScanResultPtr scanNow()
    {
        bool done = false;
        ScanResultPtr result;
        monitor->scanNow([&](ScanResultPtr r) {
            result = std::move(r);
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }))
            qFatal("scanNow never yielded");
        return result;
    }
};

} // namespace

class ClipboardMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void scansEachNewTextOnce()
    {
        Fixture f;
        f.clipboard.content = SECRET;
        f.tick();
        QCOMPARE(f.reports.detections, 1);
        QCOMPARE(f.reports.lastDetectedText, SECRET);
        f.tick();
        QCOMPARE(f.reports.detections, 1); // the same text again is not scanned
        QCOMPARE(f.monitor->scanCount(), 1);
    }

    void textsABAAreAllScanned()
    {
        Fixture f;
        for (const QString& text : { SECRET, QStringLiteral("mail me at someone@example.com"), SECRET }) {
            f.clipboard.content = text;
            f.tick();
        }
        QCOMPARE(f.reports.detections, 3);
        QCOMPARE(f.monitor->scanCount(), 3);
    }

    void scanWithoutDetectionsCallsNoCallback()
    {
        Fixture f;
        f.clipboard.content = PLAIN;
        const ScanResultPtr result = f.scanNow();
        QVERIFY(result);
        QVERIFY(!result->hasDetections);
        QCOMPARE(f.reports.detections + f.reports.errors + f.reports.tooLarge, 0);
    }

    void scanNowRescansTheSameText()
    {
        Fixture f;
        f.clipboard.content = SECRET;
        f.tick();
        const ScanResultPtr result = f.scanNow();
        QVERIFY(result && result->hasDetections);
        QCOMPARE(f.reports.detections, 2);
        QCOMPARE(f.reports.shouldScanAsked, 1); // a forced scan never asks
    }

    void emptyTextIsNotRemembered()
    {
        Fixture f;
        f.clipboard.content = SECRET;
        f.tick();
        f.clipboard.content = QString();
        f.tick();
        QVERIFY(!f.scanNow());
        f.clipboard.content = SECRET;
        f.tick();
        QCOMPARE(f.reports.detections, 1); // still remembered from before the empty text
        QCOMPARE(f.reports.errors, 0);
    }

    void sizeLimitCountsUtf16CodeUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scanned");

        QTest::newRow("204800 units is scanned") << QString(core::MAX_CLIPBOARD_CHARS, u'a') << true;
        QTest::newRow("204801 units is too large") << QString(core::MAX_CLIPBOARD_CHARS + 1, u'a') << false;
        QTest::newRow("102400 astral characters (204800 units) is scanned")
            << QStringLiteral("\U0001F511").repeated(102400) << true;
        QTest::newRow("102401 astral characters (204802 units) is too large")
            << QStringLiteral("\U0001F511").repeated(102401) << false;
    }

    void sizeLimitCountsUtf16CodeUnits()
    {
        QFETCH(QString, text);
        QFETCH(bool, scanned);

        Fixture f;
        f.clipboard.content = text;
        f.tick();
        QCOMPARE(f.monitor->scanCount(), scanned ? 1 : 0);
        QCOMPARE(f.reports.tooLarge, scanned ? 0 : 1);
    }

    void tooLargeTextIsReportedOnceByPollingAndAtEveryForcedScan()
    {
        Fixture f;
        f.clipboard.content = QString(core::MAX_CLIPBOARD_CHARS + 1, u'x');
        f.tick();
        f.tick();
        f.tick();
        QCOMPARE(f.reports.tooLarge, 1);
        QVERIFY(!f.scanNow());
        QVERIFY(!f.scanNow());
        QCOMPARE(f.reports.tooLarge, 3);
    }

    void noTextOnTheClipboardIsAnErrorAtEveryTickAndRemembersNothing()
    {
        Fixture f;
        f.clipboard.content = SECRET;
        f.tick();
        f.clipboard.content.reset(); // an image, say
        f.tick();
        f.tick();
        QCOMPARE(f.reports.errors, 2);
        QVERIFY(!f.monitor->isScanning());
        // The last text is still the one remembered, so the same text coming back is not new...
        f.clipboard.content = SECRET;
        f.tick();
        QCOMPARE(f.reports.detections, 1);
        // ...but a monitor that saw only the image remembers nothing and scans what comes next.
        Fixture fresh;
        fresh.clipboard.content.reset();
        fresh.tick();
        fresh.clipboard.content = SECRET;
        fresh.tick();
        QCOMPARE(fresh.reports.errors, 1);
        QCOMPARE(fresh.reports.detections, 1);
    }

    void whileShouldScanIsFalseTheClipboardIsNotRead()
    {
        Fixture f;
        f.reports.shouldScan = false;
        f.clipboard.content = SECRET;
        f.tick();
        f.tick();
        QCOMPARE(f.clipboard.reads, 0);
        f.reports.shouldScan = true;
        f.tick();
        QCOMPARE(f.reports.detections, 1);
    }

    void aTickDuringAScanIsDroppedAndScanNowYieldsNull()
    {
        Fixture f;
        f.clipboard.setManual(true);
        f.clipboard.content = SECRET;
        f.monitor->checkClipboard();
        QVERIFY(f.monitor->isScanning());
        QCOMPARE(f.clipboard.pendingCount(), 1);

        f.monitor->checkClipboard();
        QCOMPARE(f.reports.shouldScanAsked, 1); // dropped before asking
        bool yielded = false;
        f.monitor->scanNow([&](const ScanResultPtr& result) {
            QVERIFY(!result);
            yielded = true;
        });
        QTRY_VERIFY(yielded);
        QCOMPARE(f.clipboard.reads, 1);

        f.clipboard.completeNext();
        QTRY_VERIFY(!f.monitor->isScanning());
        QCOMPARE(f.reports.detections, 1);
    }

    void stopDuringAScanLetsItCompleteWithItsCallbacks()
    {
        Fixture f;
        f.clipboard.setManual(true);
        f.clipboard.content = SECRET;
        f.monitor->start();
        QVERIFY(f.monitor->isRunning());
        QCOMPARE(f.clipboard.pendingCount(), 1); // start checks at once

        f.monitor->stop();
        QVERIFY(!f.monitor->isRunning());
        std::weak_ptr<ClipboardMonitor> alive = f.monitor;
        f.monitor.reset(); // even the owner letting go does not cut the scan short
        f.clipboard.completeNext();
        QTRY_COMPARE(f.reports.detections, 1);
        QTRY_VERIFY(alive.expired());
    }

    void startTwiceRunsNoExtraCheck()
    {
        Fixture f;
        f.clipboard.setManual(true);
        f.clipboard.content = SECRET;
        f.monitor->start();
        f.monitor->start();
        QCOMPARE(f.reports.shouldScanAsked, 1);
        f.clipboard.completeNext();
        QTRY_VERIFY(!f.monitor->isScanning());
        f.monitor->stop();
    }

    void pollsEveryIntervalWhileRunning()
    {
        Fixture f;
        f.clipboard.content = PLAIN;
        f.monitor->start(); // checks at once
        QTRY_VERIFY(!f.monitor->isScanning());
        QCOMPARE(f.reports.shouldScanAsked, 1);
        f.clock.advance(core::POLL_INTERVAL_MS - 1);
        QCOMPARE(f.reports.shouldScanAsked, 1);
        f.clock.advance(1);
        QCOMPARE(f.reports.shouldScanAsked, 2);
        QTRY_VERIFY(!f.monitor->isScanning());
        f.clock.advance(core::POLL_INTERVAL_MS);
        QCOMPARE(f.reports.shouldScanAsked, 3);
        QTRY_VERIFY(!f.monitor->isScanning());
        f.monitor->stop();
        f.clock.advance(10 * core::POLL_INTERVAL_MS);
        QCOMPARE(f.reports.shouldScanAsked, 3);
        QCOMPARE(f.clock.activeTimers(), 0);
    }

    void replaceSanitizedRemembersOnlyWhatWasWritten()
    {
        Fixture f;
        f.clipboard.content = SECRET;
        f.tick();

        bool written = false;
        f.monitor->replaceSanitized(QStringLiteral("key [REDACTED_AWS_KEY] here"), [&] { written = true; });
        QTRY_VERIFY(written);
        f.tick();
        QCOMPARE(f.monitor->scanCount(), 1); // the written text is no change

        f.clipboard.writeFailure = core::Failure::error(QStringLiteral("write refused"));
        written = false;
        f.monitor->replaceSanitized(QStringLiteral("other"), [&] { written = true; });
        QTRY_VERIFY(written);
        QCOMPARE(f.reports.errors, 1);
        QCOMPARE(f.reports.lastError, QStringLiteral("write refused"));
        f.clipboard.content = QStringLiteral("other");
        f.tick();
        QCOMPARE(f.monitor->scanCount(), 2); // compared against the text remembered before
    }

    void failingCallbackEndsTheScanAndKeepsTheTextRemembered()
    {
        test::FakeClipboard clipboard;
        Reports reports;
        core::MonitorCallbacks callbacks = reports.callbacks();
        callbacks.onDetection = [](const ScanResultPtr&, const QString&) { throw std::runtime_error("page gone"); };
        auto monitor = makeMonitor(clipboard, callbacks);
        clipboard.content = SECRET;

        monitor->checkClipboard();
        QTRY_COMPARE(reports.errors, 1);
        QCOMPARE(reports.lastError, QStringLiteral("page gone"));
        QVERIFY(!monitor->isScanning());
        monitor->checkClipboard();
        QTRY_VERIFY(!monitor->isScanning());
        QCOMPARE(monitor->scanCount(), 1);
    }

    // Over a clipboard with a change counter, a tick reads only when the counter moved; it ends as
    // the last read did otherwise, so the observable rules hold with fewer reads.
    void changeCounterSkipsReadsOfAnUnchangedClipboard()
    {
        Fixture f;
        f.clipboard.counter = 7;
        f.clipboard.content = SECRET;
        f.tick(); // the first tick always reads
        f.tick();
        f.tick();
        QCOMPARE(f.clipboard.reads, 1);
        QCOMPARE(f.reports.detections, 1);

        *f.clipboard.counter += 1; // the same text copied again: read, and not scanned again
        f.tick();
        QCOMPARE(f.clipboard.reads, 2);
        QCOMPARE(f.reports.detections, 1);

        f.clipboard.content.reset(); // no text: an error on every tick, the clipboard read once
        *f.clipboard.counter += 1;
        f.tick();
        f.tick();
        f.tick();
        QCOMPARE(f.clipboard.reads, 3);
        QCOMPARE(f.reports.errors, 3);

        f.scanNow(); // a forced scan reads whatever the counter says
        QCOMPARE(f.clipboard.reads, 4);

        // A new monitor over the same clipboard reads at its first tick.
        f.clipboard.content = SECRET;
        Reports reports;
        auto monitor = makeMonitor(f.clipboard, reports.callbacks(), f.clock);
        monitor->checkClipboard();
        QTRY_COMPARE(reports.detections, 1);
    }

    // A system that refuses the clipboard: reported once per change (also while paused), and no tick
    // reads until it allows reads again; a system that only asks is read as usual.
    void accessOfTheSystemIsReportedAndARefusalStopsReads()
    {
        Fixture f;
        f.clipboard.counter = 1;
        f.clipboard.content = SECRET;
        const core::ClipboardAccess denied { QStringLiteral("refused, allow it there"), {} };
        const core::ClipboardAccess asks { {}, QStringLiteral("the system asks") };
        f.clipboard.allowed = denied;
        f.reports.shouldScan = false;
        f.tick();
        QCOMPARE(f.reports.accessChanges, QList { denied });
        f.reports.shouldScan = true;
        f.tick();
        ++*f.clipboard.counter;
        f.tick();
        QCOMPARE(f.clipboard.reads, 0);
        QCOMPARE(f.reports.errors, 0);
        QCOMPARE(f.reports.accessChanges.size(), 1);

        f.clipboard.allowed = asks;
        f.tick();
        QCOMPARE(f.reports.accessChanges, (QList { denied, asks }));
        QCOMPARE(f.clipboard.reads, 1);
        QCOMPARE(f.reports.detections, 1);

        f.clipboard.allowed = {};
        f.tick();
        QCOMPARE(f.reports.accessChanges, (QList { denied, asks, core::ClipboardAccess {} }));
        QCOMPARE(f.clipboard.reads, 1); // the counter did not move
    }

    // A clipboard that announces its changes is checked at the announcement, not at the next tick;
    // the ticks that follow find nothing new to read.
    void anAnnouncedChangeIsCheckedAtOnce()
    {
        Fixture f;
        f.clipboard.counter = 0;
        f.clipboard.announces = true;
        f.clipboard.content = PLAIN;
        f.monitor->start();
        QTRY_VERIFY(!f.monitor->isScanning());
        QCOMPARE(f.clipboard.reads, 1);
        QCOMPARE(f.clipboard.liveWatchers(), 1);

        f.clipboard.copy(SECRET);
        QCOMPARE(f.clipboard.reads, 2); // read within the announcement itself
        QTRY_COMPARE(f.reports.detections, 1);
        QCOMPARE(f.reports.lastDetectedText, SECRET);
        f.tick();
        QCOMPARE(f.clipboard.reads, 2);
        QCOMPARE(f.reports.detections, 1);
    }

    // Changes announced while a scan is in flight start no second scan: one check follows once the
    // scan has ended, and it reads the latest text.
    void changesDuringAScanAreCheckedOnceAfterIt()
    {
        Fixture f;
        f.clipboard.counter = 0;
        f.clipboard.announces = true;
        f.clipboard.content = PLAIN;
        f.clipboard.setManual(true);
        f.monitor->start();
        QCOMPARE(f.clipboard.reads, 1);
        QVERIFY(f.monitor->isScanning());
        f.clipboard.copy(QStringLiteral("first AKIAIOSFODNN7EXAMPLE"));
        f.clipboard.copy(SECRET);
        QCOMPARE(f.clipboard.reads, 1);
        f.monitor->checkClipboard(); // a tick during the scan is dropped as before
        QCOMPARE(f.clipboard.reads, 1);

        QVERIFY(f.clipboard.completeNext()); // the first read ends (with whatever is there by then)
        QTRY_COMPARE(f.clipboard.reads, 2);
        QVERIFY(f.monitor->isScanning());
        QVERIFY(f.clipboard.completeNext());
        QTRY_COMPARE(f.reports.detections, 1);
        QCOMPARE(f.reports.lastDetectedText, SECRET);
        // Proves that no third read follows: a short wait for something that must not happen.
        QTest::qWait(20);
        QCOMPARE(f.clipboard.reads, 2);
        QCOMPARE(f.clipboard.pendingCount(), 0);
    }

    // Stopped, the monitor hears of no change; paused, a change is asked about as a tick is and
    // not read.
    void changesWhileStoppedOrPausedReadNothing()
    {
        Fixture f;
        f.clipboard.counter = 0;
        f.clipboard.announces = true;
        f.clipboard.content = PLAIN;
        f.monitor->start();
        QTRY_VERIFY(!f.monitor->isScanning());
        f.reports.shouldScan = false;
        const int asked = f.reports.shouldScanAsked;
        f.clipboard.copy(SECRET);
        QCOMPARE(f.reports.shouldScanAsked, asked + 1);
        QCOMPARE(f.clipboard.reads, 1);

        f.reports.shouldScan = true;
        f.monitor->stop();
        QCOMPARE(f.clipboard.liveWatchers(), 0);
        f.clipboard.copy(QStringLiteral("another AKIAIOSFODNN7EXAMPLE"));
        QCOMPARE(f.clipboard.reads, 1);
        QCOMPARE(f.reports.detections, 0);

        f.monitor->start(); // polling again: the first check reads what is there
        QTRY_COMPARE(f.reports.detections, 1);
        QCOMPARE(f.clipboard.liveWatchers(), 1);
    }

    void replaceSanitizedMovesTheCounterAndIsNotTakenForACopy()
    {
        Fixture f;
        f.clipboard.counter = 0;
        f.clipboard.content = SECRET;
        f.tick();
        bool written = false;
        f.monitor->replaceSanitized(PLAIN, [&] { written = true; });
        QTRY_VERIFY(written);
        f.tick();
        QCOMPARE(f.clipboard.reads, 2);
        QCOMPARE(f.monitor->scanCount(), 1);
    }

    // isRepeatedFailure lets the owner log a lasting failure once; onError itself runs every time.
    void repeatedFailuresAreMarkedUntilATextOrAnotherFailureComesBetween()
    {
        Fixture f;
        QList<bool> repeated;
        core::MonitorCallbacks callbacks = f.reports.callbacks();
        std::shared_ptr<ClipboardMonitor> monitor;
        callbacks.onError = [&](const core::Failure&) { repeated.append(monitor->isRepeatedFailure()); };
        monitor = makeMonitor(f.clipboard, callbacks, f.clock);
        const auto tick = [&] {
            monitor->checkClipboard();
            QTRY_VERIFY(!monitor->isScanning());
        };

        f.clipboard.content.reset();
        tick();
        tick();
        tick();
        f.clipboard.content = PLAIN; // a text seen
        tick();
        f.clipboard.content.reset();
        tick();
        tick();
        f.clipboard.writeFailure = core::Failure::error(QStringLiteral("write refused")); // another failure
        bool written = false;
        monitor->replaceSanitized(SECRET, [&] { written = true; });
        QTRY_VERIFY(written);
        tick();
        QCOMPARE(repeated, (QList<bool> { false, true, true, false, true, false, false }));
        QVERIFY(!monitor->isRepeatedFailure());
    }
};

QTEST_GUILESS_MAIN(ClipboardMonitorTest)
#include "ClipboardMonitorTest.moc"
