// The link-opening facility under the manifest's link scope. The system handler is replaced by a
// recorder for every scheme the cases use, so nothing leaves the test; the desktop's opener program
// is a script that records its argument and ends with the status it is told.

#include "shell/manifest/Manifest.h"
#include "shell/platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace corvane;

// Calls DesktopLinks::openUrl with a callback and checks which addresses the scope admits and how
// the end of the opening is reported. With an empty opener name an admitted address goes through
// Qt's URL handlers, which stay installed for the whole run and lead to record(); m_opened is the
// state shared between that slot and the cases. The other cases name a shell script in a temporary
// directory as the opener, so the script's end gives the result and Qt's handlers stay unused. The
// callback must not run before openUrl has returned.
class LinkScopeTest : public QObject
{
    Q_OBJECT

public slots:
    // Qt calls this by name through the meta-object, so it has to remain a slot taking one QUrl.
    // It stands under public slots because Qt Test runs the private ones as test functions.
    void record(const QUrl& url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        // The schemes that the scope refuses are listed as well: an address let through by mistake
        // would then end up in m_opened and fail the isEmpty check instead of reaching a desktop
        // program. The list has to match the one in cleanupTestCase.
        for (const char* scheme : { "mailto", "tel", "http", "https", "file", "ftp", "javascript", "data" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "record");
    }

    void cleanupTestCase()
    {
        // The handlers point at this object, so they are taken down while it still exists.
        for (const char* scheme : { "mailto", "tel", "http", "https", "file", "ftp", "javascript", "data" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");

        // Under the manifest's pattern `\w+` takes "a" and the closing `.+` takes "@b". For
        // tel:123 `\w+` gives back the last digit, so that `.+` has the "3".
        QTest::newRow("e-mail") << QStringLiteral("mailto:a@b") << true;
        QTest::newRow("telephone") << QStringLiteral("tel:123") << true;
        QTest::newRow("https") << QStringLiteral("https://x.y") << true;
        QTest::newRow("http") << QStringLiteral("http://x.y") << true;
        QTest::newRow("https with a path") << QStringLiteral("https://quellbar.com/privacy") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("https alone") << QStringLiteral("https://") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://x.y") << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,hi") << false;
        // `\w+` and `.+` need a character each, and "x" is just one, so this short host fails
        // where "x.y" passes.
        QTest::newRow("no character after the word") << QStringLiteral("https://x") << false;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://x.y") << false;
        QTest::newRow("leading space") << QStringLiteral(" https://x.y") << false;
        // The first line alone would fit. The row is refused because the match has to cover the
        // whole text and `.` does not cross a line break.
        QTest::newRow("a second line") << QStringLiteral("https://x.y\nfile:///etc/passwd") << false;
        // `\w` covers ASCII letters, digits and the underscore unless Unicode properties are
        // switched on, so this row would change with that option.
        QTest::newRow("non-ASCII first host letter") << QStringLiteral("https://\u00fcber.example") << false;
        QTest::newRow("e-mail without a name") << QStringLiteral("mailto:@b") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);

        const core::Outcome<shell::Manifest> manifest = shell::Manifest::load();
        QVERIFY(manifest.ok());
        // The scope comes from the embedded manifest, so the rows test the pattern the program
        // really carries.
        shell::DesktopLinks links(manifest.value().linkScope, QString());
        m_opened.clear();

        bool returned = false;
        bool early = false;
        std::optional<core::Outcome<void>> result;
        links.openUrl(url, [&](core::Outcome<void> outcome) {
            // Still false here means that the callback ran inside openUrl; the check below refuses
            // that for admitted and refused addresses alike.
            early = !returned;
            result = std::move(outcome);
        });
        returned = true;
        QTRY_VERIFY(result.has_value());
        QVERIFY(!early);
        // The plain query has to agree with what openUrl did for the same text.
        QCOMPARE(links.inScope(url), opens);

        if (opens) {
            QVERIFY(result->ok());
            QCOMPARE(m_opened, QList<QUrl> { QUrl(url) });
        } else {
            QVERIFY(!result->ok());
            QCOMPARE(result->failure().message, QStringLiteral("The address is outside the program's link scope"));
            QVERIFY(m_opened.isEmpty());
        }
    }

    // The opener program's end decides: status 0 opened the address, any other status or a program
    // that cannot start is a failure that says so, and one still running after the grace period
    // (a browser started in the foreground) counts as opened.
    void theOpenerProgramsStatusIsTheAnswer_data()
    {
        QTest::addColumn<QString>("script");  // the opener's body; empty: no such program
        QTest::addColumn<QString>("failure"); // empty: opened

        QTest::newRow("opened") << QStringLiteral("exit 0") << QString();
        QTest::newRow("no browser") << QStringLiteral("exit 3")
                                    << QStringLiteral("The system could not open the address (the opener ended "
                                                      "with status 3)");
        // `$$` is the shell's own process id, so the script dies by a signal and has no exit
        // status to report.
        QTest::newRow("killed") << QStringLiteral("kill -KILL $$")
                                << QStringLiteral("The system could not open the address (the opener crashed)");
        QTest::newRow("no opener") << QString()
                                   << QStringLiteral("The system could not open the address (the opener did not "
                                                     "start)");
    }

    void theOpenerProgramsStatusIsTheAnswer()
    {
        QFETCH(QString, script);
        QFETCH(QString, failure);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString opener = dir.filePath(QStringLiteral("xdg-open"));
        const QString record = dir.filePath(QStringLiteral("argument"));
        if (!script.isEmpty()) {
            QFile file(opener);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both values are put in by a single arg call, so a percent sign in the path is not
            // taken for a place marker. printf writes no line break, which lets the recorded bytes
            // be compared exactly.
            file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(record, script).toUtf8());
            // Closed before it is run, since Linux does not execute a file that is still open for
            // writing.
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        shell::DesktopLinks links(QStringLiteral("https://.+"), opener);
        std::optional<core::Outcome<void>> result;
        bool returned = false;
        bool early = false;
        links.openUrl(QStringLiteral("https://x.y/privacy"), [&](core::Outcome<void> outcome) {
            early = !returned;
            result = std::move(outcome);
        });
        returned = true;
        QTRY_VERIFY(result.has_value());
        QVERIFY(!early);
        // Success is turned into an empty text, so one comparison covers both the result and the
        // exact message.
        QCOMPARE(result->ok() ? QString() : result->failure().message, failure);
        if (!script.isEmpty()) {
            QFile recorded(record);
            QVERIFY(recorded.open(QIODevice::ReadOnly));
            QCOMPARE(recorded.readAll(), QByteArray("https://x.y/privacy"));
        }
        // The list is not cleared in this case. It is empty in a full run because the last openUrl
        // row clears it and opens nothing.
        QVERIFY(m_opened.isEmpty()); // Qt's handler was not asked
    }

    void anOpenerStillRunningAfterTheGracePeriodOpenedTheAddress()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString opener = dir.filePath(QStringLiteral("xdg-open"));
        QFile file(opener);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // `exec` makes the sleep take the shell's place, so the started process itself is the one
        // that keeps running.
        file.write("#!/bin/sh\nexec sleep 30\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        shell::DesktopLinks links(QStringLiteral("https://.+"), opener);
        std::optional<core::Outcome<void>> result;
        links.openUrl(QStringLiteral("https://x.y"), [&](core::Outcome<void> outcome) { result = std::move(outcome); });
        // Proves that the opener's grace is not cut short: a wait for what must not happen.
        QTest::qWait(shell::DesktopLinks::OPENER_GRACE_MS / 2);
        QVERIFY(!result.has_value());
        // Together with the wait above this places the answer between half and twice the grace
        // period.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), shell::DesktopLinks::OPENER_GRACE_MS * 2);
        QVERIFY(result->ok());
        // The opener (still running) is ended with the application object.
    }

    void invalidScopeAdmitsNothing()
    {
        // An unclosed group is no valid pattern. Such a scope has to refuse an address that the
        // real one admits, not let everything through.
        shell::DesktopLinks links(QStringLiteral("("));
        QVERIFY(!links.inScope(QStringLiteral("https://x.y")));
    }

private:
    QList<QUrl> m_opened;
};

QTEST_MAIN(LinkScopeTest)
#include "LinkScopeTest.moc"
