/*
 * Picks Qt's clipboard unconditionally, with nothing to hand over at quit.
 */
#include "shell/platform/QtClipboard.h"
#include "shell/platform/clipboard/SystemClipboard.h"

namespace corvane::shell {

SystemClipboard openSystemClipboard()
{
    return { std::make_unique<QtClipboard>(), {}, {} };
}

} // namespace corvane::shell
