/*
 * Turns a UTF-16 pattern into a syntax tree by recursive descent, one method per grammar level:
 * disjunction, alternative, term, atom. A scan over the whole pattern comes first, because the
 * meaning of `\1` and `\k` depends on groups that may appear later. The methods share one read
 * position and one error slot; the first fault recorded wins, and the loops stop once it is set. A
 * null node means that a fault was recorded. Once the tree is built, named references are checked
 * and given their group numbers in a separate pass.
 */
#include "engine/regex/Parser.h"

#include "engine/unicode/Utf.h"

#include <algorithm>
#include <optional>

namespace corvane::regex {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isOctalDigit(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

// Returns -1 for anything that is not a hexadecimal digit, which includes the 0 that peek() gives
// past the end, so callers can test the sign of the result.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Outside ASCII, any character but a lone surrogate, the two joiners and the Arabic-Indic
// digits stands in for the identifier classes: names are only compared with each other.
bool isGroupNameStart(char32_t c)
{
    // In the ASCII range the rule is letters, `$` and `_`. Digits are left to isGroupNamePart, so
    // `(?<1>a)` fails on its first character while `(?<a1>b)` is accepted.
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'$' || c == U'_';
    return !unicode::isSurrogate(c) && c != 0x200C && c != 0x200D && !(c >= 0x0660 && c <= 0x0669);
}

bool isGroupNamePart(char32_t c)
{
    return isGroupNameStart(c) || (c >= U'0' && c <= U'9') || c == 0x200C || c == 0x200D
        || (c >= 0x0660 && c <= 0x0669);
}

std::unique_ptr<Node> makeNode(NodeKind kind, uint32_t offset)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->offset = offset;
    return node;
}

// What a class escape (\d \D \s \S \w \W) stands for.
CodeUnitSet classEscapeSet(char16_t letter)
{
    // The letter must have passed isClassEscapeLetter: the default branch takes whatever is left
    // as `\W`.
    switch (letter) {
    case u'd':
        return CodeUnitSet::digits();
    case u'D':
        return CodeUnitSet::digits().complement();
    case u's':
        return CodeUnitSet::whiteSpace();
    case u'S':
        return CodeUnitSet::whiteSpace().complement();
    case u'w':
        return CodeUnitSet::wordUnits();
    default:
        return CodeUnitSet::wordUnits().complement();
    }
}

bool isClassEscapeLetter(char16_t c)
{
    return c == u'd' || c == u'D' || c == u's' || c == u'S' || c == u'w' || c == u'W';
}

// Holds the state of one parse. Call run() once per object, since the read position, the counters
// and the name lists are not reset.
class Parser
{
public:
    explicit Parser(std::u16string_view source)
        : m_src(source)
    {
    }

    ParseResult run()
    {
        ParseResult result;
        // Must come before the first term is read: parseAtomEscape compares decimal escapes with
        // m_totalCaptures, and both escape readers look at m_hasNamedGroups.
        prescan();
        auto root = parseDisjunction(0);
        if (!m_error && m_pos < m_src.size()) // only an unmatched ')' stops a top-level disjunction
            fail(ParseErrorCode::UnmatchedParenthesis, m_pos);
        // Every named reference must name a group, even one inside a part of the tree that a
        // quantifier of {0} dropped.
        for (const auto& reference : m_namedReferences)
            if (std::find(m_names.begin(), m_names.end(), reference.name) == m_names.end())
                fail(ParseErrorCode::InvalidNamedReference, reference.offset);
        // The loop above may have run on a list of names cut short by an earlier fault; fail()
        // keeps that earlier one, so it is still what gets reported.
        if (!m_error)
            resolveNamedReferences(*root);
        // On a fault the tree is dropped and `result.ast` stays as constructed, so a caller has to
        // test ok() before using it.
        if (m_error) {
            result.error = *m_error;
            return result;
        }
        result.ast.root = std::move(root);
        // Groups dropped from the tree still count: `(?=(a))*(b)` reports 2 captures and `b` is
        // group 2, although the first group has no node.
        result.ast.captureCount = m_captureCount;
        result.ast.hasBackReferences = m_hasBackReferences;
        return result;
    }

private:
    // Counts capturing groups and notes whether any is named, before parsing: a decimal escape is
    // a back-reference only when the pattern has that many groups, and `\k` is special only in a
    // pattern with named groups.
    void prescan()
    {
        // Inside brackets `(` is an ordinary character, so `[(](a)` counts one group.
        bool inClass = false;
        for (size_t i = 0; i < m_src.size(); ++i) {
            const char16_t c = m_src[i];
            if (c == u'\\') {
                // Steps over the escaped unit, so that `\(` and `\[` are not taken for syntax.
                ++i;
            } else if (inClass) {
                if (c == u']')
                    inClass = false;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u'(') {
                // `(?<` opens a named group unless `=` or `!` follows, which makes it a
                // look-behind; other `(?` forms add no capture. The name itself is not checked
                // here, as parseGroupName reports a bad one.
                if (i + 1 < m_src.size() && m_src[i + 1] == u'?') {
                    if (i + 2 < m_src.size() && m_src[i + 2] == u'<' && i + 3 < m_src.size() && m_src[i + 3] != u'='
                        && m_src[i + 3] != u'!') {
                        ++m_totalCaptures;
                        m_hasNamedGroups = true;
                    }
                } else {
                    ++m_totalCaptures;
                }
            }
        }
    }

    // Records a fault without unwinding; callers have to stop by themselves. Since the first fault
    // is kept, an outer level that fails as a consequence does not replace the original code and
    // offset.
    void fail(ParseErrorCode code, size_t offset)
    {
        if (!m_error)
            m_error = ParseError { code, static_cast<uint32_t>(offset) };
    }

    bool atEnd() const { return m_pos >= m_src.size(); }
    // Yields 0 past the end, the same value as a real NUL in the pattern, so code that must tell
    // the two apart has to use atEnd() or has() as well.
    char16_t peek(size_t ahead = 0) const { return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : 0; }
    bool has(size_t ahead) const { return m_pos + ahead < m_src.size(); }

    std::unique_ptr<Node> parseDisjunction(uint32_t depth)
    {
        // run() starts at depth 0 and each group or look-around adds 1, so 256 nested levels pass
        // and the 257th is refused. This bounds the use of the call stack.
        if (depth > MAX_NESTING) {
            fail(ParseErrorCode::PatternTooLarge, m_pos);
            // An Empty node rather than null, because callers push the result into `children`
            // untested; they notice the fault through m_error or expectClose.
            return makeNode(NodeKind::Empty, static_cast<uint32_t>(m_pos));
        }
        const auto start = static_cast<uint32_t>(m_pos);
        std::vector<std::unique_ptr<Node>> alternatives;
        alternatives.push_back(parseAlternative(depth));
        // A `)` also ends the loop and is left unread: the enclosing group consumes it through
        // expectClose, and at the top level run() reports it.
        while (!m_error && !atEnd() && peek() == u'|') {
            ++m_pos;
            alternatives.push_back(parseAlternative(depth));
        }
        // A lone alternative is returned as it is, so an Alternate node built here has at least
        // two children.
        if (alternatives.size() == 1)
            return std::move(alternatives.front());
        auto node = makeNode(NodeKind::Alternate, start);
        node->children = std::move(alternatives);
        return node;
    }

    std::unique_ptr<Node> parseAlternative(uint32_t depth)
    {
        const auto start = static_cast<uint32_t>(m_pos);
        std::vector<std::unique_ptr<Node>> terms;
        while (!m_error && !atEnd() && peek() != u'|' && peek() != u')') {
            auto term = parseTerm(depth);
            if (!term)
                break;
            terms.push_back(std::move(term));
        }
        // An empty alternative is legal: `a|` gives an Alternate of a Literal and an Empty node,
        // and `()` a group around an Empty node.
        if (terms.empty())
            return makeNode(NodeKind::Empty, start);
        if (terms.size() == 1)
            return std::move(terms.front());
        auto node = makeNode(NodeKind::Concat, start);
        node->children = std::move(terms);
        return node;
    }

    // Both bounds are inclusive; `max` is REPEAT_INFINITE when there is no upper limit.
    struct Quantifier
    {
        uint32_t min = 0;
        uint32_t max = 0;
        bool greedy = true;
    };

    // Reads a braced quantifier {n}, {n,} or {n,m} at m_pos without consuming it. Returns the
    // length of the braces, or 0 when the text there is not a quantifier.
    size_t readBraces(uint32_t& min, uint32_t& max) const
    {
        // `min` and `max` may have been written even when the match fails, so callers go by the
        // returned length: `{2,5}` returns 5, while `{,5}` and `{2` return 0.
        size_t i = m_pos;
        if (i >= m_src.size() || m_src[i] != u'{')
            return 0;
        ++i;
        auto readNumber = [&](uint32_t& value) {
            const size_t begin = i;
            uint64_t v = 0;
            while (i < m_src.size() && isDigit(m_src[i])) {
                // Clamping at each digit keeps `v` from overflowing on a long run of digits. It
                // stops one below REPEAT_INFINITE, so a written number is never mistaken for the
                // absence of an upper limit.
                v = std::min<uint64_t>(v * 10 + (m_src[i] - u'0'), REPEAT_INFINITE - 1);
                ++i;
            }
            value = static_cast<uint32_t>(v);
            return i > begin;
        };
        if (!readNumber(min))
            return 0;
        // `{3}` means exactly 3, so `max` starts out as `min`. A comma replaces it, with
        // REPEAT_INFINITE when no digits follow, as in `{3,}`.
        max = min;
        if (i < m_src.size() && m_src[i] == u',') {
            ++i;
            if (!readNumber(max))
                max = REPEAT_INFINITE;
        }
        if (i >= m_src.size() || m_src[i] != u'}')
            return 0;
        return i + 1 - m_pos;
    }

    // Parses a quantifier at m_pos if there is one.
    std::optional<Quantifier> parseQuantifier()
    {
        if (atEnd())
            return std::nullopt;
        Quantifier q;
        const size_t start = m_pos;
        switch (peek()) {
        case u'*':
            q = { 0, REPEAT_INFINITE };
            ++m_pos;
            break;
        case u'+':
            q = { 1, REPEAT_INFINITE };
            ++m_pos;
            break;
        case u'?':
            q = { 0, 1 };
            ++m_pos;
            break;
        case u'{': {
            const size_t length = readBraces(q.min, q.max);
            if (length == 0)
                return std::nullopt;
            // The nullopt returned here looks the same as no quantifier at all, which is why
            // parseTerm tests m_error before it looks at the result for an atom.
            if (q.max < q.min) {
                fail(ParseErrorCode::QuantifierOutOfOrder, start);
                return std::nullopt;
            }
            m_pos += length;
            break;
        }
        default:
            return std::nullopt;
        }
        if (!atEnd() && peek() == u'?') {
            q.greedy = false;
            ++m_pos;
        }
        return q;
    }

    // Looks ahead without consuming anything, to find a quantifier where none is allowed. A `{`
    // that does not form a complete brace quantifier does not count, so in `^{` the brace is read
    // as a literal.
    bool startsQuantifier() const
    {
        if (atEnd())
            return false;
        const char16_t c = peek();
        if (c == u'*' || c == u'+' || c == u'?')
            return true;
        uint32_t min = 0;
        uint32_t max = 0;
        return c == u'{' && readBraces(min, max) > 0;
    }

    std::unique_ptr<Node> parseTerm(uint32_t depth)
    {
        // Assertions have to be recognised before parseAtom is called: it would read `^` as a
        // literal, and parseGroup would report `(?=` as an invalid group.
        const size_t start = m_pos;
        const char16_t c = peek();

        // Assertions that can never take a quantifier.
        if (c == u'^' || c == u'$') {
            ++m_pos;
            return refuseQuantifier(
                makeNode(c == u'^' ? NodeKind::LineStart : NodeKind::LineEnd, static_cast<uint32_t>(start)));
        }
        if (c == u'\\' && (peek(1) == u'b' || peek(1) == u'B')) {
            const NodeKind kind = peek(1) == u'b' ? NodeKind::WordBoundary : NodeKind::NotWordBoundary;
            m_pos += 2;
            return refuseQuantifier(makeNode(kind, static_cast<uint32_t>(start)));
        }
        if (c == u'(' && peek(1) == u'?' && peek(2) == u'<' && (peek(3) == u'=' || peek(3) == u'!')) {
            m_pos += 4;
            auto node = makeNode(NodeKind::LookAround, static_cast<uint32_t>(start));
            node->behind = true;
            node->negative = m_src[start + 3] == u'!';
            node->children.push_back(parseDisjunction(depth + 1));
            // parseDisjunction returns a node even after a fault inside the body; expectClose
            // tests for that and turns it into a null result.
            if (!expectClose(start))
                return nullptr;
            return refuseQuantifier(std::move(node));
        }
        if (c == u'(' && peek(1) == u'?' && (peek(2) == u'=' || peek(2) == u'!')) {
            m_pos += 3;
            auto node = makeNode(NodeKind::LookAround, static_cast<uint32_t>(start));
            node->negative = m_src[start + 2] == u'!';
            node->children.push_back(parseDisjunction(depth + 1));
            if (!expectClose(start))
                return nullptr;
            // A quantified lookahead is legal here; an assertion matches no text, so repeating it
            // changes nothing beyond whether it is tested at all.
            if (auto q = parseQuantifier()) {
                if (startsQuantifier()) {
                    fail(ParseErrorCode::NothingToRepeat, m_pos);
                    return nullptr;
                }
                // A minimum of 0 lets the assertion be skipped, so `(?=a)*` becomes Empty. For
                // `(?=a)+` or `(?=a){2}` one test is enough and the bare node is returned.
                if (q->min == 0)
                    return makeNode(NodeKind::Empty, static_cast<uint32_t>(start));
            }
            return node;
        }

        auto atom = parseAtom(depth);
        if (!atom)
            return nullptr;
        auto q = parseQuantifier();
        if (m_error)
            return nullptr;
        if (!q)
            return atom;
        if (startsQuantifier()) {
            fail(ParseErrorCode::NothingToRepeat, m_pos);
            return nullptr;
        }
        // The node takes the offset of the atom, not of the quantifier.
        auto repeat = makeNode(NodeKind::Repeat, static_cast<uint32_t>(start));
        repeat->min = q->min;
        repeat->max = q->max;
        repeat->greedy = q->greedy;
        repeat->children.push_back(std::move(atom));
        return repeat;
    }

    std::unique_ptr<Node> refuseQuantifier(std::unique_ptr<Node> node)
    {
        if (startsQuantifier()) {
            fail(ParseErrorCode::NothingToRepeat, m_pos);
            return nullptr;
        }
        return node;
    }

    bool expectClose(size_t groupStart)
    {
        // A fault inside the group comes before a missing `)`. The latter is reported at the
        // opening parenthesis, because the end of the pattern would not tell which group is still
        // open.
        if (m_error)
            return false;
        if (atEnd() || peek() != u')') {
            fail(ParseErrorCode::UnterminatedGroup, groupStart);
            return false;
        }
        ++m_pos;
        return true;
    }

    std::unique_ptr<Node> literal(char16_t unit, size_t offset)
    {
        auto node = makeNode(NodeKind::Literal, static_cast<uint32_t>(offset));
        node->unit = unit;
        return node;
    }

    std::unique_ptr<Node> parseAtom(uint32_t depth)
    {
        const size_t start = m_pos;
        const char16_t c = peek();
        switch (c) {
        case u'*':
        case u'+':
        case u'?':
            fail(ParseErrorCode::NothingToRepeat, start);
            return nullptr;
        case u'{': {
            uint32_t min = 0;
            uint32_t max = 0;
            // `{2}a` has nothing to repeat and is a fault, while the brace in `{x` is an ordinary
            // literal.
            if (readBraces(min, max) > 0) {
                fail(ParseErrorCode::NothingToRepeat, start);
                return nullptr;
            }
            ++m_pos;
            return literal(c, start);
        }
        case u'.': {
            ++m_pos;
            // The dot is stored as the negation of the line terminators, so the emitter can treat
            // it like a bracketed class.
            auto node = makeNode(NodeKind::Class, static_cast<uint32_t>(start));
            node->set = CodeUnitSet::lineTerminators();
            node->negated = true;
            return node;
        }
        case u'[':
            return parseClass();
        case u'(':
            return parseGroup(depth);
        case u'\\':
            return parseAtomEscape();
        // A `]` outside a class is a literal and lands here. `|` and `)` do not, because
        // parseAlternative stops in front of them.
        default:
            ++m_pos;
            return literal(c, start);
        }
    }

    std::unique_ptr<Node> parseGroup(uint32_t depth)
    {
        const size_t start = m_pos;
        ++m_pos; // '('
        auto node = makeNode(NodeKind::Group, static_cast<uint32_t>(start));
        if (peek() == u'?') {
            if (peek(1) == u':') {
                m_pos += 2;
            } else if (peek(1) == u'<') {
                // parseTerm has already taken `(?<=` and `(?<!`, so what follows the `<` has to be
                // a name.
                m_pos += 2;
                if (!parseGroupName(node->name))
                    return nullptr;
                if (std::find(m_names.begin(), m_names.end(), node->name) != m_names.end()) {
                    fail(ParseErrorCode::DuplicateGroupName, start);
                    return nullptr;
                }
                // m_names and m_nameIndex must grow together: resolveNamedReferences uses a
                // position found in the first to read the second.
                m_names.push_back(node->name);
                node->captureIndex = ++m_captureCount;
                m_nameIndex.push_back(node->captureIndex);
            } else {
                fail(ParseErrorCode::InvalidGroup, start);
                return nullptr;
            }
        } else {
            // The number is taken before the body is parsed, so groups are numbered by their
            // opening parenthesis: in `((a)b)` the outer group is 1 and the inner one 2. Named
            // groups draw from the same counter.
            node->captureIndex = ++m_captureCount;
        }
        node->children.push_back(parseDisjunction(depth + 1));
        if (!expectClose(start))
            return nullptr;
        return node;
    }

    // Reads "name>" at m_pos (after the '<').
    bool parseGroupName(std::u16string& name)
    {
        // `name` has to come in empty, because its emptiness is how the loop knows that it is at
        // the first character, where the stricter start rule applies.
        const size_t start = m_pos;
        while (!atEnd() && peek() != u'>') {
            const size_t unitStart = m_pos;
            const std::optional<char32_t> c = readGroupNameCharacter();
            if (!c || (name.empty() ? !isGroupNameStart(*c) : !isGroupNamePart(*c))) {
                fail(ParseErrorCode::InvalidGroupName, unitStart);
                return false;
            }
            unicode::appendUtf16(name, *c);
        }
        // A missing `>` or an empty name is reported at the start of the name, whereas a bad
        // character is reported at its own position.
        if (atEnd() || name.empty()) {
            fail(ParseErrorCode::InvalidGroupName, start);
            return false;
        }
        ++m_pos; // '>'
        return true;
    }

    std::unique_ptr<Node> parseAtomEscape()
    {
        const size_t start = m_pos;
        if (!has(1)) {
            fail(ParseErrorCode::TrailingBackslash, start);
            return nullptr;
        }
        const char16_t c = peek(1);

        if (isClassEscapeLetter(c)) {
            m_pos += 2;
            auto node = makeNode(NodeKind::Class, static_cast<uint32_t>(start));
            node->set = classEscapeSet(c);
            return node;
        }
        if (c >= u'1' && c <= u'9') {
            // A back-reference when the pattern has that many groups; otherwise an octal escape or
            // the digit itself.
            size_t i = m_pos + 1;
            // The number is compared with the count for the whole pattern, so `\1(a)` refers to a
            // later group. `\12` in a pattern with two groups consumes nothing here and is read
            // below as octal, 1 * 8 + 2 = 10.
            uint64_t value = 0;
            while (i < m_src.size() && isDigit(m_src[i])) {
                // The clamp keeps a long run of digits from wrapping round to a small number that
                // would look like an existing group.
                value = std::min<uint64_t>(value * 10 + (m_src[i] - u'0'), UINT32_MAX);
                ++i;
            }
            if (value <= m_totalCaptures) {
                m_pos = i;
                auto node = makeNode(NodeKind::BackReference, static_cast<uint32_t>(start));
                node->captureIndex = static_cast<uint32_t>(value);
                m_hasBackReferences = true;
                return node;
            }
        }
        // Without named groups `\k` falls through to the identity escape and means the letter `k`.
        if (c == u'k' && m_hasNamedGroups) {
            m_pos += 2;
            if (peek() != u'<') {
                fail(ParseErrorCode::InvalidEscape, start);
                return nullptr;
            }
            ++m_pos;
            auto node = makeNode(NodeKind::BackReference, static_cast<uint32_t>(start));
            if (!parseGroupName(node->name))
                return nullptr;
            m_hasBackReferences = true;
            m_namedReferences.push_back({ node->name, static_cast<uint32_t>(start) });
            return node;
        }
        if (c == u'c' && !isAsciiLetter(peek(2))) {
            // "\c" without a control letter is a literal backslash; the 'c' is read next.
            ++m_pos;
            return literal(u'\\', start);
        }
        ++m_pos; // the backslash
        return literal(parseCharacterEscape(false), start);
    }

    // One character of a group name: a code unit, a surrogate pair, or an escape \uXXXX (also
    // two of them forming a pair) or \u{X...}. Names are read as whole code points even without
    // the `u` flag.
    std::optional<char32_t> readGroupNameCharacter()
    {
        auto readUnitOrEscape = [&]() -> std::optional<char32_t> {
            if (peek() != u'\\') {
                return m_src[m_pos++];
            }
            if (peek(1) != u'u')
                return std::nullopt;
            m_pos += 2;
            if (peek() == u'{') {
                size_t i = m_pos + 1;
                char32_t value = 0;
                // Stopping once the value exceeds 0x10FFFF keeps it from overflowing, however many
                // digits follow. Empty braces are caught by the test after the loop.
                while (i < m_src.size() && hexValue(m_src[i]) >= 0 && value <= 0x10FFFF)
                    value = value * 16 + static_cast<char32_t>(hexValue(m_src[i++]));
                if (i == m_pos + 1 || i >= m_src.size() || m_src[i] != u'}' || value > 0x10FFFF)
                    return std::nullopt;
                m_pos = i + 1;
                return value;
            }
            if (auto unit = parseHex4())
                return *unit;
            return std::nullopt;
        };
        auto first = readUnitOrEscape();
        if (!first || !unicode::isHighSurrogate(*first))
            return first;
        // The place to return to when the next character is not a low surrogate. The lone high
        // surrogate is then returned as it is, and the name tests refuse it.
        const size_t afterHigh = m_pos;
        auto second = atEnd() ? std::nullopt : readUnitOrEscape();
        if (second && unicode::isLowSurrogate(*second))
            return unicode::combineSurrogates(*first, *second);
        m_pos = afterHigh;
        return first;
    }

    // Reads four hexadecimal digits at m_pos, consuming them only when all four are there.
    std::optional<char16_t> parseHex4()
    {
        int value = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int digit = has(i) ? hexValue(peek(i)) : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        m_pos += 4;
        return static_cast<char16_t>(value);
    }

    // Reads a character escape after the backslash (m_pos on the escape letter) and returns the
    // code unit it stands for. Class-only forms (\b, \cN with a digit or underscore) are allowed
    // when `inClass`.
    char16_t parseCharacterEscape(bool inClass)
    {
        const char16_t c = peek();
        ++m_pos;
        switch (c) {
        case u'f':
            return u'\f';
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'v':
            return u'\v';
        case u'c': {
            const char16_t letter = peek();
            if (isAsciiLetter(letter) || (inClass && (isDigit(letter) || letter == u'_'))) {
                ++m_pos;
                // The low five bits give the control code: `\cA` is 65 % 32 = 1, `\cj` is 106 % 32
                // = 10, and in a class `\c_` is 95 % 32 = 31.
                return static_cast<char16_t>(letter % 32);
            }
            // Only reached inside a class: the backslash stands for itself and 'c' is read next.
            --m_pos;
            return u'\\';
        }
        case u'x': {
            const int hi = hexValue(peek());
            const int lo = hexValue(peek(1));
            // `\x41` is 4 * 16 + 1 = 65. Without two digits, as in `\x4`, the escape means the
            // letter `x` and the `4` is read next as a literal.
            if (has(1) && hi >= 0 && lo >= 0) {
                m_pos += 2;
                return static_cast<char16_t>(hi * 16 + lo);
            }
            return u'x';
        }
        case u'u':
            return parseHex4().value_or(u'u');
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7': {
            // Legacy octal: up to three digits while the value stays below 0400.
            unsigned value = c - u'0';
            if (!atEnd() && isOctalDigit(peek())) {
                value = value * 8 + (peek() - u'0');
                ++m_pos;
                // A third digit is taken only after a first digit of 0 to 3: `\377` is 255, while
                // `\400` is `\40`, which is 32, followed by a literal `0`.
                if (c <= u'3' && !atEnd() && isOctalDigit(peek())) {
                    value = value * 8 + (peek() - u'0');
                    ++m_pos;
                }
            }
            return static_cast<char16_t>(value);
        }
        case u'b':
            if (inClass)
                return u'\b';
            return c;
        case u'k':
            // Reached from a class, as in `[\k]`, because parseAtomEscape handles `\k` itself when
            // there are named groups. The position is one past the letter, so 2 less is the
            // backslash.
            if (m_hasNamedGroups)
                fail(ParseErrorCode::InvalidEscape, m_pos - 2); // \k must name a group here
            return c;
        default:
            return c; // an identity escape: the character itself
        }
    }

    // One class atom: either a single code unit or a class escape's set.
    struct ClassAtom
    {
        // Tells which of the next two fields counts: `set` when true, `unit` when false.
        bool isSet = false;
        char16_t unit = 0;
        CodeUnitSet set;
    };

    std::optional<ClassAtom> parseClassAtom()
    {
        const size_t start = m_pos;
        ClassAtom atom;
        // The caller has made sure that at least one unit is left.
        if (peek() != u'\\') {
            atom.unit = peek();
            ++m_pos;
            return atom;
        }
        if (!has(1)) {
            fail(ParseErrorCode::TrailingBackslash, start);
            return std::nullopt;
        }
        const char16_t c = peek(1);
        if (isClassEscapeLetter(c)) {
            m_pos += 2;
            atom.isSet = true;
            atom.set = classEscapeSet(c);
            return atom;
        }
        if (c == u'8' || c == u'9') {
            m_pos += 2;
            atom.unit = c;
            return atom;
        }
        // Digits are never a back-reference inside a class, so `[\1]` holds U+0001 however many
        // groups the pattern has.
        ++m_pos;
        atom.unit = parseCharacterEscape(true);
        if (m_error)
            return std::nullopt;
        return atom;
    }

    std::unique_ptr<Node> parseClass()
    {
        const size_t start = m_pos;
        ++m_pos; // '['
        auto node = makeNode(NodeKind::Class, static_cast<uint32_t>(start));
        if (peek() == u'^' && !atEnd()) {
            node->negated = true;
            ++m_pos;
        }
        while (true) {
            if (atEnd()) {
                fail(ParseErrorCode::UnterminatedClass, start);
                return nullptr;
            }
            // Tested before an atom is read, so `[]` is an empty class and `[^]` the negation of
            // one; `]` does not become a member by coming first.
            if (peek() == u']') {
                ++m_pos;
                return node;
            }
            const size_t atomStart = m_pos;
            auto first = parseClassAtom();
            if (!first)
                return nullptr;
            // A hyphen forms a range when an atom stands on both sides. In `[a-]` it is read as an
            // atom on the next turn, and so is the second one in `[a-c-e]`, because the range
            // before it is already finished.
            if (!atEnd() && peek() == u'-' && has(1) && peek(1) != u']') {
                ++m_pos; // '-'
                auto second = parseClassAtom();
                if (!second)
                    return nullptr;
                if (first->isSet || second->isSet) {
                    // A class escape at either end makes the hyphen a literal.
                    addAtom(*node, *first);
                    node->set.add(u'-');
                    addAtom(*node, *second);
                    continue;
                }
                // Ends are compared as code units: `[z-a]` fails as 122 > 97, while `[a-a]` is
                // accepted and adds one unit.
                if (first->unit > second->unit) {
                    fail(ParseErrorCode::RangeOutOfOrder, atomStart);
                    return nullptr;
                }
                node->set.add(first->unit, second->unit);
                continue;
            }
            addAtom(*node, *first);
        }
    }

    static void addAtom(Node& node, const ClassAtom& atom)
    {
        if (atom.isSet)
            node.set.add(atom.set);
        else
            node.set.add(atom.unit);
    }

    // Named back-references may refer to a group that comes later, so they are resolved last.
    void resolveNamedReferences(Node& node)
    {
        // A reference by number has no name and already carries its index.
        if (node.kind == NodeKind::BackReference && !node.name.empty()) {
            auto it = std::find(m_names.begin(), m_names.end(), node.name);
            if (it == m_names.end()) {
                fail(ParseErrorCode::InvalidNamedReference, node.offset);
                return;
            }
            node.captureIndex = m_nameIndex[static_cast<size_t>(it - m_names.begin())];
        }
        for (auto& child : node.children)
            resolveNamedReferences(*child);
    }

    // A view, not a copy: the text has to outlive the call to run().
    std::u16string_view m_src;
    size_t m_pos = 0;
    std::optional<ParseError> m_error;
    // Groups in the whole pattern, as counted by prescan(); m_captureCount is how many have been
    // given a number so far.
    uint32_t m_totalCaptures = 0;
    bool m_hasNamedGroups = false;
    uint32_t m_captureCount = 0;
    bool m_hasBackReferences = false;
    struct NamedReference
    {
        std::u16string name;
        uint32_t offset;
    };
    std::vector<NamedReference> m_namedReferences;
    std::vector<std::u16string> m_names;
    std::vector<uint32_t> m_nameIndex;
};

} // namespace

ParseResult parse(std::u16string_view source)
{
    return Parser(source).run();
}

} // namespace corvane::regex
