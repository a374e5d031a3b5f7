#include "core/platform/PermissionGuard.h"
