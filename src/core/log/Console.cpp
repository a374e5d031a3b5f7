/*
 * Prints failures through Qt's critical message channel; noquote keeps QDebug from quoting and
 * escaping the strings.
 */
#include "core/log/Console.h"

#include <QDebug>

namespace corvane::core {

void logError(QStringView prefix, const Failure& failure)
{
    qCritical().noquote() << prefix.toString() << failure.toString();
}

void logError(const Failure& failure)
{
    qCritical().noquote() << failure.toString();
}

} // namespace corvane::core
