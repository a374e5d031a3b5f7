#pragma once

// CloudClient: JSON over HTTPS with the cloud service, the program's only network component.
//
// - Every request goes to the base origin + "/v1" + path, and only there: a request whose address
//   would leave that origin is refused before anything is sent, and redirects are followed only
//   within the origin.
// - Headers, in this order (a later one replaces an earlier one of the same name): Content-Type
//   "application/json" on every request, the caller's extra headers, Authorization "Bearer <token>"
//   for a non-empty token, X-Workspace-Id for a non-empty workspace id.
// - Success is decided on the HTTP status alone (200 to 299). Any other status fails with an
//   ApiError: its message is the error body's non-empty string `message`, otherwise
//   "An error occurred"; its details are the body's `details` member, untouched.
// - A failure before any response (no network, refused address, TLS failure) passes as the
//   transport's own failure ("NetworkError"); a success body that is not JSON fails with the
//   parsing failure ("SyntaxError").
// - No retries, no time limit, no state between requests: requests may overlap.
// - Nothing sent or logged carries clipboard content; tokens never reach a log.

#include "core/async/Outcome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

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

class CloudClient
{
public:
    // `baseUrl` is the service's HTTPS origin without a trailing slash; `network` outlives the client.
    CloudClient(QUrl baseUrl, QNetworkAccessManager& network);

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
};

} // namespace corvane::core
