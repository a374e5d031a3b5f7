// The detector's time budget per scan, its compiled patterns kept between scans, and the problems
// it reports once.

#include "engine/detect/DetectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using detect::PatternProblem;
using records::Action;
using records::AllowlistEntry;
using records::Category;
using records::Detection;
using records::MatchType;
using records::Rule;
using records::ScanResult;
using records::Severity;
using testing::rule;

// Nested and overlapping quantifiers that backtrack for a very long time over the runs of
// hostileText(); none of them can match "ticket-4711" or the text's e-mail address.
// clang-format off
constexpr std::array<std::u16string_view, 8> HOSTILE_SOURCES { {
    u"(a+)+$", u"(a|a)*b", u"(a|aa)+c", u"(x+x+)+y", u"(?:a*)*b", u"(.*a){12}", u"^(\\w+\\s?)*$", u"(\\d+)*x",
} };
// clang-format on

// Ordinary words between long runs of the units the hostile sources choke on, an e-mail address
// whose local part is such a run (so the allowlist is asked about it), a key and a ticket number.
std::u16string hostileText()
{
    std::u16string text;
    for (int i = 0; i < 8; ++i) {
        text.append(1500, u'a').append(u"! ");
        text.append(1500, u'x').append(u"! ");
        text.append(1500, u'7').append(u"! ");
        for (int k = 0; k < 60; ++k)
            text.append(u"lorem ipsum ");
    }
    text.append(2000, u'a').append(u"@mail.yz key AKIAIOSFODNN7EXAMPLE ticket-4711 done");
    return text;
}

Rule customRule(records::CategoryValue category, std::u16string_view source)
{
    return rule(category, Severity::HIGH, Action::WARN, std::u16string(source));
}

std::vector<Detection> builtInDetections(const ScanResult& result)
{
    std::vector<Detection> builtIn;
    for (const Detection& detection : result.detections)
        if (detection.category != Category::CUSTOM && detection.category != Category::SOURCE_CODE)
            builtIn.push_back(detection);
    return builtIn;
}

// Fifty hostile custom patterns (an ordinary one after the first twenty) and twenty hostile REGEX
// entries: every scan ends, the built-in rows keep every result and the ordinary pattern finds its
// match, in the first scan and in the later ones.
TEST(DetectorBudget, HostilePolicyNeitherStallsTheScanNorStarvesTheOthers)
{
    std::vector<Rule> rules = records::DEFAULT_RULES;
    for (size_t i = 0; i < 50; ++i) {
        if (i == 20)
            rules.push_back(customRule(Category::SOURCE_CODE, u"ticket-\\d{4}"));
        rules.push_back(customRule(Category::CUSTOM, HOSTILE_SOURCES[i % HOSTILE_SOURCES.size()]));
    }
    // The first five sources accept none of the built-in matches (neither a key, a digit run nor the
    // e-mail address), so every built-in result must stay.
    std::vector<AllowlistEntry> allowlist;
    for (size_t i = 0; i < 20; ++i)
        allowlist.push_back({ std::u16string(HOSTILE_SOURCES[i % 5]), MatchType::REGEX });

    const std::u16string text = hostileText();
    const ScanResult defaults = testing::scanDefault(text);
    ASSERT_GE(defaults.detections.size(), 2u); // the e-mail address and the key among them

    const detect::Detector detector(rules, allowlist);
    for (int scan = 0; scan < 3; ++scan) {
        const auto began = std::chrono::steady_clock::now();
        const ScanResult result = detector.scan(text);
        const auto took = std::chrono::steady_clock::now() - began;

        // (Compared as a whole: the detections hold thousands of matches, too many to print.)
        EXPECT_TRUE(builtInDetections(result) == defaults.detections) << "scan " << scan;
        const auto ordinary
            = std::find_if(result.detections.begin(), result.detections.end(),
                           [](const Detection& detection) { return detection.category == Category::SOURCE_CODE; });
        ASSERT_NE(ordinary, result.detections.end()) << "scan " << scan;
        ASSERT_EQ(ordinary->matches.size(), 1u);
        EXPECT_EQ(ordinary->matches[0].text, u"ticket-4711");
        // Without one budget per scan this policy takes seconds; the margin is for a loaded machine.
        if (scan > 0) { // the first scan also compiles the policy
            EXPECT_LT(took, std::chrono::seconds(1)) << "scan " << scan;
        }
    }
}

struct Reports
{
    std::mutex mutex;
    std::vector<PatternProblem> problems;

    detect::ProblemReporter reporter()
    {
        return [this](const PatternProblem& problem) {
            const std::lock_guard lock(mutex);
            problems.push_back(problem);
        };
    }
};

TEST(DetectorBudget, EachProblemIsReportedOncePerDetector)
{
    // Forty x's after an 'a' and before "@mail.yz": the hostile rule and entry give up on them.
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"a" + std::u16string(4000, u'x') + u"@mail.yz ";
    const std::vector<Rule> rules {
        rule(Category::EMAIL, Severity::LOW, Action::ALLOW),
        customRule(Category::CUSTOM, u"a{2,1}"),
        customRule(records::CategoryValue::fromText(u"PROJECT"), u"(x+x+)+y"),
        customRule(Category::CUSTOM, u"mail"),
    };
    const std::vector<AllowlistEntry> allowlist { { u"(?<n", MatchType::REGEX }, { u"(x+x+)+y", MatchType::REGEX } };

    Reports reports;
    const detect::Detector detector(rules, allowlist, reports.reporter());
    for (int scan = 0; scan < 3; ++scan) {
        const ScanResult result = detector.scan(text);
        ASSERT_EQ(result.detections.size(), 2u);
        EXPECT_EQ(result.detections[0].matches.size(), 20u); // no e-mail address lost to the entry
        EXPECT_EQ(result.detections[1].matches.size(), 20u);
    }
    const std::vector<PatternProblem> expected {
        { PatternProblem::Kind::DoesNotCompile, PatternProblem::Source::Rule, 1, Category::CUSTOM },
        { PatternProblem::Kind::DoesNotCompile, PatternProblem::Source::AllowlistEntry, 0, {} },
        { PatternProblem::Kind::GaveUp, PatternProblem::Source::AllowlistEntry, 1, {} },
        { PatternProblem::Kind::GaveUp, PatternProblem::Source::Rule, 2, records::CategoryValue::fromText(u"PROJECT") },
    };
    EXPECT_EQ(reports.problems, expected);

    // A detector for the same policy is a new one: it reports again.
    detect::Detector(rules, allowlist, reports.reporter()).scan(text);
    EXPECT_EQ(reports.problems.size(), 2 * expected.size());
}

// A policy past its limits: the patterns beyond MAX_POLICY_PATTERNS distinct sources, or one
// longer than MAX_PATTERN_LENGTH, are skipped and reported once; the ones within still detect, and
// compiling a policy of ten thousand rules, a megabyte-long pattern or a counted repeat of millions
// stays cheap (the margin is for a loaded machine: unbounded, these took seconds).
TEST(DetectorBudget, PoliciesBeyondTheirLimitsCompileWhatFitsAndSkipTheRest)
{
    std::vector<Rule> rules { customRule(Category::CUSTOM, u"(){36666666}q"),
                              customRule(Category::CUSTOM, std::u16string(1 << 20, u'x')),
                              customRule(Category::SOURCE_CODE, u"ticket-\\d{4}") };
    for (size_t i = 0; rules.size() < 10'000; ++i) {
        const std::string count = std::to_string(i + 1);
        rules.push_back(customRule(Category::CUSTOM,
                                   u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u"_\\d{"
                                       + std::u16string(count.begin(), count.end()) + u"}"));
    }
    Reports reports;
    const detect::Detector detector(rules, {}, reports.reporter());
    const auto began = std::chrono::steady_clock::now();
    detector.compile();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));

    const ScanResult result = detector.scan(u"q ticket-4711 worda_7 wordb_77");
    std::vector<std::u16string> found;
    for (const Detection& detection : result.detections)
        for (const auto& match : detection.matches)
            found.push_back(match.text);
    EXPECT_EQ(found, (std::vector<std::u16string> { u"q", u"ticket-4711", u"worda_7", u"wordb_77" }));

    ASSERT_EQ(reports.problems.size(), rules.size() - detect::MAX_POLICY_PATTERNS + 1);
    EXPECT_EQ(
        reports.problems[0],
        (PatternProblem { PatternProblem::Kind::DoesNotCompile, PatternProblem::Source::Rule, 1, Category::CUSTOM }));
    // Rule 1 took a place among the sources though it did not compile: the limit counts what was tried.
    EXPECT_EQ(reports.problems[1],
              (PatternProblem { PatternProblem::Kind::BeyondLimits, PatternProblem::Source::Rule,
                                detect::MAX_POLICY_PATTERNS, Category::CUSTOM }));
}

// One detector scanned from several threads at once (the first scan compiles its patterns) gives
// each of them the result a detector of its own gives.
TEST(DetectorBudget, SharedDetectorScansOnSeveralThreadsAtOnce)
{
    const std::vector<Rule> rules { customRule(Category::CUSTOM, u"ticket-\\d+"),
                                    rule(Category::EMAIL, Severity::LOW, Action::ALLOW) };
    const std::vector<AllowlistEntry> allowlist { { u"^b@", MatchType::REGEX } };
    const std::u16string text = u"ticket-1 a@c.io b@c.io ticket-22";
    const ScanResult expected = detect::Detector(rules, allowlist).scan(text);
    ASSERT_EQ(expected.detections.size(), 2u);

    const detect::Detector shared(rules, allowlist);
    std::vector<ScanResult> results(4);
    std::vector<std::thread> threads;
    for (ScanResult& result : results)
        threads.emplace_back([&] { result = shared.scan(text); });
    for (std::thread& thread : threads)
        thread.join();
    for (const ScanResult& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace
} // namespace corvane

namespace corvane::detect {

inline void PrintTo(const PatternProblem& problem, std::ostream* os)
{
    static constexpr const char* KINDS[] = { "does not compile: ", "beyond limits: ", "gave up: " };
    *os << KINDS[static_cast<size_t>(problem.kind)]
        << (problem.source == PatternProblem::Source::Rule ? "rule " : "entry ") << problem.index << " "
        << testing::printable(problem.category.text());
}

} // namespace corvane::detect
