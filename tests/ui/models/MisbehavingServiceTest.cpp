// The sign-in page against a cloud service that misbehaves: the real cloud client (with limits
// small enough to reach quickly) talks to a real HTTPS server in the test process, and the real
// settings store keeps a real settings file in a temporary folder. Every misbehaviour ends the
// request with its own message on the page, the page's buttons work again at once, and the
// settings file keeps every byte it had.

#include "core/cloud/CloudClient.h"
#include "core/network/AllowedAddresses.h"
#include "core/settings/JsonFileStore.h"
#include "core/settings/SettingsStore.h"
#include "support/CloudTestLimits.h"
#include "support/FakeFacilities.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "ui/models/LoginPageModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace corvane;
using core::AppState;
using test::ScriptedResponse;
using ui::LoginPageModel;

Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

const QString WEBSITE = QStringLiteral("https://site.test");

// A guard against a request that never ends, not a measure of speed.
constexpr int WAIT_LIMIT_MS = 20000;

// A settings file as an earlier session left it, in a layout of its own (not the store's), so that
// any rewrite shows.
const QByteArray STORED = "{\"first_run_completed\":true,  \"protection_enabled\":true,\n"
                          "\"local_only_mode\":false, \"workspace_id\":\"ws-1\", \"workspace_name\":\"Team\"}\n";

const QByteArray CONNECT_RESPONSE = R"({
    "workspace": {"id": "ws-7", "name": "Acme"},
    "policy": {"mode": "STRICT", "rules": [{"category": "EMAIL", "action": "BLOCK", "enabled": true}]}
})";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct Fixture
{
    Fixture(const QUrl& origin, bool shortTimeout)
        : network(core::AllowedAddresses::CloudClient(origin))
        , cloud(origin, network, test::cloudTestLimits(shortTimeout))
    {
    }

    QTemporaryDir home;
    QString path = home.filePath(QStringLiteral("quellbar.json"));
    test::FakeClock clock;
    test::FakeNotifications notifications;
    test::FakeWindow window;
    test::FakeLinks links;
    core::JsonFileStoreFacility store { home.path() };
    core::SettingsStore settings { store };
    core::PlatformOperations platform { notifications, window, links };
    core::RestrictedNetworkAccessManager network;
    core::CloudClient cloud;
    AppState state { clock };
    LoginPageModel login { state, settings, cloud, platform, clock, WEBSITE };
};

} // namespace

class MisbehavingServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInPageRecovers_data();
    void signInPageRecovers();

private:
    test::TrustedCertificates m_certificates;
    test::TestHttpsServer m_server;
};

void MisbehavingServiceTest::initTestCase()
{
    if (test::TestCertificates::opensslProgram().isEmpty())
        QSKIP("the openssl command is missing (scripts/setup installs it); no test certificates can be made");
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY2(m_certificates.start(m_server, &error), qPrintable(error));
}

void MisbehavingServiceTest::signInPageRecovers_data()
{
    QTest::addColumn<bool>("connect"); // the code view's "Connect", else the e-mail view's "Send Magic Link"
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<QString>("message");

    ScriptedResponse endless { 200, QByteArray(8192, ' '), {} };
    endless.endless = true;
    ScriptedResponse silent { 200, CONNECT_RESPONSE, {} };
    silent.hold = true;
    ScriptedResponse late { 200, CONNECT_RESPONSE, {} };
    late.delayMs = 3000;
    const ScriptedResponse tooLarge { 200,
                                      CONNECT_RESPONSE + QByteArray(test::cloudTestLimits().maxBodyBytes, ' '),
                                      {} };
    const ScriptedResponse corruptGzip { 200,
                                         QByteArray("\x1f\x8b\x08\x00garbage that is not deflate", 31),
                                         { { "Content-Encoding", "gzip" } } };
    // The handler points the Location at the request's own target.
    const ScriptedResponse loop { 302, "{}", { { "Location", "(same)" } } };

    const struct
    {
        const char* name;
        ScriptedResponse response;
        QString message;
    } cases[] = {
        { "a body that never ends", endless, core::CloudClient::tooLargeMessage() },
        { "a body over the limit", tooLarge, core::CloudClient::tooLargeMessage() },
        { "a service that accepts and never answers", silent, core::CloudClient::timeoutMessage() },
        { "an answer after the time limit", late, core::CloudClient::timeoutMessage() },
        { "a corrupt gzip body", corruptGzip, core::CloudClient::unreadableMessage() },
        { "a redirect loop", loop, core::CloudClient::redirectLoopMessage() },
    };
    for (const bool connect : { true, false }) {
        for (const auto& row : cases) {
            QTest::addRow("%s: %s", connect ? "Connect" : "Send Magic Link", row.name)
                << connect << row.response << row.message;
        }
    }
}

void MisbehavingServiceTest::signInPageRecovers()
{
    QFETCH(bool, connect);
    QFETCH(ScriptedResponse, response);
    QFETCH(QString, message);

    Fixture f(m_server.origin(), message == core::CloudClient::timeoutMessage());
    QVERIFY(f.home.isValid());
    {
        QFile file(f.path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(STORED) == STORED.size());
    }
    m_server.setHandler([response](const test::RecordedRequest& request) {
        ScriptedResponse answer = response;
        for (auto& [name, value] : answer.headers) {
            if (value == "(same)")
                value = request.target;
        }
        return answer;
    });

    const auto press = [&] {
        if (connect)
            f.login.connectWithCode();
        else
            f.login.sendLink();
    };
    f.state.setCurrentPage(AppState::PageId::Login);
    f.login.shown();
    if (connect) {
        f.login.chooseCode();
        f.login.setCode(QStringLiteral("ABC123"));
    } else {
        f.login.chooseEmail();
        f.login.setEmail(QStringLiteral("ann@example.com"));
    }
    press();
    QVERIFY(f.login.busy());
    QVERIFY(!f.login.connectEnabled());

    QVERIFY(QTest::qWaitFor([&] { return !f.login.busy(); }, WAIT_LIMIT_MS));
    QCOMPARE(f.login.error(), message);
    QCOMPARE(f.login.sendButtonText(), QStringLiteral("Send Magic Link"));
    QCOMPARE(f.login.connectButtonText(), QStringLiteral("Connect"));
    QCOMPARE(f.login.connectEnabled(), connect);
    QCOMPARE(f.login.emailStep(), LoginPageModel::EmailStep::Input);
    QCOMPARE(f.state.currentPage(), AppState::PageId::Login);
    QVERIFY(!f.state.workspaceId());
    QCOMPARE(readFile(f.path), STORED);

    // The buttons work again: the same press, now answered well, goes through.
    m_server.setHandler([](const test::RecordedRequest&) { return ScriptedResponse { 200, CONNECT_RESPONSE, {} }; });
    press();
    QVERIFY(f.login.busy());
    QVERIFY(QTest::qWaitFor([&] { return !f.login.busy(); }, WAIT_LIMIT_MS));
    QCOMPARE(f.login.error(), QString());
    if (connect)
        QCOMPARE(f.state.workspaceId(), std::optional(QStringLiteral("ws-7")));
    else
        QCOMPARE(f.login.emailStep(), LoginPageModel::EmailStep::Sent);
}

QTEST_MAIN(MisbehavingServiceTest)
#include "MisbehavingServiceTest.moc"
