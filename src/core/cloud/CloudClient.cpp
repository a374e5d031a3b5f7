/*
 * Turns each service call into one HTTPS request, and its reply into parsed JSON or a Failure. The
 * four named calls only fill in a path and RequestOptions and hand over to apiRequest, which
 * checks the service address, the final URL and the headers before the network manager is used.
 * When the reply finishes, outcomeOf sorts it by transport error, status and body, in that order.
 * Refusals and replies alike end in completeLater, so the completion runs on a later event-loop
 * turn, and a flag shared by two reply handlers keeps it to a single call.
 */
#include "core/cloud/CloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <utility>

namespace corvane::core {

namespace {

const QString NETWORK_ERROR = QStringLiteral("NetworkError");
const QString API_ERROR = QStringLiteral("ApiError");
const QString SYNTAX_ERROR = QStringLiteral("SyntaxError");

Failure failure(const QString& name, QString message)
{
    Failure result;
    result.name = name;
    result.message = std::move(message);
    return result;
}

// A header name is an HTTP token; a value holds no line break or NUL, so a caller's text can
// never add a header or a request of its own.
bool isHeaderName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && !QByteArrayView("!#$%&'*+-.^_`|~").contains(c))
            return false;
    }
    return true;
}

bool isHeaderValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// Any JSON text, scalars included: QJsonDocument reads only objects and arrays, so the body is
// read as the single element of an array.
std::optional<QJsonValue> parseJson(const QByteArray& body, QString* error)
{
    QJsonParseError parseError;
    // The brackets make a body of 7 parse as [7]. An empty body becomes [] and a body of 1,2
    // becomes [1,2]; both parse without error and are caught by the size check below.
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    const QJsonArray values = document.array();
    if (values.size() != 1) {
        *error = values.isEmpty() ? QStringLiteral("unexpected end of input")
                                  : QStringLiteral("garbage at the end of the document");
        return std::nullopt;
    }
    return values.first();
}

Failure apiError(int status, const QByteArray& body)
{
    Failure result = failure(API_ERROR, QStringLiteral("An error occurred"));
    result.statusCode = status;
    // A body that is no JSON object, such as an HTML page sent with status 502, keeps the general
    // message and the status.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return result;
    const QJsonObject object = document.object();
    const QJsonValue message = object.value(QLatin1String("message"));
    if (message.isString() && !message.toString().isEmpty())
        result.message = message.toString();
    // Tested with contains, so a details member of null is kept as a JSON null and stays distinct
    // from an absent one, which leaves the optional empty.
    if (object.contains(QLatin1String("details")))
        result.details = object.value(QLatin1String("details"));
    return result;
}

// Failures of the connection itself (refused, reset, TLS, a redirect the policy refuses, a body
// cut short) form QNetworkReply's network-layer range; the errors Qt derives from an HTTP status
// all lie above it.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // A 404 arrives as ContentNotFoundError (203), above UnknownNetworkError (99), so it counts as
    // an answer from the service and not as a broken connection.
    return error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
}

Outcome<QJsonValue> outcomeOf(QNetworkReply& reply)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply can have a status and still fail: a connection lost halfway through a 200 body
    // leaves the attribute set, so the error is checked too and the partial body is not parsed.
    if (!statusAttribute.isValid() || isTransportFailure(reply.error()))
        return failure(NETWORK_ERROR, reply.errorString());

    const int status = statusAttribute.toInt();
    const QByteArray body = reply.readAll();
    if (status < 200 || status > 299)
        return apiError(status, body);

    QString parseError;
    // A 204 with no body fails here as a SyntaxError, because success requires a JSON value.
    std::optional<QJsonValue> value = parseJson(body, &parseError);
    if (!value)
        return failure(SYNTAX_ERROR, parseError);
    return std::move(*value);
}

QByteArray jsonBody(const QString& key, const QString& value)
{
    return QJsonDocument(QJsonObject { { key, value } }).toJson(QJsonDocument::Compact);
}

RequestOptions postJson(QByteArray body)
{
    RequestOptions options;
    options.method = QByteArrayLiteral("POST");
    options.body = std::move(body);
    return options;
}

} // namespace

CloudClient::CloudClient(QUrl baseUrl, QNetworkAccessManager& network)
    : m_baseUrl(std::move(baseUrl))
    , m_network(network)
{
}

void CloudClient::apiRequest(const QString& path, const RequestOptions& options, Completion<QJsonValue> done)
{
    // Captures done by reference, so it may only be called before apiRequest returns;
    // completeLater takes its own copy.
    const auto refuse = [&done](const QString& why) { completeLater(done, failure(NETWORK_ERROR, why)); };

    if (!m_baseUrl.isValid() || m_baseUrl.scheme() != QLatin1String("https") || m_baseUrl.host().isEmpty()) {
        refuse(QStringLiteral("Refused a request: the service address is not an HTTPS origin"));
        return;
    }
    // Joined as text: a path of /auth/me gives the base address followed by /v1/auth/me. The
    // parsed result is then compared with the base in scheme, host and port, so the check sees the
    // URL that will be requested.
    const QUrl url(m_baseUrl.toString(QUrl::FullyEncoded) + QStringLiteral("/v1") + path);
    if (!path.startsWith(QLatin1Char('/')) || !url.isValid() || url.scheme() != m_baseUrl.scheme()
        || url.host() != m_baseUrl.host() || url.port() != m_baseUrl.port()) {
        refuse(QStringLiteral("Refused a request outside the service origin"));
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // No cookies are sent or kept: requests share no state.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    // Later headers replace earlier ones of the same name (QNetworkRequest compares names without case).
    QList<QPair<QByteArray, QByteArray>> headers { { QByteArrayLiteral("Content-Type"),
                                                     QByteArrayLiteral("application/json") } };
    // Token and workspace id are appended after the caller's headers, so when given they win over
    // a caller's header of the same name.
    headers += options.headers;
    if (!options.token.isEmpty())
        headers.append({ QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + options.token.toUtf8() });
    if (!options.workspaceId.isEmpty())
        headers.append({ QByteArrayLiteral("X-Workspace-Id"), options.workspaceId.toUtf8() });
    for (const auto& [name, value] : std::as_const(headers)) {
        if (!isHeaderName(name) || !isHeaderValue(value)) {
            refuse(QStringLiteral("Refused a request with a malformed header"));
            return;
        }
        request.setRawHeader(name, value);
    }

    QNetworkReply* reply = nullptr;
    // get takes no body, so a GET that has one goes through sendCustomRequest; a POST without a
    // body sends an empty one.
    if (options.method == "GET" && !options.body)
        reply = m_network.get(request);
    else if (options.method == "POST")
        reply = m_network.post(request, options.body.value_or(QByteArray()));
    else
        reply = m_network.sendCustomRequest(request, options.method, options.body.value_or(QByteArray()));

    // The reply may also go away unfinished (its manager deleted): the completion still runs once.
    auto settled = std::make_shared<bool>(false);
    // Sets the flag before anything else, so the destroyed signal that follows from deleteLater
    // finds the reply settled and reports nothing.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, settled, done] {
        if (std::exchange(*settled, true))
            return;
        completeLater(done, outcomeOf(*reply));
        reply->deleteLater();
    });
    // This handler must not touch the reply: when destroyed is emitted, the QNetworkReply part of
    // the object is already gone.
    QObject::connect(reply, &QObject::destroyed, [settled, done] {
        if (!std::exchange(*settled, true))
            completeLater(done, failure(NETWORK_ERROR, QStringLiteral("The request was cancelled")));
    });
}

void CloudClient::requestMagicLink(const QString& email, Completion<QJsonValue> done)
{
    apiRequest(QStringLiteral("/auth/magic-link"), postJson(jsonBody(QStringLiteral("email"), email)), std::move(done));
}

void CloudClient::verifyMagicLink(const QString& token, Completion<QJsonValue> done)
{
    apiRequest(QStringLiteral("/auth/verify"), postJson(jsonBody(QStringLiteral("token"), token)), std::move(done));
}

void CloudClient::getMe(const QString& accessToken, Completion<QJsonValue> done)
{
    RequestOptions options;
    options.token = accessToken;
    apiRequest(QStringLiteral("/auth/me"), options, std::move(done));
}

void CloudClient::connect(const QString& code, Completion<QJsonValue> done)
{
    apiRequest(QStringLiteral("/extension/connect"), postJson(jsonBody(QStringLiteral("code"), code)), std::move(done));
}

} // namespace corvane::core
