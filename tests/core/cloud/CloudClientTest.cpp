// CloudClient against a real HTTPS server in the same process: TLS with a test certificate
// authority made by openssl, real sockets, real QNetworkAccessManager.

#include "core/cloud/CloudClient.h"
#include "support/CloudTestLimits.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace corvane::core;
using namespace corvane::test;

namespace {

// How long a request may take before the test gives up on it: a guard against hanging, not a
// measure of speed.
constexpr int kWaitLimitMs = 20000;

// "Name: value" rows of a data table as header pairs.
HeaderList headerPairs(const QByteArrayList& lines)
{
    // Splits at the first ": " only, so a value may contain another one. "X-Trace: abc" has the
    // separator at 7, giving the name "X-Trace" and, from position 9, the value "abc". Each line
    // passed in has to contain the separator. Nothing is trimmed or checked, which lets the tables
    // carry malformed names and values through to the client.
    HeaderList pairs;
    for (const QByteArray& line : lines) {
        const qsizetype separator = line.indexOf(": ");
        pairs.append({ line.left(separator), line.mid(separator + 2) });
    }
    return pairs;
}

// Text for the failure messages of the checks. The value is wrapped in an array because a
// QJsonDocument holds only an object or an array at its top, so the scalar true prints as "ok:
// [true]".
QByteArray describe(const std::optional<Outcome<QJsonValue>>& outcome)
{
    if (!outcome)
        return "no outcome";
    if (outcome->ok())
        return "ok: " + QJsonDocument(QJsonArray { outcome->value() }).toJson(QJsonDocument::Compact);
    return "failed: " + outcome->failure().toString().toUtf8();
}

} // namespace

// Lets a ScriptedResponse be stored in a QVariant, as a column of a data table requires.
Q_DECLARE_METATYPE(ScriptedResponse)

class CloudClientTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests. It runs cleanup() after each test function and, for
    // a function with a _data table, after each row, so a contract breach is reported against the
    // row that caused it.
    void initTestCase();
    void cleanup();

    void successBodies_data();
    void successBodies();
    void successBodiesThatAreNotJson_data();
    void successBodiesThatAreNotJson();
    void errorResponses_data();
    void errorResponses();
    void transportFailures_data();
    void transportFailures();

    void operations_data();
    void operations();
    void requestHeaders_data();
    void requestHeaders();
    void methodsAndBodies_data();
    void methodsAndBodies();

    void redirectWithinTheOriginIsFollowed();
    void redirectToAnotherOriginIsNotFollowed();
    void pathsStayAtTheOrigin_data();
    void pathsStayAtTheOrigin();
    void refusedRequests_data();
    void refusedRequests();

    void overlappingRequestsEachGetTheirOwnAnswer();
    void cookiesAreNeitherKeptNorSent();
    void managerDeletedWhileARequestIsOpen();

    void misbehavingService_data();
    void misbehavingService();
    void answersWithinTheLimits_data();
    void answersWithinTheLimits();

private:
    using Start = std::function<void(Completion<QJsonValue>)>;

    // Runs one operation to its completion, noting any break of the completion contract (called
    // twice, before the operation returned, or off the GUI thread); cleanup() fails the test on one.
    std::optional<Outcome<QJsonValue>> await(const Start& start);
    // Sends through the shared m_client, so the path is relative to its base: "/success" arrives
    // at the server as "/v1/success", which is the form the scripted responses use.
    std::optional<Outcome<QJsonValue>> request(const QString& path, const RequestOptions& options = {});

    // Makes the certificates and starts the servers with them, so it has to be ready before any
    // server is.
    TrustedCertificates m_certificates;
    TestHttpsServer m_server;
    // Started with the same certificate choice as m_server, so a redirect to it cannot fail merely
    // for its certificate. It differs in its origin.
    TestHttpsServer m_otherOrigin;
    TestHttpsServer m_selfSigned;
    TestHttpsServer m_otherHostName;
    // Declared before m_client, which is built on it. Members are destroyed in reverse order, so
    // the client goes first.
    QNetworkAccessManager m_network;
    std::unique_ptr<CloudClient> m_client;
    // Filled by await() and emptied by cleanup(). Breaches are collected here because the
    // completion callback cannot fail the test function from where it runs.
    QStringList m_contractBreaches;
};

void CloudClientTest::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class, so a machine without openssl
    // reports them as skipped and not as failed.
    if (TestCertificates::opensslProgram().isEmpty())
        QSKIP("the openssl command is missing (scripts/setup installs it); no test certificates can be made");
    QString error;
    // The certificates must exist before the servers start with them. Each QVERIFY2 returns on
    // failure, leaving the error text of the first step that went wrong in the report.
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY2(m_certificates.start(m_server, &error), qPrintable(error));
    QVERIFY2(m_certificates.start(m_otherOrigin, &error), qPrintable(error));
    QVERIFY2(m_certificates.start(m_selfSigned, &error, QStringLiteral("selfsigned")), qPrintable(error));
    QVERIFY2(m_certificates.start(m_otherHostName, &error, QStringLiteral("otherhost")), qPrintable(error));
    // Built last, because the client takes the origin of a server that is already running.
    m_client = std::make_unique<CloudClient>(m_server.origin(), m_network);
}

void CloudClientTest::cleanup()
{
    // The list is emptied before the check, since QVERIFY2 returns on failure. Clearing it
    // afterwards would let one row's breaches fail the next row as well.
    const QStringList breaches = std::exchange(m_contractBreaches, {});
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(QStringLiteral("; "))));
}

// Turns an asynchronous operation into a blocking call by running a local event loop until the
// completion arrives or the wait limit passes. An empty result means that the completion never
// came. Callers therefore test the optional before they look at the outcome.
std::optional<Outcome<QJsonValue>> CloudClientTest::await(const Start& start)
{
    struct Record
    {
        std::optional<Outcome<QJsonValue>> outcome;
        int calls = 0;
        bool returned = false;
    };
    // Shared with the callback, because a completion may still arrive after this function has
    // given up and returned. The callback must then find a live record and not a dead stack
    // variable.
    auto record = std::make_shared<Record>();
    QEventLoop loop;
    // Becomes null when the loop is destroyed, so a late completion does not call quit() on a loop
    // that is gone.
    QPointer<QEventLoop> waiting(&loop);
    QStringList* breaches = &m_contractBreaches;
    start([record, waiting, breaches](Outcome<QJsonValue> outcome) {
        // Counted before anything else, so that a second call is noted even though its outcome
        // replaces the first one below.
        if (++record->calls > 1)
            breaches->append(QStringLiteral("completion called more than once"));
        // The flag is set only after start() has returned. A completion called from inside the
        // operation sees false and is noted, and this holds for requests that are refused without
        // being sent as well.
        if (!record->returned)
            breaches->append(QStringLiteral("completion called before the operation returned"));
        // Compares with the thread of the application object, which is the thread the tests run
        // on.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            breaches->append(QStringLiteral("completion called off the GUI thread"));
        record->outcome = std::move(outcome);
        if (waiting)
            waiting->quit();
    });
    record->returned = true;
    // The loop is entered only if nothing has arrived yet. quit() has no effect on a loop that is
    // not running, so after an early completion exec() would sit out the full wait limit.
    if (record->calls == 0) {
        // The loop is the timer's context object, so a timer still pending when the loop is
        // destroyed never fires.
        QTimer::singleShot(kWaitLimitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Give a second call already on its way, from the reply's clean-up say, the chance to show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs after the deferred deletions, so that events which those destructors posted are
    // delivered before the calls are counted.
    QCoreApplication::processEvents();
    // Checked after the last events were processed, to count a completion that arrives only then
    // as called.
    if (record->calls == 0)
        m_contractBreaches.append(QStringLiteral("completion never called"));
    return record->outcome;
}

std::optional<Outcome<QJsonValue>> CloudClientTest::request(const QString& path, const RequestOptions& options)
{
    // Capturing by reference is fine here because await() calls the lambda before it returns,
    // while path and options are still alive.
    return await([&](Completion<QJsonValue> done) { m_client->apiRequest(path, options, std::move(done)); });
}

void CloudClientTest::successBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("expected");

    // The rows cover each kind of JSON value at the top level, since an answer need not be an
    // object or an array.
    QTest::newRow("object") << QByteArray(R"({"workspace":{"id":"w1"},"n":2})")
                            << QJsonValue(
                                   QJsonObject { { QStringLiteral("workspace"),
                                                   QJsonObject { { QStringLiteral("id"), QStringLiteral("w1") } } },
                                                 { QStringLiteral("n"), 2 } });
    QTest::newRow("array") << QByteArray(R"([1,"two",null])")
                           << QJsonValue(QJsonArray { 1, QStringLiteral("two"), QJsonValue::Null });
    QTest::newRow("empty object") << QByteArray("{}") << QJsonValue(QJsonObject());
    QTest::newRow("string scalar") << QByteArray(R"("ok")") << QJsonValue(QStringLiteral("ok"));
    QTest::newRow("true") << QByteArray("true") << QJsonValue(true);
    QTest::newRow("number") << QByteArray("3") << QJsonValue(3);
    QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
    // White space around a value is legal JSON, including the carriage return, and must not count
    // as extra content.
    QTest::newRow("value between white space")
        << QByteArray(" \r\n{\"a\":1}\n ") << QJsonValue(QJsonObject { { QStringLiteral("a"), 1 } });
}

void CloudClientTest::successBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, expected);
    // The script is set before the request goes out. The rows share one path, so each replaces the
    // answer of the row before it.
    m_server.respond("/v1/success", { 200, body, {} });

    const auto outcome = request(QStringLiteral("/success"));
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->value(), expected);
}

void CloudClientTest::successBodiesThatAreNotJson_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // An empty body is not a JSON value. It must be reported as a failure and not passed on as
    // null, which the "null" row of the success table expects for a body that really says null.
    QTest::newRow("empty") << 200 << QByteArray();
    QTest::newRow("white space only") << 200 << QByteArray(" \n");
    QTest::newRow("HTML") << 200 << QByteArray("<html><body>ok</body></html>");
    QTest::newRow("object cut short") << 200 << QByteArray(R"({"workspace":)");
    // These three rows begin with a complete value. A parser that stopped after the first value
    // would accept "1, 2" as 1, so they require the whole body to be consumed.
    QTest::newRow("two values with a comma") << 200 << QByteArray("1, 2");
    QTest::newRow("two values side by side") << 200 << QByteArray("{} {}");
    QTest::newRow("a closing bracket too many") << 200 << QByteArray("1]");
    QTest::newRow("single quotes") << 201 << QByteArray("{'a':1}");
    // A 204 answer has no body by definition, yet it gets the same treatment as an empty 200.
    QTest::newRow("no content status") << 204 << QByteArray();
}

void CloudClientTest::successBodiesThatAreNotJson()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server.respond("/v1/success", { status, body, {} });

    const auto outcome = request(QStringLiteral("/success"));
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    // The HTTP exchange succeeded and only the body is at fault, hence a name of its own. The
    // status code stays 0 although the service answered 200, 201 or 204, so a code other than 0 is
    // not to be expected with this failure.
    QCOMPARE(outcome->failure().name, QStringLiteral("SyntaxError"));
    QVERIFY(!outcome->failure().message.isEmpty());
    QCOMPARE(outcome->failure().statusCode, 0);
}

void CloudClientTest::errorResponses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasDetails");
    QTest::addColumn<QJsonValue>("details");

    // The message expected whenever the body does not supply a usable one: no JSON object, no
    // "message" member, an empty string, or a value that is not a string.
    const QString fallback = QStringLiteral("An error occurred");
    QTest::newRow("message and object details")
        << 422 << QByteArray(R"({"message":"Invalid email","details":{"field":"email"}})")
        << QStringLiteral("Invalid email") << true
        << QJsonValue(QJsonObject { { QStringLiteral("field"), QStringLiteral("email") } });
    QTest::newRow("message and array details")
        << 400 << QByteArray(R"({"message":"Bad code","details":["too short",6]})") << QStringLiteral("Bad code")
        << true << QJsonValue(QJsonArray { QStringLiteral("too short"), 6 });
    // Details that are present but null differ from details that are absent. Both have a null
    // QJsonValue in the last column, so only the hasDetails column tells this row from the next.
    QTest::newRow("null details are passed on")
        << 404 << QByteArray(R"({"message":"Invalid connect code","details":null})")
        << QStringLiteral("Invalid connect code") << true << QJsonValue(QJsonValue::Null);
    QTest::newRow("message without details") << 500 << QByteArray(R"({"message":"Database down"})")
                                             << QStringLiteral("Database down") << false << QJsonValue();
    // Message and details are taken independently: the fallback text stands in for the missing
    // message while the details still come through.
    QTest::newRow("details without message")
        << 409 << QByteArray(R"({"details":"taken"})") << fallback << true << QJsonValue(QStringLiteral("taken"));
    QTest::newRow("no message") << 401 << QByteArray(R"({"error":"unauthorized"})") << fallback << false
                                << QJsonValue();
    QTest::newRow("empty message") << 401 << QByteArray(R"({"message":""})") << fallback << false << QJsonValue();
    QTest::newRow("number as message") << 403 << QByteArray(R"({"message":42})") << fallback << false << QJsonValue();
    QTest::newRow("object as message") << 400 << QByteArray(R"({"message":{"text":"no"}})") << fallback << false
                                       << QJsonValue();
    QTest::newRow("empty body") << 500 << QByteArray() << fallback << false << QJsonValue();
    QTest::newRow("HTML body") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << fallback << false
                               << QJsonValue();
    // The message sits inside an array element, and the client must not go looking for it there.
    QTest::newRow("JSON array body") << 400 << QByteArray(R"([{"message":"inside an array"}])") << fallback << false
                                     << QJsonValue();
    QTest::newRow("JSON string body") << 503 << QByteArray(R"("down")") << fallback << false << QJsonValue();
    QTest::newRow("object cut short") << 500 << QByteArray(R"({"message":"half)") << fallback << false << QJsonValue();
    // A 407 usually comes from a proxy. Sent by the service itself, it must still end as an
    // ApiError with the service's own message.
    QTest::newRow("proxy authentication status from the service")
        << 407 << QByteArray(R"({"message":"Who goes there"})") << QStringLiteral("Who goes there") << false
        << QJsonValue();
    // With no Location there is nowhere to go, so the answer is reported like any other error
    // status instead of being followed.
    QTest::newRow("redirect without a location")
        << 302 << QByteArray(R"({"message":"Moved"})") << QStringLiteral("Moved") << false << QJsonValue();
    // Qt sets no error for these, so only the status can tell them from a success.
    QTest::newRow("multiple choices") << 300 << QByteArray(R"({"message":"Pick one"})") << QStringLiteral("Pick one")
                                      << false << QJsonValue();
    QTest::newRow("not modified") << 304 << QByteArray() << fallback << false << QJsonValue();
    QTest::newRow("unknown server status")
        << 599 << QByteArray(R"({"message":"Odd"})") << QStringLiteral("Odd") << false << QJsonValue();
}

void CloudClientTest::errorResponses()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, hasDetails);
    QFETCH(QJsonValue, details);
    m_server.respond("/v1/failing", { status, body, {} });

    const auto outcome = request(QStringLiteral("/failing"));
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    const Failure& failure = outcome->failure();
    // ApiError is the name for an answer that arrived whole with a status that is not a success.
    // Unlike the other failures checked here, it carries the HTTP status.
    QCOMPARE(failure.name, QStringLiteral("ApiError"));
    QCOMPARE(failure.message, message);
    QCOMPARE(failure.statusCode, status);
    // Presence is compared before the value, because the optional may be read only when it holds
    // something.
    QCOMPARE(failure.details.has_value(), hasDetails);
    if (hasDetails)
        QCOMPARE(*failure.details, details);
}

// Names the situations that a table row cannot hold as plain data, since each needs its own server
// or port. The test's switch sets up the one that the row names.
enum class Trouble { ClosedPort, SelfSignedCertificate, CertificateForAnotherHost, SuccessCutShort, ErrorCutShort };
Q_DECLARE_METATYPE(Trouble)

void CloudClientTest::transportFailures_data()
{
    QTest::addColumn<Trouble>("trouble");

    QTest::newRow("nothing listens on the port") << Trouble::ClosedPort;
    QTest::newRow("untrusted self-signed certificate") << Trouble::SelfSignedCertificate;
    QTest::newRow("trusted certificate for another host name") << Trouble::CertificateForAnotherHost;
    // The two cut-short rows differ in status only, 200 and 500. Both must fail as a NetworkError,
    // so an incomplete error answer does not become an ApiError even though its status did arrive.
    QTest::newRow("success body cut short") << Trouble::SuccessCutShort;
    QTest::newRow("error body cut short") << Trouble::ErrorCutShort;
}

void CloudClientTest::transportFailures()
{
    QFETCH(Trouble, trouble);

    // Starting point for all cases. The cut-short cases keep this origin, the closed port changes
    // only its port, and the certificate cases replace it.
    QUrl base = m_server.origin();
    switch (trouble) {
    case Trouble::ClosedPort: {
        // Listening on port 0 makes the system pick a free port. The server is destroyed at the
        // end of this block, so by the time the client connects, nothing is listening there.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        base.setPort(closed.serverPort());
        break;
    }
    case Trouble::SelfSignedCertificate:
        base = m_selfSigned.origin();
        // A good answer is scripted on purpose. If the certificate were accepted, the request
        // would succeed and the test would fail, so the failure can come only from the connection.
        m_selfSigned.respond("/v1/ok", { 200, "{}", {} });
        break;
    case Trouble::CertificateForAnotherHost:
        base = m_otherHostName.origin();
        m_otherHostName.respond("/v1/ok", { 200, "{}", {} });
        break;
    case Trouble::SuccessCutShort:
        // The body itself is complete JSON, so what makes this answer fail is the way the server
        // ends it and not its content.
        m_server.respond("/v1/ok", { 200, R"({"a":1})", {}, true });
        break;
    case Trouble::ErrorCutShort:
        m_server.respond("/v1/ok", { 500, R"({"message":"x"})", {}, true });
        break;
    }

    // A fresh manager: one that has already talked to a host may reuse a verified connection.
    QNetworkAccessManager network;
    CloudClient client(base, network);
    const auto outcome
        = await([&](Completion<QJsonValue> done) { client.apiRequest(QStringLiteral("/ok"), {}, done); });
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->failure().name, QStringLiteral("NetworkError"));
    QVERIFY(!outcome->failure().message.isEmpty());
    // Zero even for the row whose server sent a 500: a transport failure carries neither a status
    // nor details.
    QCOMPARE(outcome->failure().statusCode, 0);
    QVERIFY(!outcome->failure().details);
}

void CloudClientTest::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("authorization");

    QTest::newRow("requestMagicLink") << QStringLiteral("requestMagicLink") << QStringLiteral("ann@example.com")
                                      << QByteArray("POST") << QByteArray("/v1/auth/magic-link")
                                      << QByteArray(R"({"email":"ann@example.com"})") << QByteArrayList();
    QTest::newRow("verifyMagicLink") << QStringLiteral("verifyMagicLink") << QStringLiteral("link-token-1")
                                     << QByteArray("POST") << QByteArray("/v1/auth/verify")
                                     << QByteArray(R"({"token":"link-token-1"})") << QByteArrayList();
    QTest::newRow("verifyMagicLink escapes its argument")
        << QStringLiteral("verifyMagicLink") << QStringLiteral("a\"b\\c\u00e9") << QByteArray("POST")
        << QByteArray("/v1/auth/verify") << QByteArray("{\"token\":\"a\\\"b\\\\c\xc3\xa9\"}") << QByteArrayList();
    QTest::newRow("getMe") << QStringLiteral("getMe") << QStringLiteral("access-token-1") << QByteArray("GET")
                           << QByteArray("/v1/auth/me") << QByteArray()
                           << QByteArrayList { QByteArray("Bearer access-token-1") };
    // An empty token must leave the Authorization header out altogether and not send "Bearer" with
    // nothing after it.
    QTest::newRow("getMe without a token") << QStringLiteral("getMe") << QString() << QByteArray("GET")
                                           << QByteArray("/v1/auth/me") << QByteArray() << QByteArrayList();
    QTest::newRow("connect") << QStringLiteral("connect") << QStringLiteral("ABC123") << QByteArray("POST")
                             << QByteArray("/v1/extension/connect") << QByteArray(R"({"code":"ABC123"})")
                             << QByteArrayList();
}

void CloudClientTest::operations()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, authorization);
    // The answer is scripted at the expected target, and the target that the server really saw is
    // compared below.
    m_server.respond(target, { 200, R"({"answered":true})", {} });

    // The operation is chosen by name because a table row holds data and not a member function.
    // The last branch takes every name not listed above it, so a new operation needs a branch of
    // its own before its row is added.
    const auto outcome = await([&](Completion<QJsonValue> done) {
        if (operation == QLatin1String("requestMagicLink"))
            m_client->requestMagicLink(argument, done);
        else if (operation == QLatin1String("verifyMagicLink"))
            m_client->verifyMagicLink(argument, done);
        else if (operation == QLatin1String("getMe"))
            m_client->getMe(argument, done);
        else
            m_client->connect(argument, done);
    });
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->value(), QJsonValue(QJsonObject { { QStringLiteral("answered"), true } }));

    const RecordedRequest& seen = m_server.requests().constLast();
    QCOMPARE(seen.method, method);
    QCOMPARE(seen.target, target);
    QCOMPARE(seen.body, body);
    // Expected for each row, including the GET requests that have no body.
    QCOMPARE(seen.headerValues("Content-Type"), QByteArrayList { QByteArray("application/json") });
    QCOMPARE(seen.headerValues("Authorization"), authorization);
    // None of these operations takes a workspace id, so the header must be absent.
    QCOMPARE(seen.headerValues("X-Workspace-Id"), QByteArrayList());
}

void CloudClientTest::requestHeaders_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("workspaceId");
    QTest::addColumn<QByteArrayList>("extra");
    QTest::addColumn<QByteArrayList>("expected");

    // Most rows expect this line in addition to their own, because the client sends it unless an
    // extra header of that name replaces it.
    const QByteArray json = "Content-Type: application/json";
    QTest::newRow("no options") << QString() << QString() << QByteArrayList() << QByteArrayList { json };
    QTest::newRow("token") << QStringLiteral("tok-1") << QString() << QByteArrayList()
                           << QByteArrayList { json, "Authorization: Bearer tok-1" };
    QTest::newRow("workspace id") << QString() << QStringLiteral("ws-1") << QByteArrayList()
                                  << QByteArrayList { json, "X-Workspace-Id: ws-1" };
    QTest::newRow("extra header") << QString() << QString() << QByteArrayList { "X-Trace: abc" }
                                  << QByteArrayList { json, "X-Trace: abc" };
    // The name is in lower case to show that names are matched without regard to case. A
    // comparison that minded case would send two Content-Type headers.
    QTest::newRow("extra Content-Type replaces the default")
        << QString() << QString() << QByteArrayList { "content-type: text/plain" }
        << QByteArrayList { "Content-Type: text/plain" };
    // The options' own token wins over an extra header of the same name. The row after this one
    // shows that without a token the extra header is left alone.
    QTest::newRow("token replaces an extra Authorization")
        << QStringLiteral("tok-1") << QString() << QByteArrayList { "authorization: Basic eHl6" }
        << QByteArrayList { json, "Authorization: Bearer tok-1" };
    QTest::newRow("extra Authorization stays without a token")
        << QString() << QString() << QByteArrayList { "Authorization: Basic eHl6" }
        << QByteArrayList { json, "Authorization: Basic eHl6" };
    QTest::newRow("workspace id replaces an extra X-Workspace-Id")
        << QString() << QStringLiteral("ws-2") << QByteArrayList { "x-workspace-id: ws-0" }
        << QByteArrayList { json, "X-Workspace-Id: ws-2" };
    // The two names differ in case but mean the same header, so only the value "second" may
    // arrive.
    QTest::newRow("later extra header replaces an earlier one")
        << QString() << QString() << QByteArrayList { "X-Trace: first", "x-trace: second" }
        << QByteArrayList { json, "X-Trace: second" };
    QTest::newRow("everything") << QStringLiteral("tok-3") << QStringLiteral("ws-3") << QByteArrayList { "X-Trace: t" }
                                << QByteArrayList { json, "X-Trace: t", "Authorization: Bearer tok-3",
                                                    "X-Workspace-Id: ws-3" };
}

void CloudClientTest::requestHeaders()
{
    QFETCH(QString, token);
    QFETCH(QString, workspaceId);
    QFETCH(QByteArrayList, extra);
    QFETCH(QByteArrayList, expected);
    m_server.respond("/v1/headers", { 200, "{}", {} });

    RequestOptions options;
    options.token = token;
    options.workspaceId = workspaceId;
    options.headers = headerPairs(extra);
    const auto outcome = request(QStringLiteral("/headers"), options);
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());

    const RecordedRequest& seen = m_server.requests().constLast();
    const HeaderList expectedPairs = headerPairs(expected);
    // Checks these four names and ignores other headers, such as those Qt adds. Each name is
    // compared as a full list of values: in the "no options" row the list wanted for Authorization
    // is empty, so sending that header at all fails the row. The order of different headers does
    // not matter.
    for (const QByteArray name : { "Content-Type", "Authorization", "X-Workspace-Id", "X-Trace" }) {
        QByteArrayList wanted;
        for (const auto& [key, value] : expectedPairs) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                wanted.append(value);
        }
        QCOMPARE(seen.headerValues(name), wanted);
    }
}

void CloudClientTest::methodsAndBodies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("GET") << QByteArray("GET") << false << QByteArray();
    // A body given with GET must be sent and not dropped, although few requests of that kind have
    // one.
    QTest::newRow("GET with a body") << QByteArray("GET") << true << QByteArray(R"({"q":1})");
    QTest::newRow("POST with a body") << QByteArray("POST") << true << QByteArray(R"({"email":"a@b.c"})");
    QTest::newRow("POST without a body") << QByteArray("POST") << false << QByteArray();
    QTest::newRow("PUT with a body") << QByteArray("PUT") << true << QByteArray(R"([1,2])");
    QTest::newRow("PATCH with a body") << QByteArray("PATCH") << true << QByteArray(R"({"name":"x"})");
    QTest::newRow("DELETE") << QByteArray("DELETE") << false << QByteArray();
}

void CloudClientTest::methodsAndBodies()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, hasBody);
    QFETCH(QByteArray, body);
    m_server.respond("/v1/resource", { 200, "{}", {} });

    RequestOptions options;
    options.method = method;
    // The body option is set only for rows that have one. Leaving it unset is a case of its own,
    // which an empty byte array would not reproduce.
    if (hasBody)
        options.body = body;
    const auto outcome = request(QStringLiteral("/resource"), options);
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());

    const RecordedRequest& seen = m_server.requests().constLast();
    QCOMPARE(seen.method, method);
    QCOMPARE(seen.target, QByteArray("/v1/resource"));
    // For rows without a body this requires that the server received an empty one.
    QCOMPARE(seen.body, body);
}

void CloudClientTest::redirectWithinTheOriginIsFollowed()
{
    // The location is relative, so it resolves to the origin that sent it.
    m_server.respond("/v1/old", { 302, "{}", { { "Location", "/v1/new" } } });
    m_server.respond("/v1/new", { 200, R"({"moved":true})", {} });
    const qsizetype before = m_server.requests().size();

    const auto outcome = request(QStringLiteral("/old"));
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->value(), QJsonValue(QJsonObject { { QStringLiteral("moved"), true } }));
    // Two requests, the original and the followed one. Comparing with the count taken before keeps
    // the check independent of the tests that ran earlier on the same server.
    QCOMPARE(m_server.requests().size(), before + 2);
    QCOMPARE(m_server.requests().constLast().target, QByteArray("/v1/new"));
}

void CloudClientTest::redirectToAnotherOriginIsNotFollowed()
{
    // Written as a full address, since a relative location could not lead to the other server.
    const QByteArray elsewhere = m_otherOrigin.origin().toEncoded() + "/v1/landing";
    m_server.respond("/v1/away", { 302, "{}", { { "Location", elsewhere } } });
    // A good answer waits at the target, so a client that followed the redirect would report
    // success and fail the test.
    m_otherOrigin.respond("/v1/landing", { 200, R"({"landed":true})", {} });

    const auto outcome = request(QStringLiteral("/away"));
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->failure().name, QStringLiteral("NetworkError"));
    // The failure alone would not show that the other origin was left alone. This server is the
    // target of no other request in the class, so its list must still be empty.
    QVERIFY(m_otherOrigin.requests().isEmpty());
}

void CloudClientTest::pathsStayAtTheOrigin_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("target");

    // Resolved as a relative reference, a path that begins with two slashes would name a new host.
    // The expected target shows the text appended to the base path instead.
    QTest::newRow("double slash that looks like a host")
        << QStringLiteral("//evil.example/x") << QByteArray("/v1//evil.example/x");
    QTest::newRow("user and host after a slash")
        << QStringLiteral("/@evil.example/x") << QByteArray("/v1/@evil.example/x");
    QTest::newRow("address in the query") << QStringLiteral("/auth/me?next=https://evil.example/")
                                          << QByteArray("/v1/auth/me?next=https://evil.example/");
    // The C++ literal stands for two backslashes. They must arrive percent-encoded as %5C, because
    // some URL parsers read a backslash as a slash.
    QTest::newRow("backslashes") << QStringLiteral("/\\\\evil.example/x") << QByteArray("/v1/%5C%5Cevil.example/x");
}

void CloudClientTest::pathsStayAtTheOrigin()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, target);
    const qsizetype before = m_server.requests().size();

    const auto outcome = request(path);
    // No answer is scripted for these paths, so it does not matter whether the outcome is a
    // success or a failure, only that there is one. The check that counts is the recorded target.
    QVERIFY(outcome);
    QCOMPARE(m_server.requests().size(), before + 1);
    QCOMPARE(m_server.requests().constLast().target, target);
}

void CloudClientTest::refusedRequests_data()
{
    QTest::addColumn<QString>("base"); // "test server" for the test server's origin
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("workspaceId");
    QTest::addColumn<QByteArrayList>("extra");

    // A marker and not an address, because the port of the test server is not known until it runs.
    // The test replaces it with the real origin.
    const QString server = QStringLiteral("test server");
    const QString me = QStringLiteral("/auth/me");
    QTest::newRow("empty path") << server << QString() << QString() << QString() << QByteArrayList();
    // A path has to begin with a slash. This row and the two after it break that rule, the last
    // one with a complete address.
    QTest::newRow("path without a leading slash")
        << server << QStringLiteral("auth/me") << QString() << QString() << QByteArrayList();
    QTest::newRow("path that names a user and host")
        << server << QStringLiteral("@evil.example/v1/auth/me") << QString() << QString() << QByteArrayList();
    QTest::newRow("absolute address as path")
        << server << QStringLiteral("https://evil.example/v1/auth/me") << QString() << QString() << QByteArrayList();
    // A line break ends a header line in HTTP, so the rest of the value would be read as a header
    // of its own. The request has to be refused as a whole and not sent with the value cut or
    // cleaned.
    QTest::newRow("token with a line break")
        << server << me << QStringLiteral("tok\r\nX-Injected: 1") << QString() << QByteArrayList();
    QTest::newRow("workspace id with a line feed")
        << server << me << QString() << QStringLiteral("ws\nX-Injected: 1") << QByteArrayList();
    QTest::newRow("extra header name with a space")
        << server << me << QString() << QString() << QByteArrayList { "X Bad: 1" };
    // The length is given because a C string would end at the NUL. Nine characters for "X-Trace: "
    // and three for the value make 12.
    QTest::newRow("extra header value with a NUL")
        << server << me << QString() << QString() << QByteArrayList { QByteArray("X-Trace: a\0b", 12) };
    // The scheme alone is the reason for refusal here: the base has a host and a port, but is not
    // HTTPS.
    QTest::newRow("base over plain HTTP")
        << QStringLiteral("http://127.0.0.1:1") << me << QString() << QString() << QByteArrayList();
    QTest::newRow("base without a host") << QStringLiteral("https:") << me << QString() << QString()
                                         << QByteArrayList();
    QTest::newRow("empty base") << QString() << me << QString() << QString() << QByteArrayList();
}

void CloudClientTest::refusedRequests()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QString, workspaceId);
    QFETCH(QByteArrayList, extra);
    const QUrl baseUrl = base == QLatin1String("test server") ? m_server.origin() : QUrl(base);
    const qsizetype before = m_server.requests().size();

    RequestOptions options;
    options.token = token;
    options.workspaceId = workspaceId;
    options.headers = headerPairs(extra);
    CloudClient client(baseUrl, m_network);
    // await() also holds a refusal to the completion contract, so it must be delivered after
    // apiRequest() has returned, just like an answer from the network.
    const auto outcome = await([&](Completion<QJsonValue> done) { client.apiRequest(path, options, done); });
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->failure().name, QStringLiteral("NetworkError"));
    QVERIFY(!outcome->failure().message.isEmpty());

    // A request that was sent all the same would reach the server no later than one sent after it.
    m_server.respond("/v1/marker", { 200, "{}", {} });
    QVERIFY(request(QStringLiteral("/marker")));
    // Only the marker may have been added. A refused request that went out would make this two
    // more than before.
    QCOMPARE(m_server.requests().size(), before + 1);
    QCOMPARE(m_server.requests().constLast().target, QByteArray("/v1/marker"));
}

void CloudClientTest::overlappingRequestsEachGetTheirOwnAnswer()
{
    // The position of a path is also its answer: /a is answered with 0, /b with 1 and /c with 2,
    // so mixed-up answers show as wrong numbers.
    const QStringList paths { QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c") };
    for (int i = 0; i < paths.size(); ++i)
        m_server.respond("/v1" + paths[i].toUtf8(), { 200, QByteArray::number(i), {} });

    // Shared with the callbacks, because the wait below can time out and leave this function while
    // requests are still open.
    auto answers = std::make_shared<QMap<QString, QJsonValue>>();
    for (const QString& path : paths) {
        // Called directly and not through await(), which would finish one request before it
        // started the next. The path is captured by value, as the callback runs after the loop has
        // moved on.
        m_client->apiRequest(path, {}, [answers, path](const Outcome<QJsonValue>& outcome) {
            // A failure is stored as its text, so it still counts as an answer and the comparison
            // below then shows the reason.
            answers->insert(path, outcome.ok() ? outcome.value() : QJsonValue(outcome.failure().toString()));
        });
    }
    // Keyed by path, so the map reaches three entries only when each request has been answered.
    // The macro keeps the event loop running while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(answers->size(), 3, kWaitLimitMs);
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(answers->value(paths[i]), QJsonValue(i));
}

void CloudClientTest::cookiesAreNeitherKeptNorSent()
{
    // With Path=/ and an HTTPS server, an ordinary cookie store would return this cookie with the
    // next request. Its absence is therefore the client's doing and not an effect of the cookie's
    // own limits.
    m_server.respond("/v1/first", { 200, "{}", { { "Set-Cookie", "session=abc; Path=/; Secure" } } });
    m_server.respond("/v1/second", { 200, "{}", {} });

    QVERIFY(request(QStringLiteral("/first")));
    // Uses the same client and network manager as the first request, without which no cookie could
    // be carried over.
    QVERIFY(request(QStringLiteral("/second")));
    QCOMPARE(m_server.requests().constLast().target, QByteArray("/v1/second"));
    QCOMPARE(m_server.requests().constLast().headerValues("Cookie"), QByteArrayList());
}

void CloudClientTest::managerDeletedWhileARequestIsOpen()
{
    // The request must still be open when the manager goes, so this path is scripted not to
    // complete its answer.
    m_server.respond("/v1/held", { 200, "{}", {}, false, true });
    // Allocated on the heap because the test deletes it in mid-request. The QPointer turns null at
    // that moment, which is checked afterwards.
    QPointer<QNetworkAccessManager> network = new QNetworkAccessManager;
    CloudClient client(m_server.origin(), *network);
    // Waiting for the server's signal makes sure that the request has really arrived. The queued
    // connection delays the deletion until the event loop runs again, so the manager is not
    // destroyed inside the server's signal. With the manager as context, the connection ends along
    // with it and later requests do not trigger it.
    QObject::connect(
        &m_server, &TestHttpsServer::requestReceived, network, [network] { delete network.data(); },
        Qt::QueuedConnection);

    const auto outcome
        = await([&](Completion<QJsonValue> done) { client.apiRequest(QStringLiteral("/held"), {}, done); });
    // Confirms that the deletion took place. Without it the failure below could have had another
    // cause.
    QVERIFY(!network);
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->failure().name, QStringLiteral("NetworkError"));
}

namespace {

// A valid gzip stream of `text`, made by hand: a stored (uncompressed) deflate block is valid
// deflate, so no compression library is needed.
QByteArray gzipStored(const QByteArray& text)
{
    // The fixed ten-byte gzip header: the two identifying bytes, method 8 for deflate, no flags,
    // no time stamp and an unknown operating system. The length is passed because the header
    // contains zero bytes.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // A stored block has a 16-bit length, so the text may be at most 65535 bytes. The texts used
    // here have 15.
    const auto len = quint16(text.size());
    out += char(0x01); // final block, stored
    // The length goes low byte first and is followed by its complement, which a decoder checks.
    // For 15 bytes that is 0f 00 f0 ff. The masks are needed because ~len is computed as a
    // negative int.
    out += char(len & 0xff);
    out += char(len >> 8);
    out += char(~len & 0xff);
    out += char((~len >> 8) & 0xff);
    out += text;
    // CRC-32 (IEEE, as gzip has it) of the text, then its size.
    quint32 c = 0xffffffffU;
    for (const char byte : text) {
        // Takes the bits lowest first, as the reflected polynomial requires. The start value of
        // all ones and the inversion after the loop are part of the same definition, and a decoder
        // would reject the stream without them.
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1U) ? (c >> 1) ^ 0xedb88320U : c >> 1;
    }
    c ^= 0xffffffffU;
    // The checksum and the size are both written low byte first, so 15 ends the stream as 0f 00 00
    // 00.
    for (int k = 0; k < 4; ++k)
        out += char((c >> (8 * k)) & 0xff);
    const auto size = quint32(text.size());
    for (int k = 0; k < 4; ++k)
        out += char((size >> (8 * k)) & 0xff);
    return out;
}

} // namespace

void CloudClientTest::misbehavingService_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<QString>("message");

    // Taken from the helper that also supplies the client's limits, so the row for one byte too
    // many follows when that limit changes.
    const qint64 limit = cloudTestLimits().maxBodyBytes;
    // The 8192 bytes are far from valid JSON, but that must not matter: the expected message is
    // about size, so the client has to stop before it judges the content.
    ScriptedResponse endless { 200, QByteArray(8192, 'x'), {} };
    endless.endless = true;
    // Has status 500, to show that the size limit applies to error bodies as well and wins over an
    // ApiError.
    ScriptedResponse endlessError { 500, QByteArray(8192, 'x'), {} };
    endlessError.endless = true;
    ScriptedResponse silent { 200, "{}", {} };
    silent.hold = true;
    ScriptedResponse late { 200, "{}", {} };
    // Three seconds is longer than the time limit that this row's client must apply. The answer
    // itself is good, so only its lateness can make the request fail.
    late.delayMs = 3000;

    QTest::newRow("a body that never ends") << endless << CloudClient::tooLargeMessage();
    QTest::newRow("an error body that never ends") << endlessError << CloudClient::tooLargeMessage();
    // limit - 1 letters and two quotes make limit + 1 bytes. It is valid JSON, so only the size
    // can be the reason for refusing it.
    QTest::newRow("a body one byte over the limit, its length announced")
        << ScriptedResponse { 200, '"' + QByteArray(limit - 1, 'a') + '"', {} } << CloudClient::tooLargeMessage();
    QTest::newRow("a service that accepts and never answers") << silent << CloudClient::timeoutMessage();
    QTest::newRow("an answer after the time limit") << late << CloudClient::timeoutMessage();
    // Begins like a gzip stream and then goes wrong, so the fault appears during decompression.
    // The length counts 4 header bytes and 27 of text, as the header contains a zero byte.
    QTest::newRow("a corrupt gzip body") << ScriptedResponse {
        200, QByteArray("\x1f\x8b\x08\x00garbage that is not deflate", 31), { { "Content-Encoding", "gzip" } }
    } << CloudClient::unreadableMessage();
    const QByteArray gzipped = gzipStored(R"({"zipped":true})");
    // The whole stream has 10 + 5 + 15 + 8 = 38 bytes. Without the last 12 it loses the checksum,
    // the size and the last four characters of the text, so decoding stops at {"zipped":t.
    QTest::newRow("a gzip body cut short")
        << ScriptedResponse { 200, gzipped.left(gzipped.size() - 12), { { "Content-Encoding", "gzip" } } }
        << CloudClient::unreadableMessage();
    // The location is the path under which the test scripts this very response, so each redirect
    // leads back to itself. The two places have to name the same path.
    QTest::newRow("a redirect loop") << ScriptedResponse { 302, "{}", { { "Location", "/v1/misbehaving" } } }
                                     << CloudClient::redirectLoopMessage();
}

void CloudClientTest::misbehavingService()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(QString, message);
    m_server.respond("/v1/misbehaving", response);

    // A manager for this row alone, so that the reply check below sees only this request and no
    // connection is reused from another test.
    QNetworkAccessManager network;
    // The flag is true only for rows that expect the timeout message. The other rows run without
    // it, as they are meant to fail on their own limit and not on time.
    CloudClient client(m_server.origin(), network, cloudTestLimits(message == CloudClient::timeoutMessage()));
    const auto outcome
        = await([&](Completion<QJsonValue> done) { client.apiRequest(QStringLiteral("/misbehaving"), {}, done); });
    QVERIFY2(outcome && !outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->failure().name, QStringLiteral("NetworkError"));
    // The name is the same for all rows, so only the message shows that the intended limit stopped
    // the request.
    QCOMPARE(outcome->failure().message, message);
    QCOMPARE(outcome->failure().statusCode, 0);
    // The request is over: its reply is gone and its connection closed, so an endless answer or a
    // held one ends on the server's side too.
    QTRY_VERIFY_WITH_TIMEOUT(network.findChildren<QNetworkReply*>().isEmpty(), kWaitLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, kWaitLimitMs);
}

void CloudClientTest::answersWithinTheLimits_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<QJsonValue>("expected");

    const qint64 limit = cloudTestLimits().maxBodyBytes;
    // The two quotes around it bring the body to exactly the limit, the largest size that must
    // still be accepted. With the row for one byte more in misbehavingService_data(), this fixes
    // both sides of the boundary.
    const QByteArray atTheLimit(limit - 2, 'a');
    ScriptedResponse slowButInTime { 200, "[1]", {} };
    slowButInTime.delayMs = 300;
    QTest::newRow("a body exactly at the limit")
        << ScriptedResponse { 200, '"' + atTheLimit + '"', {} } << QJsonValue(QString::fromLatin1(atTheLimit));
    // The counterpart of the damaged gzip rows. It shows that gzipStored() builds a readable
    // stream, so the cut one fails because of the cut.
    QTest::newRow("a valid gzip body") << ScriptedResponse {
        200, gzipStored(R"({"zipped":true})"), { { "Content-Encoding", "gzip" } }
    } << QJsonValue(QJsonObject { { QStringLiteral("zipped"), true } });
    QTest::newRow("an answer within the time limit") << slowButInTime << QJsonValue(QJsonArray { 1 });
    // Leads through hop2 and hop3 to the landing page, three redirects in all, which the test
    // scripts before each row.
    QTest::newRow("redirects up to the limit")
        << ScriptedResponse { 302, "{}", { { "Location", "/v1/hop2" } } } << QJsonValue(QStringLiteral("landed"));
}

void CloudClientTest::answersWithinTheLimits()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(QJsonValue, expected);
    m_server.respond("/v1/bounded", response);
    // Only the redirect row visits these paths. Scripting them each time keeps the test body the
    // same for all rows.
    m_server.respond("/v1/hop2", { 302, "{}", { { "Location", "/v1/hop3" } } });
    m_server.respond("/v1/hop3", { 302, "{}", { { "Location", "/v1/landing" } } });
    m_server.respond("/v1/landing", { 200, R"("landed")", {} });

    // A time limit well above the delay of the slow answer, yet below the wait of the test.
    CloudLimits limits = cloudTestLimits();
    // The slow answer takes 300 ms and the test waits up to 20000 ms, so 5000 ms leaves room on
    // both sides: a busy machine does not cause a false timeout, and a real one is reported by the
    // client before the test gives up.
    limits.timeout = std::chrono::milliseconds(5000);
    QNetworkAccessManager network;
    CloudClient client(m_server.origin(), network, limits);
    const auto outcome
        = await([&](Completion<QJsonValue> done) { client.apiRequest(QStringLiteral("/bounded"), {}, done); });
    QVERIFY2(outcome && outcome->ok(), describe(outcome).constData());
    QCOMPARE(outcome->value(), expected);
}

// Runs the tests under a QCoreApplication, so no display is needed. await() relies on that
// application object for its thread check.
QTEST_GUILESS_MAIN(CloudClientTest)
#include "CloudClientTest.moc"
