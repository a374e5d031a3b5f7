#include "shell/platform/clipboard/SystemClipboard.h"
#include "shell/platform/clipboard/mac/MacClipboard.h"

namespace corvane::shell {

SystemClipboard openSystemClipboard()
{
    return { std::make_unique<MacClipboard>(), {}, {} };
}

} // namespace corvane::shell
