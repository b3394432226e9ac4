// The study and test session against the stand-in service with the real
// test-answer queue, on the test's manual clock: what it fetches, what it
// leaves out, how it settles a test still being saved and how it ends one.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/decks/test_sync.service.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/report_dialog.h"
#include "features/study/ui/swipe_card_controller.h"
#include "l10n/texts/shared_texts.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Runs a real MainModule against a local server with one account and three decks. Time passes in
// two ways: until() lets real work such as requests finish, while the waits and retries of the
// session move only when a test advances the manual clock. What the session did is then read from
// the server's request log, the queue and the two callbacks.
class MainModuleServerTest : public AppServerTest {
protected:
    // Turns on the request log that the tests count requests in.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        nlohmann::json deck = {{"box_ugid", "d1"}, {"box_title", "Verbs"}, {"box_theme", "english"}, {"card_count", 5}};
        nlohmann::json empty = {{"box_ugid", "e1"}, {"box_title", "Empty"}, {"box_theme", "math"}};
        // correct_option counts from 1, so 2 means "two", the option at index 1.
        nlohmann::json mcqBack = {{"text", "Why"},
                                  {"image", nullptr},
                                  {"images", nlohmann::json::array()},
                                  {"options", {"one", "two", "three"}},
                                  {"correct_option", 2}};
        nlohmann::json cards = nlohmann::json::array();
        // The two choice cards come before the plain one, so a test on this deck starts on a
        // choice card.
        for (const char *id : {"m-1", "m-2"})
            cards.push_back({{"card_ugid", id},
                             {"card_top", R"({"text":"Pick"})"},
                             {"card_bottom", mcqBack.dump()},
                             {"card_position", 1}});
        cards.push_back({{"card_ugid", "m-3"},
                         {"card_top", R"({"text":"Plain"})"},
                         {"card_bottom", R"({"text":"Card"})"},
                         {"card_position", 1}});
        nlohmann::json choices = {
            {"box_ugid", "m1"}, {"box_title", "Choices"}, {"box_theme", "elvish"}, {"cards", cards}};
        nlohmann::json account = {{"email", "ada@example.com"},
                                  {"decks", nlohmann::json::array({deck, empty, choices})}};
        // The account is seeded before the sign-in, so the sign-in finds the one that holds the
        // decks.
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
        who = signInWithGoogle("ada@example.com");
        // The app sends its requests with the same token and device as call(who, ...), so both
        // work on the same running test.
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
        // Read anew at each check, so a test goes offline just by changing the field. It governs
        // the queue alone: the module still fetches its cards from the server while this is false.
        queue().isOnline = [this] { return online; };
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
        // Each answer moves on at once: no card stays in flight.
        MotionPrefs::setOverride(true);
    }
    // The module goes first, since it works with the context that the base class takes down. The
    // pointer is null if a test has deleted the module already, and deleting null does nothing.
    // The motion override is static, so it is cleared for the tests that follow.
    void TearDown() override {
        delete module.data();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }

    ManualClock &clock() { return _env.clock(); }
    TestSyncService &queue() { return _env.context().testSync(); }

    // Opens a session and remembers it in `module`, which has no parent and is deleted by
    // TearDown. The close callback only takes notes, so a test can still look into a module that
    // has closed. A test that opens a second session deletes the first itself, because the pointer
    // is overwritten here.
    MainModule *open(const QString &mode, const QString &box = QStringLiteral("d1")) {
        MainModule::Inputs inputs;
        inputs.boxUgid = box;
        inputs.boxTheme = QStringLiteral("english");
        inputs.mode = mode;
        inputs.onDone = [this] { ++doneCalls; };
        inputs.close = [this](bool result) {
            closed = true;
            closeResult = result;
        };
        module = new MainModule(_env.context(), inputs);
        module->resize(420, 760);
        module->show();
        return module;
    }
    // Runs the loop (the service answers on its own thread) until `done`.
    bool until(const std::function<bool()> &done) {
        // Gives up after 400 rounds of 20 ms, about 8 seconds, and looks one last time. The manual
        // clock stands still meanwhile.
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            settleStartedWork(std::chrono::milliseconds(20));
        }
        return done();
    }
    // Counts log lines that equal `what` in full. Without `from` it counts from the start of the
    // log, the test's own calls included.
    int count(const QString &what, size_t from = 0) const { return int(requestsSince(from).count(what)); }
    // Asks the server directly for the cards of d1. This is the same request that the module
    // sends: it opens the test on the server and appears in the log, so tests take logSize() after
    // it when they count the module's fetches.
    QStringList serverCardIds() {
        QStringList ids;
        const nlohmann::json reply = call(who, "GET", "/v1/test/start/d1");
        for (const auto &card : reply["data"]) ids << QString::fromStdString(card["card_ugid"].get<std::string>());
        return ids;
    }
    QStringList moduleCardIds() const {
        QStringList ids;
        for (const auto &card : module->cards()) ids << QString::fromStdString(card["card_ugid"].get<std::string>());
        return ids;
    }
    // Gives an empty text when the dialog or the label is missing, so an expected "" also covers a
    // row that was left out.
    QString reportText(const char *name) const {
        auto *label = module->reportDialog() ? module->reportDialog()->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QString();
    }

    qserver::test::SignedIn who;
    bool online = true;
    // Turns null by itself when the module is deleted.
    QPointer<MainModule> module;
    int doneCalls = 0;
    bool closed = false;
    bool closeResult = false;
};

TEST_F(MainModuleServerTest, ATestStillBeingSavedShowsTheSavingScreenUntilTheQueueDeliversIt) {
    serverCardIds();  // the test is open
    online = false;
    queue().enqueueFinish("d1", QStringLiteral("earlier"), 0, 0);
    // Queuing takes effect later, so the finish has to be seen in the queue before the session
    // opens.
    ASSERT_TRUE(until([&] { return queue().hasQueuedFinish("d1"); }));

    open("Start");
    ASSERT_TRUE(until([&] { return module->isSavingPrevious(); }));
    EXPECT_FALSE(module->isLoading());
    EXPECT_EQ(module->findChild<QLabel *>("savingText")->text(), QString::fromUtf8("Saving your last test…"));

    // Retry while still offline: the same screen again, no cards asked for.
    const size_t from = logSize();
    module->findChild<QPushButton *>("savingRetry")->click();
    ASSERT_TRUE(until([&] { return module->isSavingPrevious(); }));
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 0);

    online = true;
    // Being online again sends nothing by itself here; the test starts the drain, and until()
    // below lets it run.
    detach(queue().drain(), nullptr, "drain");
    ASSERT_TRUE(until([&] { return closed; }));
    EXPECT_EQ(ToastService::currentMessage(), "Test Complete");
    EXPECT_EQ(doneCalls, 1);
    // Counted over the whole log: the earlier finish went out once, and the session added none of
    // its own.
    EXPECT_EQ(count("PUT /v1/test/finish"), 1);
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 0);  // no new test started
}

TEST_F(MainModuleServerTest, APreviousFinishDeliveredByTheDrainClosesWithoutFetching) {
    serverCardIds();
    const size_t from = logSize();
    online = false;
    queue().enqueueFinish("d1", QStringLiteral("earlier"), 0, 0);
    ASSERT_TRUE(until([&] { return queue().hasQueuedFinish("d1"); }));
    // Online before the session opens, but after the finish is queued, so it is still waiting
    // then. The test starts no drain, so it is the opening session that gets the finish delivered.
    online = true;

    open("Continue");
    ASSERT_TRUE(until([&] { return closed; }));
    EXPECT_EQ(ToastService::currentMessage(), "Test Complete");
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(count("PUT /v1/test/finish", from), 1);
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 0);
}

TEST_F(MainModuleServerTest, ThreeFailedFetchesOneAndTwoSecondsApartCloseWithAToast) {
    server->services().faults.set({*qserver::parseFaultRule("GET /v1/test/start/* 500")});
    QList<qint64> armed;
    // Notes the delay of each timer that is armed. A test must see the delay here before it
    // advances the clock; time advanced earlier would be over before the timer existed.
    clock().onArm([&](qint64 delay) { armed << delay; });
    const size_t from = logSize();
    open("Start");
    ASSERT_TRUE(until([&] { return armed.contains(1000); }));
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 1);
    // Stops one millisecond short to show that the second attempt does not come early. The
    // attempts fall at 0, 1000 and 3000 ms on the manual clock.
    clock().advance(999);
    settleStartedWork();
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 1);
    clock().advance(1);
    ASSERT_TRUE(until([&] { return armed.contains(2000); }));
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 2);
    clock().advance(1999);
    settleStartedWork();
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 2);
    EXPECT_FALSE(closed);
    clock().advance(1);
    ASSERT_TRUE(until([&] { return closed; }));
    EXPECT_EQ(count("GET /v1/test/start/d1", from), 3);
    EXPECT_EQ(ToastService::currentMessage(), "Connection failed. Please check your internet and try again.");
    EXPECT_EQ(doneCalls, 0);
    EXPECT_FALSE(closeResult);
    // A session that got no cards is not a finished test, so it leaves the queue as it was.
    EXPECT_FALSE(queue().hasQueued("d1"));  // nothing queued, no finish
}

TEST_F(MainModuleServerTest, TheSecondFailureStillLoadsOnTheThirdAttempt) {
    server->services().faults.set({*qserver::parseFaultRule("GET /v1/test/study/* 503")});
    QList<qint64> armed;
    clock().onArm([&](qint64 delay) { armed << delay; });
    open("Study");
    ASSERT_TRUE(until([&] { return armed.contains(1000); }));
    clock().advance(1000);
    ASSERT_TRUE(until([&] { return armed.contains(2000); }));
    // Cleared while the third attempt is still waiting: the 2000 ms delay is armed after the
    // second failure, so exactly the last attempt meets a working server.
    server->services().faults.set({});
    clock().advance(2000);
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    EXPECT_EQ(module->cards().size(), 5u);
    EXPECT_FALSE(closed);
}

TEST_F(MainModuleServerTest, CardsAnsweredOfflineAreLeftOutAndAnAllAnsweredTestFinishesEmpty) {
    const QStringList ids = serverCardIds();
    ASSERT_EQ(ids.size(), 5);
    online = false;
    // These answers stay in the queue, so the server still hands out all five cards. Leaving out
    // the cards at 0 and 3 is the module's work, and 1, 2 and 4 remain in order.
    queue().recordAnswer("d1", ids[0], false, true, "s0");
    queue().recordAnswer("d1", ids[3], false, false, "s0");

    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    EXPECT_EQ(moduleCardIds(), QStringList({ids[1], ids[2], ids[4]}));
    // The second session must start from scratch, with all five answers already in the queue.
    delete module.data();

    for (int i : {1, 2, 4}) queue().recordAnswer("d1", ids[i], false, true, "s0");
    open("Start");
    ASSERT_TRUE(until([&] { return queue().hasQueuedFinish("d1"); }));
    EXPECT_TRUE(module->isLoading());  // until the finish wait ends
    // The finish cannot be delivered offline, so the session waits its full 6000 ms before it
    // closes and says that the test is saved.
    clock().advance(5999);
    settleStartedWork();
    EXPECT_FALSE(closed);
    clock().advance(1);
    ASSERT_TRUE(until([&] { return closed; }));
    EXPECT_EQ(ToastService::currentMessage(), "Test saved. It will sync automatically.");
    EXPECT_EQ(doneCalls, 1);
    ASSERT_FALSE(queue().queued().isEmpty());
    // The finish stands behind the five answers.
    EXPECT_TRUE(queue().queued().last().isFinish());
}

TEST_F(MainModuleServerTest, ThreeKnowsAndTwoDontKnowsOfflineEndWithTheLocalReport) {
    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    ASSERT_EQ(module->cards().size(), 5u);
    // Goes offline after the cards have loaded, so the answers and the finish stay in the queue.
    online = false;
    const size_t from = logSize();
    // With the motion override on, each swipe moves on at once, so the counts can be read right
    // after the loop.
    for (bool know : {true, false, true, false, true}) module->swipeController().swipe(know);
    EXPECT_TRUE(module->isFinishing());
    EXPECT_EQ(module->knowCount(), 3);
    EXPECT_EQ(module->dontKnowCount(), 2);
    settleStartedWork();
    EXPECT_FALSE(module->reportShown());
    // The server's report cannot come, so the session builds its own from its counts when these
    // 2000 ms have passed.
    clock().advance(2000);
    ASSERT_TRUE(until([&] { return module->reportDialog() != nullptr; }));
    EXPECT_EQ(reportText("reportTotal"), "Total Cards: 5");
    EXPECT_EQ(reportText("reportToReview"), "Cards to Review: 2");
    EXPECT_EQ(reportText("reportNewCardsRow"), "");
    EXPECT_TRUE(requestsSince(from).isEmpty());  // all of it waits in the queue
    // Five answers and one finish.
    EXPECT_EQ(queue().queued().size(), 6);

    // The button closes the dialog and the session with the result true.
    module->reportDialog()->findChild<QPushButton *>("reportContinue")->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(closeResult);
    EXPECT_EQ(doneCalls, 1);

    online = true;
    await(queue().drain());
    settleStartedWork();
    // Each queued action reaches the server once: three knows and two don't knows, as they were
    // swiped.
    EXPECT_EQ(count("PUT /v1/test/finish", from), 1);
    EXPECT_EQ(count("PUT /v1/test/card/know", from), 3);
    EXPECT_EQ(count("PUT /v1/test/card/dontknow", from), 2);
}

TEST_F(MainModuleServerTest, AReportInTimeIsTheServers) {
    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    // The first card is "don't know" and the other four "know", so one card is left to review.
    for (int i = 0; i < 5; ++i) module->swipeController().swipe(i != 0);
    // The clock is never advanced here, so the 2000 ms wait for the local report cannot end. A
    // dialog that appears must come from the server's answer.
    ASSERT_TRUE(until([&] { return module->reportDialog() != nullptr; }));
    EXPECT_EQ(reportText("reportTotal"), "Total Cards: 5");
    EXPECT_EQ(reportText("reportToReview"), "Cards to Review: 1");
}

TEST_F(MainModuleServerTest, AStudyWithoutCardsSaysSoAndSendsNothing) {
    // Built by hand, not by open(): the module is not shown and has no onDone, so the session has
    // to load without either.
    MainModule::Inputs inputs;
    inputs.boxUgid = QStringLiteral("e1");
    inputs.mode = QStringLiteral("Study");
    inputs.close = [this](bool) { closed = true; };
    const size_t from = logSize();
    module = new MainModule(_env.context(), inputs);
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    EXPECT_TRUE(module->cards().empty());
    EXPECT_EQ(module->findChild<QLabel *>("noCardsText")->text(), "No cards available");
    // Compares the full list, so any further request, such as a finish, would fail the test.
    EXPECT_EQ(requestsSince(from), QStringList({"GET /v1/test/study/e1"}));
    EXPECT_FALSE(closed);
}

TEST_F(MainModuleServerTest, AReloadKeepsTheShuffledOrderAndTheCurrentCard) {
    // Set before the session opens, so that it applies to the first load.
    _env.preferences().setStringList(QStringLiteral("shuffleStudyBoxes"), {QStringLiteral("d1")});
    open("Study");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    const QStringList first = moduleCardIds();
    module->stepStudy(2);
    // The session starts at index 0, so two steps lead to the third card.
    const QString current = first[2];
    call(who, "POST", "/v1/card",
         {{"boxUgid", "d1"}, {"cardTop", R"({"text":"New"})"}, {"cardBottom", R"({"text":"Card"})"}});
    // Read before the reload. Waiting for the number to rise by one shows that the new cards are
    // in, while isLoading() might still be false from the first load.
    const int generation = module->loadGeneration();
    module->reload();
    ASSERT_TRUE(until([&] { return module->loadGeneration() == generation + 1; }));
    const QStringList second = moduleCardIds();
    ASSERT_EQ(second.size(), 6);
    // The five known cards keep their places whatever order the first load gave them, and the new
    // one goes to the end.
    EXPECT_EQ(second.mid(0, 5), first);
    // Compared by card id, since an index alone would not show that the same card is still open.
    EXPECT_EQ(second[module->currentIndex()], current);
}

// Sends the key to the native window, not to a widget, so it takes the way of a real key press
// through whatever lies on top. The window handle exists only once the module is shown. The event
// is handled before the call returns, so results can be read at once.
void press(MainModule &module, int key, bool repeat = false, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(module.window()->windowHandle(), &event);
}

TEST_F(MainModuleServerTest, KeysAnswerOneCardPerPressOnlyOnTheTopPage) {
    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    ASSERT_NE(module->window()->windowHandle(), nullptr);
    online = false;  // the answers stay in the queue to be looked at

    struct Step {
        const char *what;
        int key;
        bool repeat;
        QEvent::Type type;
        int index, know, dontKnow;
        bool flipped;
    } steps[] = {
        {"right answers know", Qt::Key_Right, false, QEvent::KeyPress, 1, 1, 0, false},
        {"holding it repeats nothing", Qt::Key_Right, true, QEvent::KeyPress, 1, 1, 0, false},
        {"a release is nothing", Qt::Key_Right, false, QEvent::KeyRelease, 1, 1, 0, false},
        {"space turns the card", Qt::Key_Space, false, QEvent::KeyPress, 1, 1, 0, true},
        {"left answers don't know", Qt::Key_Left, false, QEvent::KeyPress, 2, 1, 1, false},
        {"another key is nothing", Qt::Key_A, false, QEvent::KeyPress, 2, 1, 1, false},
    };
    for (const Step &step : steps) {
        press(*module, step.key, step.repeat, step.type);
        EXPECT_EQ(module->currentIndex(), step.index) << step.what;
        EXPECT_EQ(module->knowCount(), step.know) << step.what;
        EXPECT_EQ(module->dontKnowCount(), step.dontKnow) << step.what;
        EXPECT_EQ(module->isFlipped(), step.flipped) << step.what;
    }

    // A page or a dialog above the session takes the keys, Escape too.
    auto *overlay = new OverlayHost(module);  // the module's child
    OverlayModalOptions modal;
    // Escape must not close the dialog either; otherwise the loop below would remove the very
    // thing that holds the keys back.
    modal.dismissible = false;
    OverlayEntry *entry = overlay->showDialog(new QWidget, modal);
    for (int key : {Qt::Key_Right, Qt::Key_Escape}) press(*module, key);
    EXPECT_EQ(module->currentIndex(), 2);
    EXPECT_FALSE(closed);
    entry->close();

    press(*module, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    // Leaving after two of five cards still reports the session as done, but it is no finished
    // test: the answers wait and no finish is added.
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(queue().queued().size(), 2);  // the answers stay queued, no finish
    EXPECT_FALSE(queue().hasQueuedFinish("d1"));
}

TEST_F(MainModuleServerTest, AMultipleChoiceCardTakesOneTapAndNoAnswerKeys) {
    open("Start", "m1");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    online = false;
    ASSERT_EQ(module->cards().size(), 3u);
    ASSERT_TRUE(module->parsedCards()[0].isMcq());
    EXPECT_EQ(module->parsedCards()[0].correctOption(), 2);

    // Neither the answer keys nor the space bar work on a choice card; it is answered by tapping
    // an option.
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space}) press(*module, key);
    EXPECT_EQ(module->currentIndex(), 0);
    EXPECT_FALSE(module->isFlipped());

    // The right option (index 1) is "know"; a second tap in the 750 ms is
    // ignored; the next card comes when they have passed.
    module->handleMcqOptionTap(1, 2);
    module->handleMcqOptionTap(0, 2);
    EXPECT_EQ(module->selectedOption(), 1);
    clock().advance(749);
    settleStartedWork();
    EXPECT_EQ(module->currentIndex(), 0);
    clock().advance(1);
    ASSERT_TRUE(until([&] { return module->currentIndex() == 1; }));
    EXPECT_EQ(module->knowCount(), 1);
    // The choice is cleared for the next card, which would otherwise count as answered already.
    EXPECT_FALSE(module->selectedOption().has_value());

    module->handleMcqOptionTap(0, 2);  // the wrong one
    clock().advance(750);
    ASSERT_TRUE(until([&] { return module->currentIndex() == 2; }));
    EXPECT_EQ(module->dontKnowCount(), 1);
    QStringList ops;
    for (const TestAction &action : queue().queued()) ops << action.op;
    // Two entries for three taps: the ignored one left nothing in the queue.
    EXPECT_EQ(ops, QStringList({"know", "dontknow"}));
}

TEST_F(MainModuleServerTest, StudyKeysStepInALoop) {
    open("Study");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    // From the first of five cards a step back wraps to index 4, and a step forward from there
    // returns to 0.
    press(*module, Qt::Key_Left);
    EXPECT_EQ(module->currentIndex(), 4);
    press(*module, Qt::Key_Right);
    EXPECT_EQ(module->currentIndex(), 0);
    press(*module, Qt::Key_Space);
    EXPECT_EQ(module->currentIndex(), 0);
    // Studying records no answers.
    EXPECT_TRUE(queue().queued().isEmpty());
}

TEST_F(MainModuleServerTest, TheSpeakButtonsReadTheShownSidesAndAnAnswerStopsTheSpeech) {
    _env.preferences().setStringList(QStringLiteral("flipTestBoxes"), {QStringLiteral("d1")});
    auto owned = std::make_unique<FakeTtsEngine>();
    // Kept to look at the engine after it is moved into the context, which owns it from then on.
    // It may be used only while the context holds that engine.
    FakeTtsEngine *engine = owned.get();
    _env.context().setSpeechEngine(std::move(owned));
    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    // Flipped: the question shown is the server's back.
    module->handleTtsButtonTap();
    // Speaking starts after the tap has returned, so the pending work runs first.
    settleStartedWork();
    ASSERT_EQ(engine->said.size(), 1);
    EXPECT_TRUE(engine->said[0].startsWith("Answer ")) << engine->said[0].toStdString();
    EXPECT_EQ(engine->locales, QStringList{"en-US"});
    ASSERT_TRUE(TtsUtils::isSpeaking());
    module->swipeController().swipe(true);
    // The engine has not been told to finish, so speech that has ended here was stopped by the
    // answer.
    EXPECT_FALSE(TtsUtils::isSpeaking());
    EXPECT_GE(engine->stops, 1);
    module->handleTtsBackButtonTap();
    settleStartedWork();
    ASSERT_EQ(engine->said.size(), 2);
    // The swipe has moved on to the next card. As the deck is flipped, its back shows the server's
    // question.
    EXPECT_TRUE(engine->said[1].startsWith("Question ")) << engine->said[1].toStdString();
    // Ends the second speech, so none is left running when the test is taken down.
    engine->finish();
}

}  // namespace
}  // namespace quillory::test
