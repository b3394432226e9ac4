// The session's test and study screens in a window, in English and Arabic:
// the swipe hint, a card dragged towards "I know", a wrong multiple-choice
// pick, a face with pictures and long text, the study panel hidden and open,
// both in papercraft too, the toolbars with their badges and the stars in
// flight. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/study/ui/flying_star_widget.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/test_screen.h"
#include "features/study/ui/test_view_builder.h"
#include "features/study/ui/toolbar_builder.h"
#include "l10n/texts/shared_texts.h"
#include "seed.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// Runs the screens once per language, with the parameter as locale. Tests open a session with
// open(), or put widgets in page when they need no session, bring the view to a fixed state and
// hand it to looksDrawn with the object names to look for.
class SessionViewsLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        registerAppFonts();
        language = QString::fromLatin1(GetParam());
        SharedTexts::setCurrentLocale(language);
        // Also used as an index: false picks the English entry and true the Arabic one in the
        // two-element arrays below, so their order matters.
        const bool ar = language == "ar";
        const std::string longText =
            ar ? "الخلية هي الوحدة الأساسية للحياة. تحتوي كل خلية على نواة وسيتوبلازم وغشاء يحيط بها ويحميها، "
                 "وتقوم الميتوكوندريا بإنتاج الطاقة اللازمة لعمل الخلية، ويصنع الريبوسوم البروتينات التي تحتاجها."
               : "The cell is the basic unit of life. Every cell holds a nucleus, the cytoplasm and a membrane "
                 "around it; the mitochondria make the energy the cell needs to do its work.";
        // A card side is stored as JSON inside a string, hence the dump. The first picture is
        // repeated under "image", which is null when there are none.
        auto side = [](const std::string &text, nlohmann::json images = nlohmann::json::array()) {
            return nlohmann::json{
                {"text", text}, {"image", images.empty() ? nlohmann::json() : images[0]}, {"images", images}}
                .dump();
        };
        nlohmann::json plain = nlohmann::json::array();
        const char *fronts[] = {"What is the capital of **France**?", "ما عاصمة فرنسا؟"};
        const char *backs[] = {"Paris, on the Seine", "باريس"};
        // The first card has no number and the others end in 2, 3 and 4. Only the first has
        // failures, which is what gives the opening screen its failure badge.
        for (int i = 0; i < 4; ++i)
            plain.push_back({{"card_ugid", "c-" + std::to_string(i)},
                             {"card_top", side(fronts[ar] + std::string(i ? " " + std::to_string(i + 1) : ""))},
                             {"card_bottom", side(backs[ar])},
                             {"test_failed_counter", i == 0 ? 5 : 0},
                             {"card_position", 1}});
        // The correct option is counted from 1, so 2 means Jupiter, the second entry; index 0 in
        // the list is a wrong answer.
        nlohmann::json mcqBack = {{"text", ar ? "لأنها الأكبر" : "Jupiter is the largest planet"},
                                  {"image", nullptr},
                                  {"images", nlohmann::json::array()},
                                  {"options", ar ? nlohmann::json{"المريخ", "المشتري", "الزهرة"}
                                                 : nlohmann::json{"Mars", "Jupiter", "Venus"}},
                                  {"correct_option", 2}};
        nlohmann::json mcq =
            nlohmann::json::array({{{"card_ugid", "q-1"},
                                    {"card_top", side(ar ? "ما أكبر كوكب؟" : "Which is the largest planet?")},
                                    {"card_bottom", mcqBack.dump()},
                                    {"card_position", 1}}});
        // The front joins long text with one picture, so that both enlarge buttons are wanted; the
        // back has three pictures and no text.
        nlohmann::json pictures =
            nlohmann::json::array({{{"card_ugid", "i-1"},
                                    {"card_top", side(longText, {"cells/cell.png"})},
                                    {"card_bottom", side("", {"cells/a.png", "cells/b.png", "cells/c.png"})},
                                    {"card_position", 1}}});
        nlohmann::json decks = nlohmann::json::array(
            {{{"box_ugid", "d1"}, {"box_title", "Capitals"}, {"box_theme", "english"}, {"cards", plain}},
             {{"box_ugid", "m1"}, {"box_title", "Planets"}, {"box_theme", "english"}, {"cards", mcq}},
             {{"box_ugid", "i1"}, {"box_title", "Cells"}, {"box_theme", "english"}, {"cards", pictures}}});
        // The account and its decks have to exist before the session is opened for it. The three
        // decks serve plain, multiple-choice and picture cards.
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
        useSessionOf("ada@example.com");
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
        // The override is static and would carry over to later tests, so TearDown clears it with
        // nullopt.
        MotionPrefs::setOverride(true);
    }
    void TearDown() override {
        // The module and the page go first, while the context and the server they use still exist;
        // the work they started is then settled before the base class ends both. Deleting is
        // harmless when no module was opened, since the pointer is null.
        delete module.data();
        page.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    // The language and theme are applied on the first call only, and a theme passed later is
    // ignored. A test that wants papercraft must therefore name it in its first call to context()
    // or open().
    AppContext &context(const QString &theme = QStringLiteral("default")) {
        if (!_started) {
            _env.context().setInitialSettings(language, theme);
            _started = true;
        }
        return _env.context();
    }
    // Returns once the cards are loaded and the started work has settled, so a test can look at
    // the screen at once. Loading is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    MainModule *open(const QString &box, const QString &mode, const QString &theme = QStringLiteral("default")) {
        MainModule::Inputs inputs;
        inputs.boxUgid = box;
        inputs.boxTheme = QStringLiteral("english");
        inputs.mode = mode;
        inputs.close = [](bool) {};
        module = new MainModule(context(theme), inputs);
        module->resize(420, 760);
        module->show();
        EXPECT_TRUE(waitUntil([&] { return !module->isLoading(); }, std::chrono::seconds(20)));
        settleStartedWork();
        return module;
    }
    // Adds the language so that the runs do not share a picture name: "test-hint" becomes
    // "test-hint-ar".
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + language; }
    // Raises the answer panel as the user does: a tap on the study toggle.
    void showAnswer() {
        auto *toggle = module->findChild<QWidget *>(QStringLiteral("studyToggle"));
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // to wait for the panel.
        ASSERT_NE(toggle, nullptr);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    }

    QString language;
    bool _started = false;
    // Becomes null by itself if the module is deleted elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<MainModule> module;
    std::unique_ptr<QWidget> page;
};

TEST_P(SessionViewsLook, TestHintAndADragTowardsKnowing) {
    open("d1", "Start");
    ASSERT_NE(module->testScreen()->card(), nullptr);
    EXPECT_TRUE(looksDrawn(*module, name("test-hint"),
                           {{"swipeHint", {300, 300}},
                            {"knowButton", {64, 64}},
                            {"dontKnowButton", {64, 64}},
                            {"progressChip", {50, 30}},
                            {"failedCounterBadge", {20, 20}}}));
    SwipeCard *card = module->testScreen()->card();
    // Holds the card at 60 percent of the distance that would commit the answer, without letting
    // go. The distance is derived from the card's width, so the test does not depend on the
    // layout.
    card->holdAt(0.6 * SwipeCard::commitThreshold(card->width()), 12);
    settleStartedWork();
    EXPECT_NEAR(card->progress(), 0.6, 1e-9);
    // The hint fades as the card moves: at progress 0.6 it keeps 1 - 0.6 = 0.4 of its opacity.
    EXPECT_NEAR(module->testScreen()->hint()->shownOpacity(), 0.4, 1e-9);
    EXPECT_TRUE(looksDrawn(*module, name("test-drag-know"), {{"knowButton", {64, 64}}}));
}

TEST_P(SessionViewsLook, AWrongMultipleChoicePick) {
    open("m1", "Start");
    ASSERT_EQ(module->testScreen()->options().size(), 3);
    // Picks Mars, which is wrong, so both the wrong pick and the right answer, option 1 on the
    // screen, can be checked in one picture.
    module->testScreen()->options()[0]->onTap();
    settleStartedWork(std::chrono::milliseconds(400));
    EXPECT_TRUE(looksDrawn(*module, name("test-mcq-wrong"),
                           {{"mcqOption0", {200, 40}}, {"mcqOption1", {200, 40}}, {"eyeButton", {80, 36}}}));
}

TEST_P(SessionViewsLook, AFaceWithPicturesAndLongText) {
    open("i1", "Start");
    EXPECT_TRUE(looksDrawn(*module, name("test-images"),
                           {{"cardPicture", {200, 150}}, {"expandText", {30, 30}}, {"expandImages", {30, 30}}}));
    // Enlarging opens the side's pictures in the viewer.
    auto *expand = module->findChild<QWidget *>(QStringLiteral("expandImages"));
    ASSERT_NE(expand, nullptr);
    QTest::mouseClick(expand, Qt::LeftButton, {}, expand->rect().center());
    // The viewer is searched among the application's widgets, since it need not be a child of the
    // module, and it must be visible as well as present.
    EXPECT_TRUE(waitUntil([] {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("cardImageViewer") && w->isVisible()) return true;
        return false;
    }));
}

TEST_P(SessionViewsLook, PapercraftTest) {
    open("d1", "Start", "papercraft");
    module->swipeController().flip();
    // The flip is animated; a picture taken before the card stops would catch it halfway, without
    // a steady answer side.
    ASSERT_TRUE(waitUntil([&] { return !module->testScreen()->card()->isMoving(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*module, name("test-papercraft"), {{"answerHeader", {100, 20}}, {"knowButton", {64, 64}}}));
}

TEST_P(SessionViewsLook, StudyHiddenAndOpen) {
    open("d1", "Study");
    EXPECT_TRUE(looksDrawn(*module, name("study-hidden"),
                           {{"reveal_hint", {300, 40}}, {"studyToggle", {60, 60}}, {"editButton", {30, 30}}}));
    showAnswer();
    // The panel is open when the slide value comes to rest at 0.2. The animation is stepped to
    // that point, and the small tolerance allows for floating-point error.
    ASSERT_TRUE(stepAnimationsUntil([&] { return std::abs(module->slideController().value() - 0.2) < 1e-9; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*module, name("study-open"), {{"answer_panel", {300, 200}}, {"studyNext", {60, 60}}}));
}

TEST_P(SessionViewsLook, PapercraftStudy) {
    open("d1", "Study", "papercraft");
    showAnswer();
    // The open panel rests at the same 0.2 as in the default theme; only the look differs.
    ASSERT_TRUE(stepAnimationsUntil([&] { return std::abs(module->slideController().value() - 0.2) < 1e-9; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*module, name("study-papercraft"), {{"answer_panel", {300, 200}}}));
}

TEST_P(SessionViewsLook, ToolbarsAndBadges) {
    // The result is not needed, but the call applies the language and the default theme before the
    // toolbars are built.
    context();
    page = std::make_unique<QWidget>();
    page->setObjectName("toolbarPage");
    // Makes the widget paint the background given by its style sheet. The selector names the page,
    // so the colour does not spread to the toolbars inside it.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet("#toolbarPage { background: #14121f; }");
    page->resize(700, 260);
    auto *column = new QVBoxLayout(page.get());
    // The arguments are taken by value, so the theme and tutor callback filled in here do not
    // reach the caller's copy.
    const auto add = [&](StudyToolbar::Args args) {
        args.deckTheme = "english";
        args.onAiTutor = [] {};
        column->addWidget(StudyToolbar::buildToolbar(args, page.get()));
    };
    StudyToolbar::Args study;
    study.cardIndex = 2;
    study.cardCount = 20;
    study.failedCount = 5;
    study.onSpeak = [] {};
    study.onSpeakBack = [] {};
    study.onColorsChanged = [](const QStringList &) {};
    study.onEditTap = [] {};
    study.windowWidth = 700;
    add(study);
    StudyToolbar::Args test;
    test.isTest = true;
    test.cardIndex = 0;
    test.cardCount = 20;
    test.failedCount = 8;
    test.onSpeak = [] {};
    test.speaking = true;
    test.windowWidth = 700;
    add(test);
    // Starts from the test toolbar and changes what differs: fewer failures, no speech callback
    // and a window width of 600. The width is passed as a value, so this variant can stand in the
    // same 700-wide page as the others.
    StudyToolbar::Args narrow = test;
    narrow.failedCount = 3;
    narrow.speaking = false;
    narrow.onSpeak = nullptr;
    narrow.windowWidth = 600;
    add(narrow);
    page->show();
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*page, name("toolbar-badges"),
                           {{"progressChip", {50, 30}},
                            {"failedCounterBadge", {20, 20}},
                            {"aiTutorButton", {80, 30}},
                            {"tagControl", {30, 30}}}));
}

TEST_P(SessionViewsLook, StarsInFlightAndAPressedJellyButton) {
    context();
    auto *child = new QWidget;
    child->setObjectName("starPage");
    child->setAttribute(Qt::WA_StyledBackground);
    child->setStyleSheet("#starPage { background: #14121f; }");
    auto *overlay = new FlyingStarOverlay(child);
    // The page pointer now owns the overlay, and TearDown deletes it through that pointer.
    page.reset(overlay);
    overlay->resize(420, 320);
    overlay->show();
    const double times[] = {0.05, 0.2, 0.4, 0.6, 0.8};
    for (int i = 0; i < 5; ++i) {
        // Positions are global, so the points in the overlay are converted first. The columns
        // stand at x = 50, 125, 200, 275 and 350, with one star of each kind in a column.
        overlay->showStar(true, overlay->mapToGlobal(QPointF(50 + i * 75, 140)));
        overlay->showStar(false, overlay->mapToGlobal(QPointF(50 + i * 75, 280)));
    }
    const auto stars = overlay->stars();
    // Stars were added in pairs, so i / 2 gives both stars of a column the same time: stars 0 and
    // 1 are held at 0.05, stars 8 and 9 at 0.8. Held stars give the same picture on each run.
    for (int i = 0; i < stars.size(); ++i) stars[i]->holdAt(times[i / 2]);
    auto *jelly = new JellyButton(
        SessionIcon::check, QColor(0x2F, 0xD0, 0x80), [] {}, child);
    jelly->move(178, 6);
    // Sets the press directly instead of using the mouse, so the button stays partly pressed while
    // the picture is taken.
    jelly->setPress(0.8);
    jelly->show();
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*overlay, name("star-flight"), {{"flyingStar", {50, 50}}}));
}

// A new language needs more than a value here: the fixture treats anything but "ar" as English
// text.
INSTANTIATE_TEST_SUITE_P(Languages, SessionViewsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
