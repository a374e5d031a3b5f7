#include "shell/platform/DesktopLinks.h"
