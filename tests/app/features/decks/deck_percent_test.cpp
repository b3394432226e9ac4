// A deck's progress reads the same on its header and on its tile: one
// rounding, to the nearest whole percent, in the language's digits.
#include <gtest/gtest.h>

#include "features/decks/ui/time_till_test.h"

namespace quillory::test {
namespace {

TEST(DeckPercentTest, HeaderAndTileRoundTheSameWay) {
    const struct {
        double progress;
        const char *latin;
        const char *persian;
    } cases[] = {
        {17.5, "18%", "۱۸%"},   {17.4, "17%", "۱۷%"}, {0, "0%", "۰%"},
        {99.5, "100%", "۱۰۰%"}, {-3, "0%", "۰%"},     {140, "100%", "۱۰۰%"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(deckPercentText(c.progress, false), QString::fromUtf8(c.latin)) << c.progress;
        EXPECT_EQ(deckPercentText(c.progress, true), QString::fromUtf8(c.persian)) << c.progress;
    }
}

}  // namespace
}  // namespace quillory::test
