// The monitor over the real QClipboard (in-process: the offscreen platform keeps the clipboard
// inside the process).

#include "core/monitor/ClipboardMonitor.h"
#include "engine/policy/DefaultRules.h"
#include "shell/platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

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
        std::make_shared<const detect::Detector>(policy::DEFAULT_RULES, std::vector<policy::AllowlistEntry> {}));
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
