// A stand-in for the cloud service in the end-to-end tests: HTTPS on 127.0.0.1 at a fixed port, with a
// certificate issued by a throw-away certificate authority made in the working directory at start.
//
// - POST /v1/extension/connect with the code "ABC123" answers 200 with a workspace and its policy (one
//   custom rule whose pattern the built-in catalogue does not know); any other code answers 401 with
//   a JSON message. Other paths answer 404, other methods 405.
// - Every request is appended to requests.jsonl as one compact JSON line: time, method, path, headers
//   in order (the values of credential headers masked), body, and the status and body of the answer,
//   so a test compares what the program stored with what it was sent, not with a copy of it.
// - Once it listens, it writes the port to `ready`; the authority a client must trust is ca.crt.
//
// usage: corvane-e2e-fake-cloud DIRECTORY PORT

#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace {

const QByteArray kConnectPath = "/v1/extension/connect";
const QString kAcceptedCode = QStringLiteral("ABC123");

// The policy a workspace hands out. The members the program does not read (id, name) must come back
// unchanged in the stored configuration; "apps" and "customDomains" are left out on purpose, so the
// program has to store them as empty lists.
QJsonObject connectAnswer()
{
    const auto rule = [](const char* id, const char* category, const char* severity, const char* action, bool enabled) {
        return QJsonObject {
            { QStringLiteral("id"), QLatin1String(id) },
            { QStringLiteral("category"), QLatin1String(category) },
            { QStringLiteral("severity"), QLatin1String(severity) },
            { QStringLiteral("action"), QLatin1String(action) },
            { QStringLiteral("enabled"), enabled },
        };
    };
    QJsonObject projectCodes = rule("rule_project_codes", "CUSTOM", "HIGH", "BLOCK", true);
    projectCodes[QStringLiteral("name")] = QStringLiteral("Internal project codes");
    projectCodes[QStringLiteral("pattern")] = QStringLiteral("PROJ-\\d{6}");
    return QJsonObject {
        { QStringLiteral("workspace"),
          QJsonObject { { QStringLiteral("id"), QStringLiteral("ws_e2e") },
                        { QStringLiteral("name"), QStringLiteral("E2E Workspace") } } },
        { QStringLiteral("policy"),
          QJsonObject {
              { QStringLiteral("mode"), QStringLiteral("ENFORCE") },
              { QStringLiteral("rules"),
                QJsonArray { rule("rule_secrets", "SECRET_TOKEN", "CRITICAL", "BLOCK", true),
                             rule("rule_email", "EMAIL", "LOW", "ALLOW", false), projectCodes } },
              { QStringLiteral("allowlist"), QJsonArray {} },
          } },
    };
}

bool isCredentialHeader(const QByteArray& name)
{
    static const QList<QByteArray> credentials { "authorization", "proxy-authorization", "cookie", "x-api-key" };
    return credentials.contains(name.toLower());
}

QJsonObject message(const QString& text)
{
    return QJsonObject { { QStringLiteral("message"), text } };
}

struct Answer
{
    int status;
    QJsonObject body;
};

Answer answerTo(const corvane::test::RecordedRequest& request)
{
    if (request.target != kConnectPath)
        return { 404, message(QStringLiteral("Not found")) };
    if (request.method != "POST")
        return { 405, message(QStringLiteral("Method not allowed")) };
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.value(QStringLiteral("code")).toString() == kAcceptedCode)
        return { 200, connectAnswer() };
    QJsonObject refusal = message(QStringLiteral("Invalid or expired connect code"));
    refusal[QStringLiteral("details")] = QJsonObject { { QStringLiteral("reason"), QStringLiteral("unknown_code") } };
    return { 401, refusal };
}

// One compact JSON line per request, with its answer.
void record(QFile& log, const corvane::test::RecordedRequest& request, const Answer& answer)
{
    QJsonArray headers;
    for (const auto& [name, value] : request.headers) {
        headers.append(QJsonObject {
            { QStringLiteral("name"), QString::fromLatin1(name) },
            { QStringLiteral("value"),
              isCredentialHeader(name) ? QStringLiteral("<masked>") : QString::fromLatin1(value) },
        });
    }
    const QJsonObject line {
        { QStringLiteral("received_at_ms"), QDateTime::currentMSecsSinceEpoch() },
        { QStringLiteral("method"), QString::fromLatin1(request.method) },
        { QStringLiteral("path"), QString::fromLatin1(request.target) },
        { QStringLiteral("headers"), headers },
        { QStringLiteral("body"), QString::fromUtf8(request.body) },
        { QStringLiteral("status"), answer.status },
        { QStringLiteral("answer"), answer.body },
    };
    log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    log.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool portOk = false;
    const uint port = arguments.value(2).toUInt(&portOk);
    if (arguments.size() != 3 || !portOk || port == 0 || port > 65535) {
        std::fprintf(stderr, "usage: corvane-e2e-fake-cloud DIRECTORY PORT\n");
        return 2;
    }
    const QString directory = QDir(arguments.at(1)).absolutePath();
    QString error;
    if (!QDir().mkpath(directory) || !corvane::test::TestCertificates::make(directory, &error)) {
        std::fprintf(stderr, "cannot make the certificates: %s\n", qPrintable(error));
        return 2;
    }
    QFile log(directory + QStringLiteral("/requests.jsonl"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(log.fileName()));
        return 2;
    }
    corvane::test::TestHttpsServer server;
    server.setHandler([&log](const corvane::test::RecordedRequest& request) {
        const Answer answer = answerTo(request);
        record(log, request, answer);
        corvane::test::ScriptedResponse response;
        response.status = answer.status;
        response.body = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
        return response;
    });
    if (!server.listen(directory + QStringLiteral("/server.crt"), directory + QStringLiteral("/server.key"), &error,
                       quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
        return 2;
    }
    QSaveFile ready(directory + QStringLiteral("/ready"));
    if (!ready.open(QIODevice::WriteOnly) || ready.write(QByteArray::number(port) + '\n') < 0 || !ready.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ready.fileName()));
        return 2;
    }
    return app.exec();
}
