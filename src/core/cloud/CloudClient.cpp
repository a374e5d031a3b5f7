#include "core/cloud/CloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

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

// Why the client itself ended a request before its answer was complete.
enum class Stop { None, TimedOut, TooLarge, TooManyRedirects, LeftTheOrigin };

// What one request has gathered so far: its body, read as it arrives, and why it was stopped.
struct Progress
{
    QByteArray body;
    Stop stop = Stop::None;
};

Outcome<QJsonValue> outcomeOf(QNetworkReply& reply, const Progress& progress)
{
    if (progress.stop == Stop::TimedOut)
        return failure(NETWORK_ERROR, CloudClient::timeoutMessage());
    if (progress.stop == Stop::TooLarge)
        return failure(NETWORK_ERROR, CloudClient::tooLargeMessage());
    if (progress.stop == Stop::TooManyRedirects)
        return failure(NETWORK_ERROR, CloudClient::redirectLoopMessage());
    if (progress.stop == Stop::LeftTheOrigin)
        return failure(NETWORK_ERROR, QStringLiteral("Refused a redirect outside the service origin"));
    if (reply.error() == QNetworkReply::TimeoutError)
        return failure(NETWORK_ERROR, CloudClient::timeoutMessage());

    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid() || isTransportFailure(reply.error()))
        return failure(NETWORK_ERROR, reply.errorString());

    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299)
        return apiError(status, progress.body);
    // A success status with an error: Qt could not decode the body (a corrupt compressed body).
    if (reply.error() != QNetworkReply::NoError)
        return failure(NETWORK_ERROR, CloudClient::unreadableMessage());

    QString parseError;
    std::optional<QJsonValue> value = parseJson(progress.body, &parseError);
    if (!value) {
        // Qt passes on what it decoded of a compressed stream cut short without saying so: what
        // the service sent was not the JSON text it meant.
        const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
        if (!encoding.isEmpty() && encoding != "identity")
            return failure(NETWORK_ERROR, CloudClient::unreadableMessage());
        return failure(SYNTAX_ERROR, parseError);
    }
    return std::move(*value);
}

// One request from its first hop to its answer: the request as the next hop sends it, the reply
// under way, what has been read and the deadline of the whole.
struct Exchange
{
    Exchange(QNetworkAccessManager& manager, const CloudLimits& bounds, Completion<QJsonValue> completion)
        : network(manager)
        , limits(bounds)
        , done(std::move(completion))
    {
    }

    // Ends the reply under way for `why` (its finished handler then reports it).
    void stop(Stop why)
    {
        if (progress.stop != Stop::None || !reply || reply->isFinished())
            return;
        progress.stop = why;
        reply->abort();
    }

    void complete(Outcome<QJsonValue> outcome)
    {
        if (std::exchange(settled, true))
            return;
        deadline.stop();
        completeLater(done, std::move(outcome));
        progress.body.clear();
    }

    QNetworkAccessManager& network;
    const CloudLimits limits;
    const Completion<QJsonValue> done;
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;
    QNetworkReply* reply = nullptr; // the hop under way
    Progress progress;
    int redirects = 0;
    bool settled = false;
    QTimer deadline;
};

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void sendHop(const std::shared_ptr<Exchange>& exchange);

// After a redirect answer: the next hop, or the failure that ends the exchange. True when the
// exchange goes on.
bool followRedirect(const std::shared_ptr<Exchange>& exchange, QNetworkReply& reply, int status)
{
    const QUrl target = reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location")));
    if (!target.isValid() || !sameOrigin(target, exchange->request.url())) {
        exchange->progress.stop = Stop::LeftTheOrigin;
        return false;
    }
    if (++exchange->redirects > exchange->limits.maxRedirects) {
        exchange->progress.stop = Stop::TooManyRedirects;
        return false;
    }
    // As browsers do: 303, and 301 or 302 after a POST, go on as a GET without a body; 307 and
    // 308 repeat the request as it was.
    if (status == 303 || ((status == 301 || status == 302) && exchange->method == "POST")) {
        exchange->method = QByteArrayLiteral("GET");
        exchange->body.reset();
    }
    exchange->request.setUrl(target);
    exchange->progress.body.clear();
    sendHop(exchange);
    return true;
}

void sendHop(const std::shared_ptr<Exchange>& exchange)
{
    const QNetworkRequest& request = exchange->request;
    QNetworkAccessManager& network = exchange->network;
    QNetworkReply* reply = nullptr;
    if (exchange->method == "GET" && !exchange->body)
        reply = network.get(request);
    else if (exchange->method == "POST")
        reply = network.post(request, exchange->body.value_or(QByteArray()));
    else
        reply = network.sendCustomRequest(request, exchange->method, exchange->body.value_or(QByteArray()));
    exchange->reply = reply;

    // The body is taken as it arrives, so that no more than the limit is ever held; an announced
    // length over the limit ends the request before its body.
    const qint64 maxBodyBytes = exchange->limits.maxBodyBytes;
    Exchange* const raw = exchange.get(); // the reply's handlers hold the exchange
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, raw, maxBodyBytes] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBodyBytes)
            raw->stop(Stop::TooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, exchange, maxBodyBytes] {
        Progress& progress = exchange->progress;
        if (progress.stop != Stop::None)
            return;
        if (progress.body.size() + reply->bytesAvailable() > maxBodyBytes) {
            exchange->stop(Stop::TooLarge);
            return;
        }
        progress.body += reply->readAll();
    });

    // The reply may also go away unfinished (its manager deleted): the completion still runs once.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, exchange, maxBodyBytes] {
        reply->deleteLater();
        if (exchange->reply != reply || exchange->settled)
            return;
        exchange->reply = nullptr;
        Progress& progress = exchange->progress;
        if (progress.stop == Stop::None) {
            if (progress.body.size() + reply->bytesAvailable() > maxBodyBytes)
                progress.stop = Stop::TooLarge;
            else
                progress.body += reply->readAll();
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (progress.stop == Stop::None && !isTransportFailure(reply->error()) && isRedirect(status)
            && reply->hasRawHeader("Location") && followRedirect(exchange, *reply, status))
            return;
        exchange->complete(outcomeOf(*reply, progress));
    });
    QObject::connect(reply, &QObject::destroyed, [reply, exchange] {
        if (exchange->reply == reply)
            exchange->complete(failure(NETWORK_ERROR, QStringLiteral("The request was cancelled")));
    });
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

QString CloudClient::timeoutMessage()
{
    return QStringLiteral("The service did not answer in time. Please try again later.");
}

QString CloudClient::tooLargeMessage()
{
    return QStringLiteral("The service sent an answer too large to accept.");
}

QString CloudClient::unreadableMessage()
{
    return QStringLiteral("The service sent an answer that could not be read.");
}

QString CloudClient::redirectLoopMessage()
{
    return QStringLiteral("The service redirected the request too many times.");
}

CloudClient::CloudClient(QUrl baseUrl, QNetworkAccessManager& network, CloudLimits limits)
    : m_baseUrl(std::move(baseUrl))
    , m_network(network)
    , m_limits(limits)
{
}

void CloudClient::apiRequest(const QString& path, const RequestOptions& options, Completion<QJsonValue> done)
{
    const auto refuse = [&done](const QString& why) { completeLater(done, failure(NETWORK_ERROR, why)); };

    if (!m_baseUrl.isValid() || m_baseUrl.scheme() != QLatin1String("https") || m_baseUrl.host().isEmpty()) {
        refuse(QStringLiteral("Refused a request: the service address is not an HTTPS origin"));
        return;
    }
    const QUrl url(m_baseUrl.toString(QUrl::FullyEncoded) + QStringLiteral("/v1") + path);
    if (!path.startsWith(QLatin1Char('/')) || !url.isValid() || url.scheme() != m_baseUrl.scheme()
        || url.host() != m_baseUrl.host() || url.port() != m_baseUrl.port()) {
        refuse(QStringLiteral("Refused a request outside the service origin"));
        return;
    }

    QNetworkRequest request(url);
    // Redirects are followed here, hop by hop, so that the hops are counted and checked the same
    // way whatever the network access manager does with them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cookies are sent or kept: requests share no state.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    // Later headers replace earlier ones of the same name (QNetworkRequest compares names without case).
    QList<QPair<QByteArray, QByteArray>> headers { { QByteArrayLiteral("Content-Type"),
                                                     QByteArrayLiteral("application/json") } };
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

    auto exchange = std::make_shared<Exchange>(m_network, m_limits, std::move(done));
    exchange->request = request;
    exchange->method = options.method;
    exchange->body = options.body;
    // One deadline for the whole exchange, redirects included.
    exchange->deadline.setSingleShot(true);
    exchange->deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&exchange->deadline, &QTimer::timeout, [raw = exchange.get()] { raw->stop(Stop::TimedOut); });
    exchange->deadline.start(m_limits.timeout);
    sendHop(exchange);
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
