#pragma once

// Values the tests write often: a JSON object from its text, a failure from its message.

#include "core/async/Outcome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace corvane::test {

// The object `json` spells; an empty object when it spells none.
inline QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline core::Failure failure(const QString& message)
{
    return core::Failure::error(message);
}

inline core::Failure failure(const char* message)
{
    return failure(QString::fromUtf8(message));
}

} // namespace corvane::test
