/*
 * Collects the engine's warnings through a signal connection and hands them out as text, emptied
 * on each take.
 */
#include "ui/QmlErrorLog.h"

#include <QQmlError>

namespace corvane::ui {

QmlErrorLog::QmlErrorLog(QQmlEngine& engine)
    : QObject(&engine)
{
    connect(&engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            m_errors.append(error.toString());
        // With 53 entries, the oldest three go.
        if (m_errors.size() > KEPT)
            m_errors.remove(0, m_errors.size() - KEPT);
    });
}

QString QmlErrorLog::take()
{
    const QString errors = m_errors.join(u'\n');
    m_errors.clear();
    return errors;
}

} // namespace corvane::ui
