// The planner's tiles, drag and drop, and views on hand-made contexts.
#include "features/planner/ui/planner_views.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <QTimer>

#include "app/features/planner/ui/planner_ui_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/planner/planner_frame.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/planner/ui/planner_views_month.h"
#include "features/planner/ui/planner_views_panel.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/todo/todo.provider.h"
#include "support/manual_clock.h"
#include "support/zone_scope.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// Wednesday; its week runs Sunday 5 to Saturday 11 May.
const QString kToday = QStringLiteral("2024-05-08");

// The title repeats the id, so a test can check either the texts or the ids a view reports with
// one word. Passing nullopt for `due` makes an undated task. Skipped tasks in these tests are made
// with `completed` true as well.
TodoItem task(const QString &id, std::optional<QString> due, bool completed = false, bool skipped = false) {
    TodoItem t;
    t.todoUgid = id;
    t.title = id;
    t.dueDate = std::move(due);
    t.isCompleted = completed;
    t.isSkipped = skipped;
    return t;
}

// Leaving out `startMs` makes an all-day event, since `allDay` is derived from it:
// event("Holiday") is all day, event("Call", nine) is timed.
CalendarEvent event(const QString &title, std::optional<qint64> startMs = {}, bool floating = false,
                    const QString &sub = QStringLiteral("sub-1")) {
    CalendarEvent e;
    e.subUgid = sub;
    e.title = title;
    e.startMs = startMs;
    e.allDay = !startMs;
    e.floating = floating;
    return e;
}

// What the views asked of the screen.
struct Calls {
    QStringList opened, toggled, skipped, openedDays, addedOn;
    // Task id first, then the day it was moved to.
    QList<std::pair<QString, QString>> moved;
    // One entry per call, with the ids in the order they were passed, so a single bulk move can be
    // told apart from several moves.
    QList<std::pair<QStringList, QString>> movedMany;
    int dragMoves = 0;
    int dragStops = 0;
};

// The contexts made here hold lambdas that capture the fixture and a pointer to its clock, so a
// widget built from one must be gone before the fixture is. Tests read what a view asked for out
// of `calls`.
class PlannerViewsTest : public ::testing::Test {
protected:
    // Reduced motion leaves widgets at their end state at once, so checks such as the badge's
    // scale of 1.0 need no waiting.
    void SetUp() override { MotionPrefs::setOverride(true); }
    void TearDown() override {
        // Deletes the shown widgets while the call log and the clock they refer to still exist,
        // and before the motion override is lifted for the next test.
        host.reset();
        MotionPrefs::setOverride(std::nullopt);
    }

    // Builds a context whose callbacks only record into `calls` and change no task. `anchor`
    // chooses the days on show, while today stays kToday, even for a month in 2026.
    PlannerCtx ctx(PlannerLayout layout = PlannerLayout::desktop, PlannerView view = PlannerView::week,
                   const QString &anchor = kToday, std::optional<CalendarMonth> month = {}) {
        PlannerCtx c;
        c.palette = TodoPalette::make(false, false, QStringLiteral("en"));
        c.language = QStringLiteral("en");
        c.layout = layout;
        // Zero starts the week on Sunday, which the tests that index `frame.week` rely on:
        // value(0) is 5 May and value(1) is 6 May.
        c.settings.weekStart = 0;
        c.today = kToday;
        c.frame = _layout(view, anchor, kToday, c.settings, c.language, month).frame;
        // Stands in for formatted labels with the last two characters of the day, so 2024-05-08 is
        // labelled "08".
        for (const QString &day : c.frame.days()) c.frame.text.labels.insert(day, day.right(2));
        c.onOpen = [this](const TodoItem &t) { calls.opened << t.todoUgid; };
        c.onToggle = [this](const TodoItem &t) { calls.toggled << t.todoUgid; };
        c.onSkip = [this](const TodoItem &t) { calls.skipped << t.todoUgid; };
        c.onMove = [this](const TodoItem &t, const QString &day) { calls.moved.append({t.todoUgid, day}); };
        c.onMoveMany = [this](const QList<TodoItem> &ts, const QString &day) {
            QStringList ids;
            // Only the ids are kept, as the list passed in belongs to the caller and need not
            // outlive the call.
            for (const TodoItem &t : ts) ids << t.todoUgid;
            calls.movedMany.append({ids, day});
        };
        c.onOpenDay = [this](const QString &day) { calls.openedDays << day; };
        c.onAddOnDay = [this](const QString &day) { calls.addedOn << day; };
        // Counts calls and drops the position, because the number of moves in a drag is not fixed.
        c.onDragMoved = [this](const QPoint &) { ++calls.dragMoves; };
        c.onDragStopped = [this] { ++calls.dragStops; };
        c.clock = &clock;
        return c;
    }

    // The screen's clock, which times the touch holds.
    ManualClock clock;

    // Shows `child` in a window of its own.
    template <typename W>
    W *show(W *child, QSize size = {900, 700}) {
        // Replacing the host deletes the former window with the child in it, so a pointer returned
        // by an earlier call in the same test must not be used again.
        host = std::make_unique<QWidget>();
        host->resize(size);
        // The host now owns `child`. This comes before the host is shown, so the child becomes
        // visible along with it.
        child->setParent(host.get());
        child->setGeometry(QRect(QPoint(0, 0), size));
        host->show();
        // Lets the pending show and layout events run, so sizes and positions are real before the
        // test clicks on them.
        QCoreApplication::processEvents();
        return child;
    }

    // Delivers the event straight to `to` and returns once it is handled. `buttons` is the state
    // after the event, so a release is sent with NoButton.
    static void sendMouse(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        // Qt reports no changed button for a move, only the ones held, while a press and a release
        // name the button that changed.
        QMouseEvent e(type, to->mapFromGlobal(QPointF(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }

    Calls calls;
    std::unique_ptr<QWidget> host;
};

// ---- Tiles ----------------------------------------------------------------

TEST_F(PlannerViewsTest, AFloatingNineOClockReadsNineInEveryZone) {
    // 2024-05-08 09:00 written as UTC.
    const qint64 nine = QDateTime(QDate(2024, 5, 8), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // A floating event keeps its written clock time, so the zone must not shift it. Kolkata is in
    // the list for its half-hour offset.
    for (const char *zone : {"UTC", "America/Los_Angeles", "Asia/Tokyo", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        TimeZoneScope scope(zone);
        EXPECT_EQ(eventTime(event("Standup", nine, true), "en"), "09:00");
        EXPECT_EQ(eventTime(event("Standup", nine, true), "no"), "09:00");
    }
    // The same instant as a fixed event does follow the zone: 09:00 UTC plus nine hours is 18:00
    // in Tokyo.
    TimeZoneScope tokyo("Asia/Tokyo");
    EXPECT_EQ(eventTime(event("Call", nine, false), "en"), "18:00");
    EXPECT_EQ(eventTime(event("Holiday"), "en"), "");
}

TEST_F(PlannerViewsTest, EventTilesFallBackForAnUnknownCalendar) {
    PlannerCtx c = ctx();
    OutsideCalendar work;
    work.subUgid = "work";
    work.name = "Work";
    work.color = "#22C55E";
    // Calendars are keyed by the id that an event carries in `subUgid`. The event below with
    // "work" finds this entry, the one with "gone" finds none.
    c.calendars.insert("work", work);
    const qint64 nine = QDateTime(QDate(2024, 5, 8), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch();

    PlannerEventTile known(c, event("<b>Review</b>", nine, true, "work"), true);
    // The alpha byte FF makes the calendar's #22C55E an opaque colour.
    EXPECT_EQ(known.squareColor(), QColor::fromRgba(0xFF22C55E));
    EXPECT_EQ(known.tooltipText(), "<b>Review</b> · 09:00 · Work");
    const auto *title = known.findChild<QLabel *>("plannerEventTitle");
    ASSERT_NE(title, nullptr);
    // The title has markup in it on purpose: with plain text the tags are shown as typed instead
    // of turning the word bold.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // Reading the tip back as HTML must give the very same text. If the tags were not escaped, the
    // round trip would lose them.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(plannerPlainTip(known.tooltipText())).toPlainText(), known.tooltipText());

    // With no calendar entry the square takes a fallback colour and the tooltip leaves out the
    // calendar's name. With no start it leaves out the time too, so only the title remains.
    PlannerEventTile unknown(c, event("Trip", std::nullopt, false, "gone"), false);
    EXPECT_EQ(unknown.squareColor(), QColor::fromRgba(0xFF8EA2CC));
    EXPECT_EQ(unknown.tooltipText(), "Trip");
    EXPECT_EQ(unknown.timeText(), "");
}

// What counts is the calendar year and not the distance: 2025-01-01 is one day after its reference
// and shows the year, while 2024-12-31 is months after its own and does not.
TEST_F(PlannerViewsTest, TheLongTitleHasTheYearOnlyInAnotherYear) {
    const struct {
        const char *day;
        const char *reference;
        bool year;
    } cases[] = {
        {"2024-12-31", "2024-05-08", false},
        {"2025-01-01", "2024-12-31", true},
        {"2023-05-08", "2024-05-08", true},
    };
    PlannerSettings settings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        const CalendarRequest r = plannerLongDayRequest(c.day, c.reference, settings, "en");
        EXPECT_EQ(r.longYear, c.year);
        EXPECT_EQ(r.longOf, QString::fromLatin1(c.day));
        // The long title is asked for through `longOf` alone, so the request carries no list of
        // days to label.
        EXPECT_TRUE(r.days.isEmpty());
    }
    // The key holds the reference day and the language besides the day itself, since the same day
    // can read differently under another reference.
    EXPECT_EQ(PlannerLongDayText::keyOf("2024-05-09", kToday, settings, "en"),
              "long|2024-05-09|2024-05-08|gregory|0|en");
}

// The text follows the streak alone, as the two rows with 0 show. The icon also depends on today:
// a reached goal gives the check, an open one gives the flag at 0 and the timer from a running
// streak.
TEST_F(PlannerViewsTest, TheStreakBadgeShowsTextAndIconByStreakAndToday) {
    const TodoPalette palette = TodoPalette::make(false, false, "en");
    const struct {
        int streak;
        bool reached;
        const char *text;
        TodoIcon icon;
    } cases[] = {
        {0, true, "Reach today's goal to start a streak", TodoIcon::checkCircle},
        {0, false, "Reach today's goal to start a streak", TodoIcon::flag},
        {1, false, "Goal hit 1 day", TodoIcon::timer},
        {3, true, "Goal hit 3 days in a row", TodoIcon::checkCircle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.streak);
        PlannerGoalStreak badge(palette, c.streak, c.reached, {});
        EXPECT_EQ(badge.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(badge.iconShown(), c.icon);
        EXPECT_DOUBLE_EQ(badge.iconScale(), 1.0);  // reduced motion: no pop
    }
}

TEST_F(PlannerViewsTest, TaskTilesShowTheirStateLabelAndRepeat) {
    PlannerCtx c = ctx();
    FocusLabel label;
    label.labelUgid = "deep";
    label.name = "Deep work";
    label.color = "#2563EB";
    // Labels are keyed by the id that a task carries in `labelUgid`; the stray task further down
    // has an id that is not in here.
    c.focusLabels.insert("deep", label);
    const struct {
        bool completed, skipped;
        PlannerTaskCircle::State state;
        const char *announced;
    } states[] = {
        {false, false, PlannerTaskCircle::State::open, "Mark as done"},
        {true, false, PlannerTaskCircle::State::done, "Mark as not done"},
        {true, true, PlannerTaskCircle::State::skipped, "Mark as not done"},
    };
    // A skipped task is completed as well, so its state must be decided before the plain done
    // state. Both announce the same action, as a tap takes either back to open.
    for (const auto &s : states) {
        PlannerTaskTile tile(c, task("t", kToday, s.completed, s.skipped), true);
        EXPECT_EQ(tile.circle()->state(), s.state);
        EXPECT_EQ(tile.circle()->accessibleName(), s.announced);
    }

    TodoItem labelled = task("l", kToday);
    labelled.labelUgid = "deep";
    // Belonging to a series is what makes the tile show the repeat mark; the stray task has none
    // and shows no mark.
    labelled.seriesUgid = "s";
    PlannerTaskTile desktop(c, labelled, true, std::nullopt, true, true);
    EXPECT_EQ(desktop.labelName(), "Deep work");
    // The ring takes the label's #2563EB, split here into its three bytes.
    EXPECT_EQ(desktop.circle()->ringColor(), QColor(0x25, 0x63, 0xEB));
    EXPECT_TRUE(desktop.showsRepeat());

    PlannerTaskTile phone(ctx(PlannerLayout::phone), labelled, true, std::nullopt, true, true);
    EXPECT_EQ(phone.labelName(), "");

    // A label id that is not known must not leave a blank ring: the tile falls back to the faint
    // palette colour and shows no name.
    TodoItem stray = task("x", kToday);
    stray.labelUgid = "not-a-label";
    PlannerTaskTile unknown(c, stray, true, std::nullopt, true, true);
    EXPECT_EQ(unknown.labelName(), "");
    EXPECT_EQ(unknown.circle()->ringColor(), c.palette.faint());
    EXPECT_FALSE(unknown.showsRepeat());
}

// ---- Drag and drop --------------------------------------------------------

class PlannerDragTest : public PlannerViewsTest {
protected:
    // A tile at the top and a drop target for Friday under it.
    void build(const TodoItem &t) {
        // Kept in the fixture because the drop's tint lambda reads the palette from it later, on
        // each hover change, long after this function has returned.
        c = ctx();
        auto *box = new QWidget;
        tile = new PlannerTaskTile(c, t, true, std::nullopt, false, false, box);
        // The tile covers y 0 to 56 and the drop y 200 to 320, which leaves a gap between them
        // that belongs to neither.
        tile->setGeometry(0, 0, 400, 56);
        drop = new PlannerDayDrop(
            c, "2024-05-10",
            [this](bool hovering) {
                return PlannerDayDrop::Surface{hovering ? plannerDropTint(c.palette) : QColor(Qt::transparent)};
            },
            box);
        drop->setGeometry(0, 200, 400, 120);
        show(box);
    }
    // The default point (200, 30) lies inside both the tile and the drop, so either can be passed
    // without a point of its own.
    QPoint at(QWidget *w, QPoint local = {200, 30}) const { return w->mapToGlobal(local); }
    // Starts a mouse drag on the tile; `during` runs inside the drag loop.
    void dragWith(std::function<void()> during) {
        PointerAdaptiveDraggable *source = tile->findChild<PlannerDraggable *>()->source();
        // Armed before the drag begins, because the move below does not return until the drag's
        // own event loop ends. `during` must therefore finish with a release or Escape, or the
        // test hangs here.
        QTimer::singleShot(0, host.get(), std::move(during));
        source->pointerDown(PointerKind::Mouse, QPointF(200, 20));
        source->pointerMove(QPointF(210, 20));  // past the 4 px slop
        QCoreApplication::processEvents();      // the deferred drop
    }

    PlannerCtx c;
    // Owned by the box that `build` shows. A test that has the tile deleted must follow it through
    // a QPointer, as this pointer is not cleared.
    PlannerTaskTile *tile = nullptr;
    PlannerDayDrop *drop = nullptr;
};

TEST_F(PlannerDragTest, AMouseClickOpensAndADragPastTheSlopMoves) {
    // An undated task, so the day in the recorded move can only come from the drop target.
    build(task("t1", std::nullopt));
    QTest::mouseClick(tile->content(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(calls.opened, QStringList{"t1"});
    EXPECT_TRUE(calls.moved.isEmpty());

    // The ghost and the fade exist only while the drag runs, so they are recorded inside it and
    // checked afterwards. The start values are ones that would fail the checks.
    bool ghostShown = false;
    qreal fade = 1;
    dragWith([&] {
        sendMouse(host.get(), QEvent::MouseMove, at(drop), Qt::LeftButton);
        auto *ghost = host->findChild<PlannerDragGhost *>();
        // The ghost lies under the pointer. It must let mouse events through, or it would cover
        // the target that the drop is meant for.
        ghostShown = ghost && ghost->isVisible() && ghost->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (auto *effect = dynamic_cast<QGraphicsOpacityEffect *>(tile->content()->graphicsEffect()))
            fade = effect->opacity();
        // Releasing over the target ends the drag loop and lets `dragWith` go on.
        sendMouse(host.get(), QEvent::MouseButtonRelease, at(drop), Qt::NoButton);
    });
    EXPECT_TRUE(ghostShown);
    EXPECT_DOUBLE_EQ(fade, PlannerDraggable::kDraggedOpacity);
    ASSERT_EQ(calls.moved.size(), 1);
    EXPECT_EQ(calls.moved[0], std::make_pair(QString("t1"), QString("2024-05-10")));
    // At least one, since more than one move may be reported during a drag, whereas the stop below
    // must come exactly once.
    EXPECT_GE(calls.dragMoves, 1);
    EXPECT_EQ(calls.dragStops, 1);
    EXPECT_EQ(calls.opened, QStringList{"t1"});  // the drag opened nothing
    // The fade is taken off the content and the ghost is deleted, so the tile looks as it did
    // before the drag.
    EXPECT_EQ(tile->content()->graphicsEffect(), nullptr);
    EXPECT_EQ(host->findChild<PlannerDragGhost *>(), nullptr);
}

TEST_F(PlannerDragTest, LeavingATargetClearsItsTintAndADropOutsideChangesNothing) {
    build(task("t1", kToday));
    // Both start as the opposite of what is expected, so the checks also fail if the drag never
    // ran.
    bool litOver = false, litAfter = true;
    QColor fillOver;
    dragWith([&] {
        sendMouse(host.get(), QEvent::MouseMove, at(drop), Qt::LeftButton);
        litOver = drop->hovering();
        fillOver = drop->surface().fill;
        // The point (200, 150) is in the gap between the tile, which ends at 56, and the drop,
        // which starts at 200.
        sendMouse(host.get(), QEvent::MouseMove, at(host.get(), {200, 150}), Qt::LeftButton);
        litAfter = drop->hovering();
        sendMouse(host.get(), QEvent::MouseButtonRelease, at(host.get(), {200, 150}), Qt::NoButton);
    });
    EXPECT_TRUE(litOver);
    EXPECT_EQ(fillOver, plannerDropTint(c.palette));
    EXPECT_FALSE(litAfter);
    EXPECT_TRUE(calls.moved.isEmpty());
    // A drag that moves nothing still reports its stop, so whatever the screen began for the drag
    // can end.
    EXPECT_EQ(calls.dragStops, 1);

    // Escape ends it too, over a target, without a move.
    dragWith([&] {
        sendMouse(host.get(), QEvent::MouseMove, at(drop), Qt::LeftButton);
        // No release is sent in this drag: the key alone must end the loop, even though the
        // pointer is over a valid target.
        QTest::keyClick(host.get(), Qt::Key_Escape);
    });
    EXPECT_TRUE(calls.moved.isEmpty());
    EXPECT_FALSE(drop->hovering());
    // One stop for each of the two drags; the log is not cleared in between.
    EXPECT_EQ(calls.dragStops, 2);
}

// The drag source lives inside the tile. If the tile went away while the drag loop runs, the code
// after the loop would return into a deleted object, so deletion has to wait for the end of the
// drag.
TEST_F(PlannerDragTest, ATileDeletedDuringTheDragGoesOnlyAfterIt) {
    build(task("t1", kToday));
    QPointer<PlannerTaskTile> alive(tile);
    bool aliveAfterRequest = false;
    dragWith([&] {
        tile->deleteLater();  // as a rebuild of the views would
        // Runs the deferred deletes right now instead of on a later turn of the loop. A tile that
        // did not hold its deletion back would be gone after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterRequest = !alive.isNull();
        sendMouse(host.get(), QEvent::MouseButtonRelease, at(drop), Qt::NoButton);
    });
    EXPECT_TRUE(aliveAfterRequest);
    // The move still arrives although deletion was asked for first.
    EXPECT_EQ(calls.moved.size(), 1);
    // The deletion is only put off, not dropped. It comes on some later turn of the event loop,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
}

// A mouse drags as soon as it passes the slop, but a finger must first rest for the hold time.
// Moving before that gives the gesture up, so a swipe that begins on a tile can scroll.
TEST_F(PlannerDragTest, TouchWaitsForTheHoldAndGivesAnEarlyMoveToScrolling) {
    build(task("t1", kToday));
    PointerAdaptiveDraggable *source = tile->findChild<PlannerDraggable *>()->source();
    source->pointerDown(PointerKind::Touch, QPointF(200, 20));
    source->pointerMove(QPointF(200, 60));  // before 300 ms, past the slop
    // The 40 px move has cancelled the hold, so letting more time pass could no longer start a
    // drag.
    EXPECT_FALSE(source->isPending());
    EXPECT_EQ(calls.dragStops, 0);

    bool started = false;
    QPoint anchor;
    source->onDragStarted = [&] {
        started = true;
        anchor = PlannerDraggable::anchorFor(lastDragPointerKind());
        // Queued from the start of the drag so that it runs inside the drag's loop. Nothing else
        // would release the pointer.
        QTimer::singleShot(0, host.get(),
                           [&] { sendMouse(host.get(), QEvent::MouseButtonRelease, at(drop), Qt::NoButton); });
    };
    source->pointerDown(PointerKind::Touch, QPointF(200, 20));
    // The hold runs on the screen's clock: one moment short of it, nothing.
    clock.advance(AdaptiveDraggable::kHoldMs - 1);
    // Gives a drag that was started too early the chance to show itself before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_TRUE(source->isPending());
    // The last millisecond completes the hold. Since the manual clock moves only here, the
    // boundary is exact and the test does not depend on real time.
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.dragStops == 1; }, 10000));
    EXPECT_TRUE(started);
    // Touch and mouse have separate anchors.
    EXPECT_EQ(anchor, QPoint(24, 44));
    EXPECT_EQ(PlannerDraggable::anchorFor(PointerKind::Mouse), QPoint(12, 16));
}

// ---- Day view -------------------------------------------------------------

TEST_F(PlannerViewsTest, TodaysStripCellCountsLeftoversAndSkippedDaysCountNothing) {
    PlannerCtx c = ctx(PlannerLayout::desktop, PlannerView::day);
    PlannerDay today;
    today.open = {task("a", kToday), task("b", kToday)};
    today.done = {task("c", kToday, true)};
    today.leftovers = {task("d", "2024-05-01"), task("e", "2024-05-02"), task("f", "2024-05-03")};
    // One done out of two open, one done and three leftovers, which makes 1/6.
    EXPECT_EQ(PlannerWeekStrip::countText(c, kToday, today), "1/6");
    // The same data on a day other than today leaves the leftovers out: one of three.
    EXPECT_EQ(PlannerWeekStrip::countText(c, "2024-05-09", today), "1/3");
    PlannerDay skippedOnly;
    skippedOnly.skipped = {task("s", "2024-05-09", true, true)};
    // Skipped tasks are in neither number, and a total of zero gives no text instead of "0/0".
    EXPECT_EQ(PlannerWeekStrip::countText(c, "2024-05-09", skippedOnly), "");
}

// The same late list is passed to three views. Only the one for kToday shows it, and for that view
// it also counts as content, so the note for an empty day stays away.
TEST_F(PlannerViewsTest, LeftoversShowOnlyOnTodayAndMoveAllAtOnce) {
    const QList<TodoItem> late{task("old-1", "2024-05-01"), task("old-2", "2024-05-06")};
    QMap<QString, PlannerDay> tasks;
    tasks["2024-05-09"].skipped = {task("s", "2024-05-09", true, true)};

    PlannerCtx c = ctx(PlannerLayout::desktop, PlannerView::day);
    PlannerDayView today(c, kToday, tasks, {}, late, 0);
    ASSERT_NE(today.findChild<PlannerLeftovers *>(), nullptr);
    EXPECT_EQ(today.findChild<QLabel *>("plannerEmptyDay"), nullptr);
    auto *all = today.findChild<QAbstractButton *>("plannerMoveAllToday");
    ASSERT_NE(all, nullptr);
    all->click();
    // One call with both ids in list order, not a separate move for each task.
    ASSERT_EQ(calls.movedMany.size(), 1);
    EXPECT_EQ(calls.movedMany[0].first, QStringList({"old-1", "old-2"}));
    EXPECT_EQ(calls.movedMany[0].second, kToday);

    PlannerDayView tomorrow(c, "2024-05-09", tasks, {}, late, 0);
    EXPECT_EQ(tomorrow.findChild<PlannerLeftovers *>(), nullptr);
    EXPECT_EQ(tomorrow.findChild<QLabel *>("plannerEmptyDay"), nullptr);  // the skipped task is listed
    EXPECT_NE(tomorrow.findChild<QLabel *>("plannerDoneSection"), nullptr);

    // This day has no entry in the map, and the late list passed along does not keep it from being
    // empty.
    PlannerDayView empty(c, "2024-05-10", tasks, {}, late, 0);
    EXPECT_NE(empty.findChild<QLabel *>("plannerEmptyDay"), nullptr);
}

TEST_F(PlannerViewsTest, AnotherDayMovesOnlyWhenADayIsChosen) {
    PlannerCtx c = ctx();
    std::function<void(const QString &)> pending;
    // Keeps the callback in place of opening a picker, so the test decides when a day is chosen,
    // or that none is.
    PlannerPickDay pick = [&](const TodoItem &, std::function<void(const QString &)> chosen) {
        pending = std::move(chosen);
    };
    PlannerLeftoversTestAccess::anotherDay(c, pick, task("old", "2024-05-01"));
    EXPECT_TRUE(calls.moved.isEmpty());  // dismissed: never called back
    // Called after `anotherDay` has returned and the temporary task passed to it is gone, so the
    // callback needs its own copy of the task.
    pending("2024-05-20");
    ASSERT_EQ(calls.moved.size(), 1);
    EXPECT_EQ(calls.moved[0].second, "2024-05-20");
}

// ---- Week -----------------------------------------------------------------

TEST_F(PlannerViewsTest, TheBoardHasFourColumnsFrom900) {
    // The limit is inclusive: 899 still gives two columns and 900 gives four.
    for (const auto &[width, columns] : {std::pair{899, 2}, std::pair{900, 4}}) {
        auto *board = show(new PlannerWeekBoard(ctx(), {}, {}), QSize(width, 800));
        EXPECT_EQ(board->columns(), columns) << width;
    }
}

// A resize across 900 moves the same day boxes to their new cells: an open
// day box keeps its field, what is typed in it and the keyboard.
TEST_F(PlannerViewsTest, AResizeAcrossTheColumnsKeepsTheOpenDayBoxAndItsTyping) {
    // The field is made without a name, yet is looked up as "add-" plus the day below, so the
    // board has to name what a maker returns.
    PlannerQuickAddMaker maker = [](const QString &, const QString &, bool, bool, std::function<void()>,
                                    QWidget *parent) -> QWidget * { return new QLineEdit(parent); };
    const PlannerCtx c = ctx();
    auto *board = show(new PlannerWeekBoard(c, {}, {}, maker), QSize(1000, 800));
    ASSERT_EQ(board->columns(), 4);
    // Monday 6 May, the second day of a week from Sunday. Index 1 of the add buttons below belongs
    // to the same day.
    const QString day = c.frame.week.value(1);
    auto *add = board->findChildren<QWidget *>(QStringLiteral("plannerWeekBoxAdd")).value(1);
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    // Turns null if the field is deleted, which is how a rebuild during the resizes is noticed.
    QPointer<QLineEdit> field;
    // The field does not have to be there right after the click, so this waits and stores it in
    // the same step.
    ASSERT_TRUE(test::waitUntil([&] { return (field = board->findChild<QLineEdit *>("add-" + day)) != nullptr; }));
    // A widget has keyboard focus only in the active window, so without this the `hasFocus` checks
    // could fail for a reason that has nothing to do with the board.
    QApplication::setActiveWindow(host.get());
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Read"));
    // The boxes the opening replaced are gone before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<PlannerWeekBox *> boxes = board->findChildren<PlannerWeekBox *>();
    ASSERT_EQ(boxes.size(), 7);
    // From 1000 wide this goes to two columns, back to four and to two again, so each step crosses
    // 900. It ends at two columns, which the position checks after the loop need.
    for (const int width : {800, 1000, 700}) {
        SCOPED_TRACE(width);
        host->resize(width, 800);
        // The board is not in a layout of the host, so it has to be resized along with it.
        board->resize(width, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(board->columns(), width >= PlannerWeekBoard::kWideFrom ? 4 : 2);
        ASSERT_FALSE(field.isNull()) << "the open day box was rebuilt";
        EXPECT_EQ(field->text(), QStringLiteral("Read"));
        EXPECT_TRUE(field->hasFocus());
        // Compares pointers, so the boxes must be the same objects in the same order, not equal
        // new ones.
        EXPECT_EQ(board->findChildren<PlannerWeekBox *>(), boxes);
        EXPECT_EQ(board->expandedDay(), day);
    }
    // The second box sits in the second cell of the first row at two columns.
    const QList<PlannerWeekBox *> shown = board->findChildren<PlannerWeekBox *>();
    // Box 0 must end at or above the top of box 2, which puts box 2 in the next row; boxes 0 and 1
    // share a top edge.
    EXPECT_LT(shown.value(0)->y() + shown.value(0)->height(), shown.value(2)->y() + 1);
    EXPECT_EQ(shown.value(0)->y(), shown.value(1)->y());
}

TEST_F(PlannerViewsTest, ADayBoxListsSevenItemsNeverSkippedAndTheOverdueNoteOnlyToday) {
    PlannerCtx c = ctx();
    c.shortDays.insert("2024-05-01", "1 May");
    PlannerDay friday;
    // Six open tasks and three events make nine items. Seven are shown, events first, so there are
    // three event tiles, four task tiles and two more. Counting the skipped task would make it
    // three more.
    for (int i = 0; i < 6; ++i) friday.open << task(QString("open-%1").arg(i), "2024-05-10");
    friday.skipped = {task("skip", "2024-05-10", true, true)};
    const QList<CalendarEvent> events{event("a"), event("b"), event("c")};
    PlannerWeekBox box(c, "2024-05-10", friday, events, false, {}, {});
    EXPECT_EQ(box.shownItems(), 7);
    EXPECT_EQ(box.more(), 2);
    EXPECT_EQ(box.findChildren<PlannerEventTile *>().size(), 3);
    EXPECT_EQ(box.findChildren<PlannerTaskTile *>().size(), 4);
    // A task tile is found by its task's id, so a null here shows that no tile was made for the
    // skipped one.
    EXPECT_EQ(box.findChild<PlannerTaskTile *>("skip"), nullptr);
    auto *more = box.findChild<QAbstractButton *>("plannerMore");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "+2 more");
    more->click();
    EXPECT_EQ(calls.openedDays, QStringList{"2024-05-10"});

    PlannerDay today;
    // Today's box lists what is left from earlier days, with the due day as a note. Its wording is
    // looked up in `shortDays`, filled at the top of this test.
    today.leftovers = {task("late", "2024-05-01")};
    PlannerWeekBox todayBox(c, kToday, today, {}, false, {}, {});
    auto *late = todayBox.findChild<PlannerTaskTile *>("late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->noteText(), "1 May");
}

TEST_F(PlannerViewsTest, ClosedCardsJoinTheirTitlesByDirection) {
    PlannerDay day;
    day.open = {task("Milk", kToday), task("Bread", kToday)};
    day.skipped = {task("Never", kToday, true, true)};
    PlannerCtx c = ctx(PlannerLayout::phone);
    // Events come before tasks, and the skipped task is left out.
    EXPECT_EQ(PlannerWeekCards::closedTitles(c, day, {event("Gym")}), "Gym, Milk, Bread");
    // Only the direction changes while the language stays English, so the Arabic comma must come
    // from the direction.
    c.palette.rtl = true;
    EXPECT_EQ(PlannerWeekCards::closedTitles(c, day, {}), QString::fromUtf8("Milk، Bread"));
}

// Skipped tasks are counted on their own and do not enter the total, so two of them read as 0 of 0
// and not as 0 of 2.
TEST_F(PlannerViewsTest, TheWeekSummaryCountsAllSkippedAsNothingDone) {
    PlannerRangeSummary summary;
    summary.skipped = 2;
    PlannerWeekSummary view(ctx(), summary, {});
    EXPECT_EQ(view.findChild<QLabel *>("plannerDoneOf")->text(), "0 of 0 done");
    EXPECT_EQ(view.findChild<QLabel *>("plannerSummaryCounts")->text(), "2 won't do");
    // The context has no goal days, and then the row for them is not made at all.
    EXPECT_EQ(view.findChild<QWidget *>("planner-week-goal-days"), nullptr);
}

// In Persian every number of the summary is in Persian digits: the counts,
// the goal days and the focus times alike.
TEST_F(PlannerViewsTest, TheWeekSummaryWritesEveryNumberInTheLanguagesDigits) {
    PlannerCtx c = ctx();
    c.language = QStringLiteral("fa");
    // Two goal days bring in the goal row, so that its number is among the texts searched below.
    c.goalDays = {c.frame.week.value(0), c.frame.week.value(1)};
    PlannerRangeSummary summary;
    summary.done = 1;
    summary.total = 2;
    summary.overdue = 3;
    FocusStatsLabel reading;
    reading.name = QStringLiteral("Reading");
    // 1500 seconds, which is 25 minutes; the other label has 3900 seconds, one hour and five
    // minutes. These times are the only source of a 5 in the summary.
    reading.focusSeconds = 25 * 60;
    FocusStatsLabel writing;
    writing.name = QStringLiteral("Writing");
    writing.focusSeconds = 3600 + 5 * 60;
    PlannerWeekSummary view(c, summary, {reading, writing});
    ASSERT_NE(view.findChild<QWidget *>("planner-week-goal-days"), nullptr);
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        if (!label->text().isEmpty()) texts << label->text();
    // Joined into one string, so a failure prints the whole summary and shows which text has the
    // wrong digits.
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("[0-9]")))) << qPrintable(all);
    for (const char16_t digit : {u'\u06F1', u'\u06F2', u'\u06F3', u'\u06F5'})
        EXPECT_TRUE(all.contains(QChar(digit))) << qPrintable(all);
}

// ---- Month ----------------------------------------------------------------

TEST_F(PlannerViewsTest, MonthsFromSundayHaveFourToSixRows) {
    // February 2026 starts on a Sunday and has 28 days, so it fills exactly four rows. August 2026
    // starts on a Saturday: six days before it plus 31 is 37, more than the 35 of five rows, so it
    // needs six.
    const struct {
        const char *anchor, *first, *last;
        int rows;
    } cases[] = {{"2026-02-10", "2026-02-01", "2026-02-28", 4}, {"2026-08-10", "2026-08-01", "2026-08-31", 6}};
    for (const auto &m : cases) {
        PlannerMonthView view(ctx(PlannerLayout::desktop, PlannerView::month, m.anchor, CalendarMonth{m.first, m.last}),
                              {}, {}, m.first, {});
        EXPECT_EQ(view.rows(), m.rows) << m.anchor;
    }
}

// A tap on the free part of a cell adds a task on desktop, opens the day on a tablet and selects
// the day on a phone. Each row of the table expects exactly one of these and nothing in the other
// two.
TEST_F(PlannerViewsTest, MonthCellsTapByLayoutAndShowThreeItems) {
    const CalendarMonth may{"2024-05-01", "2024-05-31"};
    const QString day = "2024-05-16";
    QMap<QString, PlannerDay> tasks;
    // Four open tasks and two events are six items. Three are shown, so three more are left; the
    // skipped task added next would make it four if it were counted.
    for (int i = 0; i < 4; ++i) tasks[day].open << task(QString("t%1").arg(i), day);
    tasks[day].skipped << task("skip", day, true, true);
    QMap<QString, QList<CalendarEvent>> events;
    events[day] = {event("a"), event("b")};
    QStringList selected;
    const struct {
        PlannerLayout layout;
        QStringList added, openedDays, selected;
    } cases[] = {
        {PlannerLayout::desktop, {day}, {}, {}},
        {PlannerLayout::tablet, {}, {day}, {}},
        {PlannerLayout::phone, {}, {}, {day}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(int(t.layout));
        // The log belongs to the fixture, so it is emptied on each pass to keep the taps of one
        // layout out of the next.
        calls = {};
        selected.clear();
        auto *view = show(new PlannerMonthView(ctx(t.layout, PlannerView::month, kToday, may), tasks, events, kToday,
                                               [&](const QString &d) { selected << d; }),
                          {900, 900});
        auto *cell = dynamic_cast<PlannerMonthCell *>(view->findChild<PlannerDayDrop *>("plannerMonthCell-" + day));
        ASSERT_NE(cell, nullptr);
        // A tap below the items, away from the day's label.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, cell->height() - 4));
        EXPECT_EQ(calls.addedOn, t.added);
        EXPECT_EQ(calls.openedDays, t.openedDays);
        EXPECT_EQ(selected, t.selected);
        EXPECT_EQ(cell->property("shown").toInt(), 3);
        EXPECT_EQ(cell->property("more").toInt(), 3);
        // The two events, then the first task; the skipped one never.
        ASSERT_EQ(cell->shownItems().size(), 3);
        EXPECT_EQ(cell->shownItems()[0].event->title, "a");
        EXPECT_EQ(cell->shownItems()[1].event->title, "b");
        EXPECT_EQ(cell->shownItems()[2].task->todoUgid, "t0");
        EXPECT_EQ(cell->moreText(), "+3 more");
        // The finer taps below are checked on desktop only.
        if (t.layout != PlannerLayout::desktop) continue;

        // The day's label opens the day; an event is part of the cell; the
        // task's circle ticks it and the rest of its row opens it.
        calls = {};
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->labelRect().center());
        EXPECT_EQ(calls.openedDays, QStringList{day});
        // Item 0 is an event. It has no action of its own, so the tap counts as one on the cell
        // and adds on the day.
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->itemRect(0).center());
        EXPECT_EQ(calls.addedOn, QStringList{day});
        // Item 2 is the first task, after the two events. Its circle lies within its row and must
        // win over the row's own tap.
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->circleRect(2).center());
        EXPECT_EQ(calls.toggled, QStringList{"t0"});
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->itemRect(2).center());
        EXPECT_EQ(calls.opened, QStringList{"t0"});
        // A press that ends elsewhere is no tap.
        QTest::mousePress(cell, Qt::LeftButton, {}, cell->itemRect(2).center());
        QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->labelRect().center());
        EXPECT_EQ(calls.opened, QStringList{"t0"});
        EXPECT_EQ(calls.openedDays, QStringList{day});
        EXPECT_EQ(cell->tooltipOf(0), "a");
    }
    EXPECT_EQ(PlannerMonthView::cellHeight(PlannerLayout::desktop, 0.8), 124);
    EXPECT_EQ(PlannerMonthView::cellHeight(PlannerLayout::phone, 1.5), 81);
}

TEST_F(PlannerViewsTest, AMonthTaskDraggedPastTheSlopMovesToTheCellUnderTheRelease) {
    const CalendarMonth may{"2024-05-01", "2024-05-31"};
    const QString from = "2024-05-16", to = "2024-05-22";
    QMap<QString, PlannerDay> tasks;
    tasks[from].open << task("t1", from);
    auto *view =
        show(new PlannerMonthView(ctx(PlannerLayout::desktop, PlannerView::month, kToday, may), tasks, {}, kToday, {}),
             {900, 900});
    auto *cell = dynamic_cast<PlannerMonthCell *>(view->findChild<PlannerDayDrop *>("plannerMonthCell-" + from));
    auto *target = view->findChild<PlannerDayDrop *>("plannerMonthCell-" + to);
    ASSERT_TRUE(cell && target);
    // The day has no events, so the task is item 0. Global points are kept because the events go
    // to the cell first and to the window during the drag.
    const QPoint press = cell->mapToGlobal(cell->itemRect(0).center());
    const QPoint drop = target->mapToGlobal(target->rect().center());
    // The value that `draggedItem` gives when nothing is dragged, so the check for 0 also proves
    // that the timer ran.
    int faded = -1;
    bool lit = false;
    sendMouse(cell, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // Three pixels from the press, under the 4 px slop.
    sendMouse(cell, QEvent::MouseMove, press + QPoint(3, 0), Qt::LeftButton);  // within the slop: still a press
    EXPECT_EQ(calls.dragStops, 0);
    // Runs inside the drag's own loop.
    QTimer::singleShot(0, host.get(), [&] {
        sendMouse(host.get(), QEvent::MouseMove, drop, Qt::LeftButton);
        faded = cell->draggedItem();
        lit = target->hovering();
        sendMouse(host.get(), QEvent::MouseButtonRelease, drop, Qt::NoButton);
    });
    // Ten pixels from the press, measured from there and not from the last move. This call returns
    // only when the release sent by the timer has ended the drag.
    sendMouse(cell, QEvent::MouseMove, press + QPoint(10, 0), Qt::LeftButton);
    QCoreApplication::processEvents();  // the deferred drop
    EXPECT_EQ(faded, 0);
    EXPECT_TRUE(lit);
    EXPECT_EQ(cell->draggedItem(), -1);
    ASSERT_EQ(calls.moved.size(), 1);
    EXPECT_EQ(calls.moved[0], std::make_pair(QString("t1"), to));
    EXPECT_EQ(calls.dragStops, 1);
    EXPECT_TRUE(calls.opened.isEmpty()) << "the drag opened nothing";
    EXPECT_FALSE(target->hovering());

    // A drag that starts on the day's label is no drag.
    calls = {};
    const QPoint label = cell->mapToGlobal(cell->labelRect().center());
    // Lets a wrongly started drag end instead of waiting.
    QTimer::singleShot(0, host.get(), [&] { sendMouse(host.get(), QEvent::MouseButtonRelease, drop, Qt::NoButton); });
    sendMouse(cell, QEvent::MouseButtonPress, label, Qt::LeftButton);
    // Twenty pixels would be far past the slop on a task, so only the place of the press can be
    // why nothing starts.
    sendMouse(cell, QEvent::MouseMove, label + QPoint(20, 0), Qt::LeftButton);
    sendMouse(cell, QEvent::MouseButtonRelease, label + QPoint(20, 0), Qt::NoButton);
    // Also lets the timer above fire while the locals it refers to still exist.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.dragStops, 0);
    EXPECT_TRUE(calls.moved.isEmpty());
}

// ---- Side panel -----------------------------------------------------------

class PlannerPanelTest : public AppTest {
protected:
    void TearDown() override {
        // The provider uses the clock, preferences and notices of the app context, so it goes
        // first, then the work it started is settled, and the context is taken down last.
        provider.reset();
        settleStartedWork();
        AppTest::TearDown();
    }
    // A provider whose lists are known, holding undated `titles`.
    TodoProvider &make(const QStringList &titles) {
        TodoProvider::Seams seams;
        // Answers each request with no tasks and no lists, so what the panel shows comes only from
        // what a test adds.
        seams.transport = [](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
            co_return Json::parse(R"({"data": {"todos": [], "lists": [], "server_now_ms": 0}})");
        };
        seams.token = [] { return QStringLiteral("token"); };
        seams.isLocalDataOwner = []() -> QCoro::Task<bool> { co_return true; };
        provider = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                       context().sessionCleanup(), context().notices()},
                                                  std::move(seams));
        await(provider->ensureLoaded());
        // Waits for the first sync to end before tasks are added, so the empty answer does not
        // arrive in the middle of them.
        waitUntil([&] { return !provider->isSyncing(); });
        for (const QString &title : titles) provider->add(title, false);
        return *provider;
    }
    // Has no callbacks and no clock; a test sets the ones it needs.
    PlannerCtx ctx() {
        PlannerCtx c;
        c.palette = TodoPalette::make(false, false, "en");
        c.today = kToday;
        c.frame = _layout(PlannerView::week, kToday, kToday, c.settings, "en", std::nullopt).frame;
        return c;
    }
    std::unique_ptr<TodoProvider> provider;
};

TEST_F(PlannerPanelTest, AStaleListSelectsTheDefaultAndAnUndatedTaskDroppedOnADayGetsIt) {
    TodoProvider &todos = make({"Undated one", "Undated two"});
    // A second list is needed for the pills to show at all: the default list and "Home" give two.
    ASSERT_TRUE(todos.createList("Home", std::nullopt));
    QStringList ids;
    // The provider makes the ids itself, so they are read back from the default list in its own
    // order.
    for (const TodoItem &t : todos.activeIn(std::nullopt)) ids << t.todoUgid;
    ASSERT_EQ(ids.size(), 2);
    PlannerCtx c = ctx();
    // Writes to the real provider instead of a log, so the drop goes full circle: the task gets
    // its day, and the panel has to notice.
    c.onMove = [&todos](const TodoItem &t, const QString &day) { todos.setDueDate(t.todoUgid, day); };

    QWidget window;
    window.resize(900, 700);
    // The id belongs to no list, as when a remembered list has been deleted. The panel then shows
    // the default list, reported as nullopt, and selects the first pill.
    auto *panel = new PlannerUndatedPanel(c, todos, QString("deleted-list"), {}, {}, {}, true, &window);
    panel->setGeometry(0, 0, 270, 600);
    auto *drop = new PlannerDayDrop(c, "2024-05-10", {}, &window);
    drop->setGeometry(400, 100, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->shownList(), std::nullopt);
    const QList<PlannerListPill *> pills = panel->findChildren<PlannerListPill *>();
    ASSERT_EQ(pills.size(), 2);
    EXPECT_TRUE(pills[0]->selected());
    EXPECT_FALSE(pills[1]->selected());
    EXPECT_EQ(panel->taskIds(), ids);

    auto *tile = panel->findChild<PlannerTaskTile *>(ids[0]);
    ASSERT_NE(tile, nullptr);
    PointerAdaptiveDraggable *source = tile->findChild<PlannerDraggable *>()->source();
    // Must be queued before the pointer moves below, because the drag runs a loop of its own until
    // this release arrives.
    QTimer::singleShot(0, &window, [&] {
        const QPoint target = drop->mapToGlobal(QPoint(150, 100));
        QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(QPointF(target)), QPointF(target), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, window.mapFromGlobal(QPointF(target)), QPointF(target),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &up);
    });
    source->pointerDown(PointerKind::Mouse, QPointF(60, 10));
    source->pointerMove(QPointF(80, 10));
    // The drop is handled after the drag has ended, so the due date is waited for and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return todos.byId(ids[0])->dueDate.has_value(); }, 10000));
    EXPECT_EQ(todos.byId(ids[0])->dueDate, QString("2024-05-10"));
    // Nobody tells the panel to refresh: it has to follow the provider and drop the task that now
    // has a date, keeping the other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->taskIds() == QStringList{ids[1]}; }, 10000));
}

TEST_F(PlannerPanelTest, ThePanelIsShortBelow680AndOnlyTheDefaultListHasNoChips) {
    TodoProvider &todos = make({});
    // The limit is exclusive: 679 is short and 680 is not.
    for (const auto &[height, isShort] : {std::pair{679, true}, std::pair{680, false}}) {
        QWidget window;
        auto *panel = new PlannerSidePanel(ctx(), todos, {}, {}, std::nullopt, {}, {}, {}, {}, {}, &window);
        window.resize(270, height);
        panel->setGeometry(0, 0, 270, height);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->isShort(), isShort) << height;
        // Only the short form puts its content in a scroll area.
        EXPECT_EQ(panel->findChild<QWidget *>("plannerSidePanelScroll") != nullptr, isShort);
        // With the default list alone there is nothing to choose between, so no pill is made.
        EXPECT_TRUE(panel->findChildren<PlannerListPill *>().isEmpty());
        EXPECT_NE(panel->findChild<QLabel *>("plannerUndatedEmpty"), nullptr);
        EXPECT_NE(panel->findChild<QLabel *>("review-only-last-days"), nullptr);
        EXPECT_EQ(panel->findChild<QWidget *>("planner-plan-next-week-panel"), nullptr);
    }
}

// Crossing the short height either way swaps the panel's content, which
// fills the panel at once, not the size of a new widget.
TEST_F(PlannerPanelTest, ContentSwappedOnAResizeFillsThePanel) {
    TodoProvider &todos = make({});
    // One height on each side of 680, so the panel starts once as short and once as tall.
    for (const int first : {600, 800}) {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // Without margins the panel is exactly as high as the window, which the height check in
        // the loop relies on.
        row->setContentsMargins(0, 0, 0, 0);
        window.resize(270, first);
        window.show();
        QCoreApplication::processEvents();
        // Made into a shown window, as the page's rebuild does.
        auto *panel = new PlannerSidePanel(ctx(), todos, {}, {}, std::nullopt, {}, {}, {}, {}, {}, &window);
        row->addWidget(panel);
        // Goes 600, 800, 600 or 800, 600, 800: the first step keeps the initial form, and each of
        // the next two swaps it.
        for (const int height : {first, 1400 - first, first}) {
            SCOPED_TRACE(QStringLiteral("%1 then %2").arg(first).arg(height).toStdString());
            window.resize(270, height);
            QCoreApplication::processEvents();
            ASSERT_EQ(panel->height(), height);
            QWidget *content = nullptr;
            // Looks at direct children only, as the panel's content is one of them. The content
            // that was replaced must not be what is found visible here.
            for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) content = child;
            ASSERT_NE(content, nullptr);
            // Checked after a single round of events, so content that kept the default size of a
            // new widget would fail.
            EXPECT_EQ(content->geometry(), panel->rect());
        }
    }
}

}  // namespace
}  // namespace quillory::test
