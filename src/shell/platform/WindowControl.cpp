#include "shell/platform/WindowControl.h"
