// corvane-textgen: writes the benchmark corpus for tools outside C++ and times scans of it.
//
//   corvane-textgen --list
//       name, kind, units, encoding (utf8 or hex), target rows and summary of every text, tab-separated
//   corvane-textgen --rows
//       the catalogue rows as a JSON array of {"row", "source", "flags"} ("g" or "gi")
//   corvane-textgen [--hex] NAME
//       the text on stdout: UTF-8, or with --hex every UTF-16 code unit as four hex digits (the only
//       form for texts with lone surrogates)
//   corvane-textgen --time N [--custom PATTERN] [--per-row] NAME
//       N scans under the default rules (plus PATTERN as a CUSTOM rule) with a fresh detector each;
//       prints "name<TAB>units<TAB>median_us<TAB>max_us<TAB>matches<TAB>cpu_median_us" (wall-clock
//       times, then the median of the thread's CPU time, which a busy machine inflates less);
//       --per-row adds one line per catalogue row, timed alone over a shared index whose one-pass
//       literal scan is timed first as row 0: "row<TAB>N<TAB>us<TAB>matches<TAB>failed"

#include "bench/RowScanner.h"
#include "bench/TextCorpus.h"

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Detector.h"
#include "engine/records/DefaultRules.h"
#include "engine/unicode/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace corvane;

constexpr const char* USAGE = "usage: corvane-textgen --list | --rows | [--hex] NAME | "
                              "--time N [--custom PATTERN] [--per-row] NAME";

std::string toHex(std::u16string_view text)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 4 + 1);
    for (char16_t unit : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(DIGITS[(unit >> shift) & 0xF]);
    out.push_back('\n');
    return out;
}

std::string jsonString(std::u16string_view text)
{
    std::string out = "\"";
    for (char16_t unit : text) {
        if (unit == u'"' || unit == u'\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0x20 && unit < 0x7F) {
            out.push_back(static_cast<char>(unit));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
            out += buffer;
        }
    }
    out.push_back('"');
    return out;
}

void writeAll(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int list()
{
    for (const bench::CorpusText& text : bench::TextCorpus::texts()) {
        const size_t units = text.make().size();
        std::printf("%s\t%s\t%zu\t%s\t%s\t%s\n", text.name.c_str(),
                    std::string(bench::TextCorpus::kindName(text.kind)).c_str(), units,
                    text.loneSurrogates ? "hex" : "utf8", text.target.c_str(), text.summary.c_str());
    }
    return 0;
}

int rows()
{
    const auto& patterns = catalogue::builtinPatterns();
    std::string out = "[\n";
    for (size_t i = 0; i < patterns.size(); ++i) {
        out += "  {\"row\": " + std::to_string(i + 1) + ", \"source\": " + jsonString(patterns[i].source)
            + ", \"flags\": \"" + (patterns[i].ignoreCase ? "gi" : "g") + "\"}"
            + (i + 1 < patterns.size() ? ",\n" : "\n");
    }
    out += "]\n";
    writeAll(out);
    return 0;
}

int64_t threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t median(std::vector<int64_t> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double microseconds(int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1000.0;
}

int timeScans(const bench::CorpusText& entry, int runs, const std::u16string& custom, bool perRow)
{
    const std::u16string text = entry.make();
    std::vector<records::Rule> rules = records::DEFAULT_RULES;
    if (!custom.empty()) {
        rules.push_back(records::Rule { .category = records::Category::CUSTOM,
                                        .severity = records::Severity::HIGH,
                                        .action = records::Action::WARN,
                                        .pattern = custom,
                                        .enabled = true });
    }
    catalogue::builtinPatterns();

    std::vector<int64_t> times;
    std::vector<int64_t> cpuTimes;
    size_t matches = 0;
    for (int run = 0; run < runs; ++run) {
        detect::Detector detector(rules, {});
        const int64_t cpuBegin = threadCpuNanoseconds();
        const auto begin = std::chrono::steady_clock::now();
        const records::ScanResult result = detector.scan(text);
        const auto end = std::chrono::steady_clock::now();
        cpuTimes.push_back(threadCpuNanoseconds() - cpuBegin);
        times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count());
        matches = 0;
        for (const auto& detection : result.detections)
            matches += detection.matches.size();
    }
    std::printf("%s\t%zu\t%.1f\t%.1f\t%zu\t%.1f\n", entry.name.c_str(), text.size(), microseconds(median(times)),
                microseconds(*std::max_element(times.begin(), times.end())), matches, microseconds(median(cpuTimes)));

    if (perRow) {
        for (const bench::RowScanner::RowTiming& row : bench::RowScanner::timeEachRow(text)) {
            std::printf("row\t%zu\t%.1f\t%zu\t%s\n", row.row, microseconds(row.nanoseconds), row.matches,
                        row.failed ? "failed" : "-");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool hex = false;
    bool perRow = false;
    int runs = 0;
    std::u16string custom;
    std::string name;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--list")
            return list();
        if (arg == "--rows")
            return rows();
        if (arg == "--hex") {
            hex = true;
        } else if (arg == "--per-row") {
            perRow = true;
        } else if (arg == "--time" && i + 1 < args.size()) {
            runs = std::atoi(args[++i].c_str());
        } else if (arg == "--custom" && i + 1 < args.size()) {
            custom = unicode::decodeUtf8(args[++i]);
        } else if (!arg.empty() && arg[0] != '-' && name.empty()) {
            name = arg;
        } else {
            std::fprintf(stderr, "%s\n", USAGE);
            return 2;
        }
    }
    const bench::CorpusText* entry = name.empty() ? nullptr : bench::TextCorpus::find(name);
    if (!entry) {
        std::fprintf(stderr, name.empty() ? "%s\n" : "corvane-textgen: no text named '%s'\n",
                     name.empty() ? USAGE : name.c_str());
        return 2;
    }
#ifdef __GLIBC__
    // As corvane-scan does: scan buffers stay in the heap between repeated scans instead of going
    // back to the system, so each timed scan does not pay fresh page faults for them.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    if (runs > 0)
        return timeScans(*entry, runs, custom, perRow);
    if (entry->loneSurrogates && !hex) {
        std::fprintf(stderr, "corvane-textgen: '%s' holds lone surrogates; use --hex\n", name.c_str());
        return 2;
    }
    const std::u16string text = entry->make();
    writeAll(hex ? toHex(text) : unicode::encodeUtf8(text));
    return 0;
}
