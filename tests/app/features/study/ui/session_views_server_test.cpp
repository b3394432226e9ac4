// The session's test and study screens end to end against the stand-in
// service: a test from the first card to the report by its buttons and the
// arrow keys, multiple-choice cards without peek, drag or keys, a study
// stepped through by next and previous, and editing a turned study card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/study/ui/flying_star_widget.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/study_view_builder.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/test_screen.h"
#include "features/study/ui/test_view_builder.h"
#include "l10n/texts/shared_texts.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class SessionViewsServerTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        // This deck names only a count of five and lists no cards. The tests that open it load
        // five cards, so the seed has to make them up from the count.
        nlohmann::json deck = {{"box_ugid", "d1"}, {"box_title", "Verbs"}, {"box_theme", "english"}, {"card_count", 5}};
        // correct_option counts from one while the tiles count from zero: 2 means "two", the tile
        // at options()[1].
        nlohmann::json mcqBack = {{"text", "Because"},
                                  {"image", nullptr},
                                  {"images", nlohmann::json::array()},
                                  {"options", {"one", "two", "three"}},
                                  {"correct_option", 2}};
        // The order matters: a plain card must stand before the multiple-choice one, because the
        // test checks the peek of the first card and reads the choices from the second. The sides
        // are JSON text held in strings, hence the dump() of the back.
        nlohmann::json cards = nlohmann::json::array({{{"card_ugid", "p-1"},
                                                       {"card_top", R"({"text":"Plain"})"},
                                                       {"card_bottom", R"({"text":"One"})"},
                                                       {"card_position", 1}},
                                                      {{"card_ugid", "q-1"},
                                                       {"card_top", R"({"text":"Pick"})"},
                                                       {"card_bottom", mcqBack.dump()},
                                                       {"card_position", 1}},
                                                      {{"card_ugid", "p-2"},
                                                       {"card_top", R"({"text":"Last"})"},
                                                       {"card_bottom", R"({"text":"Two"})"},
                                                       {"card_position", 1}}});
        nlohmann::json mixed = {{"box_ugid", "m2"}, {"box_title", "Mixed"}, {"box_theme", "elvish"}, {"cards", cards}};
        nlohmann::json account = {{"email", "ada@example.com"}, {"decks", nlohmann::json::array({deck, mixed})}};
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
        useSessionOf("ada@example.com");
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
    }
    void TearDown() override {
        // The module goes first, while the context, the server and the fixture fields its
        // callbacks write to still exist. Work it started is then settled before the base class
        // takes its part down. The motion override is global and would otherwise reach the next
        // test.
        delete module.data();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    // Returns before the deck is loaded, so callers wait for isLoading() to turn false. The theme
    // passed is "english" even for the mixed deck. The size of 420 by 760 is relied on later,
    // where a star's starting point is worked out from it.
    MainModule *open(const QString &mode, const QString &box = QStringLiteral("d1")) {
        MainModule::Inputs inputs;
        inputs.boxUgid = box;
        inputs.boxTheme = QStringLiteral("english");
        inputs.mode = mode;
        inputs.onDone = [this] { ++doneCalls; };
        inputs.close = [this](bool) { closed = true; };
        module = new MainModule(_env.context(), inputs);
        module->resize(420, 760);
        module->show();
        return module;
    }
    // Checks the condition first, then lets started work run in up to 400 rounds of 20 ms, about 8
    // seconds in all, and checks once more at the end. A false result is not a failure by itself,
    // so callers wrap it in ASSERT_TRUE.
    bool until(const std::function<bool()> &done) {
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            settleStartedWork(std::chrono::milliseconds(20));
        }
        return done();
    }
    // The key goes to the native window, not to a chosen widget, so it takes the way a real key
    // press does. The window handle exists because open() has shown the module. sendEvent returns
    // after the event is handled, so results can be checked on the next line.
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(module->window()->windowHandle(), &event);
    }
    // Several widgets may carry the same name, so the first visible one wins. Null means that none
    // is shown, which includes one that exists but is hidden, and some tests expect just that.
    template <typename T = QWidget>
    T *part(const char *name) {
        for (T *w : module->findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(QWidget *w) {
        // A failed ASSERT returns from this helper only. The test is marked as failed but goes on
        // with its next line.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Null when there is no test screen. Ask again after each step, since the next question has a
    // card of its own.
    SwipeCard *card() { return module->testScreen() ? module->testScreen()->card() : nullptr; }

    QPointer<MainModule> module;
    int doneCalls = 0;
    bool closed = false;
};

TEST_F(SessionViewsServerTest, ATestRunsFromTheFirstCardToTheReportByButtonsAndArrowKeys) {
    open("Start");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    ASSERT_EQ(module->cards().size(), 5u);
    ASSERT_NE(card(), nullptr);
    // The key holds the load generation as well as the index, so the first card after a reload
    // does not share a key with the first card before it.
    EXPECT_EQ(module->testScreen()->cardKey(), QString("swipe_%1_0").arg(module->loadGeneration()));
    EXPECT_NE(card()->config().next, nullptr);  // the next card lies under this one
    EXPECT_NE(module->testScreen()->hint(), nullptr);
    // Held weakly: had the peek been deleted and built anew, this would read null and the
    // comparison after the step would fail.
    QPointer<QWidget> nextFace = card()->config().next;

    // The know button: the card flies off, a star pops up, a second press
    // while it flies does nothing.
    click(part("knowButton"));
    EXPECT_EQ(module->knowCount(), 1);
    EXPECT_EQ(module->starOverlay()->stars().size(), 1);
    EXPECT_TRUE(module->starOverlay()->stars()[0]->isCorrect());
    click(part("knowButton"));
    EXPECT_EQ(module->knowCount(), 1);
    // The count rises within the click, but the index moves only later, so the test has to wait
    // for it before it answers again.
    ASSERT_TRUE(until([&] { return module->currentIndex() == 1; }));
    ASSERT_TRUE(until([&] { return card() && card()->isVisible(); }));
    EXPECT_EQ(card()->config().front, nextFace);  // the peek became the card, not rebuilt
    EXPECT_TRUE(module->hasSwiped());
    EXPECT_EQ(module->testScreen()->hint(), nullptr);  // gone for good
    EXPECT_FALSE(module->questionFaces().contains(0));

    press(Qt::Key_Left);
    EXPECT_EQ(module->dontKnowCount(), 1);
    ASSERT_TRUE(until([&] { return module->currentIndex() == 2; }));
    click(part("dontKnowButton"));
    ASSERT_TRUE(until([&] { return module->currentIndex() == 3; }));
    // Space turns the card without answering it. The right arrow then answers it while turned, and
    // the next card must start on its question side again.
    press(Qt::Key_Space);
    EXPECT_TRUE(module->isFlipped());
    press(Qt::Key_Right);
    ASSERT_TRUE(until([&] { return module->currentIndex() == 4; }));
    EXPECT_FALSE(module->isFlipped());
    click(part("knowButton"));
    ASSERT_TRUE(until([&] { return module->isFinishing(); }));
    click(part("knowButton"));  // while finishing: nothing
    // Two presses had to be ignored, one during the first flight and one while finishing. Counting
    // either would make the sum more than five.
    EXPECT_EQ(module->knowCount() + module->dontKnowCount(), 5);
    ASSERT_TRUE(until([&] { return module->reportDialog() != nullptr; }));
    auto *total = module->reportDialog()->findChild<QLabel *>("reportTotal");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), "Total Cards: 5");
    // Known are the first card by button, the fourth by the right arrow and the fifth by button.
    // The second and third were answered as not known.
    EXPECT_EQ(module->knowCount(), 3);
}

TEST_F(SessionViewsServerTest, AMultipleChoiceCardHasNoPeekNoDragNoKeysAndTheCardBeforeItNoPeek) {
    // Reduced motion takes the flights out of the way, so what is left to wait for after a pick is
    // the delay on the manual clock.
    MotionPrefs::setOverride(true);
    open("Start", "m2");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    ASSERT_EQ(module->cards().size(), 3u);
    ASSERT_TRUE(module->parsedCards()[1].isMcq());
    EXPECT_EQ(card()->config().next, nullptr);  // the card before a multiple choice
    click(part("knowButton"));
    ASSERT_TRUE(until([&] { return module->currentIndex() == 1; }));

    SwipeCard *mcq = card();
    EXPECT_FALSE(mcq->config().enabled);
    EXPECT_EQ(mcq->config().next, nullptr);
    EXPECT_EQ(module->testScreen()->hint(), nullptr);
    EXPECT_EQ(part("answerButtons"), nullptr);
    EXPECT_EQ(module->testScreen()->options().size(), 3);
    // No drag, no turn, no keys.
    QTest::mousePress(mcq, Qt::LeftButton, {}, QPoint(100, 100));
    // 200 px is past the largest commit threshold, 160, so a card that took part in dragging would
    // have been answered here.
    QTest::mouseMove(mcq, QPoint(300, 100));
    QTest::mouseRelease(mcq, Qt::LeftButton, {}, QPoint(300, 100));
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space}) press(key);
    EXPECT_EQ(mcq->offsetX(), 0);
    EXPECT_FALSE(module->isFlipped());
    // The one answer is the know press on the first card. None of the three keys added another.
    EXPECT_EQ(module->knowCount() + module->dontKnowCount(), 1);

    // A wrong pick: red with a cancel mark, the right one green, the other
    // faded; an orange star from the window's centre, 55 % down.
    module->testScreen()->options()[0]->onTap();
    using S = McqOptionTile::State;
    EXPECT_EQ(module->testScreen()->options()[0]->state(), S::chosenWrong);
    EXPECT_EQ(module->testScreen()->options()[1]->state(), S::rightNotChosen);
    EXPECT_EQ(module->testScreen()->options()[2]->state(), S::other);
    const auto stars = module->starOverlay()->stars();
    ASSERT_FALSE(stars.isEmpty());
    EXPECT_FALSE(stars.last()->isCorrect());
    // That is (210, 418) in the window that open() sized. The tile's handler is called directly,
    // so no pointer position plays a part.
    EXPECT_EQ(stars.last()->startPosition(), QPointF(0.5 * 420, 0.55 * 760));
    module->testScreen()->options()[1]->onTap();  // locked
    // The move to the next card waits on the manual clock, so nothing happens until the test
    // advances it.
    _env.clock().advance(750);
    ASSERT_TRUE(until([&] { return module->currentIndex() == 2; }));
    EXPECT_EQ(module->dontKnowCount(), 1);
}

TEST_F(SessionViewsServerTest, AStudyStepsByNextAndPreviousInALoopAndThePanelKeepsItsHeight) {
    open("Study");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    ASSERT_EQ(module->cards().size(), 5u);
    ASSERT_NE(module->studyScreen(), nullptr);
    EXPECT_EQ(module->starOverlay(), nullptr);
    StudyCardArea *area = module->studyScreen()->cardArea();
    EXPECT_TRUE(area->revealTab()->isVisible());
    EXPECT_GE(area->answerPanel()->y(), area->height());  // hidden below

    click(part("studyNext"));
    EXPECT_EQ(module->currentIndex(), 1);
    click(part("studyPrevious"));
    // From index 1 back to 0, then past the start to the last card, 4. The later next press goes
    // from 4 to 0 and so covers the other end of the loop.
    click(part("studyPrevious"));
    EXPECT_EQ(module->currentIndex(), 4);

    // The toggle names the action it does.
    ASSERT_NE(part("studyToggle"), nullptr);
    EXPECT_EQ(part("studyToggle")->property("label").toString(), "Show");
    click(part("studyToggle"));
    EXPECT_TRUE(module->isAnswerShown());
    // The controller's value falls as the panel rises: near 1 it is out of sight, and 0.2 is where
    // the toggle leaves it. The slide takes time, hence the wait, and the comparison allows for
    // rounding.
    ASSERT_TRUE(until([&] { return std::abs(module->slideController().value() - 0.2) < 1e-9; }));
    ASSERT_NE(part("studyToggle"), nullptr);
    EXPECT_EQ(part("studyToggle")->property("label").toString(), "Hide");
    EXPECT_FALSE(area->revealTab()->isVisible());
    EXPECT_EQ(area->questionRegion()->height(), qRound(0.52 * area->height()));
    click(part("studyNext"));
    EXPECT_EQ(module->currentIndex(), 0);
    // Stepping to another card must not close the panel or move it.
    EXPECT_NEAR(module->slideController().value(), 0.2, 1e-9);
    // Only the faces within one step of the current card are kept.
    for (int i : module->answerFaces().keys()) EXPECT_LE(std::abs(i), 1) << i;
    EXPECT_TRUE(_env.context().testSync().queued().isEmpty());  // a study records nothing
}

TEST_F(SessionViewsServerTest, EditingATurnedStudyCardOpensTheEditorWithTheStoredSidesAndReloadsOnClose) {
    // Has to be set before the module opens. The deck is then studied with its sides swapped, so
    // the side shown on top differs from the stored one.
    _env.preferences().setStringList(QStringLiteral("flipStudyBoxes"), {QStringLiteral("d1")});
    open("Study");
    ASSERT_TRUE(until([&] { return !module->isLoading(); }));
    const auto &shown = module->cards()[0];
    ASSERT_TRUE(shown.contains("server_card_top"));
    // Copied out before the editor opens, to compare with what it is given. Nothing reads from the
    // shown card after goBack(), which starts a reload.
    const QString storedFront = QString::fromStdString(shown["server_card_top"].get<std::string>());
    const QString storedBack = QString::fromStdString(shown["server_card_bottom"].get<std::string>());
    EXPECT_NE(QString::fromStdString(shown["card_top"].get<std::string>()), storedFront);
    const int generation = module->loadGeneration();

    click(part("editButton"));
    DialogHandlerBox *host = nullptr;
    // Searched among all widgets of the application, so it is found whether or not it is a child
    // of the module.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *box = qobject_cast<DialogHandlerBox *>(w)) host = box;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->config().type, "addedit");
    EXPECT_EQ(host->config().boxUgid, "d1");
    // The editor must get the stored sides. Given the shown ones, it would have front and back the
    // wrong way round for this deck.
    EXPECT_EQ(host->config().cardTop, storedFront);
    EXPECT_EQ(host->config().cardBottom, storedBack);
    EXPECT_EQ(host->config().cardUgid, QString::fromStdString(shown["card_ugid"].get<std::string>()));

    host->goBack();
    // The generation goes up by one with the reload, which shows that closing the editor loaded
    // the cards again.
    ASSERT_TRUE(until([&] { return module->loadGeneration() == generation + 1; }));
    // Leaving the editor returns to the study; the session's own close callback must not run.
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace quillory::test
