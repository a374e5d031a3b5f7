#pragma once

// The program's one network policy, enforced by the network access manager everything fetches through.
//
// - Access::CloudClient(origin): https requests to that exact origin (scheme, host and port) only.
// - Access::UserInterface(): the program's own embedded resources (qrc:), data: addresses and any
//   https: address (images); never http:, file: or another scheme, and never a font file (.ttf,
//   .otf, .woff, .woff2) from the network: the program's fonts are embedded.
// - A refused request sends nothing: its reply finishes on a later turn of the event loop with
//   QNetworkReply::ContentAccessDenied. Redirects are checked against the same policy (a refused
//   redirect aborts the reply); a request with the manual redirect policy leaves following them
//   to its caller, whose next request is checked in turn.

#include <QNetworkAccessManager>
#include <QUrl>

namespace corvane::core {

class Access
{
public:
    static Access CloudClient(QUrl apiBaseUrl);
    static Access UserInterface();

    bool allows(const QUrl& url) const;

private:
    enum class Kind { CloudClient, UserInterface };
    Access(Kind kind, QUrl origin)
        : m_kind(kind)
        , m_origin(std::move(origin))
    {
    }

    Kind m_kind;
    QUrl m_origin; // CloudClient only
};

class PolicyNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit PolicyNetworkAccessManager(Access access, QObject* parent = nullptr);

    bool allows(const QUrl& url) const { return m_access.allows(url); }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    Access m_access;
};

} // namespace corvane::core
