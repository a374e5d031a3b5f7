#include "shell/tray/Tray.h"
