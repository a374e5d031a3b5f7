#pragma once

// QmlErrorLog: the QML engine's recent errors and warnings, so that the error boundary can show why
// a page could not be drawn. It keeps the last few only; `take` empties it.

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

class QmlErrorLog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The engine makes its error log.")

public:
    static constexpr qsizetype KEPT = 50;

    // Owned by the engine; records everything the engine reports from now on.
    explicit QmlErrorLog(QQmlEngine& engine);

    // The errors recorded since the last call, one per line, oldest first.
    Q_INVOKABLE QString take();

private:
    QStringList m_errors;
};

} // namespace corvane::ui
