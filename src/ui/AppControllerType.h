#pragma once

// The controller as a type of the pages' module: the root takes a typed `controller` and reads its
// route's name (`routeName`). The controller belongs to the core, which knows nothing of QML, so
// it is registered from here.

#include "core/controller/AppController.h"

#include <QtQml/qqml.h>

namespace corvane::ui {

struct AppControllerType
{
    Q_GADGET
    QML_FOREIGN(corvane::core::AppController)
    QML_NAMED_ELEMENT(AppController)
    QML_UNCREATABLE("The program makes the controller; the window's root is given it.")
};

} // namespace corvane::ui
