/*
 * Picks Qt's clipboard for any session, with no hand-over at quit.
 */
#include "shell/platform/clipboard/SystemClipboard.h"
#include "shell/platform/clipboard/qt/QtClipboard.h"

namespace corvane::shell {

SystemClipboard openSystemClipboard()
{
    return { std::make_unique<QtClipboard>(), {}, {} };
}

} // namespace corvane::shell
