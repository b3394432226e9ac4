/*
 * Checks the reports view from seeded focus sessions through to what its cards show: bars, totals,
 * session pages, donut, tasks and layout. Most tests fill the fixture's lists, call start() and
 * show(), then act through a button or an awaited view method and read the result. Cards are
 * rebuilt when the period or data changes, so widgets are looked up again after such a step
 * instead of being kept. Timing tests move the manual clock to just before and exactly onto a
 * limit. A few tests check static helpers or single widgets without a loaded view.
 */
#include <QAbstractButton>
#include <QLabel>

#include "app/features/todo/todo_test_support.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "features/todo/todo_ticks.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "reports_view_fixture.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// Adds a standard week to the fixture; tests that need other data fill sessions themselves.
class ReportsViewTest : public ReportsFixture {
protected:
    // Focus on Monday to Wednesday of this week, and an hour the week before.
    void seedWeek() {
        // Monday has 3600 s, Tuesday 1800 s and Wednesday 5400 + 600 = 6000 s, together 11400 s.
        // day(-9) is Wednesday 6 March, which falls within the compared days of the week before.
        // Session 3 has no label.
        sessions = {session(1, "timer-0001", day(-4), 3600, QStringLiteral("label-0001")),
                    session(2, "timer-0001", day(-3), 1800, QStringLiteral("label-0002")),
                    session(3, "timer-0002", day(-2), 5400),
                    session(4, "timer-0002", day(-2), 600, QStringLiteral("label-0001")),
                    session(5, "timer-0001", day(-9), 3600)};
    }
    // Needs the totals card to be there. An empty result can mean either no sub label or one
    // without text.
    QString subLine() const {
        auto *sub = find(QStringLiteral("reports-total-focus"))->findChild<QLabel *>(QStringLiteral("sub"));
        return sub ? sub->text() : QString();
    }
};

TEST_F(ReportsViewTest, AWeekWithFocusOnThreeDaysShowsTheirBarsLabelsAndTotals) {
    seedWeek();
    start();
    show();
    ASSERT_TRUE(view->range());
    EXPECT_EQ(view->range()->from, "2024-03-11");
    EXPECT_EQ(view->range()->prevTo, "2024-03-08");  // the same five days of the week before
    EXPECT_EQ(view->stats()->focusSeconds, 11400);
    EXPECT_EQ(view->prevSeconds(), 3600);
    // Four sessions fall in this week and the first page holds three, so one is left for
    // hasMore().
    EXPECT_EQ(view->sessions().size(), 3);
    EXPECT_TRUE(view->hasMore());
    ReportsGrowthChart *chart = growth();
    ASSERT_TRUE(chart);
    // Wednesday's two sessions are summed in one bar: 6000 s is 1:40. Days without focus keep
    // their place but get no value.
    EXPECT_EQ(chart->valueLabels(), (QStringList{"1:00", "0:30", "1:40", "", "", "", ""}));
    EXPECT_EQ(chart->bottomLabels(), (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    QList<bool> today;
    for (const auto &bar : chart->bars()) today.append(bar.today);
    EXPECT_EQ(today, (QList<bool>{false, false, false, false, true, false, false}));
    // The tallest bar is Wednesday's 6000 s, and the axis leaves 30% above it, so it ends at 7800.
    EXPECT_DOUBLE_EQ(chart->axisMax(), 6000 * 1.3);
    // 11400 s against 3600 s; averaged over the five days so far.
    EXPECT_EQ(subLine(), "+217% vs before");
    // 11400 / 5 = 2280 s, which is 38 minutes; dividing by all seven days would give about 27.
    EXPECT_EQ(find(QStringLiteral("reports-total-average"))->findChild<QLabel *>("value")->text(),
              SharedTexts::texts().focusMinutes(38));
    // The review opens from the fifth day of the week on.
    auto *open = find<QAbstractButton>(QStringLiteral("reports-review-open"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isEnabled());
    open->click();
    EXPECT_TRUE(waitUntil([this] { return !reviewsOpened.isEmpty(); }));
    EXPECT_EQ(reviewsOpened, QStringList{"2024-03-11"});
    // The history request names the week's Monday and the clock's day, so it depends on both the
    // fake calendar and the jump in SetUp().
    EXPECT_TRUE(asked.contains("/v1/review/history?start=2024-03-11&today=2024-03-15&weeks=12"));
}

// With no focus the peak is 0, and 0 × 1.3 would give an axis without height, so the scale falls
// back to 1. The donut card stays but has no chart inside, while the tasks card is left out
// altogether. With nothing in the week before either, there is no percentage to show.
TEST_F(ReportsViewTest, AnEmptyWeekHasZeroBarsNoValueLabelsAndAScaleOfOne) {
    start();
    show();
    ReportsGrowthChart *chart = growth();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->valueLabels(), QStringList(7, QString()));
    EXPECT_DOUBLE_EQ(chart->axisMax(), 1.0);
    EXPECT_TRUE(find(QStringLiteral("reports-donut")));
    EXPECT_FALSE(find(QStringLiteral("reports-donut-chart")));
    EXPECT_FALSE(find(QStringLiteral("reports-tasks")));
    EXPECT_EQ(subLine(), QString());
    EXPECT_FALSE(view->hasMore());
}

TEST_F(ReportsViewTest, NothingNowAgainstAnHourBeforeIsAnAmberMinusHundred) {
    // day(-7) is Friday 8 March, the last day that is still compared. One day later would fall
    // outside the range and leave no earlier time.
    sessions = {session(1, "timer-0001", day(-7), 3600)};
    start();
    show();
    // (0 − 3600) / 3600 is −100%. The sign is a true minus rather than a hyphen, hence fromUtf8.
    EXPECT_EQ(subLine(), QString::fromUtf8("−100% vs before"));
    auto *sub = find(QStringLiteral("reports-total-focus"))->findChild<QLabel *>(QStringLiteral("sub"));
    EXPECT_EQ(sub->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFFBBF24));
}

TEST_F(ReportsViewTest, SessionsPageThreeThenThirteenThenTenMoreAndFiltersGoBackToThree) {
    // i % 4 spreads the sessions over Tuesday to Friday, so all 25 stay inside the current week.
    for (int i = 0; i < 25; ++i) sessions.append(session(i + 1, "timer-0001", day(-(i % 4)), 600));
    start();
    show();
    EXPECT_EQ(view->sessions().size(), 3);
    EXPECT_TRUE(view->hasMore());
    EXPECT_TRUE(find(QStringLiteral("reports-sessions-all")));
    await(view->seeAllSessions());
    EXPECT_EQ(view->sessionLimit(), 13);
    EXPECT_EQ(view->sessions().size(), 13);
    EXPECT_TRUE(view->hasMore());  // the fourteenth row asked for is there
    // The limit grows by ten each time, 13 to 23 to 33. At 33 only 25 rows exist, so no extra row
    // comes back and the button for more disappears.
    await(view->loadMoreSessions());
    EXPECT_EQ(view->sessions().size(), 23);
    await(view->loadMoreSessions());
    EXPECT_EQ(view->sessions().size(), 25);
    EXPECT_FALSE(view->hasMore());
    EXPECT_FALSE(find(QStringLiteral("reports-sessions-more")));
    // Every session belongs to this timer, so the drop back to three rows comes from the reset of
    // the limit and not from fewer matches.
    await(view->chooseTimer(QStringLiteral("timer-0001")));
    EXPECT_EQ(view->sessionLimit(), 3);
    EXPECT_FALSE(view->sessionsOpen());
    EXPECT_EQ(view->sessions().size(), 3);
    // The bound of the pages.
    EXPECT_EQ(ReportsView::nextLimit(3), 13);
    // One row more than the limit is requested, only to learn whether another page exists. Both
    // numbers stop at 500: 493 + 10 is cut to 500, and at 500 no extra row is requested.
    EXPECT_EQ(ReportsView::askFor(13), 14);
    EXPECT_EQ(ReportsView::nextLimit(493), 500);
    EXPECT_EQ(ReportsView::nextLimit(500), 500);
    EXPECT_EQ(ReportsView::askFor(500), 500);
}

TEST_F(ReportsViewTest, ThreeSessionsWithinASecondGiveOneReloadTwoSecondsAfterTheLast) {
    start();
    show();
    const int before = loads;
    const FocusSession s = session(9, "timer-0001", day(0), 60);
    for (int i = 0; i < 3; ++i) {
        // Only the signal is sent and nothing is stored, so a reload can come from nothing but the
        // signal.
        Q_EMIT focus->sessionFiled(s);
        clock().advance(400);
    }
    // The loop has already moved 400 ms past the last signal, so this ends one millisecond before
    // the delay is over. A delay counted from the first signal would have fired by now.
    clock().advance(ReportsView::kReloadAfterSessionMs - 401);
    settleStartedWork();
    EXPECT_EQ(loads, before);
    clock().advance(1);
    waitLoaded(before + 1);
    // A timer left over from the first two signals would cause a second reload in this stretch.
    clock().advance(10'000);
    settleStartedWork();
    EXPECT_EQ(loads, before + 1);
}

TEST_F(ReportsViewTest, TheNextButtonWaitsAtTodayAndTodayComesBack) {
    start();
    show();
    auto *next = find<QAbstractButton>(QStringLiteral("reports-next"));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isEnabled());
    const int gen = view->loadGeneration();
    // The disabled button is not the only guard: the method itself refuses a step past today, and
    // the unchanged generation shows that no load was begun.
    await(view->step(1));
    EXPECT_EQ(view->loadGeneration(), gen);
    await(view->setPeriod(ReportsPeriod::month));
    await(view->step(-1));
    EXPECT_EQ(view->range()->from, "2024-02-01");
    EXPECT_TRUE(find(QStringLiteral("reports-today")));
    await(view->step(1));
    // Stepping back from February puts the anchor on the first of March, not on the 15th.
    // atToday() is still true because the month shown contains today.
    EXPECT_EQ(view->anchor(), "2024-03-01");
    EXPECT_TRUE(view->atToday());
    EXPECT_FALSE(find(QStringLiteral("reports-today")));
}

TEST_F(ReportsViewTest, ALoadThatEndsAfterThePeriodChangedIsDropped) {
    seedWeek();
    start();
    show();
    ReportsGate gate;
    // Makes the next load stop at the calendar while it still belongs to the week. The gate has to
    // outlive that load.
    calendar.gate = &gate;
    auto stale = view->load(true);  // waits at the calendar
    await(view->setPeriod(ReportsPeriod::year));
    EXPECT_EQ(view->range()->buckets.size(), 12);
    const int applied = loads;
    gate.release();
    // The old load must really have ended before the count is compared; otherwise an unchanged
    // count could just mean that it is still waiting.
    EXPECT_TRUE(waitUntil([&] { return stale.isReady(); }));
    settleStartedWork();
    EXPECT_EQ(loads, applied);
    EXPECT_EQ(view->period(), ReportsPeriod::year);
    EXPECT_EQ(view->range()->buckets.size(), 12);
}

TEST_F(ReportsViewTest, TheDonutSplitsALabelsTimeByTimerAndTheLegendStopsAtSix) {
    for (int i = 0; i < 7; ++i) {
        // label() takes a plain C string, so the bytes are kept in a named variable for as long as
        // the pointer is used. The ids run from label-0010 to label-0016, clear of the two seeded
        // labels.
        const QByteArray id = QStringLiteral("label-%1").arg(i + 10, 4, 10, QLatin1Char('0')).toLatin1();
        labels.append(label(id.constData(), "L", "#123456"));
        sessions.append(session(i + 1, "timer-0001", day(-1), 600 + i, QString::fromLatin1(id)));
    }
    // A second timer under label-0010, so that filtering by this label leaves two parts to draw:
    // 600 s for Study and 60 s for Reading.
    sessions.append(session(20, "timer-0002", day(-1), 60, QStringLiteral("label-0010")));
    start();
    show();
    auto lines = [this] {
        return find(QStringLiteral("reports-legend"))->findChildren<QWidget *>("reports-legend-line");
    };
    // Seven labels have time, so six get a line and the rest becomes +1. The two seeded labels
    // have none and are not counted.
    EXPECT_EQ(lines().size(), 6);
    ASSERT_TRUE(find<QLabel>(QStringLiteral("reports-legend-more")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("reports-legend-more"))->text(), "+1");
    await(view->chooseLabel(QStringLiteral("label-0010")));
    EXPECT_EQ(lines().size(), 2);  // Study and Reading
    EXPECT_FALSE(find(QStringLiteral("reports-legend-more")));
    // A label filter whose label is gone still shows as a choice.
    await(view->chooseLabel(QStringLiteral("label-0099")));
    EXPECT_EQ(view->labelOptions().last(), (std::pair<QString, QString>{"label-0099", "Deleted label"}));
    EXPECT_EQ(view->labelOptions().at(1).first, "label:none");
}

TEST_F(ReportsViewTest, FiveTasksShowUntilSeeAll) {
    TodoSnapshot todos;
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("todo-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        todos.items.append(todo(id, QStringLiteral("Task %1").arg(i + 1), i == 0));
        // The times fall from 600 s to 595 s, so the expected order by time is also the order of
        // the ids.
        sessions.append(session(i + 1, "timer-0001", day(-1), 600 - i, std::nullopt, id));
    }
    // Saved before ensureLoaded(), so that the provider finds the tasks when it reads the store.
    TodoRepository(TodoRepository::of(context().todo().store())).save(todos, {});
    await(context().todoProvider().ensureLoaded());
    start();
    show();
    // Looks the card up on each call, because it is rebuilt after the click. The trailing hyphen
    // in the prefix keeps reports-tasks-all out of the list.
    auto rows = [this] {
        QStringList keys;
        for (QWidget *w : find(QStringLiteral("reports-tasks"))->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("reports-task-"))) keys.append(w->objectName());
        return keys;
    };
    ASSERT_TRUE(find(QStringLiteral("reports-tasks")));
    EXPECT_EQ(rows(), (QStringList{"reports-task-todo-0001", "reports-task-todo-0002", "reports-task-todo-0003",
                                   "reports-task-todo-0004", "reports-task-todo-0005"}));
    EXPECT_TRUE(find(QStringLiteral("reports-task-todo-0001"))->findChild<QWidget *>(QStringLiteral("done")));
    auto *all = find<QAbstractButton>(QStringLiteral("reports-tasks-all"));
    ASSERT_TRUE(all);
    all->click();
    settleStartedWork();
    EXPECT_EQ(rows().size(), 6);
    EXPECT_FALSE(find(QStringLiteral("reports-tasks-all")));
}

TEST_F(ReportsViewTest, ATaskDeletedFromItsEditorOffersUndoInASnackBarThatLapses) {
    TodoSnapshot todos;
    for (int i = 0; i < 2; ++i) {
        const QString id = QStringLiteral("todo-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        todos.items.append(todo(id, QStringLiteral("Task %1").arg(i + 1)));
        sessions.append(session(i + 1, "timer-0001", day(-1), 600 - i, std::nullopt, id));
    }
    TodoRepository(TodoRepository::of(context().todo().store())).save(todos, {});
    TodoProvider &provider = context().todoProvider();
    await(provider.ensureLoaded());
    start();
    show();
    // Goes the way of a user: tap the row, press delete in the editor, wait for the bar. The
    // editor is searched from nav because it is not inside the view. An assertion in here ends
    // only the lambda, so callers check HasFatalFailure() before they use the bar.
    const auto openAndDelete = [&](const char *row) {
        auto *tap = find(QLatin1String(row))->findChild<QAbstractButton *>(QStringLiteral("tap"));
        ASSERT_TRUE(tap) << row;
        tap->click();
        settleStartedWork();
        auto *drop = nav->findChild<QAbstractButton *>(QStringLiteral("todoEditorDelete"));
        ASSERT_TRUE(drop) << row;
        drop->click();
        ASSERT_TRUE(waitUntil([&] { return view->findChild<TodoUndoBar *>(QStringLiteral("reports-undo-bar")); }));
    };
    const auto bar = [&] { return view->findChild<TodoUndoBar *>(QStringLiteral("reports-undo-bar")); };

    // The outcome is a snack bar with its undo, not a toast.
    openAndDelete("reports-task-todo-0001");
    if (HasFatalFailure()) return;
    // The task leaves the provider at once, while the bar is still up; undo brings it back instead
    // of cancelling a pending deletion.
    EXPECT_FALSE(provider.byId(QStringLiteral("todo-0001")));
    ASSERT_TRUE(bar()->actionButton());
    EXPECT_EQ(bar()->messageLabel()->text(), todoTexts().todoDeleted());
    EXPECT_EQ(bar()->actionButton()->text(), todoTexts().pdfEditorUndo());
    EXPECT_TRUE(ToastService::currentMessage().isEmpty()) << ToastService::currentMessage().toStdString();
    bar()->actionButton()->click();
    settleStartedWork();
    EXPECT_TRUE(provider.byId(QStringLiteral("todo-0001")));
    EXPECT_FALSE(bar());

    // Left alone, it lapses and the deletion stays.
    openAndDelete("reports-task-todo-0002");
    if (HasFatalFailure()) return;
    // Exactly the undo time, with no margin: the bar has to be gone at the limit itself.
    clock().advance(TodoTicks::kUndoMs);
    settleStartedWork();
    EXPECT_FALSE(bar());
    EXPECT_TRUE(view->undoMessage().isEmpty());
    EXPECT_FALSE(provider.byId(QStringLiteral("todo-0002")));
}

TEST_F(ReportsViewTest, ThePeriodHighlightSlidesOnTheTestClockAndOutlivesTheRebuilds) {
    // The fixture switches the override on for every test; here the movement itself is tested, so
    // it goes off and the animations follow the manual clock.
    MotionPrefs::setOverride(false);
    driveAnimations(clock());
    seedWeek();
    start();
    show();
    auto *segments = find<ReportsSegments>(QStringLiteral("reports-segments"));
    ASSERT_TRUE(segments);
    const auto at = [this](const char *name) { return QRectF(find<QWidget>(QLatin1String(name))->geometry()); };
    const QRectF week = at("reports-period-week");
    EXPECT_EQ(segments->highlight(), week);
    find<QAbstractButton>(QStringLiteral("reports-period-month"))->click();
    // The cards are built again for the month; the highlight starts at the week.
    segments = find<ReportsSegments>(QStringLiteral("reports-segments"));
    EXPECT_EQ(segments->highlight(), week);
    clock().advance(ReportsView::kPeriodMotionMs / 2);
    // Two loads came from show(), and the third is the month's. It rebuilds the cards in the
    // middle of the slide.
    waitLoaded(3);
    settleStartedWork();
    segments = find<ReportsSegments>(QStringLiteral("reports-segments"));
    const QRectF midway = segments->highlight();
    // Only strictly between the two ends is required, so the test doesn't depend on the easing
    // curve. A highlight that restarted or jumped with the rebuild would sit on one of the ends.
    EXPECT_GT(midway.x(), week.x());
    EXPECT_LT(midway.x(), at("reports-period-month").x());
    // Together with the first half this is one and a half times the duration, so the slide must be
    // over.
    clock().advance(ReportsView::kPeriodMotionMs);
    EXPECT_EQ(find<ReportsSegments>(QStringLiteral("reports-segments"))->highlight(), at("reports-period-month"));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("reports-period-month"))->isChecked());
}

TEST_F(ReportsViewTest, ALongDurationIsScaledDownToFitNeverCut) {
    const QString longText = SharedTexts::texts().focusHoursMinutes(12345, 59);
    const QString shortText = SharedTexts::texts().focusMinutes(5);
    struct Case {
        int windowWidth;
        // A reference, which works because both texts are declared before the table and outlive
        // it.
        const QString &text;
        ReportsTimeText::Fit fit;
        int givenWidth;  // for Fit::width
        bool scaled;
    } cases[] = {
        {200, longText, ReportsTimeText::Fit::window, 0, true},    // capped at 68
        {1000, longText, ReportsTimeText::Fit::window, 0, false},  // a third of 1000 holds it
        {120, shortText, ReportsTimeText::Fit::window, 0, false},  // never under 56
        {1000, longText, ReportsTimeText::Fit::width, 60, true},   // a narrow tile
        {1000, shortText, ReportsTimeText::Fit::width, 200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        QWidget window;
        window.resize(c.windowWidth, 100);
        auto *time = new ReportsTimeText(c.text, QFont(), Qt::white, &window, c.fit);
        // In window mode the widget picks its own width from the window's; in width mode it has to
        // live with what the tile gives it.
        const int shown = c.fit == ReportsTimeText::Fit::width ? c.givenWidth : time->sizeHint().width();
        if (c.fit == ReportsTimeText::Fit::window) {
            EXPECT_GE(shown, 56);
            // The cap is 34% of the window but at least 56: 200 gives 68 and 1000 gives 340, while
            // 120 would give 40 and is raised to 56.
            EXPECT_LE(shown, std::max(56, int(c.windowWidth * 0.34)));
        }
        time->resize(shown, time->sizeHint().height());
        EXPECT_EQ(time->text(), c.text) << "never cut";
        EXPECT_EQ(time->scale() < 1.0, c.scaled) << time->scale();
        // A scaled text should fill the given width, within half a pixel, not merely fit into it.
        if (c.scaled) EXPECT_NEAR(time->naturalWidth() * time->scale(), shown, 0.5);
        EXPECT_TRUE(isDrawn(time->grab().toImage(), QStringLiteral("reports-time-text")));
    }
    // The donut's total, in its hole.
    const TodoPalette palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
    const ReportsDonut wide({}, longText, palette), narrow({}, shortText, palette);
    EXPECT_LT(wide.centreScale(), 1.0);
    EXPECT_EQ(wide.centre(), longText);
    EXPECT_EQ(narrow.centreScale(), 1.0);
}

TEST_F(ReportsViewTest, LayoutThresholds) {
    struct Case {
        int width;
        // Every limit is tried on both sides: the header stacks below 560, the year is sparse
        // below 600, and the layout is wide from 860 on.
        bool wide, stacked, sparse;
    } cases[] = {{559, false, true, true},   {560, false, false, true},  {599, false, false, true},
                 {600, false, false, false}, {859, false, false, false}, {860, true, false, false}};
    for (const Case &c : cases) {
        const ReportsShape s = ReportsShape::at(c.width);
        EXPECT_EQ(s.wide, c.wide) << c.width;
        EXPECT_EQ(s.headerStacked, c.stacked) << c.width;
        EXPECT_EQ(s.sparseYear, c.sparse) << c.width;
    }
    seedWeek();
    start();
    // One pixel below the wide limit, so the resize to 860 alone must switch the charts to sit
    // side by side.
    show({859, 900});
    EXPECT_FALSE(find(QStringLiteral("reports-pair-charts"))->property("wide").toBool());
    nav->resize(860, 900);
    settleStartedWork();
    EXPECT_TRUE(find(QStringLiteral("reports-pair-charts"))->property("wide").toBool());
    QWidget *totals = find(QStringLiteral("reports-totals"));
    for (const auto &[width, oneRow] : {std::pair{639, false}, std::pair{640, true}}) {
        // The totals are resized on their own, since they arrange themselves by their own width
        // and not the window's; 640 is the first that fits one row.
        totals->resize(width, totals->height());
        EXPECT_EQ(totals->property("oneRow").toBool(), oneRow) << width;
    }
}

TEST_F(ReportsViewTest, InArabicTheFirstDayIsTheRightmostBarAndTheNarrowYearSkipsLabels) {
    seedWeek();
    // Set before show(), so the cards are built right to left from the start. TearDown() puts
    // English back.
    context().localeProvider().setLocale(QStringLiteral("ar"));
    start();
    show({560, 900});
    ReportsGrowthChart *chart = growth();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->valueLabels().last(), QString::fromUtf8("١:٠٠"));  // Monday's hour, at the right
    // Positions run from left to right in either language; in Arabic it is the order of the days
    // in the lists that is turned round.
    EXPECT_GT(chart->barCentre(6).x(), chart->barCentre(0).x());
    await(view->setPeriod(ReportsPeriod::year));
    chart = growth();
    ASSERT_TRUE(chart);
    const QStringList bottoms = chart->bottomLabels();
    ASSERT_EQ(bottoms.size(), 12);
    // 560 is below the sparse limit of 600, so every second month goes without its name, starting
    // with the second position.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bottoms[i].isEmpty(), i % 2 == 1) << i;
}

}  // namespace
}  // namespace quillory::test
