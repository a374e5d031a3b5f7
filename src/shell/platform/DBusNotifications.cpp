#include "shell/platform/DBusNotifications.h"
