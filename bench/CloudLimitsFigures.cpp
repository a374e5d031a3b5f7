// corvane-cloud-figures: what the cloud client's limits cost, with their default values, against
// the HTTPS test server in the same process. Prints the peak resident memory of the process while
// a body that never ends arrives (the client and the server together; the server keeps only what
// the socket holds) and the time from the request to its failure for a service that accepts and
// never answers. Figures only, nothing is asserted.

#include "core/cloud/CloudClient.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTest>

#include <cstdio>

using namespace corvane;

namespace {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct Run
{
    qint64 elapsedMs = 0;
    QString outcome;
};

Run run(core::CloudClient& client)
{
    QElapsedTimer clock;
    clock.start();
    Run result;
    bool done = false;
    client.apiRequest(QStringLiteral("/figure"), {}, [&](const core::Outcome<QJsonValue>& outcome) {
        result.elapsedMs = clock.elapsed();
        result.outcome = outcome.ok() ? QStringLiteral("ok") : outcome.failure().toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 120000))
        result.outcome = QStringLiteral("no outcome within 120 s");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::TrustedCertificates certificates;
    test::TestHttpsServer server;
    QString error;
    if (!certificates.make(&error) || !certificates.start(server, &error)) {
        std::fprintf(stderr, "corvane-cloud-figures: %s\n", qPrintable(error));
        return 1;
    }
    QNetworkAccessManager network;
    core::CloudClient client(server.origin(), network);
    const core::CloudLimits limits;

    const long before = statusKib("VmHWM:");
    test::ScriptedResponse endless { 200, QByteArray(16384, ' '), {} };
    endless.endless = true;
    server.respond("/v1/figure", endless);
    const Run endlessRun = run(client);
    std::printf("endless body: limit %lld bytes; failed after %lld ms having been sent %lld bytes (%s)\n",
                static_cast<long long>(limits.maxBodyBytes), static_cast<long long>(endlessRun.elapsedMs),
                static_cast<long long>(server.endlessBytesSent()), qPrintable(endlessRun.outcome));
    std::printf("endless body: peak resident memory %ld KiB before, %ld KiB after (process, server included)\n", before,
                statusKib("VmHWM:"));

    test::ScriptedResponse silent { 200, "{}", {} };
    silent.hold = true;
    server.respond("/v1/figure", silent);
    const Run silentRun = run(client);
    std::printf("silent service: time limit %lld ms; failed after %lld ms (%s)\n",
                static_cast<long long>(limits.timeout.count()), static_cast<long long>(silentRun.elapsedMs),
                qPrintable(silentRun.outcome));
    return 0;
}
