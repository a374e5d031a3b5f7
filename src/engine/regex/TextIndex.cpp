#include "engine/regex/TextIndex.h"

#include <algorithm>
#include <cstring>

namespace corvane::regex {

namespace {

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Searches backwards from the end; `literal` is non-empty.
template <bool Caseless> int64_t findLast(std::u16string_view text, std::u16string_view literal)
{
    const size_t n = literal.size();
    if (n > text.size())
        return -1;
    const char16_t first = literal[0];
    for (size_t i = text.size() - n + 1; i-- > 0;) {
        const char16_t c = Caseless ? asciiLower(text[i]) : text[i];
        if (c != first)
            continue;
        size_t k = 1;
        while (k < n && (Caseless ? asciiLower(text[i + k]) : text[i + k]) == literal[k])
            ++k;
        if (k == n)
            return static_cast<int64_t>(i);
    }
    return -1;
}

} // namespace

TextIndex::TextIndex(std::u16string_view text, const LiteralScanner* scanner)
    : m_text(text)
{
    addScanner(scanner);
}

void TextIndex::addScanner(const LiteralScanner* scanner)
{
    if (scanner && !scanner->literals().empty())
        m_scanners.push_back(scanner);
}

bool TextIndex::runNextScanner()
{
    if (m_scanners.empty())
        return false;
    const LiteralScanner* scanner = m_scanners.front();
    m_scanners.erase(m_scanners.begin());
    const auto found = scanner->lastOccurrences(m_text);
    const auto& literals = scanner->literals();
    for (size_t i = 0; i < literals.size(); ++i)
        (literals[i].ignoreAsciiCase ? m_caseless : m_exact).emplace(literals[i].text, found[i]);
    return true;
}

int64_t TextIndex::lastOccurrence(std::u16string_view literal, bool ignoreAsciiCase)
{
    if (literal.empty())
        return static_cast<int64_t>(m_text.size());
    auto& cache = ignoreAsciiCase ? m_caseless : m_exact;
    std::u16string key(literal);
    if (ignoreAsciiCase)
        for (auto& c : key)
            c = asciiLower(c);
    do {
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    } while (runNextScanner());
    const int64_t found = ignoreAsciiCase ? findLast<true>(m_text, key) : findLast<false>(m_text, key);
    cache.emplace(std::move(key), found);
    return found;
}

size_t TextIndex::find(std::u16string_view text, char16_t unit, size_t from)
{
    const size_t n = text.size();
    size_t i = from;
#if defined(__GNUC__) // GCC and Clang: eight units at a time, a block without the unit costing one comparison
    using Block = uint16_t __attribute__((vector_size(16)));
    for (; i + 8 <= n; i += 8) {
        Block block;
        std::memcpy(&block, text.data() + i, sizeof block);
        const auto equal = block == static_cast<uint16_t>(unit); // the element type: clang 14 crashes on char16_t
        uint64_t halves[2];
        std::memcpy(halves, &equal, sizeof halves);
        if (halves[0] | halves[1])
            break;
    }
#endif
    for (; i < n; ++i)
        if (text[i] == unit)
            return i;
    return n;
}

const std::vector<TextIndex::Run>& TextIndex::runs(const CodeUnitSet& set, uint32_t minLength)
{
    minLength = std::max<uint32_t>(minLength, 1);
    for (const auto& list : m_runs)
        if (list.minLength <= minLength && list.set == set)
            return list.runs;
    bool ascii[128];
    for (char16_t c = 0; c < 128; ++c)
        ascii[c] = set.contains(c);
    const bool anyHigh = !set.empty() && set.ranges().back().hi >= 128;
    auto inSet = [&](char16_t c) { return c < 128 ? ascii[c] : anyHigh && set.contains(c); };

    // Looks at the last unit of each window of minLength units first: when it is outside the
    // set, no run of that length overlaps the window and the search jumps past it, so long runs
    // cost a fraction of a pass to rule out.
    std::vector<Run> found;
    const size_t n = m_text.size();
    size_t p = 0;
    while (p + minLength <= n) {
        if (!inSet(m_text[p + minLength - 1])) {
            p += minLength;
            continue;
        }
        size_t j = p + minLength - 1;
        while (j > p && inSet(m_text[j - 1]))
            --j;
        if (j > p) { // text[j - 1] is outside the set: a run can only start at j
            p = j;
            continue;
        }
        size_t e = p + minLength;
        while (e < n && inSet(m_text[e]))
            ++e;
        found.push_back({ static_cast<uint32_t>(p), static_cast<uint32_t>(e) });
        p = e + 1;
    }
    m_runs.push_back({ set, minLength, std::move(found) });
    return m_runs.back().runs;
}

} // namespace corvane::regex
