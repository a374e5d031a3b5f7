/*
 * Each create() call builds a new manager from the UserInterface() addresses and hands it the
 * given parent.
 */
#include "ui/RestrictedNetworkFactory.h"

#include "core/network/AllowedAddresses.h"

namespace corvane::ui {

QNetworkAccessManager* RestrictedNetworkFactory::create(QObject* parent)
{
    return new core::RestrictedNetworkAccessManager(core::AllowedAddresses::UserInterface(), parent);
}

} // namespace corvane::ui
