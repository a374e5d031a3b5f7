#include "shell/platform/TrayNotifications.h"
