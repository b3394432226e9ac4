// The card list's rules: search scores and similarity, marked stretches,
// sections and the statistics line, paging and the header title.
#include <gtest/gtest.h>

#include "features/cards/manage_rules.h"
#include "l10n/texts/shared_texts.h"
#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using namespace card_list;

struct ScoreCase {
    const char *text;
    const char *query;
    double score;
};

TEST(CardListSearchRules, FuzzyScores) {
    const ScoreCase cases[] = {
        {"I like apples", "apple", 1.0},
        {"Apple pie", "aple", 0.95},
        {"banana", "ap", 0.0},
        {"grape", "ap", 1.0},
        {"A red apple", "red aple", 0.975},
        {"red apple", "red x", 1.0},
        {"anything at all", "a b", 1.0},
        {"café au lait", "café", 1.0},
        // The typo path sees "caf", "au" and "lait": "é" separates words.
        {"café au lait", "cafe", 0.9},
        {"café au lait", "lajt", 0.9},
        {"red apple", "red pear", 0.0},
        {"", "apple", 0.0},
        {"apple", "", 0.0},
        // Only a word whose length is near the query's is compared.
        {"applesauce", "aple", 0.0},
        {"  Apple  ", "  APPLE ", 1.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(calculateFuzzyScore(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.score, 1e-9)
            << c.text << " / " << c.query;
}

TEST(CardListSearchRules, LevenshteinSimilarityInUtf16Units) {
    EXPECT_DOUBLE_EQ(levenshteinSimilarity("apple", "aple"), 0.8);
    EXPECT_DOUBLE_EQ(levenshteinSimilarity("same", "same"), 1.0);
    EXPECT_DOUBLE_EQ(levenshteinSimilarity("", "x"), 0.0);
    EXPECT_DOUBLE_EQ(levenshteinSimilarity("kitten", "sitting"), 1.0 - 3.0 / 7.0);
    // An emoji is two code units: one substitution of one unit.
    EXPECT_DOUBLE_EQ(levenshteinSimilarity(QString::fromUtf8("a😀"), QString::fromUtf8("a😁")), 1.0 - 1.0 / 3.0);
}

TEST(CardListSearchRules, PlainTextOfASide) {
    EXPECT_EQ(extractPlainText(""), "");
    EXPECT_EQ(extractPlainText(R"({"text":"**Bold** $x$ <i>t</i>"})"), "**Bold** $x$ <i>t</i>");
    EXPECT_EQ(extractPlainText("<b>Hello</b>   world"), "Hello world");
    EXPECT_EQ(extractPlainText(R"({"text":null,"image":"r"})"), R"({"text":null,"image":"r"})");
    EXPECT_EQ(extractPlainText("[1,2]"), "[1,2]");
}

TEST(CardListSearchRules, SearchKeepsTheCutOffAndSortsStably) {
    QList<CardRecord> cards;
    const char *sides[][2] = {{"Apple pie", "dessert"}, {"banana", "x"}, {"I like apples", ""}, {"aple", "typo"}};
    for (int i = 0; i < 4; ++i) {
        Json row = {{"card_ugid", "c" + std::to_string(i)},
                    {"card_top", Json({{"text", sides[i][0]}}).dump()},
                    {"card_bottom", sides[i][1]}};
        cards.append(cardRecordFromRow(row));
    }
    const QList<CardRecord> found = searchCards(cards, "aple");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].cardUgid, "c3");  // substring: 1
    EXPECT_EQ(found[1].cardUgid, "c0");  // typo: 0.95
    EXPECT_DOUBLE_EQ(*found[1].searchScore, 0.95);
    // Equal scores keep the deck's order.
    const QList<CardRecord> all = searchCards(cards, "a b");
    ASSERT_EQ(all.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all[i].cardUgid, QStringLiteral("c%1").arg(i));
}

// The marked text as "plain[marked]plain".
QString marked(const QString &plain, const QString &query) {
    const auto stretches = highlightStretches(plain, query);
    if (!stretches) return QStringLiteral("(unmarked fallback)");
    QString out;
    for (const auto &s : *stretches) {
        const QString piece = plain.mid(s.start, s.end - s.start);
        out += s.marked ? QLatin1Char('[') + piece + QLatin1Char(']') : piece;
    }
    return out;
}

TEST(CardListSearchRules, MarkedStretches) {
    const char *cases[][3] = {
        {"banana", "an", "b[anana]"},
        {"Apple pie", "aple", "[Appl]e pie"},
        // A stretch as long as the whole query runs past the text: unmarked.
        {"A red apple", "red aple", "(unmarked fallback)"},
        {"I like apples", "apple", "I like [apples]"},
        {"red x apple", "red x", "[red x] apple"},
        {"nothing here", "zzz", "nothing here"},
        {"one two", "", "one two"},
        {"Grape, grape!", "grape", "[Grape], [grape]!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(marked(QString::fromUtf8(c[0]), QString::fromUtf8(c[1])), QString::fromUtf8(c[2])) << c[0];
}

TEST(CardListSearchRules, AStretchNeverLeavesTheText) {
    // "İ" becomes two code units in lower case: positions found in the lower
    // form can lie past the plain text.
    const QString plain = QString::fromUtf8("İİİİ ab");
    ASSERT_GT(plain.toLower().size(), plain.size());
    EXPECT_EQ(marked(plain, "ab"), "(unmarked fallback)");
    EXPECT_EQ(marked(QString::fromUtf8("ab İ"), "ab"), QString::fromUtf8("[ab] İ"));
}

TEST(CardListSectionRules, SectionsCountsAndShares) {
    struct Case {
        int position;
        const char *key;
        const char *name;
    };
    const Case sections[] = {{1, "section_one", "Starting Out"},  {2, "section_2", "After First Test"},
                             {3, "section_3", "Getting Better"},  {4, "section_4", "Almost There"},
                             {5, "section_5", "Mastered"},        {6, "section_6", "Archived"},
                             {7, "section_one", "Starting Out"},  {0, "section_one", "Starting Out"},
                             {-3, "section_one", "Starting Out"}, {9, "section_one", "Starting Out"}};
    for (const auto &c : sections) {
        EXPECT_EQ(sectionOf(c.position), c.key) << c.position;
        EXPECT_EQ(sectionName(sectionOf(c.position)), c.name);
    }
    EXPECT_EQ(sectionColor("section_one", false), QColor("#42EAD8"));
    EXPECT_EQ(sectionColor("section_6", true), QColor("#A0522D"));

    QList<CardRecord> cards;
    for (int p : {1, 2, 6, 7, 0}) cards.append(cardRecordFromRow({{"card_position", p}}));
    const SectionCounts counts = sectionCounts(cards);
    ASSERT_EQ(counts.size(), 6);
    EXPECT_EQ(counts[0], std::make_pair(QStringLiteral("section_one"), 3));
    EXPECT_EQ(counts[1].second, 1);
    EXPECT_EQ(counts[5].second, 1);
    const QList<ProgressPart> parts = progressParts(counts, int(cards.size()));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].label, "60.0%");
    EXPECT_EQ(parts[1].label, "20.0%");
    EXPECT_EQ(parts[2].label, "20.0%");
    EXPECT_EQ(parts[0].weight, 600);
    EXPECT_EQ(parts[2].key, "section_6");

    QList<CardRecord> thirds;
    for (int p : {1, 3, 5}) thirds.append(cardRecordFromRow({{"card_position", p}}));
    for (const auto &part : progressParts(sectionCounts(thirds), 3)) {
        EXPECT_EQ(part.label, "33.3%");
        EXPECT_EQ(part.weight, 333);
    }
    EXPECT_TRUE(progressParts(sectionCounts({}), 0).isEmpty());
    EXPECT_EQ(cardRecordFromRow({{"card_position", "x"}}).cardPosition, 0);

    const QList<CardRecord> mastered = filteredCards(thirds, {"section_5"});
    ASSERT_EQ(mastered.size(), 1);
    EXPECT_EQ(mastered[0].cardPosition, 5);
    EXPECT_EQ(filteredCards(thirds, {}).size(), 3);
}

TEST(CardListPagingRules, PagesOfFiveAndTitles) {
    int next = 0;
    QList<int> ends;
    while (next < 12) ends << (next = pageEnd(next, 12));
    EXPECT_EQ(ends, QList<int>({5, 10, 12}));
    EXPECT_EQ(pageEnd(12, 12), 12);
    EXPECT_EQ(pageEnd(0, 0), 0);

    EXPECT_STREQ(headerTitleKey(true, true), "manageSearchInCategories");
    EXPECT_STREQ(headerTitleKey(true, false), "manageSearchResults");
    EXPECT_STREQ(headerTitleKey(false, false), "manageAllCards");
    EXPECT_STREQ(headerTitleKey(false, true), "manageFilteredCards");
}

TEST(CardListSideRules, SidesAndRemovalPreview) {
    const DecodedSide picture = decodeSide(R"({"text":"","image":"ref1","images":["ref1"]})");
    EXPECT_TRUE(picture.text.isEmpty());
    EXPECT_EQ(picture.images, QStringList({"ref1"}));
    EXPECT_EQ(decodeSide("Paris").text, "Paris");
    EXPECT_EQ(decodeSide("42").text, "42");
    EXPECT_TRUE(decodeSide("").text.isEmpty());

    CardRecord card;
    card.cardTop = QString::fromStdString(Json({{"text", std::string(60, 'f')}}).dump());
    card.cardBottom = R"({"image":"r"})";
    auto [front, back] = removalPreview(card);
    EXPECT_EQ(front, QString(50, 'f') + "...");
    EXPECT_TRUE(back.isEmpty());
    card.cardBottom = "Paris";  // not JSON: both sides show as stored
    std::tie(front, back) = removalPreview(card);
    EXPECT_EQ(front, card.cardTop.left(50) + "...");
    EXPECT_EQ(back, "Paris");

    const auto gone = [](ApiException e) { return isAlreadyGone(std::make_exception_ptr(e)); };
    EXPECT_TRUE(gone(ApiException("Not found", 404)));
    EXPECT_TRUE(gone(ApiException("Card doesn't exist", 400)));
    EXPECT_FALSE(gone(ApiException("No internet connection")));
}

TEST(CardListHeader, TheCountPillTakesThePluralFormOfItsCount) {
    const struct {
        const char *language;
        int count;
        const char *text;
    } cases[] = {
        {"en", 0, "0 cards"}, {"en", 1, "1 card"}, {"en", 2, "2 cards"}, {"de", 1, "1 Karte"}, {"de", 12, "12 Karten"}};
    const SharedTexts *before = SharedTexts::current();
    const QString was = before ? before->localeName() : QString();
    for (const auto &c : cases) {
        SharedTexts::setCurrentLocale(QString::fromLatin1(c.language));
        EXPECT_EQ(card_list::cardCountText(c.count), QString::fromUtf8(c.text)) << c.language << " " << c.count;
    }
    if (was.isEmpty())
        SharedTexts::clearCurrentLocale();
    else
        SharedTexts::setCurrentLocale(was);
}

}  // namespace
}  // namespace quillory::test
