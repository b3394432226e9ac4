// The daily goal's views in a real window, in English and Arabic: the focus
// goal bar open, reached and narrow, the goal editor in its default, locked,
// error and one-timer states, and the progress rows with the mascots.
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set; run the binary
// with QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "config/look.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/goal_texts.h"
#include "providers/locale.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Draws the daily goal's bar, editor and progress rows from stored sample days, once per language.
// A test describes a day, turns it into a service, puts the view on the navigator or opens it as a
// sheet, and then takes a named picture that also checks the parts' sizes. The views work with
// plain pointers to the services, so the fixture has to keep the services until the views are
// gone.
class DailyGoalLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        // Fonts come first, so that anything the base set-up and window() build can already use
        // them.
        registerAppFonts();
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
        window();
    }
    void TearDown() override {
        // Views go before the services they point to: sheets, then the navigator with its pages,
        // then the services. The base class comes last, as the services were made with its
        // context.
        closeModals();
        nav.reset();
        services.clear();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    // The cast is needed because context() cannot be called on a const object. Nothing in the
    // fixture is changed here.
    FocusPalette palette() const { return FocusPalette::of(const_cast<DailyGoalLook *>(this)->context()); }

    // The caller gets a plain pointer that stays usable until TearDown clears the list, so one
    // service can feed several views in a test.
    DailyGoalService *serviceWith(const StoredGoalDay &day) { return storedGoalService(context(), day, services); }
    // A page in the focus screen's colours with `content` at the top.
    QWidget *page(QWidget *content, int width) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("goalLookPage"));
        // Makes Qt paint the style sheet's background on this widget. The selector uses the object
        // name, so the gradient does not spread to the widgets inside.
        page->setAttribute(Qt::WA_StyledBackground);
        const FocusPalette p = palette();
        page->setStyleSheet(QStringLiteral("#goalLookPage{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                           "stop:0 %1,stop:1 %2);}")
                                .arg(Theme::css(p.roles().screenTop), Theme::css(p.roles().screenBottom)));
        p.wrap(page);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(40, 40, 40, 40);
        // Equal stretches on both sides centre the fixed-width content, and the stretch below it
        // keeps it at the top.
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        content->setFixedWidth(width);
        row->addWidget(content);
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        return page;
    }
    void shot(const QString &state, const std::vector<ShownPart> &parts) {
        // Leaves 700 milliseconds for started work to finish, so that the picture shows a view at
        // rest. A state such as bar-open in English is saved under goal-bar-open-en.
        settleStartedWork(std::chrono::milliseconds(700));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("goal-") + state + QLatin1Char('-') + lang, parts))
            << state.toStdString();
    }
    GoalEditor *openEditor(DailyGoalService *service) {
        // An empty page to open the sheet over. The navigator takes it, and it also stands as the
        // context of the detached task.
        auto *host = new QWidget;
        nav->push(host);
        auto *editor = new GoalEditor(service, focus, palette(), lang);
        // The sheet's task lasts until the sheet closes, so it is detached rather than awaited.
        // The returned editor must not be used after closeModals().
        detach(showFocusSheet(host, editor, palette(), QSize(460, 720)), host, "look goal editor");
        settleStartedWork();
        return editor;
    }

    QString lang;
    std::vector<std::unique_ptr<DailyGoalService>> services;
};

TEST_P(DailyGoalLook, FocusGoalBar) {
    StoredGoalDay open;
    open.focusMinutes = 35;
    open.cardsDone = 18;
    DailyGoalService *openDay = serviceWith(open);
    nav->push(page(new FocusGoalBar(openDay, nullptr, palette(), lang, [] {}), 720));
    shot(QStringLiteral("bar-open"), {{"focus-goal-bar", {600, 80}},
                                      {"goal-progress-minutes", {60, 12}},
                                      {"goal-progress-cards", {60, 12}},
                                      {"focus-goal-link", {60, 14}}});
    // Looked up while this is the only bar pushed, as the later ones carry the same object name.
    auto *bar = nav->findChild<FocusGoalBar *>(QStringLiteral("focus-goal-bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->wide());

    // Copies the open day, so the 18 cards stay and only the minutes rise from 35 to 75. The
    // reached flag is stored on its own and has to be set as well.
    StoredGoalDay reached = open;
    reached.focusMinutes = 75;
    reached.reached = true;
    nav->push(page(new FocusGoalBar(serviceWith(reached), nullptr, palette(), lang, [] {}), 720));
    shot(QStringLiteral("bar-reached"), {{"focus-goal-bar", {600, 90}}, {"focus-goal-line", {80, 14}}});

    // The open day again, with the same service, now in 330 pixels instead of 720. The expected
    // height grows from 80 to 100 as the contents need more room.
    nav->push(page(new FocusGoalBar(openDay, nullptr, palette(), lang, [] {}), 330));
    shot(QStringLiteral("bar-narrow"), {{"focus-goal-bar", {300, 100}}, {"focus-goal-link", {60, 14}}});
}

TEST_P(DailyGoalLook, GoalEditor) {
    GoalEditor *editor = openEditor(serviceWith({}));
    shot(QStringLiteral("editor-default"), {{"goalEditor", {400, 500}},
                                            {"goal-section-minutes", {300, 200}},
                                            {"goal-amount-minutes", {300, 40}},
                                            {"goal-save", {80, 40}}});
    closeModals();

    StoredGoalDay cardsOnly;
    // With focus switched off, cards is the only goal left on, and the picture expects the lock
    // mark on that section.
    cardsOnly.goals = R"({"focus":{"on":false,"target":90},"cards":{"on":true,"target":100}})";
    openEditor(serviceWith(cardsOnly));
    shot(QStringLiteral("editor-locked"), {{"goal-section-cards", {300, 150}}, {"goal-locked-cards", {80, 10}}});
    closeModals();

    // A fresh editor, because closeModals() ended the one this variable pointed to.
    editor = openEditor(serviceWith({}));
    editor->setScope(DailyGoalScope::timer);
    // Removes every timer after the scope has been set to a timer, so there is none to choose and
    // saving must show the error under the minutes.
    for (const FocusTimer &t : focus->timers()) await(focus->deleteTimer(t.timerUgid));
    editor->save();  // no timer chosen
    shot(QStringLiteral("editor-error"), {{"goal-error-minutes", {120, 14}}});
    closeModals();

    FocusNewTimer options;
    // Only the first timer gets an emoji, so the list shows one timer with it and one made with
    // default options.
    options.settings.emoji = QStringLiteral("📚");
    await(focus->createTimer(ar() ? QStringLiteral("قراءة") : QStringLiteral("Reading"), options));
    // Puts one second of the test clock between the two timers.
    clock().advance(1000);
    await(focus->createTimer(ar() ? QStringLiteral("كتابة") : QStringLiteral("Writing"), {}));
    editor = openEditor(serviceWith({}));
    editor->setScope(DailyGoalScope::timer);
    // Picks whichever timer the provider lists first, so no order of the two is assumed.
    editor->chooseTimer(focus->timers().first().timerUgid);
    editor->setValue(DailyGoalKind::minutes, 90);
    shot(QStringLiteral("editor-one-timer"), {{"goal-scope", {200, 30}}, {"goal-timers", {260, 60}}});
}

TEST_P(DailyGoalLook, ProgressRowsAndMascots) {
    const FocusPalette p = palette();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(24);
    const GoalTexts &l = GoalTexts::texts();
    StoredGoalDay day;
    day.focusMinutes = 95;
    day.cardsDone = 20;
    DailyGoalService *service = serviceWith(day);
    // The same day is drawn in the small and the large size, one below the other, both reading 95
    // minutes and 20 cards from one service.
    for (const bool large : {false, true}) {
        auto *rows = new GoalProgressRows({p.paper, p.text(), large, 0, 0, p.font});
        rows->setDay(l, service->live(), lang);
        column->addWidget(rows);
    }
    auto *mascots = new QHBoxLayout;
    for (const GoalMood mood : {GoalMood::happy, GoalMood::sad, GoalMood::sadder}) {
        auto *cell = new QVBoxLayout;
        // The mascot is asked for at 56, the size the picture then expects for the happy and the
        // sadder one.
        cell->addWidget(new GoalMascot(mood, 56), 0, Qt::AlignHCenter);
        auto *line = new QLabel(goalMoodLine(l, mood, false));
        // Shows the line as it is written, without Qt looking for markup in it.
        line->setTextFormat(Qt::PlainText);
        // Three cells share 520 pixels, about 173 each before spacing, so a longer sentence has to
        // wrap.
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter);
        line->setFont(quillory::font(12, QFont::Normal, p.font));
        line->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(p.dim())));
        cell->addWidget(line);
        // The equal stretch gives the three moods the same width whatever the length of their
        // lines.
        mascots->addLayout(cell, 1);
    }
    column->addLayout(mascots);
    nav->push(page(content, 520));
    shot(QStringLiteral("rows"), {{"goal-row-minutes", {300, 20}},
                                  {"goal-row-cards", {300, 20}},
                                  {"goal-mascot-happy", {56, 56}},
                                  {"goal-mascot-sadder", {56, 56}}});
}

// The value is read with GetParam() in SetUp, so the language is set before any view is built.
INSTANTIATE_TEST_SUITE_P(Languages, DailyGoalLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
