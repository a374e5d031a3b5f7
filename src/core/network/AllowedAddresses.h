#pragma once

// The addresses the program may fetch, enforced by the network access manager everything fetches through.
//
// - AllowedAddresses::CloudClient(origin): https requests to that exact origin (scheme, host and port) only.
// - AllowedAddresses::UserInterface(): the program's own embedded resources (qrc:), data: addresses and any
//   https: address (images); never http:, file: or another scheme, and never a font file (.ttf,
//   .otf, .woff, .woff2) from the network: the program's fonts are embedded.
// - A refused request sends nothing: its reply finishes on a later turn of the event loop with
//   QNetworkReply::ContentAccessDenied. Redirects are checked against the same addresses (a refused
//   redirect aborts the reply); a request with the manual redirect policy leaves following them
//   to its caller, whose next request is checked in turn.

#include <QNetworkAccessManager>
#include <QUrl>

namespace corvane::core {

class AllowedAddresses
{
public:
    static AllowedAddresses CloudClient(QUrl apiBaseUrl);
    static AllowedAddresses UserInterface();

    bool allows(const QUrl& url) const;

private:
    enum class Kind { CloudClient, UserInterface };
    AllowedAddresses(Kind kind, QUrl origin)
        : m_kind(kind)
        , m_origin(std::move(origin))
    {
    }

    Kind m_kind;
    QUrl m_origin; // CloudClient only
};

class RestrictedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit RestrictedNetworkAccessManager(AllowedAddresses access, QObject* parent = nullptr);

    bool allows(const QUrl& url) const { return m_access.allows(url); }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    AllowedAddresses m_access;
};

} // namespace corvane::core
