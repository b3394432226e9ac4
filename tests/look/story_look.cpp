// The story page in English and Arabic against the in-process stand-in: the
// setup with saved stories, the wait, a story (French under English, Arabic
// under Arabic) and a word's meaning. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include "app/features/ai/ai_view_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "faults.h"
#include "features/ai/story/ui/story_screen.h"
#include "providers/locale.provider.h"
#include "seed.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// Seeds one account with a French deck, an Arabic deck and three saved stories, then walks
// StoryScreen through its views in each language with a looksDrawn check at every stop. deckOf and
// savedOf only build JSON; SetUp applies it to the server before the window opens. The test makes
// two screens per language: the first has its generate request held by a fault so that the wait
// can be drawn, and the second runs through to a story and a word's meaning.
nlohmann::json deckOf(const char *id, const char *theme, std::vector<std::pair<const char *, const char *>> words) {
    nlohmann::json cards = nlohmann::json::array();
    // Drops by one per card, so a deck of three words gets 10, 9 and 8 in list order and no two
    // cards tie.
    int fails = 10;
    for (const auto &[front, back] : words)
        cards.push_back({{"card_top", front}, {"card_bottom", back}, {"test_failed_counter", fails--}});
    return {{"box_ugid", id}, {"box_title", theme}, {"box_theme", theme}, {"cards", cards}};
}

// The deck argument repeats the id given to deckOf, which ties "s1" and "s2" to the French deck
// and "s3" to the Arabic one. The word list stays empty; the words are marked inside the story
// text instead.
nlohmann::json savedOf(const char *id, const char *deck, const char *story, int difficulty) {
    return {{"bookmarkUgid", id},
            {"boxUgid", deck},
            {"resultType", "story"},
            {"difficulty", difficulty},
            {"storyData", {{"story", story}, {"words", nlohmann::json::array()}}}};
}

class StoryLook : public AiViewServerTest {
protected:
    // The base class comes first because the seed needs its server, and the seed comes before
    // openWindow so the window starts with the data there.
    void SetUp() override {
        AiViewServerTest::SetUp();
        registerAppFonts();
        qserver::applySeed(
            server->services(),
            {{"accounts",
              {{{"email", "ada@example.com"},
                {"decks",
                 {deckOf("fr", "french", {{"le chat", "the cat"}, {"la maison", "the house"}, {"courir", "to run"}}),
                  deckOf("ar", "arabic", {{"كتاب", "book"}, {"بيت", "house"}, {"قلم", "pen"}})}},
                {"bookmarks",
                 {savedOf("s1", "fr", "Un matin, le <w>chat</w> dormait dans la maison.", 3),
                  savedOf("s2", "fr", "Le soir, toute la rue se souvenait de la <w>maison</w>.", 7),
                  savedOf("s3", "ar", "في صباح هادئ، كان أحدهم يفكر في <w>كتاب</w>.", 5)}}}}}});
        openWindow();
    }
};

TEST_F(StoryLook, EveryViewInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString lang = QLatin1String(code);
        _env.context().localeProvider().setLocale(lang);
        const QString suffix = QLatin1Char('-') + lang;
        const char *deck = lang == QLatin1String("ar") ? "ar" : "fr";
        // The window is the parent but no layout places the screen, so it is given the window's
        // rectangle by hand.
        auto *screen = new StoryScreen(_env.context(), QLatin1String(deck), QLatin1String(deck), window.get());
        screen->setGeometry(window->rect());
        screen->show();
        // Being loaded is not enough here: the picture asks for storySaved0, so at least one saved
        // story must have arrived.
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded() && !screen->saved().isEmpty(); }));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*window, "story-setup" + suffix,
                               {{"storyPageTitle", {40, 14}},
                                {"storyLevels", {300, 30}},
                                {"storyMake", {300, 40}},
                                {"storySaved0", {300, 40}}}));

        // Set before makeStory, so the request hangs and the writing view stays up while it is
        // drawn.
        fail("POST /v1/talkme/generate hang");
        screen->makeStory();
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*window, "story-writing" + suffix, {{"storyWriting", {100, 40}}}));
        // The request of this screen is still held, so the screen is dropped rather than waited
        // for, and a fresh one makes the real story.
        delete screen;
        settleStartedWork();
        fail("");

        screen = new StoryScreen(_env.context(), QLatin1String(deck), QLatin1String(deck), window.get());
        screen->setGeometry(window->rect());
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
        screen->makeStory();
        // The story arrives later than the call returns, and the change of view is the sign that
        // it has.
        ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Story; }));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*window, "story-view" + suffix,
                               {{"storyLevelChip", {40, 20}},
                                {"storyText", {300, 60}},
                                {"storyNew", {100, 40}},
                                {"storyWordList", {300, 60}}}));
        // Taking the first word needs a story that holds at least one word from the deck.
        screen->showMeaning(screen->story()->cardWords().first());
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*window, "story-meaning" + suffix, {{"storyMeaningWord", {30, 20}}}));
        // The meaning is closed and settled before the screen that opened it is deleted.
        OverlayHost::of(window.get())->topModal()->close();
        settleStartedWork();
        delete screen;
        settleStartedWork();
    }
}

}  // namespace
}  // namespace quillory::test
