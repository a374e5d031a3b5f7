#pragma once

// Console error lines: a fixed prefix ending in a colon, followed by the failure ("Clipboard monitor
// error: Error: The clipboard holds no text"). There is no log file and no log level. A Failure
// never carries clipboard text, matched text or a credential, so neither does a line.

#include "core/async/Outcome.h"

#include <QStringView>

namespace corvane::core {

void logError(QStringView prefix, const Failure& failure);
// The failure alone, for the failures that have no prefix of their own.
void logError(const Failure& failure);

} // namespace corvane::core
