#pragma once

// What an engine needs to draw the pages: the module's import path, the icon provider, and the
// address of the window's root.

#include "ui/QmlErrorLog.h"

#include <QQmlEngine>
#include <QUrl>

namespace corvane::ui {

inline const QUrl ROOT_URL { QStringLiteral("qrc:/qt/qml/Corvane/qml/Root.qml") };

// Makes `import Corvane` resolve to the embedded module and adds "image://lucide". The fonts are
// the application's (registerFonts), not the engine's. Yields the engine's error log, which the
// root needs as its `errorLog`.
QmlErrorLog* preparePageEngine(QQmlEngine& engine);

} // namespace corvane::ui
