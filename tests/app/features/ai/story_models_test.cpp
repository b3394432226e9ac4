// The stories' own rules: which decks have them, levels, the card payload,
// the story markup and its words, directions, the records as read and
// written, and the four requests against the in-process stand-in.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/ai/story/story_api.h"
#include "features/ai/story/story_level_store.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory::test {
namespace {

// The fields are taken as JSON rather than as text and numbers, so that tests can pass the mixed
// forms a card may hold, such as a count written as a string.
Json card(Json top, Json bottom, Json fails, Json position) {
    return {{"card_top", std::move(top)},
            {"card_bottom", std::move(bottom)},
            {"test_failed_counter", std::move(fails)},
            {"card_position", std::move(position)}};
}

TEST(StoryRules, DecksLevelsAndNumbers) {
    // The name is trimmed and compared without regard to case, but it must match as a whole:
    // `english language` is not a story deck.
    for (const char *yes : {" English ", "ELVISH", "norsk"}) EXPECT_TRUE(isStoryDeck(QLatin1String(yes))) << yes;
    for (const char *no : {"english language", "Persian", "", "math"}) EXPECT_FALSE(isStoryDeck(QLatin1String(no)));
    // Difficulties fall into five levels, with values beyond either end clamped: -3 gives 0 and
    // 100 gives 4. The middle level is the widest, from 4 to 6.
    const std::pair<int, int> levels[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1},  {4, 2},
                                          {6, 2},  {7, 3}, {8, 3}, {9, 4}, {10, 4}, {100, 4}};
    for (const auto &[difficulty, level] : levels) EXPECT_EQ(storyLevelOf(difficulty), level) << difficulty;
    // Every level must survive the trip to a difficulty and back, otherwise a story's level would
    // change on the way.
    for (int level = 0; level < 5; ++level) EXPECT_EQ(storyLevelOf(storyDifficultyOf(level)), level);
    // Numbers lose their fraction toward zero, so -2.5 gives -2. Strings may have blanks, a sign
    // or a hex prefix, but a string that is not a whole number gives 0, even `1.5`.
    const std::pair<Json, qint64> numbers[] = {{3, 3},     {7.9, 7}, {-2.5, -2},   {" 12 ", 12}, {"0x1F", 31},
                                               {"-4", -4}, {"x", 0}, {nullptr, 0}, {"1.5", 0}};
    for (const auto &[value, n] : numbers) EXPECT_EQ(storyIntOf(value), n) << value.dump();
}

TEST(StoryRules, SidesBecomeShortPlainText) {
    // A side may be JSON in a string. An object with a `text` field gives that text, even when it
    // is empty; one without it stays as written. Markup goes, and each run of white space becomes
    // one blank.
    const struct {
        Json side;
        const char *text;
    } sides[] = {
        {R"({"text":"chien  dog"})", "chien dog"},
        {R"({"text":"","image":"a.png"})", ""},
        {R"({"image":"a.png"})", R"({"image":"a.png"})"},
        {"42", "42"},
        {42, "42"},
        {"  <b>bold</b>\n\tline ", "bold line"},
        {nullptr, ""},
    };
    for (const auto &s : sides) EXPECT_EQ(storySideText(s.side), QString::fromUtf8(s.text)) << s.side.dump();
    // Text without markup skips the full pass and ends as the pass would.
    for (const char *text : {"le chat  noir", "word of the day 12", "Ça va\n\nbien", "1. one", "a &amp; b", "x_y_z",
                             "**b**", "<i>x</i>"}) {
        // Applies the same blank folding to the full pass, so the two can be compared. The samples
        // include numbers, entities, underscores and markup, where a shortcut could easily go
        // wrong.
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        EXPECT_EQ(storySideText(text),
                  AiMarkdownText::toPlainText(QString::fromUtf8(text)).replace(spaces, QStringLiteral(" ")).trimmed())
            << text;
    }
    // The limit is 1500 UTF-16 units: one more is cut, exactly 1500 is left whole.
    EXPECT_EQ(storySideText(std::string(1501, 'a').c_str()).size(), 1500);
    EXPECT_EQ(storySideText(std::string(1500, 'a').c_str()).size(), 1500);
    // A cut never splits a surrogate pair.
    const QString emoji = QString(1499, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("b");
    // The emoji takes units 1500 and 1501, so a plain cut at 1500 would keep only its first half.
    // The whole character is dropped instead, leaving 1499.
    const QString cut = storySideText(emoji.toStdString());
    EXPECT_EQ(cut.size(), 1499);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(StoryRules, ThePayloadTakesTheMostFailedCardsWithAFront) {
    Json cards = Json::array();
    // Failures rise from 0 to 39 while positions fall from 100 to 61. The best 30 are therefore
    // `w39` down to `w10`, and the first has position 61.
    for (int i = 0; i < 40; ++i) cards.push_back(card("w" + std::to_string(i), "m", i, 100 - i));
    // With 1000 failures this card would lead the list, but it has no text on its front and must
    // not take one of the 30 places.
    cards.push_back(card(R"({"text":"","image":"x.png"})", "pic", 1000, 0));
    const Json payload = storyCardsPayload(cards);
    ASSERT_EQ(payload.size(), 30u);
    EXPECT_EQ(payload[0], Json({{"front", "w39"}, {"back", "m"}, {"failCount", 39}, {"position", 61}}));
    EXPECT_EQ(payload[29]["failCount"], 10);

    // The count `"3"` equals 3, so `a` and `b` tie and position 1 goes before 2. The count `"x"`
    // reads as 0 and puts `c` last, although its position is the lowest.
    const Json ties =
        storyCardsPayload(Json::array({card("b", "", "3", 2), card("a", "", 3, 1), card("c", "", "x", 0)}));
    ASSERT_EQ(ties.size(), 3u);
    EXPECT_EQ(ties[0]["front"], "a") << "equal counts by position";
    EXPECT_EQ(ties[1]["back"], "") << "an empty back is sent";
    EXPECT_EQ(ties[2]["failCount"], 0);
    EXPECT_TRUE(storyCardsPayload(Json::array({card("", "b", 1, 1), card(R"({"text":" "})", "b", 1, 2)})).empty());
    // Anything that isn't a list of cards gives an empty payload rather than an error.
    EXPECT_TRUE(storyCardsPayload(Json::object()).empty());
}

TEST(StoryRules, MarkedWordsAreFoundInTheGlossary) {
    // Two entries differ only in the case of their first letter, to test which one a marked word
    // gets. The last field says whether the word comes from a card.
    const QList<StoryWord> glossary = {{QStringLiteral("chat"), QStringLiteral("cat"), true},
                                       {QStringLiteral("walk"), QStringLiteral("go"), false},
                                       {QStringLiteral("one"), QStringLiteral("1"), true},
                                       {QStringLiteral("Bank"), QStringLiteral("first"), true},
                                       {QStringLiteral("bank"), QStringLiteral("later"), false}};
    // Without a word the segment is plain text; with one it can be tapped for its meaning.
    const auto seg = [](const char *text, std::optional<StoryWord> word = std::nullopt) {
        return StorySegment{QString::fromUtf8(text), std::move(word)};
    };
    const struct {
        const char *story;
        QList<StorySegment> segments;
    } cases[] = {
        {"Le <w>chat</w> dort.", {seg("Le "), seg("chat", glossary[0]), seg(" dort.")}},
        {"<w> Chat </w>", {seg(" Chat ", glossary[0])}},
        {"he <w>walked</w>", {seg("he "), seg("walked", glossary[1])}},
        {"<w>on</w>", {seg("on", StoryWord{QStringLiteral("on"), {}, true})}},
        {"a<w></w>b<w>  </w>c", {seg("a"), seg("b"), seg("c")}},
        {"open <w>chat", {seg("open chat")}},
        {"<W>x</W>", {seg("x")}},
        {"<w>bank</w>", {seg("bank", glossary[4])}},
        {"x <w>a<b>b</b></w> y <w>c\nd</w>",
         {seg("x "), seg("ab", StoryWord{QStringLiteral("ab"), {}, true}), seg(" y "),
          seg("c\nd", StoryWord{QStringLiteral("c\nd"), {}, true})}},
    };
    // `walked` finds `walk`, but `on` does not find the longer `one` and becomes a card word
    // without a meaning. `bank` takes its exact spelling, not the earlier `Bank`. Blank marks
    // vanish, an unclosed mark is plain text, and other tags are removed, `<W>` among them.
    for (const auto &c : cases) EXPECT_EQ(parseStory(QString::fromUtf8(c.story), glossary), c.segments) << c.story;
}

TEST(StoryRules, TheFirstDecidingLetterGivesTheDirection) {
    const std::pair<const char *, bool> cases[] = {{"123 — سلام", true}, {"Hello سلام", false}, {"", false},
                                                   {"123", false},       {"😀 שלום", true},      {"Ça", false}};
    // Digits, dashes and emoji decide nothing and are passed over. When no letter decides, the
    // text runs left to right.
    for (const auto &[text, rtl] : cases) EXPECT_EQ(storyIsRtl(QString::fromUtf8(text)), rtl) << text;
}

TEST(StoryRules, RecordsAreReadLeniently) {
    const Story story = Story::fromJson(
        Json::parse(R"({"story":"A <w>b</w>","words":[{"word":" b ","meaning":" m "},{"word":"c","card":false},)"
                    R"({"word":"d","card":"false"},{"word":"  "},7],"title":"  T "})"));
    // Of the five entries, the blank word and the bare 7 are dropped. The rest are trimmed, and a
    // word without a `card` field counts as a card word.
    ASSERT_EQ(story.words.size(), 3);
    EXPECT_EQ(story.words[0], (StoryWord{QStringLiteral("b"), QStringLiteral("m"), true}));
    EXPECT_FALSE(story.words[1].card);
    EXPECT_TRUE(story.words[2].card) << "only the boolean false";
    EXPECT_EQ(story.title, QStringLiteral("T"));
    EXPECT_EQ(story.cardWords().size(), 2);
    EXPECT_EQ(story.hardWords().size(), 1);
    // Writing and reading back must change nothing more once a story has been cleaned up.
    EXPECT_EQ(QString::fromStdString(Story::fromJson(story.toJson()).toJson().dump()),
              QString::fromStdString(story.toJson().dump()));
    const Story empty = Story::fromJson(Json::parse(R"({"story":null,"title":"  "})"));
    EXPECT_TRUE(empty.story.isEmpty());
    EXPECT_FALSE(empty.title);
    EXPECT_FALSE(empty.toJson().contains("title"));
    const auto untitled = [](const char *text) {
        Story s;
        s.story = QString::fromUtf8(text);
        return s;
    };
    // Blanks and tabs shrink to one blank, but line breaks stay, because they carry the story's
    // paragraphs.
    EXPECT_EQ(untitled("a  <i>b</i>\t c\n d").plainText(), QStringLiteral("a b c\n d"));
    EXPECT_EQ(StoryApi::saveTitle(untitled("one two three four five")), QStringLiteral("one two three four five"));
    // A story without a title is saved under its first eight words; the five-word one above fits
    // whole.
    EXPECT_EQ(StoryApi::saveTitle(untitled("1 2 3 4 5 6 7 8 9 10 11 12")), QStringLiteral("1 2 3 4 5 6 7 8"));

    const auto saved = StoryApi::savedOfReply(Json::parse(R"({"data":{"bookmarks":[
        {"bookmarkUgid":"q","resultType":"quiz","storyData":{"story":"x"}},
        {"bookmarkUgid":"s","storyData":"x"},
        {"bookmarkUgid":"","storyData":{"story":"x"}},
        {"bookmarkUgid":"a","storyData":{"story":"x"},"difficulty":7.9},
        {"bookmarkUgid":"b","storyData":{"story":"y"}},
        {"bookmarkUgid":"c","storyData":{"story":"<w></w>"}}]}})"));
    // Only `a` and `b` remain. The others are a quiz, a story that isn't an object, one without an
    // id and one whose markup holds no text. The difficulty 7.9 loses its fraction, and a missing
    // one becomes 5.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].difficulty, 7);
    EXPECT_EQ(saved[1].difficulty, 5);
    EXPECT_TRUE(StoryApi::savedOfReply(Json::parse(R"({"data":{"bookmarks":{}}})")).isEmpty());
    // A generated story that is empty once its tags are removed counts as no story.
    EXPECT_FALSE(StoryApi::storyOfReply(Json::parse(R"({"data":{"result":{"story":"<b></b>"}}})")));
}

TEST(StoryRules, TheLevelIsKeptPerDeck) {
    QTemporaryDir dir;
    // The directory is declared first and so destroyed last, after the preferences whose file
    // lives in it.
    Preferences prefs(dir.filePath(QStringLiteral("p.json")));
    StoryLevelStore store(prefs);
    EXPECT_EQ(store.read(QStringLiteral("d1")), 2);
    store.write(QStringLiteral("d1"), 3);
    EXPECT_EQ(store.read(QStringLiteral("d1")), 3);
    EXPECT_EQ(prefs.getInt(QStringLiteral("story_level_d1")), 3);
    EXPECT_EQ(store.read(QStringLiteral("d2")), 2);
    // A stored level outside 0 to 4 is ignored in favour of the default 2, not clamped to the
    // nearest end.
    for (int bad : {7, -1}) {
        prefs.setInt(QStringLiteral("story_level_d3"), bad);
        EXPECT_EQ(store.read(QStringLiteral("d3")), 2) << bad;
    }
    // Even a fitting number is refused when it was stored as a string.
    prefs.setString(QStringLiteral("story_level_d3"), QStringLiteral("3"));
    EXPECT_EQ(store.read(QStringLiteral("d3")), 2);
}

class StoryApiTest : public AppServerTest {
protected:
    // `requestsSince` reads this log, so the file has to be set before the server starts.
    void adjust(qserver::ServerOptions &o) override { o.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // The account must exist before its session is used. The blank in the deck's id is
        // deliberate: it has to survive being put into a request path.
        qserver::applySeed(
            server->services(),
            {{"accounts",
              {{{"email", "ada@example.com"},
                {"decks",
                 {{{"box_ugid", "d 1"}, {"box_title", "Mots"}, {"box_image", "french"}, {"box_theme", "french"}}}}}}}});
        useSessionOf("ada@example.com");
    }
};

TEST_F(StoryApiTest, AStoryIsWrittenSavedListedAndRemoved) {
    StoryApi api(_env.context().api());
    const Json cards = storyCardsPayload(Json::array({card("chat", "cat", 2, 1)}));
    // The level is sent as a difficulty, here 7, and the deck's one card must come back as a
    // marked word.
    const Story story = await(api.generate(QStringLiteral("d 1"), cards, 7, QStringLiteral("fr")));
    ASSERT_FALSE(story.cardWords().isEmpty());
    EXPECT_EQ(story.cardWords()[0].word, QStringLiteral("chat"));
    const QString id = await(api.save(QStringLiteral("d 1"), 7, story));
    EXPECT_FALSE(id.isEmpty());
    const auto saved = await(api.listSaved(QStringLiteral("d 1")));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].bookmarkUgid, id);
    EXPECT_EQ(saved[0].storyData.plainText(), story.plainText());
    await(api.remove(id));
    EXPECT_TRUE(await(api.listSaved(QStringLiteral("d 1"))).isEmpty());
    // Removing the same bookmark twice fails with the server's own message, which the API passes
    // on unchanged.
    EXPECT_EQ(failureOf(api.remove(id)), "Bookmark not found");
    EXPECT_EQ(failureOf(api.generate(QStringLiteral("elsewhere"), cards, 7, QStringLiteral("fr"))), "Box not found!");
    EXPECT_TRUE(requestsSince(0).contains(QStringLiteral("GET /v1/talkme/bookmarks/d 1"))) << "one encoded segment";
}

}  // namespace
}  // namespace quillory::test
