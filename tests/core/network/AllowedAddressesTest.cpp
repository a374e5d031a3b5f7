// The allowed addresses: which addresses each access admits, and what a real request through the
// manager does when refused (nothing leaves the process), allowed, or redirected elsewhere.

#include "core/network/AllowedAddresses.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace corvane;
using core::AllowedAddresses;
using core::RestrictedNetworkAccessManager;

// The address rows need neither servers nor certificates. The redirect rows share two HTTPS
// servers that live as long as the test object, so a row has to allow for requests that earlier
// rows left behind.
class AllowedAddressesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Returning here is not a failure, so Qt Test goes on to the other slots with
        // m_haveServers still false. A failed QVERIFY2 below would instead keep the test functions
        // from running at all.
        if (test::TestCertificates::opensslProgram().isEmpty())
            return; // the redirect cases skip themselves
        QString error;
        QVERIFY2(m_certificates.make(&error), qPrintable(error));
        QVERIFY2(m_certificates.start(m_server, &error), qPrintable(error));
        QVERIFY2(m_certificates.start(m_otherOrigin, &error), qPrintable(error));
        // Set last, after the certificates are made and both servers have started, so that
        // redirects() never sees a half-built pair.
        m_haveServers = true;
    }

    void addresses_data()
    {
        QTest::addColumn<bool>("cloud"); // AllowedAddresses::CloudClient("https://api.example.com") or UserInterface()
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        // The prefix in the tag keeps rows apart that carry the same name in both groups, such as
        // "relative" and "embedded resource".
        const auto cloud = [](const char* name, const char* url, bool allowed) {
            QTest::addRow("cloud: %s", name) << true << QString::fromLatin1(url) << allowed;
        };
        cloud("the service path", "https://api.example.com/v1/extension/connect", true);
        // 443 is the default port of https, so this is the same origin as the address without a
        // port. A comparison of the raw text would refuse it.
        cloud("the default port written out", "https://api.example.com:443/v1", true);
        cloud("host case does not matter", "https://API.Example.com/v1", true);
        cloud("http to the same host", "http://api.example.com/v1", false);
        cloud("another port", "https://api.example.com:8443/v1", false);
        cloud("another host", "https://evil.example.com/v1", false);
        // The text starts with the whole admitted address, so a check by string prefix would let
        // it through. The host has to match as a whole.
        cloud("the host as a prefix", "https://api.example.com.evil.net/v1", false);
        cloud("a subdomain", "https://x.api.example.com/v1", false);
        cloud("websocket", "wss://api.example.com/v1", false);
        cloud("data", "data:text/plain,hello", false);
        cloud("embedded resource", "qrc:/qt/qml/Corvane/qml/Root.qml", false);
        cloud("relative", "/v1/auth/me", false);

        const auto ui = [](const char* name, const char* url, bool allowed) {
            QTest::addRow("ui: %s", name) << false << QString::fromLatin1(url) << allowed;
        };
        ui("embedded resource", "qrc:/qt/qml/Corvane/qml/Root.qml", true);
        ui("data image", "data:image/png;base64,iVBORw0KGgo=", true);
        ui("https image", "https://images.example.org/a.png", true);
        // The port that is refused for the cloud client is admitted here: the user interface is
        // not tied to one origin.
        ui("https with port and query", "https://images.example.org:8443/a?size=2", true);
        ui("the service", "https://api.example.com/v1/auth/me", true);
        ui("http image", "http://images.example.org/a.png", false);
        ui("local file", "file:///etc/passwd", false);
        ui("ftp", "ftp://files.example.org/a.png", false);
        ui("script address", "javascript:alert(1)", false);
        // The scheme alone is not enough; an https address with an empty host is refused as well.
        ui("https without host", "https:", false);
        ui("relative", "images/a.png", false);
        // Four rows refuse fonts by the ending of the path. OUTFIT.TTF shows that case does not
        // matter, and outfit.otf?v=3 that a query after the ending does not hide it.
        ui("woff2 font", "https://fonts.example.org/outfit.woff2", false);
        ui("woff font", "https://fonts.example.org/outfit.woff", false);
        ui("ttf font in capitals", "https://fonts.example.org/OUTFIT.TTF", false);
        ui("otf font with a query", "https://fonts.example.org/outfit.otf?v=3", false);
        // The counterpart to the font rows: the path ends in .png, and the .ttf in the query must
        // not count.
        ui("a font name in the query only", "https://images.example.org/a.png?f=x.ttf", true);
    }

    void addresses()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, url);
        QFETCH(bool, allowed);

        const AllowedAddresses access = cloud
            ? AllowedAddresses::CloudClient(QUrl(QStringLiteral("https://api.example.com")))
            : AllowedAddresses::UserInterface();
        // The rule is asked directly and then through a manager built from it. Both must give the
        // row's answer, so a manager that judged addresses differently would fail here.
        QCOMPARE(access.allows(QUrl(url)), allowed);
        QCOMPARE(RestrictedNetworkAccessManager(access).allows(QUrl(url)), allowed);
    }

    void refusedRequestSendsNothing_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ui: http") << false << QStringLiteral("http");
        QTest::newRow("cloud: http to the service host") << true << QStringLiteral("http");
        QTest::newRow("cloud: https to another port") << true << QStringLiteral("https");
    }

    void refusedRequestSendsNothing()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, scheme);

        QTcpServer listener;
        // Port 0 lets the system pick a free port, which is known only after listen() has
        // succeeded. The target address is therefore built afterwards.
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        // The path is a marker: "secret" must not turn up in the error text checked below, while
        // reply->url() still holds the full address.
        const QUrl target(scheme + QStringLiteral("://127.0.0.1:") + QString::number(listener.serverPort())
                          + QStringLiteral("/secret"));
        // The cloud access admits one origin, which the listener's is not.
        RestrictedNetworkAccessManager manager(
            cloud ? AllowedAddresses::CloudClient(QUrl(QStringLiteral("https://127.0.0.1:1")))
                  : AllowedAddresses::UserInterface());

        // The caller owns the reply. Being declared after the manager, it is destroyed first,
        // which also takes it off its parent's list of children, so it is not deleted twice.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(target)));
        // The spy can attach only once get() has handed out the reply. The refusal must therefore
        // be signalled from the event loop; a signal sent inside get() would be missed and wait()
        // would time out.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QCOMPARE(finished.count(), 0); // never inside get()
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QVERIFY(!reply->errorString().isEmpty());
        QVERIFY2(!reply->errorString().contains(QLatin1String("secret")), qPrintable(reply->errorString()));
        QCOMPARE(reply->url(), target);
        QVERIFY(reply->isFinished());
        QVERIFY(reply->readAll().isEmpty());
        // Nothing connected: a refused request opens no socket.
        QVERIFY(!listener.waitForNewConnection(200));
    }

    // A data address carries its own body, so this allowed request is answered without a server:
    // what follows the comma, "hello", is what the reply yields.
    void allowedDataAddressIsRead()
    {
        RestrictedNetworkAccessManager manager(AllowedAddresses::UserInterface());
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain,hello")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArrayLiteral("hello"));
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("toOtherOrigin");
        QTest::addColumn<int>("policy"); // QNetworkRequest::RedirectPolicy, -1 for the manager's default
        QTest::newRow("same origin, default policy") << false << -1;
        QTest::newRow("same origin, same-origin policy") << false << int(QNetworkRequest::SameOriginRedirectPolicy);
        QTest::newRow("other origin, default policy") << true << -1;
        // Qt's no-less-safe policy on its own follows a redirect from https to https on another
        // origin, so in this row the refusal has to come from the allowed addresses.
        QTest::newRow("other origin, no-less-safe policy") << true << int(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    void redirects()
    {
        QFETCH(bool, toOtherOrigin);
        QFETCH(int, policy);
        if (!m_haveServers)
            QSKIP("the openssl command is missing; no test certificates can be made");

        // The servers are shared by the rows, so a running number gives each row fresh paths: the
        // first uses /start-1 and /end-1, the next /start-2 and /end-2. It is raised here and
        // reused for the end path.
        const QByteArray start = QByteArrayLiteral("/start-") + QByteArray::number(++m_round);
        const QByteArray end = QByteArrayLiteral("/end-") + QByteArray::number(m_round);
        const QUrl destination
            = (toOtherOrigin ? m_otherOrigin : m_server).origin().resolved(QUrl(QString::fromLatin1(end)));
        m_server.respond(start, { 302, {}, { { QByteArrayLiteral("Location"), destination.toEncoded() } } });
        // Both servers would answer the end path with 200. A redirect followed by mistake would
        // thus succeed and be counted, not be hidden behind a missing page.
        m_server.respond(end, { 200, QByteArrayLiteral("{}"), {} });
        m_otherOrigin.respond(end, { 200, QByteArrayLiteral("{}"), {} });
        // The request lists grow from row to row, so the checks compare against the sizes taken
        // just before the request.
        const qsizetype serverBefore = m_server.requests().size();
        const qsizetype otherBefore = m_otherOrigin.requests().size();

        RestrictedNetworkAccessManager manager(AllowedAddresses::CloudClient(m_server.origin()));
        QNetworkRequest request(m_server.origin().resolved(QUrl(QString::fromLatin1(start))));
        // With -1 the attribute stays unset, and the manager's own default decides about the
        // redirect.
        if (policy >= 0)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());

        // Holds for both kinds of row: the second server is either not the destination or must not
        // be reached.
        QCOMPARE(m_otherOrigin.requests().size(), otherBefore);
        if (toOtherOrigin) {
            QVERIFY(reply->error() != QNetworkReply::NoError);
            // The start request is the one that counts here; the redirect it was answered with
            // went nowhere. In the other branch the end request follows on the same server, which
            // makes two.
            QCOMPARE(m_server.requests().size(), serverBefore + 1);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->url(), destination);
            QCOMPARE(m_server.requests().size(), serverBefore + 2);
        }
    }

private:
    test::TrustedCertificates m_certificates;
    test::TestHttpsServer m_server;
    test::TestHttpsServer m_otherOrigin;
    bool m_haveServers = false;
    int m_round = 0;
};

// Runs the tests under a QCoreApplication, which provides the event loop that the waits need
// without requiring a display.
QTEST_GUILESS_MAIN(AllowedAddressesTest)
#include "AllowedAddressesTest.moc"
