#include "engine/regex/LiteralScanner.h"

#include <algorithm>
#include <deque>

namespace corvane::regex {

namespace {

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

LiteralScanner::LiteralScanner(std::vector<LiteralKey> literals)
    : m_literals(std::move(literals))
    , m_asciiSymbol(128, 0)
{
    for (uint32_t id = 0; id < m_literals.size(); ++id)
        (m_literals[id].text.size() == 1 && m_singles.size() < 64 ? m_singles : m_multis).push_back(id);

    // Symbols: every distinct lowered unit of the longer literals; everything else is symbol 0.
    for (uint32_t id : m_multis)
        for (char16_t c : m_literals[id].text) {
            const char16_t unit = asciiLower(c);
            if (unit < 128) {
                if (!m_asciiSymbol[unit])
                    m_asciiSymbol[unit] = static_cast<uint8_t>(m_symbolCount++);
            } else if (!std::binary_search(m_highUnits.begin(), m_highUnits.end(), unit)) {
                m_highUnits.insert(std::upper_bound(m_highUnits.begin(), m_highUnits.end(), unit), unit);
            }
        }
    // High units get the symbols after the ASCII ones, in sorted order.
    const uint32_t firstHigh = m_symbolCount;
    m_symbolCount += static_cast<uint32_t>(m_highUnits.size());
    auto symbolOfLowered = [&](char16_t unit) -> uint32_t {
        if (unit < 128)
            return m_asciiSymbol[unit];
        auto it = std::lower_bound(m_highUnits.begin(), m_highUnits.end(), unit);
        return firstHigh + static_cast<uint32_t>(it - m_highUnits.begin());
    };

    // The trie.
    std::vector<std::vector<uint32_t>> outputs(1);
    m_next.assign(m_symbolCount, 0);
    uint32_t states = 1;
    const uint32_t NONE = UINT32_MAX;
    std::fill(m_next.begin(), m_next.end(), NONE);
    for (uint32_t id : m_multis) {
        uint32_t state = 0;
        for (char16_t c : m_literals[id].text) {
            const uint32_t symbol = symbolOfLowered(asciiLower(c));
            uint32_t& next = m_next[state * m_symbolCount + symbol];
            if (next == NONE) {
                next = states++;
                m_next.resize(size_t(states) * m_symbolCount, NONE);
                outputs.emplace_back();
            }
            state = m_next[state * m_symbolCount + symbol];
        }
        outputs[state].push_back(id);
    }

    for (uint32_t id : m_multis)
        m_longest = std::max(m_longest, m_literals[id].text.size());

    // Failure links, breadth first, turning the trie into a complete automaton.
    std::vector<uint32_t> fail(states, 0);
    std::deque<uint32_t> queue;
    for (uint32_t s = 0; s < m_symbolCount; ++s) {
        uint32_t& next = m_next[s];
        if (next == NONE) {
            next = 0;
        } else {
            fail[next] = 0;
            queue.push_back(next);
        }
    }
    while (!queue.empty()) {
        const uint32_t state = queue.front();
        queue.pop_front();
        const auto& inherited = outputs[fail[state]];
        outputs[state].insert(outputs[state].end(), inherited.begin(), inherited.end());
        for (uint32_t s = 0; s < m_symbolCount; ++s) {
            uint32_t& next = m_next[size_t(state) * m_symbolCount + s];
            const uint32_t viaFail = m_next[size_t(fail[state]) * m_symbolCount + s];
            if (next == NONE) {
                next = viaFail;
            } else {
                fail[next] = viaFail;
                queue.push_back(next);
            }
        }
    }

    m_outputBegin.reserve(states + 1);
    for (uint32_t state = 0; state < states; ++state) {
        m_outputBegin.push_back(static_cast<uint32_t>(m_outputs.size()));
        m_outputs.insert(m_outputs.end(), outputs[state].begin(), outputs[state].end());
    }
    m_outputBegin.push_back(static_cast<uint32_t>(m_outputs.size()));

    // The low bit of a transition marks a state that ends a literal, so the scan loop looks at
    // the outputs only there.
    for (auto& next : m_next) {
        const bool ends = m_outputBegin[next] != m_outputBegin[next + 1];
        next = (next * m_symbolCount) << 1 | (ends ? 1u : 0u);
    }
}

uint32_t LiteralScanner::symbolOf(char16_t unit) const
{
    if (unit < 128)
        return m_asciiSymbol[asciiLower(unit)];
    if (m_highUnits.empty())
        return 0;
    auto it = std::lower_bound(m_highUnits.begin(), m_highUnits.end(), unit);
    if (it == m_highUnits.end() || *it != unit)
        return 0;
    return static_cast<uint32_t>(m_symbolCount - m_highUnits.size()) + static_cast<uint32_t>(it - m_highUnits.begin());
}

std::vector<int64_t> LiteralScanner::lastOccurrences(std::u16string_view text) const
{
    std::vector<int64_t> last(m_literals.size(), -1);
    findSingles(text, last);
    findMultis(text, last);
    return last;
}

// Single units are looked for backwards from the end, all at once, stopping when each was seen:
// most of them are frequent, so this usually reads a short tail of the text.
void LiteralScanner::findSingles(std::u16string_view text, std::vector<int64_t>& last) const
{
    auto matches = [](const LiteralKey& literal, char16_t unit) {
        const char16_t wanted = literal.text[0];
        return unit == wanted || (literal.ignoreAsciiCase && asciiLower(unit) == wanted);
    };
    // Which single literals each ASCII unit satisfies, as a bit mask over m_singles.
    uint64_t asciiMask[129] = {}; // [128]: any unit outside ASCII when no literal has one
    bool anyHigh = false;
    for (size_t k = 0; k < m_singles.size() && k < 64; ++k) {
        const LiteralKey& literal = m_literals[m_singles[k]];
        anyHigh = anyHigh || literal.text[0] >= 128;
        for (char16_t c = 0; c < 128; ++c)
            if (matches(literal, c))
                asciiMask[c] |= uint64_t(1) << k;
    }
    const size_t count = std::min<size_t>(m_singles.size(), 64);
    uint64_t missing = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    for (size_t i = text.size(); i-- > 0 && missing;) {
        const char16_t unit = text[i];
        uint64_t hit = 0;
        if (!anyHigh) {
            hit = asciiMask[std::min<char16_t>(unit, 128)] & missing; // no branch on mixed scripts
        } else if (unit < 128) {
            hit = asciiMask[unit] & missing;
        } else {
            for (size_t k = 0; k < count; ++k)
                if (matches(m_literals[m_singles[k]], unit))
                    hit |= (uint64_t(1) << k) & missing;
        }
        if (!hit)
            continue;
        missing &= ~hit;
        for (size_t k = 0; k < count; ++k)
            if (hit & (uint64_t(1) << k))
                last[m_singles[k]] = static_cast<int64_t>(i);
    }
}

void LiteralScanner::findMultis(std::u16string_view text, std::vector<int64_t>& last) const
{
    if (m_multis.empty())
        return;
    uint8_t ascii[129]; // [128]: symbol 0 for every unit outside ASCII when no literal has one
    for (char16_t c = 0; c < 128; ++c)
        ascii[c] = m_asciiSymbol[asciiLower(c)];
    ascii[128] = 0;
    auto record = [&](uint32_t row, size_t end) {
        const uint32_t state = row / m_symbolCount;
        for (uint32_t k = m_outputBegin[state]; k < m_outputBegin[state + 1]; ++k) {
            const LiteralKey& literal = m_literals[m_outputs[k]];
            const size_t start = end + 1 - literal.text.size();
            if (!literal.ignoreAsciiCase && text.compare(start, literal.text.size(), literal.text) != 0)
                continue;
            last[m_outputs[k]] = std::max(last[m_outputs[k]], static_cast<int64_t>(start));
        }
    };

    // Each step of the automaton waits for the previous one's table load, so the text is cut
    // into STREAMS pieces walked side by side; each piece starts early enough to see a literal
    // that crosses into it.
    constexpr size_t STREAMS = 4;
    const size_t piece = (text.size() + STREAMS - 1) / STREAMS;
    size_t position[STREAMS];
    size_t end[STREAMS];
    for (size_t k = 0; k < STREAMS; ++k) {
        const size_t from = std::min(text.size(), k * piece);
        position[k] = k == 0 ? 0 : (from > m_longest - 1 ? from - (m_longest - 1) : 0);
        end[k] = std::min(text.size(), from + piece);
    }
    const uint32_t* next = m_next.data();
    const bool anyHigh = !m_highUnits.empty();
    auto symbolAt = [&](size_t i) -> uint32_t {
        const char16_t unit = text[i];
        if (!anyHigh)
            return ascii[std::min<char16_t>(unit, 128)];
        return unit < 128 ? ascii[unit] : symbolOf(unit);
    };
    // The four walks advance in lock step in local variables, so their table loads overlap.
    size_t p0 = position[0], p1 = position[1], p2 = position[2], p3 = position[3];
    uint32_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    size_t common = SIZE_MAX;
    for (size_t k = 0; k < STREAMS; ++k)
        common = std::min(common, end[k] - std::min(end[k], position[k]));
    for (size_t n = 0; n < common; ++n, ++p0, ++p1, ++p2, ++p3) {
        const uint32_t e0 = next[r0 + symbolAt(p0)];
        const uint32_t e1 = next[r1 + symbolAt(p1)];
        const uint32_t e2 = next[r2 + symbolAt(p2)];
        const uint32_t e3 = next[r3 + symbolAt(p3)];
        r0 = e0 >> 1;
        r1 = e1 >> 1;
        r2 = e2 >> 1;
        r3 = e3 >> 1;
        if ((e0 | e1 | e2 | e3) & 1) {
            if (e0 & 1)
                record(r0, p0);
            if (e1 & 1)
                record(r1, p1);
            if (e2 & 1)
                record(r2, p2);
            if (e3 & 1)
                record(r3, p3);
        }
    }
    const size_t positions[STREAMS] = { p0, p1, p2, p3 };
    const uint32_t rows[STREAMS] = { r0, r1, r2, r3 };
    for (size_t k = 0; k < STREAMS; ++k) {
        uint32_t row = rows[k];
        for (size_t i = positions[k]; i < end[k]; ++i) {
            const uint32_t entry = next[row + symbolAt(i)];
            row = entry >> 1;
            if (entry & 1)
                record(row, i);
        }
    }
}

} // namespace corvane::regex
