// The timer picker, the timer manager, the start-over question, the goal
// editor's timer rows and the planner header's buttons in a real window, in
// English and Arabic. Pictures are written when QUILLORY_SCREENSHOT_DIR is
// set; run the binary with QT_QPA_PLATFORM=xcb under a virtual display for a
// real window.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_manager.h"
#include "features/focus/ui/focus_timer_picker.h"
#include "features/goal/ui/goal_timer_row.h"
#include "features/planner/ui/planner_header_buttons.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_palette.h"
#include "l10n/texts/focus_texts.h"
#include "look/focus_totals_look.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

const QString kEssay = QStringLiteral("todo-essay-0001");
const QString kSlides = QStringLiteral("todo-slides-002");

// A page in the colours of a focus sheet, holding `content` at the top.
QWidget *hostPage(const FocusPalette &palette, QWidget *content) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("lookHost"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#lookHost{background:%1;}").arg(Theme::css(palette.dialogBackground())));
    palette.wrap(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->addWidget(content);
    column->addStretch(1);
    return page;
}

QLabel *caption(const QString &text, const FocusPalette &palette, int px, QFont::Weight weight, QColor color) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont f;
    f.setFamilies({palette.font});
    f.setPixelSize(px);
    f.setWeight(weight);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(color)));
    return label;
}

// Timers in every state the picker tells apart, one of them on a todo.
struct PickerTimers {
    FocusTimer running, paused, watch, idle;
};

PickerTimers makeTimers(FocusProvider &focus, ManualClock &clock, bool ar) {
    const auto make = [&](const QString &name, FocusKind kind, std::optional<QString> emoji, const char *color) {
        FocusNewTimer options;
        options.kind = kind;
        options.settings.emoji = std::move(emoji);
        options.settings.color = QString::fromLatin1(color);
        const FocusTimer t = *await(focus.createTimer(name, options));
        clock.advance(1000);
        return t;
    };
    PickerTimers t;
    t.idle = make(ar ? QStringLiteral("قراءة") : QStringLiteral("Reading"), FocusKind::pomodoro, QStringLiteral("📚"),
                  "#60A5FA");
    t.watch = make(ar ? QStringLiteral("وقت مفتوح") : QStringLiteral("Open end"), FocusKind::stopwatch, std::nullopt,
                   "#F59E0B");
    t.paused = make(QStringLiteral("Deep work session for the thesis chapter on methods"), FocusKind::countdown,
                    QStringLiteral("🧠"), "#A78BFA");
    t.running = make(ar ? QStringLiteral("كتابة") : QStringLiteral("Writing"), FocusKind::pomodoro,
                     QStringLiteral("✍️"), "#10B981");
    await(focus.start(t.paused.timerUgid));
    clock.advance(4 * 60'000);
    await(focus.pause(t.paused.timerUgid));
    await(focus.focusTask(t.running.timerUgid, kSlides));
    clock.advance(7 * 60'000 + 12'000);
    return t;
}

TEST_P(FocusTotalsLook, TimerPickerManagerAndStartOver) {
    test::putTodos(
        context().todoProvider(),
        {test::todo(kEssay, ar() ? QStringLiteral("مسودة المقال") : QStringLiteral("Essay draft"), false),
         test::todo(kSlides, ar() ? QStringLiteral("شرائح العرض") : QStringLiteral("Slides for Monday"), false)});
    const PickerTimers t = makeTimers(*focus, clock(), ar());
    auto *page = new QWidget;
    nav->push(page);
    settleStartedWork();

    // The picker of a todo's focus flow.
    detach(focusOnTask(page, context(), std::nullopt,
                       ar() ? QStringLiteral("مسودة المقال") : QStringLiteral("Essay draft"), kEssay),
           page, "look focus on");
    auto *picker = find<FocusTimerPickerSheet>(QStringLiteral("focusTimerPicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->layoutDirection(), ar() ? Qt::RightToLeft : Qt::LeftToRight);
    clock().advance(1000);
    shot(QStringLiteral("timer-picker"), {{"focusTimerPicker", {360, 300}},
                                          {"focusPickClock", {36, 14}},
                                          {"focusTaskLine", {40, 12}},
                                          {"focus-pick-new", {200, 40}}});

    // Picking the timer that runs for the slides asks first.
    find<QAbstractButton>(QStringLiteral("focus-pick-") + t.running.timerUgid)->click();
    shot(QStringLiteral("start-over"), {{"focusConfirm", {300, 120}}, {"focus-confirm-action", {40, 20}}});
    find<QAbstractButton>(QStringLiteral("focus-confirm-cancel"))->click();
    settleStartedWork();
    EXPECT_EQ(focus->timerById(t.running.timerUgid)->runTodoUgid, kSlides);

    // The screen on the timer that runs for the slides: the task in its tile and under its name.
    openFocusScreen(page, context(), t.running.timerUgid);
    shot(QStringLiteral("timer-on-task"), {{"focusTaskLine", {60, 12}}, {"focusAttachedTask", {60, 12}}});
    nav->pop();
    settleStartedWork();

    detach(showFocusTimerManager(page, context()), page, "look manager");
    ASSERT_NE(find<FocusTimerManagerSheet>(QStringLiteral("focusTimerManager")), nullptr);
    shot(QStringLiteral("timer-manager"),
         {{"focusTimerManager", {360, 260}},
          {("focus-timers-manage-delete-" + t.idle.timerUgid).toLatin1().constData(), {30, 30}}});
    closeTop();
}

TEST_P(FocusTotalsLook, GoalTimerRowsAndPlannerHeader) {
    const FocusPalette palette = FocusPalette::of(context());
    const FocusTexts &l = focusTexts();
    const auto timerOf = [](const char *id, const QString &name, std::optional<QString> emoji) {
        FocusTimer t;
        t.timerUgid = QString::fromLatin1(id);
        t.name = name;
        t.emoji = std::move(emoji);
        return t;
    };

    // The goal editor's "One timer" choice, as the editor will hold it.
    auto *section = new QWidget;
    section->setMaximumWidth(340);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(l.goalCountsLabel(), palette, 14, QFont::DemiBold, palette.dim()));
    auto *rows = new GoalTimerRows(palette);
    rows->setObjectName(QStringLiteral("goalTimerRows"));
    rows->setTimers({timerOf("timer-read-01", ar() ? QStringLiteral("قراءة") : QStringLiteral("Reading"), "📚"),
                     timerOf("timer-fa-0002", QStringLiteral("مطالعه‌ی شبانه"), std::nullopt),
                     timerOf("timer-long-03", QStringLiteral("A very long timer name that does not fit on the row"),
                             QStringLiteral("  "))},
                    QStringLiteral("timer-read-01"), [](const QString &) {});
    column->addWidget(rows);
    column->addWidget(caption(l.goalPickTimer(), palette, 12, QFont::Normal, QColor(0xEF, 0x44, 0x44)));
    auto *empty = new GoalTimerRows(palette);
    empty->setTimers({}, std::nullopt, [](const QString &) {});
    column->addWidget(empty);
    nav->push(hostPage(palette, section));
    shot(QStringLiteral("goal-timer-rows"), {{"goal-timer-timer-read-01", {300, 40}},
                                             {"goal-timer-timer-fa-0002", {300, 40}},
                                             {"goalNoTimers", {120, 14}}});

    // The planner header: wide, then compact with the side panel open.
    const TodoPalette todo = TodoPalette::of(context().themeProvider(), context().localeProvider());
    auto *header = new QWidget;
    auto *lines = new QVBoxLayout(header);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(24);
    const auto line = [&](bool panelOpen, int maxLabel) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *reports = new PlannerSquareButton(todo, PlannerIcon::insights, l.reportsTitle(), [] {});
        reports->setObjectName(QStringLiteral("planner-reports"));
        auto *simple = new PlannerLabelButton(todo, PlannerIcon::checklist, l.plannerSimpleList(), [] {});
        simple->setObjectName(QStringLiteral("planner-simple-list"));
        simple->setMaximumWidth(maxLabel);
        auto *panel = new PlannerSquareButton(
            todo, PlannerIcon::sidebar, l.plannerLists(), [] {}, panelOpen);
        panel->setObjectName(panelOpen ? QStringLiteral("planner-side-panel-open")
                                       : QStringLiteral("planner-side-panel"));
        auto *settings = new PlannerLabelButton(
            todo, PlannerIcon::tune, l.plannerSettingsShort(), [] {}, l.plannerSettings());
        settings->setObjectName(QStringLiteral("planner-settings"));
        settings->setMaximumWidth(maxLabel);
        row->addWidget(reports);
        row->addWidget(simple);
        row->addWidget(panel);
        row->addWidget(settings);
        row->addStretch(1);
        lines->addLayout(row);
    };
    line(false, 220);
    line(true, 90);
    nav->push(hostPage(palette, header));
    shot(QStringLiteral("planner-header"), {{"planner-simple-list", {80, 40}},
                                            {"planner-settings", {60, 40}},
                                            {"planner-side-panel", {40, 40}},
                                            {"planner-side-panel-open", {40, 40}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusTotalsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
