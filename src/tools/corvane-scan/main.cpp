// corvane-scan: scans files or standard input with the detector and reports what it found.
// Exit status: 0 nothing detected, 1 something detected, 2 usage error, unreadable input or bad
// policy (one line on standard error, and the usage line after a usage error; the other inputs are
// still scanned after an unreadable one).

#include "core/json/JsonWriter.h"
#include "core/json/PolicyJson.h"
#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/detect/Detector.h"
#include "engine/unicode/Utf.h"
#include "tools/corvane-scan/CommandLine.h"
#include "tools/corvane-scan/PolicyFile.h"
#include "tools/corvane-scan/TextReport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace corvane;

constexpr int EXIT_NOTHING_DETECTED = 0;
constexpr int EXIT_DETECTED = 1;
constexpr int EXIT_FAILURE_STATUS = 2;

void printError(const std::string& message)
{
    std::fprintf(stderr, "corvane-scan: %s\n", message.c_str());
}

void writeOut(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

bool readAll(std::FILE* file, std::string* bytes)
{
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, count);
    return !std::ferror(file);
}

// The bytes of one input ("-": standard input). On failure returns false with the reason.
bool readInput(const std::string& path, std::string* bytes, std::string* error)
{
    if (path == "-") {
        if (readAll(stdin, bytes))
            return true;
        *error = "cannot read standard input: " + std::string(std::strerror(errno));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = readAll(file, bytes);
    const int readErrno = errno;
    std::fclose(file);
    if (!ok)
        *error = "cannot read " + path + ": " + std::strerror(readErrno);
    return ok;
}

int64_t medianMicroseconds(std::vector<int64_t> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const size_t middle = nanoseconds.size() / 2;
    const int64_t median
        = nanoseconds.size() % 2 == 1 ? nanoseconds[middle] : (nanoseconds[middle - 1] + nanoseconds[middle]) / 2;
    return median / 1000;
}

// A custom rule or REGEX entry the detector skipped, named by its place in the policy (never by
// its pattern), as the program's console names it.
void printProblem(const detect::PatternProblem& problem)
{
    const bool rule = problem.source == detect::PatternProblem::Source::Rule;
    printError((rule ? "custom rule skipped: " : "allowlist entry skipped: ")
               + unicode::encodeUtf8(detect::describe(problem)));
}

// The custom patterns and REGEX allowlist entries a policy makes the detector compile.
size_t customPatternCount(const tools::Policy& policy)
{
    size_t count = 0;
    for (const records::Rule& rule : policy.rules)
        if (rule.enabled && !rule.pattern.empty())
            ++count;
    for (const records::AllowlistEntry& entry : policy.allowlist)
        if (entry.matchType == records::MatchType::REGEX)
            ++count;
    return count;
}

std::string jsonLine(const std::string& path, const records::ScanResult& result)
{
    core::JsonWriter writer;
    writer.beginObject();
    writer.member("path", std::u16string_view(unicode::decodeUtf8(path)));
    core::writeScanResultMembers(writer, result);
    writer.endObject();
    return writer.bytes().toStdString() + "\n";
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tools::CommandLineResult parsed = tools::parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        printError(parsed.error);
        std::fprintf(stderr, "%s\n", tools::USAGE);
        return EXIT_FAILURE_STATUS;
    }
    const tools::CommandLine& line = parsed.commandLine;
    if (line.help) {
        std::printf("%s\n\n%s", tools::USAGE, tools::HELP);
        return EXIT_NOTHING_DETECTED;
    }

    tools::Policy scanPolicy = tools::defaultPolicy();
    if (line.policyPath) {
        std::string error;
        if (!tools::loadPolicy(*line.policyPath, &scanPolicy, &error)) {
            printError(error);
            return EXIT_FAILURE_STATUS;
        }
    }
#ifdef __GLIBC__
    // A scan of a large text allocates and frees buffers of hundreds of kilobytes (the sanitized copy,
    // the match lists). Left to mmap, every scan pays fresh page faults for them; kept in the heap,
    // repeated scans reuse warm memory, as a long-running process does.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // The catalogue compiles once, before any scan is timed.
    catalogue::builtinPatterns();

    // One detector for every input and repetition: the policy cannot change between them, so the
    // custom patterns compile once, here, and the scans time the kept detector.
    const detect::Detector detector(scanPolicy.rules, scanPolicy.allowlist, &printProblem, { .precise = line.precise });
    const auto compileBegin = std::chrono::steady_clock::now();
    detector.compile();
    const auto compileTime = std::chrono::steady_clock::now() - compileBegin;
    if (line.stats) {
        std::fprintf(
            stderr, "compile\t%zu\t%lld\n", customPatternCount(scanPolicy),
            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(compileTime).count()));
    }

    bool detected = false;
    bool failed = false;
    for (const std::string& path : line.inputs) {
        std::string bytes;
        std::string error;
        if (!readInput(path, &bytes, &error)) {
            printError(error);
            failed = true;
            continue;
        }
        const std::u16string text = unicode::decodeUtf8(bytes);

        records::ScanResult result;
        std::vector<int64_t> times;
        times.reserve(static_cast<size_t>(line.repeat));
        for (int run = 0; run < line.repeat; ++run) {
            result = {}; // the previous scan's result is freed before the clock starts, not timed with this one
            const auto begin = std::chrono::steady_clock::now();
            result = detector.scan(text);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count());
        }
        detected = detected || result.hasDetections;

        switch (line.format) {
        case tools::OutputFormat::Text:
            writeOut(tools::textReport(path, result));
            break;
        case tools::OutputFormat::Json:
            writeOut(jsonLine(path, result));
            break;
        case tools::OutputFormat::Sanitized:
            // Nothing found: the input passes through byte for byte.
            writeOut(result.sanitizedText ? unicode::encodeUtf8(*result.sanitizedText) : bytes);
            break;
        }
        std::fflush(stdout);
        if (line.stats) {
            std::fprintf(stderr, "%s\t%zu\t%lld\n", path.c_str(), text.size(),
                         static_cast<long long>(medianMicroseconds(times)));
        }
    }
    if (failed)
        return EXIT_FAILURE_STATUS;
    return detected ? EXIT_DETECTED : EXIT_NOTHING_DETECTED;
}
