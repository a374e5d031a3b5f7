// A recognisable secret goes through every road a copied text can take (detection, review, a failed
// notification and window, a too-large text, a clipboard error, a forced scan) and must leave no trace
// in anything logged or stored.

#include "support/CoreApp.h"
#include "support/LogCapture.h"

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
            test::CoreApp app;
            app.notifications.sendFailure = core::Failure::error(QStringLiteral("notification refused"));
            app.window.failure = core::Failure::error(QStringLiteral("window refused"));
            const QString copied = QStringLiteral("aws %1 password: %2").arg(CANARY_KEY, CANARY_PASSWORD);
            app.clipboard.content = copied;
            app.start();
            QTRY_VERIFY(app.state.currentDetection());
            QCOMPARE(app.state.currentClipboardText(), copied);

            app.events.emitEvent(core::SHELL_EVENTS::SCAN_CLIPBOARD);
            app.settle();
            app.clipboard.content = copied.repeated(core::MAX_CLIPBOARD_CHARS / copied.size() + 1);
            app.tick();
            app.clipboard.content.reset();
            app.tick();
            app.state.clearDetection();

            QVERIFY(!QJsonDocument(app.store.contents).toJson().contains(CANARY_KEY.toUtf8()));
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
