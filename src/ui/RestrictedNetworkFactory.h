#pragma once

// RestrictedNetworkFactory: gives the QML engine network access managers bound by the user interface's
// allowed addresses (embedded resources, data: and https: images; no fonts from the network). The
// engine may call it from its loader threads; it keeps no state.

#include <QQmlNetworkAccessManagerFactory>

namespace corvane::ui {

class RestrictedNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace corvane::ui
