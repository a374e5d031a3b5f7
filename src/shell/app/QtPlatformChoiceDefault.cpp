#include "shell/app/QtPlatformChoice.h"

namespace corvane::shell {

// Elsewhere Qt's own choice of platform serves the clipboard connection.
void chooseQtPlatform() { }

} // namespace corvane::shell
