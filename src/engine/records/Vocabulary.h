#pragma once

// The policy vocabulary: Category, Severity, Action and MatchType.
//
// Invariants:
// - every enum value's name is its JSON text, in memory, in the settings file and on the wire;
// - the enumerators keep the vocabulary's order; Category's order is the catalogue's group order;
// - a value received from outside that names none of the enumerators is kept as its text in a
//   VocabularyValue; it never equals a known value, and a severity of that kind has no rank;
// - SEVERITY_RANK gives LOW..CRITICAL the ranks 1..4; a scan's running rank starts at 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::records {

enum class Category : uint8_t {
    SECRET_TOKEN,
    PRIVATE_KEY,
    PASSWORD_MARKER,
    EMAIL,
    PHONE,
    ADDRESS,
    ID_NUMBER,
    SOURCE_CODE,
    FINANCIAL,
    CUSTOM,
};

enum class Severity : uint8_t { LOW, MEDIUM, HIGH, CRITICAL };

enum class Action : uint8_t { ALLOW, WARN, BLOCK, SANITIZE };

enum class MatchType : uint8_t { EXACT, CONTAINS, REGEX };

// clang-format off
inline constexpr std::array<std::u16string_view, 10> CATEGORY_NAMES {
    u"SECRET_TOKEN", u"PRIVATE_KEY", u"PASSWORD_MARKER", u"EMAIL",     u"PHONE",
    u"ADDRESS",      u"ID_NUMBER",   u"SOURCE_CODE",     u"FINANCIAL", u"CUSTOM",
};
// clang-format on
inline constexpr std::array<std::u16string_view, 4> SEVERITY_NAMES { u"LOW", u"MEDIUM", u"HIGH", u"CRITICAL" };
inline constexpr std::array<std::u16string_view, 4> ACTION_NAMES { u"ALLOW", u"WARN", u"BLOCK", u"SANITIZE" };
inline constexpr std::array<std::u16string_view, 3> MATCH_TYPE_NAMES { u"EXACT", u"CONTAINS", u"REGEX" };

// Indexed by Severity.
inline constexpr std::array<int, 4> SEVERITY_RANK { 1, 2, 3, 4 };

constexpr int severityRank(Severity severity)
{
    return SEVERITY_RANK[static_cast<size_t>(severity)];
}

// The names of an enumeration, in enumerator order.
template <typename E> constexpr const auto& vocabularyNames();
template <> constexpr const auto& vocabularyNames<Category>()
{
    return CATEGORY_NAMES;
}
template <> constexpr const auto& vocabularyNames<Severity>()
{
    return SEVERITY_NAMES;
}
template <> constexpr const auto& vocabularyNames<Action>()
{
    return ACTION_NAMES;
}
template <> constexpr const auto& vocabularyNames<MatchType>()
{
    return MATCH_TYPE_NAMES;
}

template <typename E> constexpr std::u16string_view toText(E value)
{
    return vocabularyNames<E>()[static_cast<size_t>(value)];
}

// The enumerator whose name is exactly `text` (letter case included), if any.
template <typename E> constexpr std::optional<E> fromText(std::u16string_view text)
{
    const auto& names = vocabularyNames<E>();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// A vocabulary value as received: one of the enumerators, or any other text, kept as it came.
// A default-constructed value is the empty text, which names no enumerator.
//
// **Example**:
//   ActionValue a = Action::BLOCK;                    // a.known() == Action::BLOCK, a.text() == u"BLOCK"
//   ActionValue b = ActionValue::fromText(u"block");  // !b.known(), b.text() == u"block"
template <typename E> class VocabularyValue
{
public:
    VocabularyValue() = default;
    VocabularyValue(E value)
        : m_known(value)
    {
    } // NOLINT(google-explicit-constructor): a known value is a value

    static VocabularyValue fromText(std::u16string_view text)
    {
        VocabularyValue value;
        value.m_known = records::fromText<E>(text);
        if (!value.m_known)
            value.m_other.assign(text);
        return value;
    }

    std::optional<E> known() const { return m_known; }
    std::u16string_view text() const { return m_known ? toText(*m_known) : std::u16string_view(m_other); }

    friend bool operator==(const VocabularyValue&, const VocabularyValue&) = default;
    friend bool operator==(const VocabularyValue& value, E known) { return value.m_known == known; }

private:
    std::optional<E> m_known;
    std::u16string m_other; // empty whenever m_known is set
};

using CategoryValue = VocabularyValue<Category>;
using SeverityValue = VocabularyValue<Severity>;
using ActionValue = VocabularyValue<Action>;
using MatchTypeValue = VocabularyValue<MatchType>;

// The rank of a severity, or none for a severity outside the vocabulary.
inline std::optional<int> severityRank(const SeverityValue& severity)
{
    if (const auto known = severity.known())
        return severityRank(*known);
    return std::nullopt;
}

} // namespace corvane::records
