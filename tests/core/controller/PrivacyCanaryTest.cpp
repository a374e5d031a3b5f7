// A recognisable secret goes through every road a copied text can take (detection, review, a failed
// notification and window, a too-large text, a clipboard error, a forced scan) and must leave no trace
// in anything logged or stored.

#include "core/controller/AppController.h"
#include "core/fakes/FakeFacilities.h"
#include "core/fakes/FakeKeyValueStore.h"
#include "core/support/LogCapture.h"

#include <QJsonDocument>
#include <QTest>

using namespace corvane;

namespace {

const QString CANARY_KEY = QStringLiteral("AKIAQZCANARY7K3M5P2X");
const QString CANARY_PASSWORD = QStringLiteral("Canary-Pa55word-Zq9");

} // namespace

class PrivacyCanaryTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecretLeavesNoTraceInTheLog()
    {
        test::LogCapture log;
        {
            test::FakeClock clock;
            test::FakeClipboard clipboard;
            test::FakeNotifications notifications;
            test::FakeWindow window;
            test::FakeLinks links;
            test::FakeEvents events;
            test::FakeKeyValueStoreFacility store;
            store.contents = QJsonDocument::fromJson(R"({"first_run_completed": true})").object();
            core::SettingsStore settings(store);
            core::PlatformOperations platform(notifications, window, links);
            core::AppState state(clock);
            notifications.sendFailure = core::Failure::error(QStringLiteral("notification refused"));
            window.failure = core::Failure::error(QStringLiteral("window refused"));

            const QString copied = QStringLiteral("aws %1 password: %2").arg(CANARY_KEY, CANARY_PASSWORD);
            clipboard.content = copied;
            core::AppController controller(state, settings, clipboard, platform, events, clock);
            controller.start();
            QTRY_VERIFY(state.currentDetection());
            QCOMPARE(state.currentClipboardText(), copied);

            const auto settle = [&] {
                QTRY_VERIFY(!controller.monitor()->isScanning());
                QCoreApplication::processEvents();
            };
            events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
            settle();
            clipboard.content = copied.repeated(core::MAX_CLIPBOARD_CHARS / copied.size() + 1);
            controller.monitor()->checkClipboard();
            settle();
            clipboard.content.reset();
            controller.monitor()->checkClipboard();
            settle();
            state.clearDetection();

            QVERIFY(!QJsonDocument(store.contents).toJson().contains(CANARY_KEY.toUtf8()));
        }

        QVERIFY(log.lines().size() >= 4); // the failures above were logged...
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(CANARY_KEY) && !line.contains(CANARY_PASSWORD), qUtf8Printable(line));
            QVERIFY2(!line.contains(QStringLiteral("CANARY"), Qt::CaseInsensitive), "part of the secret was logged");
        }
    }
};

QTEST_GUILESS_MAIN(PrivacyCanaryTest)
#include "PrivacyCanaryTest.moc"
