// The story page against the in-process stand-in: the level kept per deck,
// the request a story is made with, the words and their meanings, saving,
// opening and deleting saved stories, Escape, and what each failure shows.
#include "features/ai/story/ui/story_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <fstream>

#include "app/features/ai/ai_view_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "services/preferences.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// The server, the account and the window are ready before each test, and the screen talks to that
// server for real. Requests finish later, so tests wait for a state of the screen instead of
// assuming that a call is done when it returns.
class StoryScreenTest : public AiViewServerTest {
protected:
    void SetUp() override {
        AiViewServerTest::SetUp();
        nlohmann::json cards = nlohmann::json::array();
        // One card more than fails than the last: `mot34` has failed most and `mot0` never. With
        // 35 cards the limit of 30 takes effect.
        for (int i = 0; i < 35; ++i)
            cards.push_back({{"card_top", "mot" + std::to_string(i)},
                             {"card_bottom", "word " + std::to_string(i)},
                             {"test_failed_counter", i}});
        qserver::applySeed(
            server->services(),
            {{"accounts",
              {{{"email", "ada@example.com"},
                {"decks",
                 {{{"box_ugid", "d1"}, {"box_title", "Mots"}, {"box_theme", "french"}, {"cards", cards}},
                  {{"box_ugid", "d2"},
                   {"box_title", "Images"},
                   {"box_theme", "french"},
                   {"cards", {{{"card_top", R"({"text":"","image":"a.png"})"}, {"card_bottom", "x"}}}}}}}}}}});
        openWindow();
    }
    // The palette test changes the theme; it goes back to the default while the context still
    // exists.
    void TearDown() override {
        ToastService::hideCurrentToast();
        _env.context().themeProvider().setTheme(QStringLiteral("default"));
        AiViewServerTest::TearDown();
    }
    // The screen belongs to the window, so a test deletes it only to end a visit early. Settling
    // after the load lets the screen's other opening requests finish too.
    StoryScreen *open(const char *deck = "d1") {
        auto *screen = new StoryScreen(_env.context(), QLatin1String(deck), QStringLiteral("Mots"), window.get());
        screen->resize(window->size());
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
        settleStartedWork();
        return screen;
    }
    // Gives null when nothing was sent to the path. The ordered type keeps the keys as sent, which
    // `keysOf` needs to compare their order.
    nlohmann::ordered_json lastBody(const std::string &path) const {
        const auto bodies = bodiesOf(path);
        return bodies.empty() ? nlohmann::ordered_json() : bodies.back();
    }
};

TEST_F(StoryScreenTest, AnAdvancedStoryIsMadeReadAndSaved) {
    StoryScreen *screen = open();
    EXPECT_EQ(screen->level(), 2) << "Medium first";
    screen->chooseLevel(3);
    // The choice is stored at once, before any story is made.
    EXPECT_EQ(_env.context().preferences().getInt(QStringLiteral("story_level_d1")), 3);
    screen->makeStory();
    // The view changes before `makeStory` returns, so this needs no wait.
    EXPECT_EQ(screen->view(), StoryScreen::View::Writing);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Story; }));
    const auto body = lastBody("/v1/talkme/generate");
    // The screen's level 3 travels as difficulty 7, not as the level itself.
    EXPECT_EQ(body["difficulty"], 7);
    EXPECT_EQ(body["locale"], "en");
    ASSERT_EQ(body["cards"].size(), 30u);
    EXPECT_EQ(body["cards"][0]["front"], "mot34");
    // Thirty cards from 34 failures downward end at 5; `mot4` to `mot0` are left out.
    EXPECT_EQ(body["cards"][29]["front"], "mot5");
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"boxUgid", "locale", "cards", "difficulty"}));

    // Card words in the word accent, dashed; a tap opens the meaning.
    settleStartedWork();
    StoryTextView *text = screen->textView();
    ASSERT_TRUE(text);
    QTextCursor cursor(&text->document());
    const int at = text->document().toPlainText().indexOf(QStringLiteral("mot34"));
    ASSERT_GE(at, 0);
    // A cursor reports the format of the character before it, so one step past the start reads the
    // word's first letter.
    cursor.setPosition(at + 1);
    EXPECT_EQ(cursor.charFormat().underlineStyle(), QTextCharFormat::DashUnderline);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xFF, 0xC8, 0x57));
    // Word 0 is the first marked word in the text, expected to be the card sent first.
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rectOfWord(0).center());
    ASSERT_TRUE(waitUntil([&] { return screen->shownMeaning().has_value(); }));
    EXPECT_EQ(screen->shownMeaning()->word, QStringLiteral("mot34"));
    EXPECT_EQ(screen->shownMeaning()->meaning, QStringLiteral("word 34"));
    closeModal(topModal());
    settleStartedWork();

    // Save, unsave, save again.
    screen->toggleSave();
    // Both conditions matter: the id shows the result, and the end of saving shows that the next
    // toggle will be accepted.
    ASSERT_TRUE(waitUntil([&] { return screen->bookmarkUgid().has_value() && !screen->isSaving(); }));
    const QString first = *screen->bookmarkUgid();
    ASSERT_EQ(screen->saved().size(), 1);
    screen->toggleSave();
    ASSERT_TRUE(waitUntil([&] { return !screen->bookmarkUgid() && !screen->isSaving(); }));
    EXPECT_TRUE(screen->saved().isEmpty());
    screen->toggleSave();
    ASSERT_TRUE(waitUntil([&] { return screen->bookmarkUgid().has_value() && !screen->isSaving(); }));
    // Unsaving deletes the bookmark on the server, so saving again creates a new one and the
    // screen must not hold on to the old id.
    EXPECT_NE(*screen->bookmarkUgid(), first);
    EXPECT_EQ(screen->saved().first().bookmarkUgid, *screen->bookmarkUgid());

    // Escape goes back to the setup first; the level stays.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the screen and handled before the call returns, whatever has the focus.
    QApplication::sendEvent(screen, &escape);
    EXPECT_EQ(screen->view(), StoryScreen::View::Setup);
    EXPECT_EQ(screen->level(), 3);
    delete screen;

    // Another visit: the level is back, the story opens saved.
    StoryScreen *again = open();
    EXPECT_EQ(again->level(), 3);
    // The list of saved stories is waited for separately, since `openSaved` takes an index into
    // it.
    ASSERT_TRUE(waitUntil([&] { return again->saved().size() == 1; }));
    again->openSaved(0);
    EXPECT_EQ(again->view(), StoryScreen::View::Story);
    EXPECT_TRUE(again->bookmarkUgid().has_value());
    auto *save = again->findChild<QAbstractButton *>(QStringLiteral("storySave"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), QStringLiteral("Saved"));
}

TEST_F(StoryScreenTest, DeletingAsksFirst) {
    // Adds bookmarks to the account that `SetUp` made. The quiz belongs to the same deck, so only
    // its type can keep it out of the list.
    qserver::applySeed(
        server->services(),
        {{"accounts",
          {{{"email", "ada@example.com"},
            {"bookmarks",
             {{{"bookmarkUgid", "b1"},
               {"boxUgid", "d1"},
               {"resultType", "story"},
               {"difficulty", 4},
               {"storyData", {{"story", "Le <w>chat</w>."}, {"words", {{{"word", "chat"}, {"meaning", "cat"}}}}}}},
              {{"bookmarkUgid", "q1"},
               {"boxUgid", "d1"},
               {"resultType", "quiz"},
               {"storyData", {{"story", "q"}}}}}}}}}});
    StoryScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->saved().size() == 1; })) << "a quiz is no story";
    EXPECT_EQ(screen->saved()[0].difficulty, 4);
    // The question is asked three times. Cancel and closing without an answer must both leave the
    // story; only the explicit yes may send the delete request.
    screen->deleteSaved(0);
    ASSERT_TRUE(waitUntil([&] { return topModal() != nullptr; }));
    click(topModal(), "storyDeleteCancel");
    settleStartedWork();
    EXPECT_EQ(screen->saved().size(), 1);
    screen->deleteSaved(0);
    ASSERT_TRUE(waitUntil([&] { return topModal() != nullptr; }));
    OverlayHost::of(window.get())->topModal()->close();
    settleStartedWork();
    EXPECT_EQ(screen->saved().size(), 1) << "closed without an answer";
    screen->deleteSaved(0);
    ASSERT_TRUE(waitUntil([&] { return topModal() != nullptr; }));
    click(topModal(), "storyDeleteYes");
    ASSERT_TRUE(waitUntil([&] { return screen->saved().isEmpty(); }));
    EXPECT_TRUE(requestsSince(0).contains(QStringLiteral("DELETE /v1/talkme/bookmark/b1")));
}

TEST_F(StoryScreenTest, FailuresShowTheirToasts) {
    StoryScreen *images = open("d2");
    // Taken after the page has loaded, so that only requests made by `makeStory` are examined.
    const size_t before = logSize();
    images->makeStory();
    settleStartedWork();
    // The deck has a card, but its front is only a picture. The payload is therefore empty, and
    // the screen stops before asking the server.
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Add a few cards to this deck first."));
    EXPECT_EQ(images->view(), StoryScreen::View::Setup);
    EXPECT_FALSE(requestsSince(before).contains(QStringLiteral("POST /v1/talkme/generate")));

    StoryScreen *screen = open();
    const struct {
        const char *fault;
        const char *toast;
    } cases[] = {
        {"POST /v1/talkme/generate 503", "The AI is busy right now. Try again in a minute."},
        {"POST /v1/talkme/generate 500", "Couldn't write the story. Please try again."},
        {"POST /v1/talkme/generate badjson", "Couldn't write the story. Please try again."},
    };
    for (const auto &c : cases) {
        // Two cases expect the same words. A toast left from the one before would satisfy the wait
        // at once and prove nothing.
        ToastService::hideCurrentToast();
        fail(c.fault);
        screen->makeStory();
        ASSERT_TRUE(waitUntil([&] { return ToastService::currentMessage() == QString::fromUtf8(c.toast); }))
            << c.fault << ": " << ToastService::currentMessage().toStdString();
        // A failure must also bring the page back from writing to the setup, so that the next case
        // can start.
        ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Setup; })) << c.fault;
    }
    // Lifts the fault, so that it doesn't reach requests made afterwards.
    fail("");
}

TEST_F(StoryScreenTest, TheStoryIsBuiltOncePerStoryAndPalette) {
    StoryScreen *screen = open();
    screen->makeStory();
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Story; }));
    // Taken as a baseline, so the checks below depend on the difference and not on how many builds
    // the first display needed.
    const int builds = screen->documentBuilds();
    screen->toggleSave();
    ASSERT_TRUE(waitUntil([&] { return screen->bookmarkUgid().has_value() && !screen->isSaving(); }));
    _env.context().themeProvider().setTheme(QStringLiteral("anime"));
    settleStartedWork();
    EXPECT_EQ(screen->documentBuilds(), builds) << "same palette, same document";
    _env.context().themeProvider().setTheme(QStringLiteral("papercraft"));
    settleStartedWork();
    // One change of palette means exactly one more build, because the colours are part of the
    // document's text formats.
    EXPECT_EQ(screen->documentBuilds(), builds + 1);
    QTextCursor cursor(&screen->textView()->document());
    cursor.setPosition(screen->textView()->document().toPlainText().indexOf(QStringLiteral("mot")) + 1);
    // The card words now have this palette's accent, which shows that the rebuilt document is the
    // one on screen.
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xB4, 0x53, 0x09));
}

}  // namespace
}  // namespace quillory::test
