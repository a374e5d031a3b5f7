#pragma once

// The benchmark corpus: named, deterministic texts for timing scans.
//
// Invariants:
// - every text is a pure function of its name (fixed seeds, no clock, no std distributions), so two
//   builds and two runs see the same code units;
// - every text is exactly FULL_TEXT_UNITS code units long unless its entry says otherwise;
// - realistic texts are well-formed UTF-16; only the texts flagged `loneSurrogates` hold unpaired
//   surrogates (and so cannot travel as UTF-8).
//
// Realistic texts stand for what users copy (prose, code, logs, tables, hashes, a text with
// secrets). Adversarial texts aim at one catalogue row each: long runs that a backtracking matcher
// re-reads from many start positions, keywords whose tail never completes, a required literal
// planted at the very end so that a literal prefilter cannot rule the row out. Hostile texts pair
// with the hostile custom patterns of HostilePatterns.h. Each kind has its file in corpus/.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::bench {

enum class TextKind { Realistic, Adversarial, Hostile };

struct CorpusText
{
    std::string name;
    TextKind kind = TextKind::Realistic;
    std::string target;  // what the text aims at: a row number, a row family, or "all"
    std::string summary; // one line for listings
    bool loneSurrogates = false;
    std::u16string (*make)() = nullptr;
};

class TextCorpus
{
public:
    static constexpr size_t FULL_TEXT_UNITS = 204800;
    static constexpr size_t SHORT_TEXT_UNITS = 50000;

    // Every text, realistic ones first, in a fixed order.
    static const std::vector<CorpusText>& texts();

    // The entry of that name, or nullptr.
    static const CorpusText* find(std::string_view name);

    static std::string_view kindName(TextKind kind);
};

} // namespace corvane::bench
