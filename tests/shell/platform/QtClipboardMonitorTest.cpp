// The monitor over the real QClipboard (in-process: the offscreen platform keeps the clipboard
// inside the process).

#include "core/monitor/ClipboardMonitor.h"
#include "engine/records/DefaultRules.h"
#include "shell/platform/clipboard/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <optional>

using namespace corvane;

namespace {

struct Reports
{
    QStringList detectedTexts;
    QStringList errors;

    core::MonitorCallbacks callbacks()
    {
        return {
            .onDetection = [this](const core::ScanResultPtr&, const QString& text) { detectedTexts.append(text); },
            .onTooLarge = [] {},
            .onError = [this](const core::Failure& failure) { errors.append(failure.message); },
            .shouldScan = [] { return true; },
        };
    }
};

// A monitor scanning with the built-in rules.
std::shared_ptr<core::ClipboardMonitor> makeMonitor(core::ClipboardFacility& clipboard,
                                                    core::MonitorCallbacks callbacks)
{
    auto monitor = core::createClipboardMonitor(clipboard, std::move(callbacks));
    monitor->setDetector(
        std::make_shared<const detect::Detector>(records::DEFAULT_RULES, std::vector<records::AllowlistEntry> {}));
    return monitor;
}

void tick(core::ClipboardMonitor& monitor)
{
    monitor.checkClipboard();
    QTRY_VERIFY(!monitor.isScanning());
}

} // namespace

class QtClipboardMonitorTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

    void scansTextCopiedToTheClipboard()
    {
        shell::QtClipboard clipboard;
        Reports reports;
        auto monitor = makeMonitor(clipboard, reports.callbacks());
        const QString copied = QStringLiteral("deploy with ghp_0123456789abcdefghijABCDEFGHIJ012345 \U0001F511");

        QGuiApplication::clipboard()->setText(copied);
        tick(*monitor);
        QCOMPARE(reports.detectedTexts, QStringList { copied });
        tick(*monitor);
        QCOMPARE(monitor->scanCount(), 1);
    }

    // A read stops at the limit as a backend's does: a longer text comes back as its first
    // limit + 1 code units and says so, and the monitor reports it without scanning it.
    void aReadStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("the limit exactly") << QStringLiteral("abcde") << false;
        QTest::newRow("one unit more") << QStringLiteral("abcdef") << true;
        QTest::newRow("far more") << QString(1000, u'x') << true;
        QTest::newRow("the empty text") << QString() << false;
    }

    void aReadStopsAtTheLimit()
    {
        QFETCH(QString, copied);
        QFETCH(bool, tooLarge);
        constexpr qsizetype LIMIT = 5;
        shell::QtClipboard clipboard;
        QGuiApplication::clipboard()->setText(copied);
        std::optional<core::Outcome<core::ClipboardText>> read;
        clipboard.readClipboardText(LIMIT, [&](core::Outcome<core::ClipboardText> outcome) { read = outcome; });
        QTRY_VERIFY(read.has_value());
        QVERIFY(read->ok());
        QCOMPARE(read->value().tooLarge, tooLarge);
        QCOMPARE(read->value().text, copied.left(LIMIT + 1));
        QVERIFY(!read->value().changeCount);
    }

    void aTextOverTheMonitorsLimitIsReportedUnscanned()
    {
        shell::QtClipboard clipboard;
        Reports reports;
        int tooLarge = 0;
        core::MonitorCallbacks callbacks = reports.callbacks();
        callbacks.onTooLarge = [&] { ++tooLarge; };
        auto monitor = core::createClipboardMonitor(clipboard, std::move(callbacks));
        QGuiApplication::clipboard()->setText(
            QStringLiteral("ghp_0123456789abcdefghijABCDEFGHIJ012345 ").repeated(core::MAX_CLIPBOARD_CHARS / 41 + 1));
        tick(*monitor);
        QCOMPARE(tooLarge, 1);
        QCOMPARE(monitor->scanCount(), 0);
        QVERIFY(reports.detectedTexts.isEmpty());
    }

    void clipboardWithoutTextIsAnError_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("an image") << true;
        QTest::newRow("nothing") << false;
    }

    void clipboardWithoutTextIsAnError()
    {
        QFETCH(bool, image);
        shell::QtClipboard clipboard;
        Reports reports;
        auto monitor = makeMonitor(clipboard, reports.callbacks());
        if (image) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(picture);
        }

        tick(*monitor);
        QCOMPARE(reports.errors, QStringList { QStringLiteral("The clipboard holds no text") });
        QCOMPARE(monitor->scanCount(), 0);
    }

    void replaceSanitizedPutsTheTextOnTheClipboardWithoutRescanning()
    {
        shell::QtClipboard clipboard;
        Reports reports;
        auto monitor = makeMonitor(clipboard, reports.callbacks());
        QGuiApplication::clipboard()->setText(QStringLiteral("write to ops@example.com"));
        tick(*monitor);

        bool written = false;
        monitor->replaceSanitized(QStringLiteral("write to [REDACTED_EMAIL]"), [&] { written = true; });
        QTRY_VERIFY(written);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("write to [REDACTED_EMAIL]"));
        tick(*monitor);
        QCOMPARE(monitor->scanCount(), 1);
        QVERIFY(reports.errors.isEmpty());
    }
};

QTEST_MAIN(QtClipboardMonitorTest)
#include "QtClipboardMonitorTest.moc"
