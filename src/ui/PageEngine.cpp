#include "ui/PageEngine.h"

#include "ui/assets/Assets.h"

namespace corvane::ui {

QmlErrorLog* preparePageEngine(QQmlEngine& engine)
{
    // The module lives under this prefix in the resources; Qt 6.4 does not search it by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("lucide"), new LucideIconProvider); // the engine owns it
    return new QmlErrorLog(engine);                                            // and this
}

} // namespace corvane::ui
