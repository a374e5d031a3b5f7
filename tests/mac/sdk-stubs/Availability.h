#pragma once

// The deployment-target macros of Apple's SDK that Qt's headers read, taken from what clang defines
// for the -target's minimum version. See README.md.

#define __MAC_OS_X_VERSION_MIN_REQUIRED __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__
#define __MAC_OS_X_VERSION_MAX_ALLOWED 150400
