#pragma once

// CloudClient: JSON over HTTPS with the cloud service, the program's only network component.
//
// - Every request goes to the base origin + "/v1" + path, and only there: a request whose address
//   would leave that origin is refused before anything is sent, and redirects are followed (by the
//   client itself, hop by hop: 303, and 301 or 302 after a POST, go on as a GET without a body)
//   only within the origin.
// - Headers, in this order (a later one replaces an earlier one of the same name): Content-Type
//   "application/json" on every request, the caller's extra headers, Authorization "Bearer <token>"
//   for a non-empty token, X-Workspace-Id for a non-empty workspace id.
// - Success is decided on the HTTP status alone (200 to 299). Any other status fails with an
//   ApiError: its message is the error body's non-empty string `message`, otherwise
//   "An error occurred"; its details are the body's `details` member, untouched.
// - A failure before any response (no network, refused address, TLS failure) passes as the
//   transport's own failure ("NetworkError"); a success body that is not JSON fails with the
//   parsing failure ("SyntaxError").
// - Every answer is bounded (CloudLimits): a body larger than `maxBodyBytes` (counted while it
//   arrives, after any decompression, and refused at once when its announced length is larger) ends
//   the request; so does a request still unfinished `timeout` after it was made (a service that
//   accepts and never answers, or answers too slowly); so do more than `maxRedirects` redirects.
//   Each fails as a "NetworkError" whose message says which limit was met, and so does a body that
//   cannot be decoded (a corrupt compressed body). Nothing of such an answer reaches the caller.
// - No retries, no state between requests: requests may overlap.
// - Nothing sent or logged carries clipboard content; tokens never reach a log.

#include "core/async/Outcome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace corvane::core {

struct RequestOptions
{
    QByteArray method = QByteArrayLiteral("GET");
    std::optional<QByteArray> body; // a JSON text
    QList<QPair<QByteArray, QByteArray>> headers;
    QString token;
    QString workspaceId;
};

// The bounds every request keeps to. A workspace policy of a few thousand rules is well under
// 1 MiB of JSON, so 4 MiB leaves room without letting a misbehaving service fill the memory (or,
// through the stored policy, the settings file).
struct CloudLimits
{
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    std::chrono::milliseconds timeout { 15000 }; // from the request to the end of its answer
    int maxRedirects = 5;
};

class CloudClient
{
public:
    // The messages of the failures the limits cause, as the sign-in page shows them.
    static QString timeoutMessage();
    static QString tooLargeMessage();
    static QString unreadableMessage();
    static QString redirectLoopMessage();

    // `baseUrl` is the service's HTTPS origin without a trailing slash; `network` outlives the client.
    CloudClient(QUrl baseUrl, QNetworkAccessManager& network, CloudLimits limits = {});

    // The parsed JSON body of a success response.
    void apiRequest(const QString& path, const RequestOptions& options, Completion<QJsonValue> done);

    // authApi
    void requestMagicLink(const QString& email, Completion<QJsonValue> done);
    void verifyMagicLink(const QString& token, Completion<QJsonValue> done);
    void getMe(const QString& accessToken, Completion<QJsonValue> done);
    // extensionApi
    void connect(const QString& code, Completion<QJsonValue> done);

private:
    QUrl m_baseUrl;
    QNetworkAccessManager& m_network;
    CloudLimits m_limits;
};

} // namespace corvane::core
