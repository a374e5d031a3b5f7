/*
 * Limits a network access manager to the addresses its policy allows. `createRequest` asks
 * `allows` about the first URL and answers a refusal with a `DeniedReply`, so callers handle it
 * like any failed reply. For requests whose redirects Qt follows, it also takes over the decision
 * on each hop and asks the same policy again. The cloud client is held to one https origin, while
 * the user interface may load https, qrc and data URLs but no font files over https.
 */
#include "core/network/AllowedAddresses.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace corvane::core {

namespace {

const QString HTTPS = QStringLiteral("https");

bool isFontFile(const QUrl& url)
{
    // Only the path is tested, in lower case, so "A.TTF" counts as a font and a query after the
    // file name does not hide the ending.
    const QString path = url.path().toLower();
    for (const QLatin1String extension :
         { QLatin1String(".ttf"), QLatin1String(".otf"), QLatin1String(".woff"), QLatin1String(".woff2") }) {
        if (path.endsWith(extension))
            return true;
    }
    return false;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    // A missing port counts as 443, so an https URL without a port matches the same host with :443
    // but not with :8443.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

// The answer to a refused request: nothing was sent, and the reply finishes with
// ContentAccessDenied on a later turn of the event loop, as a real reply's end would come.
class DeniedReply final : public QNetworkReply
{
public:
    DeniedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        // The error is set during construction, so a caller that checks `error()` right away
        // already sees the refusal.
        setError(ContentAccessDenied, QStringLiteral("The program's network policy does not allow this address"));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Queued so that the caller can connect to the reply's signals before they are emitted.
        QMetaObject::invokeMethod(this, &DeniedReply::finishRefused, Qt::QueuedConnection);
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

private:
    void finishRefused()
    {
        // Set before the signals, so that a slot asking `isFinished()` gets true.
        setFinished(true);
        emit errorOccurred(ContentAccessDenied);
        emit finished();
    }
};

} // namespace

AllowedAddresses AllowedAddresses::CloudClient(QUrl apiBaseUrl)
{
    return AllowedAddresses(Kind::CloudClient, std::move(apiBaseUrl));
}

AllowedAddresses AllowedAddresses::UserInterface()
{
    return AllowedAddresses(Kind::UserInterface, {});
}

bool AllowedAddresses::allows(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (m_kind == Kind::CloudClient) {
        // A base URL that is not https refuses every request. The path plays no part: any path on
        // the allowed origin passes.
        return scheme == HTTPS && !url.host().isEmpty() && m_origin.scheme() == HTTPS && sameOrigin(url, m_origin);
    }
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
        return true;
    return scheme == HTTPS && !url.host().isEmpty() && !isFontFile(url);
}

RestrictedNetworkAccessManager::RestrictedNetworkAccessManager(AllowedAddresses access, QObject* parent)
    : QNetworkAccessManager(parent)
    , m_access(std::move(access))
{
}

QNetworkReply* RestrictedNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                             QIODevice* outgoingData)
{
    if (!m_access.allows(request.url()))
        return new DeniedReply(operation, request, this);

    const QVariant asked = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    // A policy set on the request wins over the manager's own.
    const auto policy
        = asked.isValid() ? static_cast<QNetworkRequest::RedirectPolicy>(asked.toInt()) : redirectPolicy();
    // Under the manual policy Qt follows no redirect; a caller that requests the target through
    // this manager comes back through `createRequest` and its check.
    if (policy == QNetworkRequest::ManualRedirectPolicy)
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);

    // Qt follows redirects inside the reply, past createRequest, so each hop is checked here.
    QNetworkRequest verified(request);
    // With this policy Qt waits at each redirect for `redirectAllowed`, which gives the handler
    // below its say before the next address is contacted.
    verified.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, verified, outgoingData);
    const QUrl original = request.url();
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, policy, original](const QUrl& target) {
        // Replacing the policy switched off Qt's own same-origin test, so it is repeated here for
        // requests that asked for it. Each hop is compared with the first URL, not with the hop
        // before it.
        const bool allowed = m_access.allows(target)
            && (policy != QNetworkRequest::SameOriginRedirectPolicy || sameOrigin(target, original));
        if (allowed)
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

} // namespace corvane::core
