#pragma once

// The human-readable report of one scanned input. It names the overall action and, per detection,
// the category, severity, action, description, match count and positions; it never prints the
// matched text itself.
//
// **Example**:
//   notes.txt: BLOCK, 2 detections
//     SECRET_TOKEN CRITICAL BLOCK, 1 match at 10-61: OpenAI API key detected
//     EMAIL LOW ALLOW, 2 matches at 0-17 40-57: Email address detected

#include "engine/records/Records.h"

#include <string>
#include <string_view>

namespace corvane::tools {

std::string textReport(std::string_view path, const records::ScanResult& result);

} // namespace corvane::tools
