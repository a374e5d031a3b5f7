// Hostile texts: each provokes the hostile custom patterns of bench/HostilePatterns.h that name it.

#include "bench/corpus/TextPieces.h"

namespace corvane::bench::corpus {

namespace {

std::u16string makeARunBang()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 1)
        text.add("a");
    return text.finishWithTail("!");
}

std::u16string makeXRunY()
{
    TextBuilder text(FULL);
    while (text.size() < FULL - 2)
        text.add("x");
    return text.finishWithTail("!y");
}

// A run of 'b' with `count` single 'a's ten units apart in its middle: every start before them
// explores every way of picking a's for the iterations of (.*a){count + 1} before failing.
std::u16string bRunWithMiddleA(int count)
{
    std::u16string text(FULL, u'b');
    for (int i = 0; i < count; ++i)
        text[FULL / 2 + static_cast<size_t>(i) * 10] = u'a';
    return text;
}

std::u16string makeBRunElevenA()
{
    return bRunWithMiddleA(11);
}

std::u16string makeBRunFourteenA()
{
    return bRunWithMiddleA(14);
}

std::u16string makeCsvCommas()
{
    Random random(0x5EED0201);
    TextBuilder text(FULL);
    while (!text.full()) {
        for (int field = 0; field < 10; ++field)
            text.add(random.pick(WORDS)).add(",");
        text.add(random.pick(WORDS)).add("\n");
    }
    return text.finish();
}

std::u16string makeProseEquals()
{
    TextBuilder text(FULL);
    Random random(0x5EED0001);
    while (!text.full())
        addParagraph(text, random);
    return text.finishWithTail("=");
}

std::u16string makeDigitsBangX()
{
    Random random(0x5EED0202);
    TextBuilder text(FULL);
    text.addRun(DIGITS, FULL, random);
    return text.finishWithTail("!x");
}

using K = TextKind;

} // namespace

std::vector<CorpusText> hostileTexts()
{
    return {
        { "hostile_a_run_bang", K::Hostile, "custom", "'a' run, '!' at the end", false, makeARunBang },
        { "hostile_x_run_y", K::Hostile, "custom", "'x' run, '!y' at the end", false, makeXRunY },
        { "hostile_b_run_11a", K::Hostile, "custom", "'b' run, eleven 'a' in the middle", false, makeBRunElevenA },
        { "hostile_b_run_14a", K::Hostile, "custom", "'b' run, fourteen 'a' in the middle", false, makeBRunFourteenA },
        { "hostile_prose_eq", K::Hostile, "custom", "prose, '=' at the end", false, makeProseEquals },
        { "hostile_digits_bang_x", K::Hostile, "custom", "digit run, '!x' at the end", false, makeDigitsBangX },
        { "hostile_csv_commas", K::Hostile, "custom", "comma-separated words, eleven fields a line", false,
          makeCsvCommas },
    };
}

} // namespace corvane::bench::corpus
