#pragma once

// The cloud client's limits for tests: small enough to reach quickly (the defaults are the same
// code with larger numbers). The time limit is short only for a case that means to reach it;
// elsewhere it is long, so that a slow machine (a sanitizer build) never reaches it instead.

#include "core/cloud/CloudClient.h"

#include <chrono>

namespace corvane::test {

inline core::CloudLimits cloudTestLimits(bool shortTimeout = false)
{
    core::CloudLimits limits;
    limits.maxBodyBytes = 64 * 1024;
    limits.timeout = std::chrono::milliseconds(shortTimeout ? 1500 : 15000);
    limits.maxRedirects = 3;
    return limits;
}

} // namespace corvane::test
