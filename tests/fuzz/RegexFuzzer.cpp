// Fuzz target of the regex engine: parses, compiles and runs a pattern over a short text with both
// values of the case-insensitive flag, and cross-checks the two back ends.
//
// Input: pattern bytes, then a 0xFF byte, then text bytes (no 0xFF: the pattern alone, over an empty
// text). Each byte below 0x80 is that ASCII unit; 0xFE followed by two bytes is one raw code unit
// (big-endian), so lone surrogates and any other unit are reachable; the other bytes from 0x80 map
// to units whose case folding or classes are special (see SPECIAL_UNITS). Inputs beyond MAX_INPUT_BYTES
// bytes are ignored, texts are cut at MAX_TEXT_UNITS units.
//
// Oracles: findAll() with a shared TextIndex and search() agree with findAll(); when the facade runs a pattern on PCRE2, the same tree compiled for the backtracker and
// iterated the facade's way must give the same spans; any difference aborts. A search that ran out
// of its limits on either side is not compared. Every result must also be a list of ascending,
// non-overlapping spans inside the text.

#include "engine/regex/Backtracker.h"
#include "engine/regex/Parser.h"
#include "engine/regex/Regex.h"
#include "engine/regex/TextIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace corvane::regex;

namespace {

constexpr size_t MAX_INPUT_BYTES = 512;
constexpr size_t MAX_TEXT_UNITS = 64;
constexpr uint8_t SEPARATOR = 0xFF;
constexpr uint8_t RAW_UNIT = 0xFE;
// The backtracker oracle's budget; a search beyond it is not compared.
constexpr uint64_t ORACLE_STEPS = 2'000'000;

constexpr char16_t SPECIAL_UNITS[] = {
    0x00E9, 0x00C9, 0x4E2D, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0xD800, 0xDC00, 0x2028, 0x2029, 0xFEFF, 0x00A0,
    0x3000, 0x1680, 0x180E, 0x017F, 0x212A, 0x0131, 0x0130, 0x00DF, 0x1E9E, 0x00B5, 0x039C, 0x03BC, 0x03C3,
    0x03C2, 0x03A3, 0x00FF, 0x0178, 0x01C5, 0x01C4, 0x01C6, 0x2126, 0x03C9, 0x0000, 0xFFFF, 0x200A, 0x205F,
};
constexpr size_t SPECIAL_COUNT = sizeof(SPECIAL_UNITS) / sizeof(SPECIAL_UNITS[0]);

std::u16string decode(const uint8_t* data, size_t size, size_t maxUnits)
{
    std::u16string out;
    for (size_t i = 0; i < size && out.size() < maxUnits; ++i) {
        const uint8_t byte = data[i];
        if (byte < 0x80) {
            out.push_back(static_cast<char16_t>(byte));
        } else if (byte == RAW_UNIT) {
            if (i + 2 >= size)
                break;
            out.push_back(static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]));
            i += 2;
        } else if (static_cast<size_t>(byte - 0x80) < SPECIAL_COUNT) {
            out.push_back(SPECIAL_UNITS[byte - 0x80]);
        } else {
            out.push_back(static_cast<char16_t>(byte)); // Latin-1
        }
    }
    return out;
}

std::string show(std::u16string_view units)
{
    std::string out;
    for (const char16_t unit : units) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
            out.push_back(static_cast<char>(unit));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
            out += buffer;
        }
    }
    return out;
}

std::string show(const std::vector<Span>& spans)
{
    std::string out;
    for (const Span& span : spans)
        out += ' ' + std::to_string(span.start) + ',' + std::to_string(span.end);
    return out;
}

[[noreturn]] void fail(const char* what, std::u16string_view pattern, bool ignoreCase, std::u16string_view text,
                       const std::vector<Span>& facade, const std::vector<Span>* other)
{
    std::fprintf(stderr, "%s\n  pattern \"%s\" ignoreCase %d text \"%s\"\n  facade:     %s\n", what,
                 show(pattern).c_str(), ignoreCase ? 1 : 0, show(text).c_str(), show(facade).c_str());
    if (other)
        std::fprintf(stderr, "  other:      %s\n", show(*other).c_str());
    std::abort();
}

bool wellFormed(const std::vector<Span>& spans, size_t textSize)
{
    uint32_t previousEnd = 0;
    bool first = true;
    for (const Span& span : spans) {
        if (span.start > span.end || span.end > textSize)
            return false;
        // Matches never overlap; after an empty match the next one starts at least one unit later.
        if (!first && span.start < previousEnd)
            return false;
        first = false;
        previousEnd = span.end > span.start ? span.end : span.end + 1;
    }
    return true;
}

// The facade's global iteration on the backtracker alone; false when the budget ran out.
bool iterateBacktracker(const BacktrackProgram& program, std::u16string_view text, std::vector<Span>& spans)
{
    BacktrackScratchPtr scratch = makeScratch(program);
    Budget budget { ORACLE_STEPS };
    const auto size = static_cast<uint32_t>(text.size());
    uint32_t position = 0;
    while (position <= size) {
        Span match;
        const SearchOutcome outcome = searchBacktracking(program, text, position, size, match, budget, *scratch);
        if (outcome == SearchOutcome::NotFound)
            return true;
        if (outcome == SearchOutcome::BudgetExhausted)
            return false;
        spans.push_back(match);
        position = match.end > match.start ? match.end : match.end + 1;
    }
    return true;
}

void runOne(std::u16string_view pattern, std::u16string_view text, bool ignoreCase)
{
    const Regex regex = Regex::compile(pattern, { .ignoreCase = ignoreCase, .bounded = true });
    if (!regex.ok())
        return;
    const MatchList result = regex.findAll(text);
    if (!wellFormed(result.spans, text.size()))
        fail("malformed span list", pattern, ignoreCase, text, result.spans, nullptr);
    if (result.failed)
        return;

    // A scan shares one TextIndex between patterns: its literal answers must not change a result.
    TextIndex index(text);
    const MatchList shared = regex.findAll(text, &index);
    if (!shared.failed && shared.spans != result.spans)
        fail("findAll with a shared TextIndex differs", pattern, ignoreCase, text, result.spans, &shared.spans);
    const Regex::SearchResult searched = regex.search(text);
    if (!searched.failed && searched.found != !result.spans.empty())
        fail("search() and findAll() disagree on whether there is a match", pattern, ignoreCase, text, result.spans,
             nullptr);

    if (regex.backend() != Backend::Pcre2)
        return;

    ParseResult parsed = parse(pattern);
    if (!parsed.ok())
        fail("the facade compiled a pattern the parser rejects", pattern, ignoreCase, text, result.spans, nullptr);
    ParseError error;
    auto program = compileBacktracker(parsed.ast, ignoreCase, &error);
    if (!program)
        return; // too large for the backtracker
    std::vector<Span> oracle;
    if (!iterateBacktracker(*program, text, oracle))
        return;
    if (oracle != result.spans)
        fail("PCRE2 and the backtracker disagree", pattern, ignoreCase, text, result.spans, &oracle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_INPUT_BYTES)
        return 0;
    size_t split = 0;
    while (split < size && data[split] != SEPARATOR)
        ++split;
    const std::u16string pattern = decode(data, split, MAX_INPUT_BYTES);
    const std::u16string text
        = split < size ? decode(data + split + 1, size - split - 1, MAX_TEXT_UNITS) : std::u16string();
    runOne(pattern, text, false);
    runOne(pattern, text, true);
    return 0;
}
