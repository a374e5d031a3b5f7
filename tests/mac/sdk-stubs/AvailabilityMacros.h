/*
 * Gives the older MAC_OS_X_ version macros the values that Availability.h sets.
 */
#pragma once

// See Availability.h.

#include <Availability.h>

#define MAC_OS_X_VERSION_MIN_REQUIRED __MAC_OS_X_VERSION_MIN_REQUIRED
#define MAC_OS_X_VERSION_MAX_ALLOWED __MAC_OS_X_VERSION_MAX_ALLOWED
