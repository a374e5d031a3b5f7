#include "shell/window/MainWindow.h"
