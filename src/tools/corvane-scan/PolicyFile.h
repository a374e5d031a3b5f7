#pragma once

// The policy file of corvane-scan: a JSON object with optional `rules` and `allowlist` arrays (a
// connect response's `policy` object or a stored `config` record serves as it is). Without a
// `rules` array the default rules apply; without an `allowlist` array the allowlist is empty.

#include "engine/records/Records.h"

#include <string>
#include <vector>

namespace corvane::tools {

struct Policy
{
    std::vector<records::Rule> rules;
    std::vector<records::AllowlistEntry> allowlist;
};

// The default policy: DEFAULT_RULES and an empty allowlist.
Policy defaultPolicy();

// Reads `path` into `out`. On failure returns false with a one-line reason in `error`.
bool loadPolicy(const std::string& path, Policy* out, std::string* error);

} // namespace corvane::tools
