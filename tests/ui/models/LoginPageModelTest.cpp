// The sign-in page's model against the real cloud client, which talks to a real HTTPS server in the
// test process (test certificates made by openssl), and the real settings store over an in-memory
// store facility that can be told to fail.

#include "support/FakeFacilities.h"
#include "support/FakeKeyValueStore.h"
#include "support/LogCapture.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "support/Values.h"
#include "ui/models/LoginPageModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace corvane;
using core::AppState;
using test::failure;
using ui::LoginPageModel;
using View = LoginPageModel::View;
using EmailStep = LoginPageModel::EmailStep;

namespace {

// Joined with the page's path to form the dashboard address; dashboardLink spells out the result
// as a literal, so a change here must be made there too.
const QString WEBSITE = QStringLiteral("https://site.test");
// The paths under which answers are scripted on the test server. MAGIC_LINK is also compared with
// the recorded request target, so it must match what the cloud client really asks for.
const QByteArray CONNECT = "/v1/extension/connect";
const QByteArray MAGIC_LINK = "/v1/auth/magic-link";

// A guard against a request that never ends, not a measure of speed.
constexpr int WAIT_LIMIT_MS = 20000;

// The values here are repeated in the expectations: ws-7 as the stored workspace id, and one
// enabled rule, which makes enabledRuleCount() 1. The write-failure rows of connectFailures use it
// too, because only a complete response gets as far as the writes.
const QByteArray CONNECT_RESPONSE = R"({
    "workspace": {"id": "ws-7", "name": "Acme"},
    "policy": {"mode": "STRICT", "rules": [{"category": "EMAIL", "action": "BLOCK", "enabled": true}]}
})";

test::ScriptedResponse answer(int status, const QByteArray& body)
{
    test::ScriptedResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// A body that is not JSON, a missing member and a value that is not a string all give an empty
// result, so a comparison with the expected text fails cleanly instead of crashing.
QByteArray jsonMember(const QByteArray& body, const char* member)
{
    return QJsonDocument::fromJson(body).object().value(QLatin1String(member)).toString().toUtf8();
}

} // namespace

// Drives one page model per row through its public methods and checks four places: the model,
// AppState, the fake store and the requests the server recorded. The certificates, server, network
// manager and cloud client are costly and live for the whole run; the rest is rebuilt by init(),
// so no setting or page state leaks from one row to the next.
class LoginPageModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each function and row.
    void initTestCase();
    void init();
    void cleanup();

    void codeField_data();
    void codeField();
    void connectCode_data();
    void connectCode();
    void emailTrimming_data();
    void emailTrimming();

    void sendLink_data();
    void sendLink();
    void anEmptyAddressSendsNothing_data();
    void anEmptyAddressSendsNothing();
    void views();

    void connectStoresTheWorkspaceThenShowsTheMainPage();
    void connectFailures_data();
    void connectFailures();
    void invalidCodesSendNothing_data();
    void invalidCodesSendNothing();
    void aDetectionDuringConnectStaysOnScreen();
    void showingAgainStartsAfresh();

    void localMode_data();
    void localMode();
    void dashboardLink_data();
    void dashboardLink();

private:
    // The cloud client's requests still under way (a reply is made at once when a request starts).
    QList<QNetworkReply*> openReplies() const { return m_network.findChildren<QNetworkReply*>(); }
    // Waits until the request under way has been answered and handled.
    bool settle()
    {
        // Waiting runs the event loop, which both the server and the client need to make progress
        // in this one process. It returns at once if the model is not busy, so call it after the
        // request has started; false means the limit passed, hence the QVERIFY around the calls.
        return QTest::qWaitFor([this] { return !m_model->busy(); }, WAIT_LIMIT_MS);
    }
    QStringList storeChanges() const
    {
        // Keeps only calls that change the store, so reads made by the model do not disturb
        // comparisons of the write sequence.
        return m_store->calls.filter(QRegularExpression(QStringLiteral("^(set|remove|save)")));
    }

    // Members are destroyed in reverse order, so the cloud client goes before the network manager
    // it was given, and both go before the server.
    test::TrustedCertificates m_certificates;
    test::TestHttpsServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<core::CloudClient> m_cloud;

    // Made afresh for every test function and row.
    std::unique_ptr<test::FakeClock> m_clock;
    std::unique_ptr<test::FakeNotifications> m_notifications;
    std::unique_ptr<test::FakeWindow> m_window;
    std::unique_ptr<test::FakeLinks> m_links;
    std::unique_ptr<test::FakeKeyValueStoreFacility> m_store;
    std::unique_ptr<core::SettingsStore> m_settings;
    std::unique_ptr<core::PlatformOperations> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<LoginPageModel> m_model;
    // The server's record grows over the whole run. Tests take mid(m_requestsBefore) to see just
    // their own requests: with 3 recorded earlier, the row's first one is at index 3.
    qsizetype m_requestsBefore = 0;
};

void LoginPageModelTest::initTestCase()
{
    // A skip here skips every test function of the class, so a machine without openssl reports a
    // skip and not a row of failures.
    if (test::TestCertificates::opensslProgram().isEmpty())
        QSKIP("the openssl command is missing (scripts/setup installs it); no test certificates can be made");
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY2(m_certificates.start(m_server, &error), qPrintable(error));
    // Made after the server has started, since the client is given the origin of the running
    // server.
    m_cloud = std::make_unique<core::CloudClient>(m_server.origin(), m_network);
}

// Builds from the bottom up, as each object is handed references to those made before it: the
// store before the settings, the fakes before the platform operations, and the model last.
void LoginPageModelTest::init()
{
    m_clock = std::make_unique<test::FakeClock>();
    m_notifications = std::make_unique<test::FakeNotifications>();
    m_window = std::make_unique<test::FakeWindow>();
    m_links = std::make_unique<test::FakeLinks>();
    m_store = std::make_unique<test::FakeKeyValueStoreFacility>();
    // The one key present from the start; connectFailures takes it out again before comparing
    // which keys an attempt stored.
    m_store->contents = QJsonObject { { QStringLiteral("first_run_completed"), true } };
    m_settings = std::make_unique<core::SettingsStore>(*m_store);
    m_platform = std::make_unique<core::PlatformOperations>(*m_notifications, *m_window, *m_links);
    m_state = std::make_unique<AppState>(*m_clock);
    // Puts AppState on the sign-in page, so that a test can tell a refused action, which stays on
    // Login, from one that moved on to Main.
    m_state->setCurrentPage(AppState::PageId::Login);
    m_model = std::make_unique<LoginPageModel>(*m_state, *m_settings, *m_cloud, *m_platform, *m_clock, WEBSITE);
    m_model->shown();
    m_requestsBefore = m_server.requests().size();
}

void LoginPageModelTest::cleanup()
{
    // Takes down users before what they use. Leaving this to the assignments in init() would not
    // do: they would replace the clock first, while the old model and AppState still referred to
    // it. Qt Test also calls this after a failed row.
    m_model.reset();
    m_state.reset();
    m_platform.reset();
    m_settings.reset();
    m_store.reset();
    m_links.reset();
    m_window.reset();
    m_notifications.reset();
    m_clock.reset();
}

void LoginPageModelTest::codeField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("connectEnabled");

    // The button follows the length of the text shown, which must be six, and not whether the code
    // is valid.
    QTest::newRow("empty") << QString() << QString() << false;
    QTest::newRow("lower case shows in capitals") << QStringLiteral("abc123") << QStringLiteral("ABC123") << true;
    QTest::newRow("a seventh character is dropped") << QStringLiteral("ABC1234") << QStringLiteral("ABC123") << true;
    QTest::newRow("five characters") << QStringLiteral("abc12") << QStringLiteral("ABC12") << false;
    QTest::newRow("a space counts in the field") << QStringLiteral("ab c12") << QStringLiteral("AB C12") << true;
    // The field does not trim: the leading space takes one of the six places, so the 3 falls off.
    // The button is enabled although only five characters would be left to send.
    QTest::newRow("pasted with spaces around") << QStringLiteral(" abc123 ") << QStringLiteral(" ABC12") << true;
    // The sharp s becomes SS, so four typed characters show as five, still one short of six.
    QTest::newRow("upper-casing may lengthen the text")
        << QStringLiteral("\u00DFab1") << QStringLiteral("SSAB1") << false;
}

void LoginPageModelTest::codeField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, connectEnabled);

    m_model->chooseCode();
    m_model->setCode(typed);
    QCOMPARE(m_model->code(), shown);
    QCOMPARE(m_model->connectEnabled(), connectEnabled);
}

// The code to send differs from the field's text: white space is taken out wherever it stands.
// These rows call the static function directly, so they may hold more characters than the field
// would accept.
void LoginPageModelTest::connectCode_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");

    QTest::newRow("as typed") << QStringLiteral("ABC123") << QStringLiteral("ABC123");
    QTest::newRow("spaces anywhere go") << QStringLiteral(" a b\tc1\n23 ") << QStringLiteral("ABC123");
    QTest::newRow("no-break and ideographic spaces go")
        << QStringLiteral("AB\u00A0C1\u300023") << QStringLiteral("ABC123");
    // QChar::isSpace() is false for U+FEFF, so a filter built on that alone would leave seven
    // characters and fail this row.
    QTest::newRow("a byte-order mark goes") << QStringLiteral("\uFEFFABC123") << QStringLiteral("ABC123");
    QTest::newRow("a space inside leaves five") << QStringLiteral("AB C12") << QStringLiteral("ABC12");
    // U+200B is not white space in Unicode. It stays and counts, so this code still has six
    // characters.
    QTest::newRow("a zero-width space is no white space")
        << QStringLiteral("AB\u200BC12") << QStringLiteral("AB\u200BC12");
}

void LoginPageModelTest::connectCode()
{
    QFETCH(QString, field);
    QFETCH(QString, code);
    QCOMPARE(LoginPageModel::connectCode(field), code);
}

void LoginPageModelTest::emailTrimming_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    QTest::newRow("nothing to trim") << QStringLiteral("ada@acme.test") << QStringLiteral("ada@acme.test");
    QTest::newRow("spaces around") << QStringLiteral("  ada@acme.test  ") << QStringLiteral("ada@acme.test");
    // QString::trimmed() would not be enough here: from the end it would drop the line break and
    // stop at the byte-order mark, leaving that and the no-break space in the address.
    QTest::newRow("tabs, line breaks, no-break space, byte-order mark")
        << QStringLiteral("\t\nada@acme.test\u00A0\uFEFF\r\n") << QStringLiteral("ada@acme.test");
    QTest::newRow("inner spaces stay") << QStringLiteral(" ada lovelace@acme.test ")
                                       << QStringLiteral("ada lovelace@acme.test");
    // Nothing is left, which is the case sendLink() answers with a request to enter an address.
    QTest::newRow("only spaces") << QStringLiteral(" \t\u3000 ") << QString();
}

void LoginPageModelTest::emailTrimming()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(LoginPageModel::trimmedEmail(typed), sent);
}

void LoginPageModelTest::sendLink_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<EmailStep>("step");
    QTest::addColumn<QString>("error");

    // The spaces matter in this row: the request must carry the trimmed address while the field
    // keeps what was typed.
    QTest::newRow("sent") << QStringLiteral("  ada@acme.test ") << 200 << QByteArray(R"({"ok":true})")
                          << EmailStep::Sent << QString();
    QTest::newRow("refused with the service's message")
        << QStringLiteral("ada@acme.test") << 429 << QByteArray(R"({"message":"Too many requests"})")
        << EmailStep::Input << QStringLiteral("Too many requests");
    // With an empty body there is no message to pass on, so a general text is shown.
    QTest::newRow("refused without a message") << QStringLiteral("ada@acme.test") << 500 << QByteArray()
                                               << EmailStep::Input << QStringLiteral("An error occurred");
}

void LoginPageModelTest::sendLink()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(EmailStep, step);
    QFETCH(QString, error);

    m_server.respond(MAGIC_LINK, answer(status, body));
    m_model->chooseEmail();
    m_model->setEmail(typed);
    m_model->sendLink();
    // Checked before the event loop runs again, so the model must become busy within sendLink()
    // itself; the second call below depends on that.
    QVERIFY(m_model->busy());
    QCOMPARE(m_model->sendButtonText(), QStringLiteral("Sending..."));
    m_model->sendLink(); // ignored while busy
    QVERIFY(settle());

    QCOMPARE(m_model->sendButtonText(), QStringLiteral("Send Magic Link"));
    QCOMPARE(m_model->emailStep(), step);
    QCOMPARE(m_model->error(), error);
    QCOMPARE(m_model->email(), typed); // the sent step shows the address as typed
    const QList<test::RecordedRequest> requests = m_server.requests().mid(m_requestsBefore);
    // Proves that the second sendLink() sent nothing. It also guards the index below, because a
    // failed QCOMPARE leaves the function.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].target, MAGIC_LINK);
    QCOMPARE(jsonMember(requests[0].body, "email"), QByteArray("ada@acme.test"));
}

void LoginPageModelTest::anEmptyAddressSendsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("only spaces") << QStringLiteral("   ");
}

void LoginPageModelTest::anEmptyAddressSendsNothing()
{
    QFETCH(QString, typed);
    m_model->chooseEmail();
    m_model->setEmail(typed);
    m_model->sendLink();
    QVERIFY(!m_model->busy());
    QCOMPARE(m_model->error(), QStringLiteral("Please enter your email"));
    QVERIFY(m_model->hasError());
    // A started request would already have its reply as a child of the network manager, so there
    // is no need to wait to know that none was sent.
    QVERIFY(openReplies().isEmpty());
}

void LoginPageModelTest::views()
{
    m_server.respond(MAGIC_LINK, answer(200, "{}"));
    QCOMPARE(m_model->view(), View::Select);

    // E-mail view: back keeps the step and the address and clears the error.
    m_model->chooseEmail();
    QCOMPARE(m_model->view(), View::Email);
    // The address is still empty, so this fails on the spot and gives the view an error without a
    // request.
    m_model->sendLink();
    QVERIFY(m_model->hasError());
    m_model->setEmail(QStringLiteral("ada@acme.test"));
    m_model->sendLink();
    QVERIFY(settle());
    QCOMPARE(m_model->emailStep(), EmailStep::Sent);
    m_model->back();
    QCOMPARE(m_model->view(), View::Select);
    m_model->chooseEmail();
    QCOMPARE(m_model->emailStep(), EmailStep::Sent);
    QCOMPARE(m_model->email(), QStringLiteral("ada@acme.test"));
    // Returns to the input step but keeps the address, so a small mistake can be corrected without
    // typing it all again.
    m_model->useDifferentEmail();
    QCOMPARE(m_model->emailStep(), EmailStep::Input);
    QCOMPARE(m_model->email(), QStringLiteral("ada@acme.test"));

    // Code view: back empties the code and clears the error.
    m_model->back();
    m_model->chooseCode();
    QCOMPARE(m_model->view(), View::Code);
    m_model->setCode(QStringLiteral("abc"));
    // Three characters are refused by the model itself, so the error is there without waiting for
    // an answer.
    m_model->connectWithCode();
    QCOMPARE(m_model->error(), QStringLiteral("Please enter a valid 6-character code"));
    m_model->back();
    QCOMPARE(m_model->view(), View::Select);
    QVERIFY(m_model->code().isEmpty());
    QVERIFY(!m_model->hasError());
}

void LoginPageModelTest::connectStoresTheWorkspaceThenShowsTheMainPage()
{
    m_server.respond(CONNECT, answer(200, CONNECT_RESPONSE));
    m_clock->now = 1'765'791'912'123; // 2025-12-15T09:45:12.123Z
    // Local-only mode starts on, in AppState and in the store, so that the test can see connecting
    // turn it off.
    m_state->setLocalOnlyMode(true);
    m_store->contents.insert(QStringLiteral("local_only_mode"), true);
    // The connect response brings no token. The stored one must survive, although AppState ends up
    // without a token, as checked below.
    m_store->contents.insert(QStringLiteral("access_token"), QStringLiteral("kept"));

    m_model->chooseCode();
    m_model->setCode(QStringLiteral("ab1c23"));
    m_model->connectWithCode();
    QVERIFY(m_model->busy());
    QCOMPARE(m_model->connectButtonText(), QStringLiteral("Connecting..."));
    // The field still holds six characters; being busy alone disables the button.
    QVERIFY(!m_model->connectEnabled());
    QVERIFY(settle());

    const QList<test::RecordedRequest> requests = m_server.requests().mid(m_requestsBefore);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(jsonMember(requests[0].body, "code"), QByteArray("AB1C23"));

    // Each setting is saved before the next is set, so a failure part way leaves the earlier ones
    // stored. The order also numbers the writes for failingSet in connectFailures: 0 is
    // workspace_id and 4 is local_only_mode.
    QCOMPARE(storeChanges(),
             (QStringList { QStringLiteral("set workspace_id"), QStringLiteral("save"),
                            QStringLiteral("set workspace_name"), QStringLiteral("save"), QStringLiteral("set config"),
                            QStringLiteral("save"), QStringLiteral("set last_sync_at"), QStringLiteral("save"),
                            QStringLiteral("set local_only_mode"), QStringLiteral("save") }));
    QCOMPARE(m_store->saved.value(u"workspace_id"), QStringLiteral("ws-7"));
    QCOMPARE(m_store->saved.value(u"last_sync_at"), QStringLiteral("2025-12-15T09:45:12.123Z"));
    QCOMPARE(m_store->saved.value(u"access_token"), QStringLiteral("kept"));

    QCOMPARE(m_state->workspaceId(), QStringLiteral("ws-7"));
    QCOMPARE(m_state->workspaceName(), QStringLiteral("Acme"));
    QVERIFY(!m_state->accessToken() && !m_state->userEmail() && !m_state->userId());
    QCOMPARE(m_state->config()->enabledRuleCount(), 1);
    QCOMPARE(m_state->lastSyncAt(), QStringLiteral("2025-12-15T09:45:12.123Z"));
    QVERIFY(!m_state->localOnlyMode());
    QCOMPARE(m_state->currentPage(), AppState::PageId::Main);
    QVERIFY(!m_model->hasError());
    QCOMPARE(m_model->connectButtonText(), QStringLiteral("Connect"));
}

void LoginPageModelTest::connectFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("failingSet");         // index of the write that fails (0 to 4), or -1
    QTest::addColumn<QString>("failureMessage"); // of that write
    QTest::addColumn<QStringList>("storedKeys"); // the keys saved when the sequence stopped
    QTest::addColumn<QString>("error");

    const QStringList none;
    QTest::newRow("a refused code shows the service's message")
        << 404 << QByteArray(R"({"message":"Invalid code"})") << -1 << QString() << none
        << QStringLiteral("Invalid code");
    QTest::newRow("a refusal without a message")
        << 401 << QByteArray() << -1 << QString() << none << QStringLiteral("An error occurred");
    // The response is checked as a whole before the first write, so an incomplete one leaves no
    // half-stored workspace.
    QTest::newRow("a response without workspace writes nothing")
        << 200 << QByteArray(R"({"policy": {"rules": []}})") << -1 << QString() << none
        << QStringLiteral("The connect response has no workspace");
    QTest::newRow("a response without policy writes nothing")
        << 200 << QByteArray(R"({"workspace": {"id": "ws-7"}})") << -1 << QString() << none
        << QStringLiteral("The connect response has no policy");
    QTest::newRow("the first write fails")
        << 200 << CONNECT_RESPONSE << 0 << QStringLiteral("disk full") << none << QStringLiteral("disk full");
    // Write 2 is config; writes 0 and 1 have been saved by then and are not rolled back.
    QTest::newRow("the config write fails: the identity stays stored")
        << 200 << CONNECT_RESPONSE << 2 << QStringLiteral("disk full")
        << QStringList { QStringLiteral("workspace_id"), QStringLiteral("workspace_name") }
        << QStringLiteral("disk full");
    // Write 4 is local_only_mode, so four keys are stored. They are listed in alphabetical order,
    // as QJsonObject::keys() returns them, and not in the order written.
    QTest::newRow("a failure without a message: invalid or expired code")
        << 200 << CONNECT_RESPONSE << 4 << QString()
        << QStringList { QStringLiteral("config"), QStringLiteral("last_sync_at"), QStringLiteral("workspace_id"),
                         QStringLiteral("workspace_name") }
        << QStringLiteral("Invalid or expired code");
}

void LoginPageModelTest::connectFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, failingSet);
    QFETCH(QString, failureMessage);
    QFETCH(QStringList, storedKeys);
    QFETCH(QString, error);

    m_server.respond(CONNECT, answer(status, body));
    if (failingSet >= 0) {
        core::Failure writeFailure = failure(QString());
        writeFailure.message = failureMessage; // may be empty
        // The last argument is the number of set calls let through first: with 2, the third one
        // fails.
        m_store->failNext(QStringLiteral("set"), writeFailure, failingSet);
    }
    // Makes the saved copy equal to the starting contents, so that what differs afterwards comes
    // from this attempt, even in rows that save nothing.
    m_store->saved = m_store->contents;
    // Starting with the mode on makes the later check meaningful: a model that changed AppState
    // too early would have switched it off.
    m_state->setLocalOnlyMode(true);

    m_model->chooseCode();
    m_model->setCode(QStringLiteral("ABC123"));
    m_model->connectWithCode();
    QVERIFY(settle());

    QCOMPARE(m_model->error(), error);
    QCOMPARE(m_model->view(), View::Code);
    QCOMPARE(m_model->code(), QStringLiteral("ABC123"));
    QStringList stored = m_store->saved.keys();
    stored.removeOne(QStringLiteral("first_run_completed"));
    QCOMPARE(stored, storedKeys);
    // AppState is changed only once every write has succeeded.
    QVERIFY(!m_state->workspaceId() && !m_state->config() && !m_state->lastSyncAt());
    QVERIFY(m_state->localOnlyMode());
    QCOMPARE(m_state->currentPage(), AppState::PageId::Login);

    // The next attempt replaces the error with its own outcome.
    m_server.respond(CONNECT, answer(200, CONNECT_RESPONSE));
    // The code is still in the field, so a retry needs no typing. The scripted write failure has
    // been used up, and this attempt runs through.
    m_model->connectWithCode();
    // The old error must go when the attempt starts, before any answer has arrived.
    QVERIFY(!m_model->hasError());
    QVERIFY(settle());
    QVERIFY(!m_model->hasError());
    QCOMPARE(m_state->currentPage(), AppState::PageId::Main);
}

void LoginPageModelTest::invalidCodesSendNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("connectEnabled");
    // The field shows AB C12, six characters, so the button is enabled; without the space the code
    // is ABC12, five, and is refused.
    QTest::newRow("six characters, one a space: enabled, then refused") << QStringLiteral("ab c12") << true;
    // Enter reaches connectWithCode() without the button, so the method has to check the code
    // itself and cannot rely on connectEnabled().
    QTest::newRow("Enter with three characters") << QStringLiteral("abc") << false;
    QTest::newRow("Enter with an empty field") << QString() << false;
}

void LoginPageModelTest::invalidCodesSendNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, connectEnabled);

    m_model->chooseCode();
    m_model->setCode(typed);
    QCOMPARE(m_model->connectEnabled(), connectEnabled);
    m_model->connectWithCode();
    QCOMPARE(m_model->error(), QStringLiteral("Please enter a valid 6-character code"));
    QVERIFY(!m_model->busy());
    QVERIFY(openReplies().isEmpty());
    QVERIFY(storeChanges().isEmpty());
}

void LoginPageModelTest::aDetectionDuringConnectStaysOnScreen()
{
    m_server.respond(CONNECT, answer(200, CONNECT_RESPONSE));
    m_model->chooseCode();
    m_model->setCode(QStringLiteral("ABC123"));
    m_model->connectWithCode();
    auto result = std::make_shared<records::ScanResult>();
    result->hasDetections = true;
    // Set before the event loop runs again, so the detection is certain to come while the connect
    // request is still under way.
    m_state->setCurrentDetection(result, QStringLiteral("copied"));
    QVERIFY(settle());
    // The workspace is connected all the same; the review page is not taken away.
    QCOMPARE(m_state->workspaceId(), QStringLiteral("ws-7"));
    QCOMPARE(m_state->currentPage(), AppState::PageId::Detection);
}

void LoginPageModelTest::showingAgainStartsAfresh()
{
    m_server.respond(MAGIC_LINK, answer(429, R"({"message":"Too many requests"})"));
    // Watches the network manager because settle() is of no use here: shown() clears the busy
    // state, so it would return before the answer came. The spy exists before the request starts
    // and so cannot miss its end.
    QSignalSpy answered(&m_network, &QNetworkAccessManager::finished);
    m_model->chooseEmail();
    m_model->setEmail(QStringLiteral("ada@acme.test"));
    m_model->sendLink();
    QVERIFY(m_model->busy());

    // Left and shown again before the answer: a fresh page, which the late answer does not touch.
    m_model->shown();
    QCOMPARE(m_model->view(), View::Select);
    QVERIFY(m_model->email().isEmpty());
    QVERIFY(!m_model->busy());
    QVERIFY(answered.wait(WAIT_LIMIT_MS));
    QCoreApplication::processEvents(); // the client's completion, queued after the reply finished
    // Had the late 429 been handled, its message would now be shown as an error on the fresh page.
    QVERIFY(!m_model->hasError());
    QCOMPARE(m_model->emailStep(), EmailStep::Input);
}

void LoginPageModelTest::localMode_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("stored, then shown") << false;
    QTest::newRow("a failed write changes nothing") << true;
}

void LoginPageModelTest::localMode()
{
    QFETCH(bool, writeFails);

    test::LogCapture log;
    m_state->setAuth(std::nullopt, QStringLiteral("ws-1"), QStringLiteral("Stored"));
    // Here the save fails and not the set, so the value has already been handed to the store when
    // the failure comes; AppState must still not follow it.
    if (writeFails)
        m_store->failNext(QStringLiteral("save"), failure(QStringLiteral("disk full")));
    m_model->continueInLocalMode();
    if (writeFails) {
        // The failure is reported after continueInLocalMode() has returned, so the log line is
        // waited for. Once it is there the outcome is known, and the checks that nothing changed
        // can be made at once.
        QTRY_COMPARE(log.lines(), QStringList { QStringLiteral("Error: disk full") });
        QVERIFY(!m_state->localOnlyMode());
        QCOMPARE(m_state->currentPage(), AppState::PageId::Login);
        // The failure goes to the log only; the page itself shows no error.
        QVERIFY(!m_model->hasError());
    } else {
        QTRY_COMPARE(m_state->currentPage(), AppState::PageId::Main);
        QVERIFY(m_state->localOnlyMode());
        QCOMPARE(m_store->saved.value(u"local_only_mode"), true);
    }
    // A stored workspace is kept either way.
    QCOMPARE(m_state->workspaceId(), QStringLiteral("ws-1"));
}

void LoginPageModelTest::dashboardLink_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("opened") << false;
    QTest::newRow("opening fails") << true;
}

void LoginPageModelTest::dashboardLink()
{
    QFETCH(bool, fails);

    test::LogCapture log;
    if (fails)
        m_links->failure = failure(QStringLiteral("no browser"));
    m_model->chooseCode();
    m_model->openDashboard();
    // The request to open the link is made within openDashboard(), so it can be compared without
    // waiting; whether it worked becomes known later, hence the QTRY checks below.
    QCOMPARE(m_links->asked, QStringList { QStringLiteral("https://site.test/dashboard") });
    if (fails) {
        QTRY_COMPARE(log.lines(), QStringList { QStringLiteral("Failed to open dashboard: Error: no browser") });
    } else {
        QTRY_COMPARE(m_links->opened, m_links->asked);
        QVERIFY(log.lines().isEmpty());
    }
    QVERIFY(!m_model->hasError());
}

// Runs with a QCoreApplication: the event loop that the network and timers need is there, but no
// display is required. A test that created a window would need QTEST_MAIN.
QTEST_GUILESS_MAIN(LoginPageModelTest)
#include "LoginPageModelTest.moc"
