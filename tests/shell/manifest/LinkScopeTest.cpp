// The link-opening facility under the manifest's link scope. The system handler is replaced by a
// recorder for every scheme the cases use, so nothing leaves the test.

#include "shell/manifest/Manifest.h"
#include "shell/platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

using namespace corvane;

class LinkScopeTest : public QObject
{
    Q_OBJECT

public slots:
    // `QDesktopServices` calls this by its name through the meta-object system, so it must stay a
    // slot that takes a `QUrl`. It is public because Qt Test runs private slots as test cases.
    void record(const QUrl& url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        // Schemes that must be refused are registered too: if one were opened by mistake, it would
        // land in `m_opened` instead of starting a real program.
        for (const char* scheme : { "mailto", "tel", "http", "https", "file", "ftp", "javascript", "data" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "record");
    }

    void cleanupTestCase()
    {
        for (const char* scheme : { "mailto", "tel", "http", "https", "file", "ftp", "javascript", "data" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");

        QTest::newRow("e-mail") << QStringLiteral("mailto:a@b") << true;
        // The scope needs a word and then at least one more character. Here `\w+` gives back the
        // 3, so it takes 12 and `.+` takes 3.
        QTest::newRow("telephone") << QStringLiteral("tel:123") << true;
        QTest::newRow("https") << QStringLiteral("https://x.y") << true;
        QTest::newRow("http") << QStringLiteral("http://x.y") << true;
        QTest::newRow("https with a path") << QStringLiteral("https://quellbar.com/privacy") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("https alone") << QStringLiteral("https://") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://x.y") << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,hi") << false;
        // `\w+` uses up the only character after the slashes and leaves nothing for `.+`.
        QTest::newRow("no character after the word") << QStringLiteral("https://x") << false;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://x.y") << false;
        QTest::newRow("leading space") << QStringLiteral(" https://x.y") << false;
        // The first line alone would fit the pattern, so this row requires the match to cover the
        // whole address.
        QTest::newRow("a second line") << QStringLiteral("https://x.y\nfile:///etc/passwd") << false;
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
        // Uses the scope of the embedded manifest, so the rows test the pattern the program really
        // runs with.
        shell::DesktopLinks links(manifest.value().linkScope);
        // The recorder is shared by all rows, so what an earlier row opened must be dropped.
        m_opened.clear();

        bool returned = false;
        bool early = false;
        std::optional<core::Outcome<void>> result;
        links.openUrl(url, [&](core::Outcome<void> outcome) {
            // True if the answer comes while `openUrl` is still running, since `returned` is set
            // only after the call.
            early = !returned;
            result = std::move(outcome);
        });
        returned = true;
        QTRY_VERIFY(result.has_value());
        QVERIFY(!early);
        // The plain query must agree with what `openUrl` did for the same address.
        QCOMPARE(links.inScope(url), opens);

        if (opens) {
            QVERIFY(result->ok());
            // Compares the whole list, so an address opened twice would fail as well.
            QCOMPARE(m_opened, QList<QUrl> { QUrl(url) });
        } else {
            QVERIFY(!result->ok());
            QCOMPARE(result->failure().message, QStringLiteral("The address is outside the program's link scope"));
            QVERIFY(m_opened.isEmpty());
        }
    }

    void invalidScopeAdmitsNothing()
    {
        // An unclosed group is no valid expression. Such a scope must refuse an address that the
        // real one admits, not let everything through.
        shell::DesktopLinks links(QStringLiteral("("));
        QVERIFY(!links.inScope(QStringLiteral("https://x.y")));
    }

private:
    QList<QUrl> m_opened;
};

QTEST_MAIN(LinkScopeTest)
#include "LinkScopeTest.moc"
