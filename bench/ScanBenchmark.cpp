// corvane-bench: scan times over the benchmark corpus.
//
//   Detector/<text>        a full scan under the default rules (fresh detector per scan)
//   PreciseDetector/<text> the same with Precise Detection on
//   Rows/<text>            the 29 catalogue rows through Regex::findAll with one shared TextIndex
//   Custom/<label>         a hostile custom pattern alone, bounded and case-insensitive, over its text
//   CustomScan/<label>     a full scan under the default rules plus that pattern as a CUSTOM rule, with a
//                          kept detector (compiled once, as the application keeps it)
//   Policy/<policy>/<text> a full scan under the default rules plus a policy of many hostile custom
//                          patterns and REGEX allowlist entries, with a kept detector (compiled once)
//   CustomPolicy/<file>/<text>
//                          a full scan under a policy file's rules and allowlist (as corvane-scan reads
//                          it) over every realistic text, with a kept detector; only for the files
//                          named in CORVANE_BENCH_POLICIES (colon-separated), e.g. policies written by
//                          `node bench/policies.js --rules 140 --out policy-140.json`
//
// Counters: `units` (text length), `matches`, and for custom patterns `gave_up` (1 when the bounded
// evaluation ran out of its limits and the rule contributed nothing; for a policy, how many rules and
// entries gave up at least once). Policy scans are timed on the wall clock and also report the
// slowest scan (`max_ms`); policy files also report their compile (`compile_ms`), and their
// `gave_up` counts the rules and entries that gave up in any scan so far with that policy's kept
// detector (each is reported once). Times are per scan.

#include "bench/HostilePatterns.h"
#include "bench/RowScanner.h"
#include "bench/TextCorpus.h"

#include "core/json/PolicyJson.h"
#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"
#include "engine/regex/Regex.h"
#include "engine/regex/TextIndex.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace corvane;

// Texts are built on first use, so a filtered run only builds what it times.
const std::u16string& corpusText(const std::string& name)
{
    static std::map<std::string, std::u16string> cache;
    auto found = cache.find(name);
    if (found == cache.end())
        found = cache.emplace(name, bench::TextCorpus::find(name)->make()).first;
    return found->second;
}

size_t countMatches(const records::ScanResult& result)
{
    size_t matches = 0;
    for (const records::Detection& detection : result.detections)
        matches += detection.matches.size();
    return matches;
}

void detectorScan(benchmark::State& state, const std::string& name, bool precise)
{
    const std::u16string& text = corpusText(name);
    size_t matches = 0;
    for (auto _ : state) {
        detect::Detector detector(records::DEFAULT_RULES, {}, {}, { .precise = precise });
        records::ScanResult result = detector.scan(text);
        matches = countMatches(result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
}

void rowsScan(benchmark::State& state, const std::string& name)
{
    const std::u16string& text = corpusText(name);
    size_t matches = 0;
    for (auto _ : state) {
        matches = bench::RowScanner::scanAll(text);
        benchmark::DoNotOptimize(matches);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
}

void customPattern(benchmark::State& state, const bench::HostilePattern& hostile)
{
    const std::u16string& text = corpusText(std::string(hostile.text));
    // Compiled once, as a kept detector compiles it.
    const regex::Regex pattern = regex::Regex::compile(hostile.source, { .ignoreCase = true, .bounded = true });
    regex::MatchList found;
    for (auto _ : state) {
        regex::TextIndex index(text);
        found = pattern.findAll(text, &index);
        benchmark::DoNotOptimize(found);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(found.spans.size());
    state.counters["gave_up"] = found.failed ? 1 : 0;
}

void customScan(benchmark::State& state, const bench::HostilePattern& hostile)
{
    const std::u16string& text = corpusText(std::string(hostile.text));
    std::vector<records::Rule> rules = records::DEFAULT_RULES;
    rules.push_back(records::Rule { .category = records::Category::CUSTOM,
                                    .severity = records::Severity::HIGH,
                                    .action = records::Action::WARN,
                                    .pattern = std::u16string(hostile.source),
                                    .enabled = true });
    const detect::Detector detector(rules, {});
    detector.scan(u"compiles the pattern before anything is timed");
    size_t matches = 0;
    for (auto _ : state) {
        records::ScanResult result = detector.scan(text);
        matches = countMatches(result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
}

// Texts for the hostile policies, built from the runs their patterns choke on.
std::u16string repeatedTo(std::u16string_view piece)
{
    std::u16string text;
    text.reserve(bench::TextCorpus::FULL_TEXT_UNITS + piece.size());
    while (text.size() < bench::TextCorpus::FULL_TEXT_UNITS)
        text.append(piece);
    text.resize(bench::TextCorpus::FULL_TEXT_UNITS);
    return text;
}

const std::u16string& policyText(const std::string& name)
{
    static std::map<std::string, std::u16string> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    std::u16string text;
    if (name == "ab_repeat") {
        text = repeatedTo(u"ab");
    } else if (name == "mixed_runs") {
        // Runs of every kind the policy's patterns backtrack over, then an ordinary word.
        std::u16string piece;
        for (const char16_t unit : { u'a', u'x', u'7' })
            piece.append(600, unit).append(u"!");
        piece.append(repeatedTo(u"ab").substr(0, 600)).append(u" word ");
        for (int i = 0; i < 40; ++i)
            piece.append(u"lorem ");
        text = repeatedTo(piece + u"ticket-4711 ");
    } else {
        text = corpusText(name);
    }
    return cache.emplace(name, std::move(text)).first->second;
}

struct HostilePolicy
{
    std::string label;
    size_t patterns;     // hostile custom patterns, cycling through HOSTILE_POLICY_SOURCES
    size_t regexEntries; // hostile REGEX allowlist entries, the same way
    bool ordinaryLast;   // an ordinary custom pattern after the hostile ones
};

void policyScan(benchmark::State& state, const HostilePolicy& hostile, const std::string& textName)
{
    const std::u16string& text = policyText(textName);
    std::vector<records::Rule> rules = records::DEFAULT_RULES;
    auto source = [](size_t i) {
        return std::u16string(bench::HOSTILE_POLICY_SOURCES[i % bench::HOSTILE_POLICY_SOURCES.size()]);
    };
    for (size_t i = 0; i < hostile.patterns; ++i)
        rules.push_back(records::Rule { .category = records::Category::CUSTOM,
                                        .severity = records::Severity::HIGH,
                                        .action = records::Action::WARN,
                                        .pattern = source(i),
                                        .enabled = true });
    if (hostile.ordinaryLast)
        rules.push_back(records::Rule { .category = records::Category::SOURCE_CODE,
                                        .severity = records::Severity::HIGH,
                                        .action = records::Action::WARN,
                                        .pattern = u"ticket-\\d{4}",
                                        .enabled = true });
    std::vector<records::AllowlistEntry> allowlist;
    // Hostile entries that accept none of the ordinary pattern's matches ("ticket-4711").
    static constexpr std::array<size_t, 7> ENTRY_SOURCES { 0, 1, 2, 3, 4, 6, 8 };
    for (size_t i = 0; i < hostile.regexEntries; ++i)
        allowlist.push_back({ source(ENTRY_SOURCES[i % ENTRY_SOURCES.size()]), records::MatchType::REGEX });
    std::atomic<size_t> gaveUp = 0;
    const detect::Detector detector(rules, allowlist, [&](const detect::PatternProblem&) { ++gaveUp; });
    detector.scan(u"compiles the policy before anything is timed");

    size_t matches = 0;
    bool ordinaryFound = false;
    std::chrono::steady_clock::duration slowest {};
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        records::ScanResult result = detector.scan(text);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - began);
        matches = countMatches(result);
        ordinaryFound
            = std::any_of(result.detections.begin(), result.detections.end(),
                          [](const records::Detection& d) { return d.category == records::Category::SOURCE_CODE; });
        benchmark::DoNotOptimize(result);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["gave_up"] = static_cast<double>(gaveUp.load());
    state.counters["max_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
    if (hostile.ordinaryLast)
        state.counters["ordinary_found"] = ordinaryFound ? 1 : 0;
}

struct PolicyFile
{
    std::string label; // the file's name without its directory and extension
    std::vector<records::Rule> rules;
    std::vector<records::AllowlistEntry> allowlist;
};

// The policy files named in CORVANE_BENCH_POLICIES; a file that cannot be read is named on stderr
// and left out.
std::vector<PolicyFile> policyFilesFromEnvironment()
{
    std::vector<PolicyFile> files;
    const char* list = std::getenv("CORVANE_BENCH_POLICIES");
    if (!list)
        return files;
    for (const QString& path : QString::fromLocal8Bit(list).split(u':', Qt::SkipEmptyParts)) {
        QFile file(path);
        const QJsonDocument document
            = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
        const auto rules = core::rulesFromJson(document.object().value(u"rules"));
        if (!document.isObject() || !rules) {
            std::fprintf(stderr, "corvane-bench: %s is not a policy with rules\n", qPrintable(path));
            continue;
        }
        QString label = path.section(u'/', -1);
        label = label.left(label.lastIndexOf(u'.') > 0 ? label.lastIndexOf(u'.') : label.size());
        files.push_back({ label.toStdString(), *rules,
                          core::allowlistFromJson(document.object().value(u"allowlist"))
                              .value_or(std::vector<records::AllowlistEntry> {}) });
    }
    return files;
}

// One kept detector per policy file, compiled on the first benchmark that uses it.
struct KeptDetector
{
    std::unique_ptr<detect::Detector> detector;
    std::atomic<size_t> gaveUp = 0;
    double compileMs = 0;
};

KeptDetector& keptDetector(const PolicyFile& file)
{
    static std::map<std::string, KeptDetector> detectors;
    KeptDetector& kept = detectors[file.label];
    if (!kept.detector) {
        kept.detector = std::make_unique<detect::Detector>(file.rules, file.allowlist,
                                                           [&kept](const detect::PatternProblem&) { ++kept.gaveUp; });
        const auto began = std::chrono::steady_clock::now();
        kept.detector->compile();
        kept.compileMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    }
    return kept;
}

void policyFileScan(benchmark::State& state, const PolicyFile& file, const std::string& textName)
{
    const std::u16string& text = corpusText(textName);
    KeptDetector& kept = keptDetector(file);
    size_t matches = 0;
    std::chrono::steady_clock::duration slowest {};
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        records::ScanResult result = kept.detector->scan(text);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - began);
        matches = countMatches(result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["gave_up"] = static_cast<double>(kept.gaveUp.load());
    state.counters["max_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
    state.counters["compile_ms"] = kept.compileMs;
}

void registerBenchmarks()
{
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        if (text.kind == bench::TextKind::Hostile)
            continue;
        benchmark::RegisterBenchmark(("Detector/" + text.name).c_str(), detectorScan, text.name, false)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        if (text.kind == bench::TextKind::Hostile)
            continue;
        benchmark::RegisterBenchmark(("PreciseDetector/" + text.name).c_str(), detectorScan, text.name, true)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        if (text.kind == bench::TextKind::Hostile)
            continue;
        benchmark::RegisterBenchmark(("Rows/" + text.name).c_str(), rowsScan, text.name)->Unit(benchmark::kMicrosecond);
    }
    static const std::vector<HostilePolicy> policies {
        { "ordinary_only", 0, 0, true },
        { "11_patterns", 11, 0, false },
        { "55_patterns", 55, 0, false },
        { "50_patterns_20_entries", 50, 20, true },
    };
    for (const HostilePolicy& hostile : policies)
        for (const char* text : { "ab_repeat", "mixed_runs", "prose", "hostile_a_run_bang" })
            benchmark::RegisterBenchmark(("Policy/" + hostile.label + "/" + text).c_str(), policyScan, hostile,
                                         std::string(text))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    static const std::vector<PolicyFile> policyFiles = policyFilesFromEnvironment();
    for (const PolicyFile& file : policyFiles)
        for (const bench::CorpusText& text : bench::TextCorpus::texts())
            if (text.kind == bench::TextKind::Realistic)
                benchmark::RegisterBenchmark(("CustomPolicy/" + file.label + "/" + text.name).c_str(), policyFileScan,
                                             file, text.name)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    for (const bench::HostilePattern& hostile : bench::HOSTILE_PATTERNS) {
        benchmark::RegisterBenchmark(("Custom/" + std::string(hostile.label)).c_str(), customPattern, hostile)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("CustomScan/" + std::string(hostile.label)).c_str(), customScan, hostile)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // As corvane-scan does: scan buffers stay in the heap between repeated scans instead of going
    // back to the system, so each timed scan does not pay fresh page faults for them.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    catalogue::builtinPatterns(); // compiled once, before anything is timed
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
