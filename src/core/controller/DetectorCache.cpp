/*
 * Builds a detector when the lists or options differ from those of the kept one and otherwise
 * returns the kept one. Problems with patterns go to the console through `logProblem`, which the
 * new detector receives as its callback.
 */
#include "core/controller/DetectorCache.h"

#include "core/log/Console.h"

#include <QString>

namespace corvane::core {

std::shared_ptr<const detect::Detector> DetectorCache::detectorFor(std::vector<records::Rule> rules,
                                                                   std::vector<records::AllowlistEntry> allowlist,
                                                                   detect::DetectorOptions options)
{
    // The kept detector is the only record of the last inputs, so the arguments are compared with
    // what it reports.
    if (!m_detector || m_detector->rules() != rules || m_detector->allowlist() != allowlist
        || m_detector->options() != options)
        m_detector
            = std::make_shared<const detect::Detector>(std::move(rules), std::move(allowlist), &logProblem, options);
    return m_detector;
}

void DetectorCache::logProblem(const detect::PatternProblem& problem)
{
    const bool rule = problem.source == detect::PatternProblem::Source::Rule;
    logError(rule ? u"Custom rule skipped:" : u"Allowlist entry skipped:",
             Failure::error(QString::fromStdU16String(detect::describe(problem))));
}

} // namespace corvane::core
