#pragma once

// DetectorCache: keeps the Detector of the policy in force, so that its custom patterns and REGEX
// allowlist entries compile once per policy instead of once per scan, and a pattern's problems
// reach the console once per policy.
//
// - `detectorFor` hands out the kept detector while the lists and options equal the ones it was built
//   from, and builds (and keeps) a new one when they differ; comparing the lists is cheap beside
//   compiling.
// - A handed-out detector is immutable and shared: a scan in flight keeps the one it began with.
// - Console lines name a rule or entry by its position in the list (from 1) and a rule by its
//   category, never by its pattern: "Custom rule skipped: Error: rule 3 (CUSTOM) does not compile".

#include "engine/detect/Detector.h"

#include <memory>
#include <vector>

namespace corvane::core {

class DetectorCache
{
public:
    std::shared_ptr<const detect::Detector> detectorFor(std::vector<records::Rule> rules,
                                                        std::vector<records::AllowlistEntry> allowlist,
                                                        detect::DetectorOptions options = {});

    // Writes one console line for a problem of a custom pattern or a REGEX allowlist entry.
    static void logProblem(const detect::PatternProblem& problem);

private:
    std::shared_ptr<const detect::Detector> m_detector;
};

} // namespace corvane::core
