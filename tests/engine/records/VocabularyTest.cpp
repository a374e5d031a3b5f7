// The vocabulary's text forms and the values outside it.

#include "engine/detect/DetectTestSupport.h"
#include "engine/records/Vocabulary.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace records;

TEST(VocabularyTest, EveryValueReadsBackFromItsOwnText)
{
    for (size_t i = 0; i < CATEGORY_NAMES.size(); ++i) {
        const auto category = static_cast<Category>(i);
        EXPECT_EQ(CategoryValue::fromText(toText(category)), category);
        EXPECT_EQ(CategoryValue::fromText(toText(category)).text(), CATEGORY_NAMES[i]);
    }
    for (const Severity severity : { Severity::LOW, Severity::MEDIUM, Severity::HIGH, Severity::CRITICAL })
        EXPECT_EQ(SeverityValue::fromText(toText(severity)), severity);
    for (const Action action : { Action::ALLOW, Action::WARN, Action::BLOCK, Action::SANITIZE })
        EXPECT_EQ(ActionValue::fromText(toText(action)), action);
    for (const MatchType type : { MatchType::EXACT, MatchType::CONTAINS, MatchType::REGEX })
        EXPECT_EQ(MatchTypeValue::fromText(toText(type)), type);
}

TEST(VocabularyTest, CategoriesKeepTheirOrder)
{
    EXPECT_EQ(toText(Category::SECRET_TOKEN), u"SECRET_TOKEN");
    EXPECT_EQ(toText(Category::SOURCE_CODE), u"SOURCE_CODE");
    EXPECT_EQ(toText(Category::CUSTOM), u"CUSTOM");
    EXPECT_EQ(static_cast<int>(Category::SOURCE_CODE), 7);
    EXPECT_EQ(static_cast<int>(Category::FINANCIAL), 8);
}

TEST(VocabularyTest, SeverityRanksOneToFourAndNoneOutsideTheVocabulary)
{
    EXPECT_EQ(severityRank(SeverityValue(Severity::LOW)), 1);
    EXPECT_EQ(severityRank(SeverityValue(Severity::MEDIUM)), 2);
    EXPECT_EQ(severityRank(SeverityValue(Severity::HIGH)), 3);
    EXPECT_EQ(severityRank(SeverityValue(Severity::CRITICAL)), 4);
    EXPECT_EQ(severityRank(SeverityValue::fromText(u"critical")), std::nullopt);
    EXPECT_EQ(severityRank(SeverityValue::fromText(u"")), std::nullopt);
    EXPECT_EQ(severityRank(SeverityValue {}), std::nullopt);
}

TEST(VocabularyTest, TextOutsideTheVocabularyIsKeptAsItCame)
{
    const ActionValue action = ActionValue::fromText(u"Block");
    EXPECT_FALSE(action.known().has_value());
    EXPECT_EQ(action.text(), u"Block");
    EXPECT_NE(action, Action::BLOCK);
    EXPECT_EQ(action, ActionValue::fromText(u"Block"));
    EXPECT_NE(action, ActionValue::fromText(u"BLOCK"));
    EXPECT_EQ(ActionValue::fromText(u"BLOCK"), ActionValue(Action::BLOCK));
    EXPECT_EQ(CategoryValue {}.text(), u"");
}

} // namespace
} // namespace corvane
