// The tutor and the stories in the whole app against the in-process stand-in
// (its request log), on a seeded Spanish deck: the study screen's "AI Tutor",
// a two-line question, a chip, the daily quota; the deck's stories with their
// level, request, words, the busy toast, and a saved story across restarts
// of the app and the stand-in. The second test runs the first in a real
// window on the virtual display.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/ai/story/ui/story_screen.h"
#include "features/ai/tutor/ui/ai_tutor_dialog.h"
#include "features/ai/tutor/ui/ai_tutor_input.h"
#include "features/ai/tutor/ui/ai_tutor_message.h"
#include "features/home/ui/home.screen.h"
#include "features/study/ui/main.module.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/fixed_text.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory::test {
namespace {

// Set-up seeds one account with one deck, signs in and starts a full app on it. whole() then runs
// the stories before the tutor, an order the numbers depend on: the server grants four AI units a
// day, one goes to the story and three to the tutor, and the next question must be refused. The
// helpers click controls by object name and read the request log to see what was sent. The
// real-window test starts a child process, which takes its first branch and runs the same whole()
// there.
constexpr const char *kTutorRealWindow = "QUILLORY_AI_TUTOR_REAL_WINDOW";
// An upper limit for each single wait. A wait ends as soon as its condition holds, so a large
// value only costs time on failure.
constexpr std::chrono::milliseconds kTutorWait(30'000);

class AiTutorWindowTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &o) override {
        // bodiesOf() reads this file, so without it there would be nothing to check the requests
        // against.
        o.requestLogFile = requestLogPath();
        // The first number is the daily limit that both parts of the test count down.
        o.ai = {4, 100, 1000};
    }
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json cards = nlohmann::json::array();
        // There are 34 cards, more than the 30 a story request takes. The fail counts (i * 7) % 34
        // run 0, 7, 14, 21, 28, 1 and so on. As 7 and 34 share no factor, every count from 0 to 33
        // occurs once, out of card order, so a sorted request cannot come about by chance.
        for (int i = 0; i < 34; ++i)
            cards.push_back({{"card_ugid", "c" + std::to_string(i)},
                             {"card_top", nlohmann::json({{"text", "palabra " + std::to_string(i)}}).dump()},
                             {"card_bottom", "word " + std::to_string(i)},
                             {"card_position", i},
                             {"test_failed_counter", (i * 7) % 34}});
        // Has to come before the session below, which belongs to the account created here.
        qserver::applySeed(server->services(), {{"accounts",
                                                 {{{"email", "ada@example.com"},
                                                   {"decks",
                                                    {{{"box_ugid", "es1"},
                                                      {"box_title", "Español"},
                                                      {"box_image", "spanish"},
                                                      {"box_theme", "spanish"},
                                                      {"cards", cards}}}}}}}});
        useSessionOf("ada@example.com");
        startApp();
    }
    // Also called in the middle of stories(), so it must leave the app in the same state each
    // time: on the deck list, with its started work done.
    void startApp() {
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        // The interface is English and the AI language French, so the "fr" found later in a chat
        // request can only come from this setting.
        app->context().preferences().setString(QStringLiteral("ai_language"), QStringLiteral("fr"));
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        settleStartedWork();
    }
    // Modals are closed while their app still exists, then the app goes, and last the work it had
    // started runs out.
    void stopApp() {
        closeModals();
        app.reset();
        settleStartedWork();
    }
    void TearDown() override {
        stopApp();
        // Faults live in the server and not in the app, so stopping the app does not clear them.
        server->services().faults.set({});
        AppServerTest::TearDown();
    }
    void closeModals() {
        // Ends when there is no app, no host or no modal left, so it may be called after the app
        // is gone. Work is settled after each close, so that the next round sees the modal
        // underneath and not the one just closed.
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    void fail(const std::string &rule) {
        // Replaces the whole list, so at most one rule is in force and an empty string clears it.
        // The parsed rule is dereferenced directly, so it has to be well formed.
        server->services().faults.set(rule.empty() ? std::vector<qserver::FaultRule>{}
                                                   : std::vector<qserver::FaultRule>{*qserver::parseFaultRule(rule)});
    }
    // Reads the log from its start on every call, so the result covers the whole test so far. The
    // ordered type keeps the members as they were sent, which the check of the key order needs.
    std::vector<nlohmann::ordered_json> bodiesOf(const std::string &method, const std::string &path) const {
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::ordered_json> out;
        for (std::string line; std::getline(in, line);) {
            const auto entry = nlohmann::ordered_json::parse(line);
            if (entry["method"] == method && entry["path"] == path) out.push_back(entry["body"]);
        }
        return out;
    }
    // Sends a press and its release straight to the widget, so it does not depend on which widget
    // has the focus.
    void key(QWidget *to, int k, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(to, &release);
    }
    // Clicks a control once it stands laid out (a rebuilt page lays its new
    // controls out on a later turn).
    void click(QWidget *in, const char *name) {
        QWidget *control = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Looked up again on each poll, because a rebuilt page replaces its controls and
                // an older pointer would go stale.
                control = in->findChild<QWidget *>(QLatin1String(name));
                return control && control->isVisible() && !control->size().isEmpty();
            },
            kTutorWait))
            << name;
        QTest::mouseClick(control, Qt::LeftButton);
    }
    // Gives the content of the uppermost modal, or null when none is open, so it can be used as a
    // wait condition.
    QWidget *topModal() {
        OverlayEntry *top = OverlayHost::of(&app->navigator())->topModal();
        return top ? top->content() : nullptr;
    }
    void tutor();
    void stories();
    // The story takes the day's first unit, the tutor the next three.
    void whole() {
        stories();
        tutor();
    }
    std::unique_ptr<QuilloryApp> app;
};

// Needs three units left of the day, and leaves the app on the page where it found it.
void AiTutorWindowTest::tutor() {
    MainModule::Inputs inputs;
    inputs.boxUgid = QStringLiteral("es1");
    inputs.boxTheme = QStringLiteral("spanish");
    inputs.mode = QStringLiteral("Study");
    auto *study = new MainModule(app->context().study(), inputs);
    app->navigator().push(study, QStringLiteral("study"));
    QWidget *button = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (button = study->findChild<QWidget *>(QStringLiteral("aiTutorButton"))) != nullptr; },
                  kTutorWait));
    // The current card is read next, which needs a loaded list to index into.
    ASSERT_TRUE(waitUntil([&] { return study->cardCount() > 0 && !study->isLoading(); }, kTutorWait));
    // Copied before anything is asked, to be compared with the request later.
    const Json card = study->cards()[size_t(study->currentIndex())];
    // Marks the place in the log so that only requests made after opening the sheet are counted.
    const size_t from = logSize();
    click(study, "aiTutorButton");
    AiTutorDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app->findChild<AiTutorDialog *>()) && !dialog->isCreatingThread(); },
                          kTutorWait));
    EXPECT_EQ(requestsSince(from).count(QStringLiteral("POST /v1/aitutor/thread")), 1);

    // The question is entered in three ways, inserted, broken with Shift+Return and typed, and has
    // to arrive as one message, "Qué es" and "esto?" on two lines.
    dialog->input()->field()->insertPlainText(QStringLiteral("Qué es"));
    key(dialog->input()->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(dialog->input()->field(), QStringLiteral("esto?"));  // typed
    key(dialog->input()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 2; }, kTutorWait));
    const auto chats = bodiesOf("POST", "/v1/aitutor/chat");
    ASSERT_EQ(chats.size(), 1u);
    std::vector<std::string> keys;
    for (const auto &[k, v] : chats[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"message", "cardFront", "cardBack", "boxTheme", "threadId", "locale",
                                              "cardUgid"}));
    EXPECT_EQ(chats[0]["message"], "Qué es\nesto?");
    // The top side is JSON kept as a string inside the card, so it is parsed a second time to get
    // the text that the request should carry.
    const std::string front = nlohmann::json::parse(card["card_top"].get<std::string>())["text"];
    EXPECT_EQ(chats[0]["cardFront"], front) << "the plain side";
    EXPECT_EQ(chats[0]["cardBack"], card["card_bottom"]);
    EXPECT_EQ(chats[0]["boxTheme"], "spanish");
    EXPECT_EQ(chats[0]["locale"], "fr");
    EXPECT_EQ(chats[0]["cardUgid"], card["card_ugid"]);
    EXPECT_EQ(bodiesOf("POST", "/v1/aitutor/thread").size(), 1u);
    settleStartedWork();
    // The picture's name depends on the platform, so the run in a real window and the one without
    // are kept apart.
    EXPECT_TRUE(looksDrawn(*app,
                           QGuiApplication::platformName() == QLatin1String("xcb")
                               ? QStringLiteral("tutor-window-real-en")
                               : QStringLiteral("tutor-window-en"),
                           {{"tutorReply", {300, 80}}, {"tutorChips", {100, 24}}}, std::chrono::seconds(10)));

    // A chip asks its question: the second unit of the day.
    QAbstractButton *chip = dialog->bubbles().last()->findChild<AiTutorChip *>();
    ASSERT_TRUE(chip);
    // Kept before the click, because the chips of a bubble go once the next question is asked.
    const QString asked = chip->text();
    chip->setObjectName(QStringLiteral("firstChip"));
    click(dialog->bubbles().last(), "firstChip");
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 4; }, kTutorWait));
    EXPECT_EQ(dialog->messages()[2].content, asked);

    // The third question is the day's last unit, the fourth finds it used up.
    dialog->sendSuggestion(QStringLiteral("Third"));
    // One unit for the story and three questions make four, the whole daily limit.
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 6; }, kTutorWait));
    dialog->sendSuggestion(QStringLiteral("Fourth"));
    QuotaExhaustedDialog *quota = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (quota = app->findChild<QuotaExhaustedDialog *>()) != nullptr; }, kTutorWait));
    EXPECT_EQ(quota->title(), fixedText("dailyQuotaExhaustedTitle"));
    // Six messages from three answered questions, and the fourth question alone.
    EXPECT_EQ(dialog->messages().size(), 7u) << "no reply is added";
    // The next wait has to find a new dialog, so the first one is remembered. The pointer turns
    // null if that dialog is deleted, and the comparison still holds.
    QPointer<QuotaExhaustedDialog> first(quota);
    quota->dismiss();
    settleStartedWork();
    // The day is already used up. The rule answers with a bare status 429, which must lead to the
    // same dialog.
    fail("POST /v1/aitutor/chat 429");
    dialog->sendSuggestion(QStringLiteral("Fifth"));
    ASSERT_TRUE(waitUntil(
        [&] {
            auto *next = app->findChild<QuotaExhaustedDialog *>();
            return next && next != first.data() && next->isVisible();
        },
        kTutorWait));
    // Seven before, and only the fifth question is added.
    EXPECT_EQ(dialog->messages().size(), 8u);
    fail("");
    // The tutor's sheet is a modal over the study page, so it is closed before that page is
    // popped.
    closeModals();
    app->navigator().pop();
    settleStartedWork();
}

// Spends exactly one unit, and has to run while the day is still unused. The work is split by a
// restart: what is saved before it has to be found after it.
void AiTutorWindowTest::stories() {
    auto *screen = new StoryScreen(app->context(), QStringLiteral("es1"), QStringLiteral("Español"));
    app->navigator().push(screen, QStringLiteral("story"));
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }, kTutorWait));
    click(screen, "storyLevel3");
    // The level is stored per deck, with the deck's id in the key, and is read back after the
    // restart.
    EXPECT_EQ(app->context().preferences().getInt(QStringLiteral("story_level_es1")), 3);

    // This request fails but must not cost a unit, or the tutor's third question would already be
    // refused.
    fail("POST /v1/talkme/generate 503");
    click(screen, "storyMake");
    ASSERT_TRUE(waitUntil(
        [&] {
            return ToastService::currentMessage() == QStringLiteral("The AI is busy right now. Try again in a minute.");
        },
        kTutorWait));
    // The button is needed again, and it belongs to the set-up view.
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Setup; }, kTutorWait));
    fail("");
    ToastService::hideCurrentToast();

    click(screen, "storyMake");
    ASSERT_TRUE(waitUntil([&] { return screen->view() == StoryScreen::View::Story; }, kTutorWait));
    const auto generated = bodiesOf("POST", "/v1/talkme/generate");
    ASSERT_FALSE(generated.empty());
    // The log may hold the failed request too, so the last one is read. Level 3 is sent as
    // difficulty 7.
    EXPECT_EQ(generated.back()["difficulty"], 7);
    ASSERT_EQ(generated.back()["cards"].size(), 30u);
    // The cards go out from the most failed to the least. Their own order in the deck would not
    // pass, since the counts jump up and down there.
    for (size_t i = 1; i < 30; ++i)
        EXPECT_GE(generated.back()["cards"][i - 1]["failCount"], generated.back()["cards"][i]["failCount"]);
    StoryTextView *text = screen->textView();
    ASSERT_TRUE(text);
    QTextCursor cursor(&text->document());
    // The format read from a cursor is that of the character before it, so the cursor is put one
    // past the start of the word, behind its first letter.
    cursor.setPosition(text->document().toPlainText().indexOf(QStringLiteral("palabra")) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xFF, 0xC8, 0x57)) << "the word accent";
    settleStartedWork();
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rectOfWord(0).center());
    ASSERT_TRUE(waitUntil([&] { return screen->shownMeaning().has_value(); }, kTutorWait));
    // The meaning shown is the bottom side of the word's card, and all of these begin with "word
    // ".
    EXPECT_TRUE(screen->shownMeaning()->meaning.startsWith(QStringLiteral("word ")));
    closeModals();
    click(screen, "storySave");
    // Both are waited for: the id shows that the story was stored, the flag that the screen has
    // finished with it.
    ASSERT_TRUE(waitUntil([&] { return screen->bookmarkUgid().has_value() && !screen->isSaving(); }, kTutorWait));
    // Id and text are copied out here, because the screen is destroyed with the app.
    const QString saved = *screen->bookmarkUgid();
    const QString plain = screen->story()->plainText();

    // The app and the stand-in start again: the story is still there.
    stopApp();
    restart();
    // Set again from the server's present port, and before startApp(), so that the new app talks
    // to the restarted server.
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString("http://127.0.0.1:" + std::to_string(server->port())));
    startApp();
    // The old pointer died with the first app, so the variable is given a new screen.
    screen = new StoryScreen(app->context(), QStringLiteral("es1"), QStringLiteral("Español"));
    app->navigator().push(screen, QStringLiteral("story"));
    ASSERT_TRUE(waitUntil([&] { return screen->saved().size() == 1; }, kTutorWait));
    // Nobody has chosen a level on this screen, so the 3 comes from the stored preference.
    EXPECT_EQ(screen->level(), 3);
    screen->openSaved(0);
    // Same id and same text as before the restart, so the story was read back and not made anew.
    EXPECT_EQ(*screen->bookmarkUgid(), saved);
    EXPECT_EQ(screen->story()->plainText(), plain);
    EXPECT_EQ(screen->findChild<QAbstractButton *>(QStringLiteral("storySave"))->text(), QStringLiteral("Saved"));
    // Deleting is offered in the set-up view, so the open story is left first.
    screen->back();
    ASSERT_EQ(screen->view(), StoryScreen::View::Setup);
    click(screen, "storyDelete");
    ASSERT_TRUE(waitUntil([&] { return topModal() != nullptr; }, kTutorWait)) << "deleting asks first";
    // The question alone must not delete anything. The story goes only after the answer below.
    EXPECT_EQ(screen->saved().size(), 1);
    // The search is limited to the dialog's own content.
    click(topModal(), "storyDeleteYes");
    ASSERT_TRUE(waitUntil([&] { return screen->saved().isEmpty(); }, kTutorWait));
    app->navigator().pop();
    settleStartedWork();
}

TEST_F(AiTutorWindowTest, ATutorChatAndASavedStoryOfASpanishDeck) {
    whole();
}

TEST_F(AiTutorWindowTest, InARealWindowATutorChatAndASavedStory) {
    // The variable is set only in the child, which runs the story and the chat here and returns.
    // Without that return it would go on to start a child of its own.
    if (TestChild::role(kTutorRealWindow)) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        whole();
        return;
    }
    // Comes after the child's branch, so only the parent can skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    TestChild child(kTutorRealWindow, "1", {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(child.started());
    // The limit covers the child's whole run. If it is not met, the child's output is added to the
    // failure message.
    ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
}

}  // namespace
}  // namespace quillory::test
