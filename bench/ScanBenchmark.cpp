// corvane-bench: scan times over the benchmark corpus.
//
//   Detector/<text>        a full scan under the default rules (fresh detector, as the application does)
//   Rows/<text>            the 29 catalogue rows through Regex::findAll with one shared TextIndex
//   Custom/<label>         a hostile custom pattern alone, bounded and case-insensitive, over its text
//   CustomScan/<label>     a full scan under the default rules plus that pattern as a CUSTOM rule
//
// Counters: `units` (text length), `matches`, and for custom patterns `gave_up` (1 when the bounded
// evaluation ran out of its limits and the rule contributed nothing). Times are per scan.

#include "bench/HostilePatterns.h"
#include "bench/RowScanner.h"
#include "bench/TextCorpus.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Detector.h"
#include "engine/policy/DefaultRules.h"
#include "engine/regex/Regex.h"
#include "engine/regex/TextIndex.h"

#include <benchmark/benchmark.h>

#include <map>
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

size_t countMatches(const policy::ScanResult& result)
{
    size_t matches = 0;
    for (const policy::Detection& detection : result.detections)
        matches += detection.matches.size();
    return matches;
}

void detectorScan(benchmark::State& state, const std::string& name)
{
    const std::u16string& text = corpusText(name);
    size_t matches = 0;
    for (auto _ : state) {
        detect::Detector detector(policy::DEFAULT_RULES, {});
        policy::ScanResult result = detector.scan(text);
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
    // Compiled inside the loop: the detector compiles a custom pattern at each scan.
    regex::MatchList found;
    for (auto _ : state) {
        const regex::Regex pattern = regex::Regex::compile(hostile.source, { .ignoreCase = true, .bounded = true });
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
    std::vector<policy::Rule> rules = policy::DEFAULT_RULES;
    rules.push_back(policy::Rule { .category = policy::Category::CUSTOM,
                                   .severity = policy::Severity::HIGH,
                                   .action = policy::Action::WARN,
                                   .pattern = std::u16string(hostile.source),
                                   .enabled = true });
    size_t matches = 0;
    for (auto _ : state) {
        detect::Detector detector(rules, {});
        policy::ScanResult result = detector.scan(text);
        matches = countMatches(result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["units"] = static_cast<double>(text.size());
    state.counters["matches"] = static_cast<double>(matches);
}

void registerBenchmarks()
{
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        if (text.kind == bench::TextKind::Hostile)
            continue;
        benchmark::RegisterBenchmark(("Detector/" + text.name).c_str(), detectorScan, text.name)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        if (text.kind == bench::TextKind::Hostile)
            continue;
        benchmark::RegisterBenchmark(("Rows/" + text.name).c_str(), rowsScan, text.name)
            ->Unit(benchmark::kMicrosecond);
    }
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
