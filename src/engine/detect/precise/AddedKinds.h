#pragma once

// The kinds of secret and personal data that Precise Detection finds beside the catalogue's rows:
// forms the rows miss (a card number written in groups, the other AWS key prefixes, newer token
// formats, settings named for a secret, international numbers in groups) and items with a checksum
// (IBANs).
//
// Invariants:
// - the list is built once, on first use, and immutable afterwards; shared by every thread;
// - each kind reports like a catalogue row: in its category, with its own severity (which the
//   governing rule's replaces), its description and a marker of the catalogue's form
//   ("[REDACTED_" + redactionPrefix + "]"); kinds that name what a row names share its marker;
// - a kind is found by its pattern (compiled unbounded, like a row) and then kept only where its
//   `accepts` (when it has one) agrees, or by a hand-written `find` instead of a pattern;
// - matches come in ascending order of start and never overlap within one kind;
// - a kind with needles (literals one of which every match holds) is searched only in a text that
//   holds one of them: one pass over the text (AddedKindSearch) finds every kind's needles at once.

#include "engine/detect/precise/MatchChecks.h"
#include "engine/records/Records.h"
#include "engine/regex/Span.h"

#include <string_view>
#include <vector>

namespace corvane::regex {
class TextIndex;
}

namespace corvane::detect::precise {

struct AddedKind
{
    records::PatternDefinition definition;                                // `pattern` empty when `find` is set
    bool (*accepts)(const MatchView& match) = nullptr;                    // null: every match of the pattern
    std::vector<regex::Span> (*find)(std::u16string_view text) = nullptr; // instead of the pattern
    std::vector<std::u16string_view> needles;                             // empty: always searched
};

// The added kinds in their fixed order: the order of their detections after the catalogue's.
const std::vector<AddedKind>& addedKinds();

// Every match of one added kind in `text`, each with the kind's marker (borrowed: the kinds live as
// long as the program). `index` (optional) shares literal searches with the rows.
std::vector<records::DetectionMatch> findAddedMatches(std::u16string_view text, const AddedKind& kind,
                                                      regex::TextIndex* index = nullptr);

// The added kinds' search over one text: which needles it holds, found on the first question.
// Refers to the text, which must outlive it; one scan owns one.
class AddedKindSearch
{
public:
    explicit AddedKindSearch(std::u16string_view text, regex::TextIndex* index = nullptr);

    // findAddedMatches, or nothing without searching when the text holds none of the kind's needles.
    std::vector<records::DetectionMatch> find(const AddedKind& kind);

private:
    std::u16string_view m_text;
    regex::TextIndex* m_index;
    std::vector<int64_t> m_lastNeedles; // per needle of all kinds, in kind order; empty until asked
};

// A card number in groups (row 26's shapes written 4-4-4-4, or 4-6-5 for 15 digits, with spaces or
// dashes): its digits pass Luhn and it is not part of a longer run of such groups.
bool isGroupedCardNumber(const MatchView& match);

// A secret-named setting that holds a value: neither a reference nor a placeholder (MatchChecks.h).
bool isSecretSettingWithValue(const MatchView& match);

// An international number in groups: eight to fifteen digits in all (E.164), the country code's
// included.
bool isInternationalNumberInGroups(const MatchView& match);

// Every IBAN in `text`: two capitals naming a country of the IBAN registry, two check digits and
// that country's number of letters and digits, written compact or in groups of four separated by
// single spaces, standing as a word of its own, whose ISO 13616 checksum is right.
std::vector<regex::Span> findIbans(std::u16string_view text);

} // namespace corvane::detect::precise
