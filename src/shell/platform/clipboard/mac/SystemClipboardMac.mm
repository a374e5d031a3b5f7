#include "shell/platform/clipboard/BackendClipboard.h"
#include "shell/platform/clipboard/SystemClipboard.h"
#include "shell/platform/clipboard/mac/MacPasteboard.h"

namespace corvane::shell {

SystemClipboard openSystemClipboard()
{
    return { std::make_unique<BackendClipboard>(std::make_unique<MacPasteboard>()), {}, {} };
}

} // namespace corvane::shell
