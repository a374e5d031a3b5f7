/*
 * Builds each manager with the user interface's access and the parent Qt passes in.
 */
#include "ui/PolicyNetworkFactory.h"

#include "core/network/NetworkPolicy.h"

namespace corvane::ui {

QNetworkAccessManager* PolicyNetworkFactory::create(QObject* parent)
{
    return new core::PolicyNetworkAccessManager(core::Access::UserInterface(), parent);
}

} // namespace corvane::ui
