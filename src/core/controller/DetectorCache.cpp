#include "core/controller/DetectorCache.h"

#include "core/log/Console.h"

#include <QString>

namespace corvane::core {

std::shared_ptr<const detect::Detector> DetectorCache::detectorFor(std::vector<records::Rule> rules,
                                                                   std::vector<records::AllowlistEntry> allowlist,
                                                                   detect::DetectorOptions options)
{
    if (!m_detector || m_detector->rules() != rules || m_detector->allowlist() != allowlist
        || m_detector->options() != options)
        m_detector
            = std::make_shared<const detect::Detector>(std::move(rules), std::move(allowlist), &logProblem, options);
    return m_detector;
}

void DetectorCache::logProblem(const detect::PatternProblem& problem)
{
    using Kind = detect::PatternProblem::Kind;
    const QString position = QString::number(problem.index + 1);
    const bool rule = problem.source == detect::PatternProblem::Source::Rule;
    const std::u16string_view text = problem.category.text();
    const QString category = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const QString subject
        = rule ? QStringLiteral("rule %1 (%2)").arg(position, category) : QStringLiteral("entry %1").arg(position);
    QString what;
    switch (problem.kind) {
    case Kind::DoesNotCompile:
        what = QStringLiteral("does not compile");
        break;
    case Kind::BeyondLimits:
        what = QStringLiteral("is beyond the patterns a policy may hold and was not compiled");
        break;
    case Kind::GaveUp:
        what = rule ? QStringLiteral("ran out of its time in a scan and found nothing")
                    : QStringLiteral("ran out of its time in a scan and accepted nothing more");
        break;
    }
    logError(rule ? u"Custom rule skipped:" : u"Allowlist entry skipped:", Failure::error(subject + u' ' + what));
}

} // namespace corvane::core
