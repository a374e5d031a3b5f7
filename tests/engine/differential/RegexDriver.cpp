// regex-driver: runs regular expressions over texts for the differential test (differential.js),
// which runs the same cases through node's RegExp and compares.
//
// Protocol, one case per line on stdin, one answer per line on stdout (flushed per answer):
//   in:  <patternHex> <flags> <textHex>
//   out: ok <start>,<end> <start>,<end> ...  |  error <ParseErrorCode>  |  failed
// Strings are UTF-16 code units, four hex digits each, so lone surrogates survive. `flags` is `-` or
// letters: `i` case-insensitive, `b` bounded (the evaluation limits of custom patterns); `@N` runs
// the compiled catalogue row N instead of the pattern, with the literal index that a scan shares
// between rows.
//
// Options:
//   --catalogue            print each catalogue row as `<sourceHex> <flags> <nameHex>` and exit
//   --engine backtracker   bypass the facade: parse, compileBacktracker, searchBacktracking

#include "engine/catalogue/BuiltinPatterns.h"
#include "engine/regex/Backtracker.h"
#include "engine/regex/Parser.h"
#include "engine/regex/Regex.h"
#include "engine/regex/TextIndex.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using namespace corvane;
using namespace corvane::regex;

namespace {

// Budget of a bounded evaluation on the backtracker, as the facade gives it.
constexpr uint64_t BOUNDED_STEPS = 2'000'000;

std::optional<std::u16string> decodeHex(std::string_view hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    std::u16string out;
    out.reserve(hex.size() / 4);
    for (size_t i = 0; i < hex.size(); i += 4) {
        unsigned value = 0;
        for (size_t j = i; j < i + 4; ++j) {
            const char c = hex[j];
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<char16_t>(value));
    }
    return out;
}

std::string encodeHex(std::u16string_view units)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(units.size() * 4);
    for (const char16_t unit : units)
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(DIGITS[(unit >> shift) & 0xF]);
    return out;
}

std::string errorName(ParseErrorCode code)
{
    switch (code) {
    case ParseErrorCode::None:
        return "None";
    case ParseErrorCode::UnterminatedGroup:
        return "UnterminatedGroup";
    case ParseErrorCode::UnmatchedParenthesis:
        return "UnmatchedParenthesis";
    case ParseErrorCode::UnterminatedClass:
        return "UnterminatedClass";
    case ParseErrorCode::TrailingBackslash:
        return "TrailingBackslash";
    case ParseErrorCode::NothingToRepeat:
        return "NothingToRepeat";
    case ParseErrorCode::RangeOutOfOrder:
        return "RangeOutOfOrder";
    case ParseErrorCode::QuantifierOutOfOrder:
        return "QuantifierOutOfOrder";
    case ParseErrorCode::InvalidGroup:
        return "InvalidGroup";
    case ParseErrorCode::InvalidGroupName:
        return "InvalidGroupName";
    case ParseErrorCode::DuplicateGroupName:
        return "DuplicateGroupName";
    case ParseErrorCode::InvalidNamedReference:
        return "InvalidNamedReference";
    case ParseErrorCode::InvalidEscape:
        return "InvalidEscape";
    case ParseErrorCode::PatternTooLarge:
        return "PatternTooLarge";
    }
    return "Unknown";
}

std::string formatMatches(const MatchList& matches)
{
    if (matches.failed)
        return "failed";
    std::string out = "ok";
    for (const Span& span : matches.spans)
        out += ' ' + std::to_string(span.start) + ',' + std::to_string(span.end);
    return out;
}

// The facade's global iteration, replayed on the backtracker alone.
std::string runBacktracker(std::u16string_view source, bool ignoreCase, bool bounded, std::u16string_view text)
{
    ParseResult parsed = parse(source);
    if (!parsed.ok())
        return "error " + errorName(parsed.error.code);
    ParseError error;
    auto program = compileBacktracker(parsed.ast, ignoreCase, &error);
    if (!program)
        return "error " + errorName(error.code);
    BacktrackScratchPtr scratch = makeScratch(*program);
    Budget budget;
    if (bounded)
        budget.steps = BOUNDED_STEPS;
    MatchList matches;
    const auto size = static_cast<uint32_t>(text.size());
    uint32_t position = 0;
    while (position <= size) {
        Span match;
        const SearchOutcome outcome = searchBacktracking(*program, text, position, size, match, budget, *scratch);
        if (outcome == SearchOutcome::NotFound)
            break;
        if (outcome == SearchOutcome::BudgetExhausted) {
            matches.failed = true;
            break;
        }
        matches.spans.push_back(match);
        position = match.end > match.start ? match.end : match.end + 1;
    }
    return formatMatches(matches);
}

std::string runFacade(std::u16string_view source, bool ignoreCase, bool bounded, std::u16string_view text)
{
    const Regex regex = Regex::compile(source, { .ignoreCase = ignoreCase, .bounded = bounded });
    if (!regex.ok())
        return "error " + errorName(regex.error().code);
    return formatMatches(regex.findAll(text));
}

// Catalogue rows run over one text share a TextIndex fed by the catalogue's literal scanner, as a
// scan does; consecutive cases over the same text reuse it.
class CatalogueText
{
public:
    TextIndex& indexFor(const std::u16string& text)
    {
        if (!m_index || text != m_text) {
            m_index.reset();
            m_text = text;
            m_index = std::make_unique<TextIndex>(m_text, &catalogue::builtinLiteralScanner());
        }
        return *m_index;
    }

private:
    std::u16string m_text;
    std::unique_ptr<TextIndex> m_index;
};

std::string runCase(const std::string& line, bool backtrackerOnly, CatalogueText& shared)
{
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second == std::string::npos)
        return "bad-input";
    const auto source = decodeHex(std::string_view(line).substr(0, first));
    const std::string flags = line.substr(first + 1, second - first - 1);
    const auto text = decodeHex(std::string_view(line).substr(second + 1));
    if (!source || !text)
        return "bad-input";

    bool ignoreCase = false;
    bool bounded = false;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == 'i') {
            ignoreCase = true;
        } else if (flags[i] == 'b') {
            bounded = true;
        } else if (flags[i] == '@') {
            const auto& rows = catalogue::builtinPatterns();
            size_t row = 0;
            const char* end = flags.data() + flags.size();
            if (std::from_chars(flags.data() + i + 1, end, row).ptr != end || row >= rows.size())
                return "bad-input";
            if (backtrackerOnly)
                return runBacktracker(rows[row].source, rows[row].ignoreCase, false, *text);
            return formatMatches(rows[row].pattern.findAll(*text, &shared.indexFor(*text)));
        } else if (flags[i] != '-') {
            return "bad-input";
        }
    }
    return backtrackerOnly ? runBacktracker(*source, ignoreCase, bounded, *text)
                           : runFacade(*source, ignoreCase, bounded, *text);
}

void printCatalogue()
{
    for (const records::PatternDefinition& row : catalogue::builtinPatterns())
        std::cout << encodeHex(row.source) << ' ' << (row.ignoreCase ? "i" : "-") << ' ' << encodeHex(row.name) << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    bool backtrackerOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--catalogue") {
            printCatalogue();
            return 0;
        }
        if (arg == "--engine" && i + 1 < argc) {
            const std::string_view engine = argv[++i];
            if (engine == "backtracker") {
                backtrackerOnly = true;
                continue;
            }
            if (engine == "facade")
                continue;
        }
        std::cerr << "usage: regex-driver [--catalogue | --engine facade|backtracker]\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    CatalogueText shared;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << runCase(line, backtrackerOnly, shared) << '\n' << std::flush;
    }
    return 0;
}
