// The planner page on the root view at given sizes.
#include "features/planner/ui/planner_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "app/features/planner/ui/planner_screen_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/planner/planner.provider.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

using days::addDays;
using days::todayIso;

// Well inside their layouts: the limits tried in the first test lie at widths of 900, 1000 and
// 1100.
constexpr QSize kPhone{390, 844};
constexpr QSize kDesktop{1280, 800};

// Opens the planner page in a window of a chosen size and drives it by hand. Tests that loop over
// sizes drop the window with nav.reset(), which does not clear screen; after that, settle() and
// named() must wait for the next open().
class PlannerScreenTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        // Runs before any page exists, because the first frame already asks the calendar for its
        // titles. The call is virtual, so the channel fixture can put its handler in place here.
        serveCalendar();
        // Set through a static call and so not tied to this fixture; TearDown has to take it back
        // or later tests would inherit it.
        MotionPrefs::setOverride(true);
        todos = &context().todoProvider();
        await(todos->ensureLoaded());
        await(context().plannerProvider().ensureLoaded());
    }
    // Without a runner the calendar answers at once from ICU.
    virtual void serveCalendar() {}
    void TearDown() override {
        closeModals();
        // Cleared before the window goes, so that a settle() from here on skips the page.
        screen = nullptr;
        nav.reset();
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    // The language is set before the page is made, so that its first build already uses it. The
    // page comes back settled, with its first frame there.
    PlannerScreen &open(QSize size = kDesktop, const char *language = "en") {
        context().localeProvider().setLocale(QString::fromLatin1(language));
        window(size);
        screen = new PlannerScreen(context());
        nav->push(screen);
        settle();
        return *screen;
    }
    // Three steps in a fixed order: pending work finishes and changes the state, buildNow turns
    // that state into widgets, and the last round finishes whatever the build itself started, such
    // as loading a frame. Checks made without it may see the page as it was before.
    void settle() {
        settleStartedWork();
        if (screen) screen->buildNow();
        settleStartedWork();
    }
    QString today() const { return screen->today(); }
    template <typename T = QWidget>
    T *named(const QString &name) const {
        // isVisibleTo asks whether the widget would show if the page did, so this works with the
        // tab hidden too. Only the first match is tried: if it has another type, the result is
        // null.
        for (QWidget *w : screen->findChildren<QWidget *>(name))
            if (w->isVisibleTo(screen)) return dynamic_cast<T *>(w);
        return nullptr;
    }
    // Calls the page's key handler directly and returns whether it took the key. No focus or event
    // delivery is involved, so a test can ask about refused keys. A scan code of 0 leaves the
    // letter to decide.
    bool key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scanCode = 0) {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, scanCode, 0, 0);
        return PlannerScreenTestAccess::onKey(*screen, &event);
    }
    std::optional<QString> dueOf(const QString &id) { return todos->byId(id)->dueDate; }

    TodoProvider *todos = nullptr;
    PlannerScreen *screen = nullptr;
};

// The same with a runner on the calendar channel, whose answers come a turn
// of the loop later.
class PlannerScreenChannelTest : public PlannerScreenTest {
protected:
    // Each title repeats the argument it was made from, so a test can read off the frame which
    // period was asked for. Methods other than describe are declined.
    void serveCalendar() override {
        MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
            if (call.method != QLatin1String("describe")) return MethodResult::notImplemented();
            const QVariantMap args = call.argumentsMap();
            return MethodResult::success(QVariantMap{{"rangeTitle", "Week of " + args.value("rangeFrom").toString()},
                                                     {"monthTitle", "Month of " + args.value("monthOf").toString()},
                                                     {"longTitle", "Day " + args.value("longOf").toString()}});
        });
    }
};

// The sizes come in pairs one pixel apart around each limit: the desktop layout starts at 1100,
// the full header at 1000 and the side panel's button at 900. Low height outweighs width, so 1400
// × 590 still gives the phone layout and its day view.
TEST_F(PlannerScreenTest, LayoutViewAndHeaderFollowTheSize) {
    struct Case {
        QSize size;
        PlannerLayout layout;
        PlannerView view;
        bool compact;
        bool sidePanelButton;
    } cases[] = {
        {{1099, 780}, PlannerLayout::tablet, PlannerView::week, false, true},
        {{1100, 780}, PlannerLayout::desktop, PlannerView::week, false, true},
        {{999, 780}, PlannerLayout::tablet, PlannerView::week, true, true},
        {{1000, 780}, PlannerLayout::tablet, PlannerView::week, false, true},
        {{899, 780}, PlannerLayout::tablet, PlannerView::week, true, false},
        {{900, 780}, PlannerLayout::tablet, PlannerView::week, true, true},
        {kPhone, PlannerLayout::phone, PlannerView::day, true, false},
        {{1400, 590}, PlannerLayout::phone, PlannerView::day, true, false},  // a phone on its side
    };
    for (const Case &c : cases) {
        PlannerScreen &page = open(c.size);
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(page.layout(), c.layout);
        EXPECT_EQ(page.view(), c.view);
        EXPECT_EQ(page.compactHeader(), c.compact);
        EXPECT_EQ(named(QStringLiteral("planner-side-panel-toggle")) != nullptr, c.sidePanelButton);
        // The stored panel is open; without its button it stays hidden.
        EXPECT_EQ(page.sidePanelShown(), c.sidePanelButton);
        EXPECT_EQ(named(QStringLiteral("planner-side-panel")) != nullptr, c.sidePanelButton);
        ASSERT_TRUE(page.frame());
        EXPECT_EQ(named<QWidget>(QStringLiteral("plannerTitle"))->accessibleName(), page.frame()->title);
        EXPECT_FALSE(page.frame()->title.isEmpty());
        nav.reset();
    }
}

// The plan button stands in for the banners: it sits either in the fixed top area or inside the
// scrolling body, and the table says which.
TEST_F(PlannerScreenTest, BannersScrollBelow560OrWithTheSidePanel) {
    // Today is the fifth day of its week: plan time, so the plan button shows.
    const QString start = days::startOfWeek(days::todayIso(clock()), 0);
    // Runs from 0 to 6, so the jump can go either way. On a Tuesday it is 2 and the clock moves
    // two days on to Thursday; on a Saturday it is 6 and the clock moves two days back.
    const int into = days::diffDays(start, days::todayIso(clock()));
    clock().jump(qint64(4 - into) * 24 * 3600 * 1000);
    struct Case {
        QSize size;
        bool panel;
        bool scroll;
    } cases[] = {
        {{1100, 560}, false, false}, {{1100, 559}, false, true}, {{1100, 780}, true, true}, {{800, 780}, false, false}};
    for (const Case &c : cases) {
        await(context().plannerProvider().ensureLoaded());
        PlannerScreen &page = open(c.size);
        PlannerScreenTestAccess::setSidePanel(page, c.panel);
        settle();
        SCOPED_TRACE(testing::Message() << c.size.height() << (c.panel ? " panel" : ""));
        EXPECT_EQ(page.bannersScroll(), c.scroll);
        auto *plan = named(QStringLiteral("planner-plan-next-week"));
        ASSERT_NE(plan, nullptr);
        const auto *top = named<QScrollArea>(QStringLiteral("plannerTopArea"));
        // The same flag is checked from both sides, so a button placed in both areas or in neither
        // fails.
        EXPECT_EQ(top->isAncestorOf(plan), !c.scroll);
        EXPECT_EQ(page.body()->isAncestorOf(plan), c.scroll);
        nav.reset();
    }
    // Three days after the start: no plan button.
    clock().jump(-24 * 3600 * 1000);
    open();
    EXPECT_EQ(named(QStringLiteral("planner-plan-next-week")), nullptr);
}

TEST_F(PlannerScreenChannelTest, StepsKeepTheOldPeriodUntilTheNewOneAndComeBackToNone) {
    PlannerScreen &page = open();
    const PlannerFrame first = *page.frame();
    await(PlannerScreenTestAccess::step(page, 1));
    // The anchor moves at once by the 7 days of a week step, while the frame is only checked after
    // settling because the channel answers later.
    EXPECT_EQ(page.anchor(), days::addDays(today(), 7));
    settle();
    EXPECT_EQ(page.frame()->anchor, days::addDays(today(), 7));
    EXPECT_NE(named(QStringLiteral("plannerToday")), nullptr);
    await(PlannerScreenTestAccess::step(page, -1));
    settle();
    // Back in the current week the anchor is empty rather than today's date. Empty stands for
    // today, and with it the button that leads back to today goes away as well.
    EXPECT_EQ(page.anchor(), std::nullopt);
    EXPECT_EQ(*page.frame(), first);
    EXPECT_EQ(named(QStringLiteral("plannerToday")), nullptr);

    // Another view shows nothing until its own frame is built: the frame kept
    // stands in only for the same view.
    const PlannerSettings settings = context().plannerProvider().settingsFor("en", 0);
    EXPECT_FALSE(
        PlannerScreenTestAccess::frameFor(page, PlannerView::month, days::addDays(today(), 400), settings, "en"));
    // The same far date in the week view gives a frame, because the page still holds one of that
    // view to stand in.
    EXPECT_TRUE(
        PlannerScreenTestAccess::frameFor(page, PlannerView::week, days::addDays(today(), 400), settings, "en"));
}

TEST_F(PlannerScreenChannelTest, ALateFrameBuildIsDroppedAndPrefetchMemoryStartsOverAfter200Keys) {
    PlannerScreen &page = open();
    // The wording comes from the fixture's handler, which shows that the frames here went through
    // the channel.
    EXPECT_EQ(page.frame()->title, "Week of " + days::startOfWeek(today(), 0));
    const PlannerSettings settings = context().plannerProvider().settingsFor("en", 0);
    // Two far weeks asked for before either answers: the first answer comes
    // late and is dropped; only the second is taken (and prefetched around).
    const int prefetched = page.prefetchedCount();
    const int before = page.buildCounter();
    const QString first = days::addDays(today(), 700), second = days::addDays(today(), 707);
    // Both calls return this week's kept frame, whose anchor is today, since no channel answer can
    // arrive before the loop turns.
    EXPECT_EQ(PlannerScreenTestAccess::frameFor(page, PlannerView::week, first, settings, "en")->anchor, today());
    EXPECT_EQ(PlannerScreenTestAccess::frameFor(page, PlannerView::week, second, settings, "en")->anchor, today());
    // The counter rises when a build is started, not when it is taken, so two builds are under way
    // here.
    EXPECT_EQ(page.buildCounter(), before + 2);
    settleStartedWork();
    // Two requests but one new key: the dropped build prefetches nothing around itself.
    EXPECT_EQ(page.prefetchedCount(), prefetched + 1);

    // Different keys fill the prefetch memory until it holds 200; one more empties it.
    const int already = page.prefetchedCount();
    QString anchor = days::addDays(today(), 1000);
    // Each round goes 7 days further for a key not seen before, and settles before the next so
    // that its build is taken and not dropped. With 3 keys there already, 197 rounds reach 200.
    for (int i = already; i < 200; ++i) {
        anchor = days::addDays(anchor, 7);
        PlannerScreenTestAccess::frameFor(page, PlannerView::week, anchor, settings, "en");
        settleStartedWork();
    }
    EXPECT_EQ(page.prefetchedCount(), 200);
    PlannerScreenTestAccess::frameFor(page, PlannerView::week, days::addDays(anchor, 7), settings, "en");
    settleStartedWork();
    // The result is 0 and not 1: the key that finds the memory full is not counted itself.
    EXPECT_EQ(page.prefetchedCount(), 0);
}

// The key joins the week's start, today and a revision with bars. A rebuild leaves it as it is,
// while a changed decision or a new day gives a new one.
TEST_F(PlannerScreenTest, TheDecisionIsAskedOncePerWeekTodayAndRevision) {
    PlannerScreen &page = open();
    const auto first = page.decisionAskKey();
    ASSERT_TRUE(first);
    // Only the first two parts are fixed; the revision may start at whatever number the provider
    // has reached.
    EXPECT_TRUE(first->startsWith(days::startOfWeek(today(), 0) + "|" + today() + "|"));
    page.buildNow();
    EXPECT_EQ(page.decisionAskKey(), first);
    context().plannerProvider().decisionChanged();
    settle();
    EXPECT_NE(page.decisionAskKey(), first);
    const auto second = page.decisionAskKey();
    clock().jump(24 * 3600 * 1000);
    // The jump alone only changes the date. The page notices it at its next check of the day,
    // which this step reaches.
    clock().advance(PlannerScreen::kDayCheckMs);
    settle();
    EXPECT_EQ(page.today(), days::todayIso(clock()));
    EXPECT_NE(page.decisionAskKey(), second);
}

TEST_F(PlannerScreenTest, KeysSwitchViewsOnlyWhereTheyBelong) {
    PlannerScreen &page = open();
    struct Case {
        int key;
        quint32 scanCode;
        PlannerView view;
    } cases[] = {
        {Qt::Key_D, 0, PlannerView::day},
        {Qt::Key_M, 0, PlannerView::month},
        {Qt::Key_W, 0, PlannerView::week},
        // Physical positions win over the layout's letter: the key where D is.
        {Qt::Key_E, 40, PlannerView::day},
        {Qt::Key_Comma, 58, PlannerView::month},
    };
    // The table ends in the month view on purpose for the checks below it: a W that is wrongly
    // taken would be seen as a change to the week.
    for (const Case &c : cases) {
        EXPECT_TRUE(key(c.key, Qt::NoModifier, c.scanCode)) << c.key;
        settle();
        EXPECT_EQ(page.view(), c.view) << c.key;
    }
    EXPECT_FALSE(key(Qt::Key_Q));
    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier}) {
        EXPECT_FALSE(key(Qt::Key_W, held)) << held;
        settle();
        EXPECT_EQ(page.view(), PlannerView::month);
    }

    // Typing in a text field.
    auto *field = new QLineEdit(screen);
    field->show();
    // A widget gets the keyboard focus only in an active window, so the window comes first and the
    // focus is waited for.
    QApplication::setActiveWindow(nav.get());
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    EXPECT_FALSE(key(Qt::Key_D));
    // With the field gone, the refusals that follow cannot be put down to typing.
    delete field;

    // Under a sheet.
    auto *content = new QLabel("sheet");
    // Started without waiting, since the sheet has to stay open while the key is tried.
    detach(showModalSheet(screen, content), screen, "test sheet");
    settleStartedWork();
    ASSERT_TRUE(OverlayHost::of(screen)->topModal());
    EXPECT_FALSE(key(Qt::Key_D));
    closeModals();
    // The same key is taken once the sheet is closed, so the sheet was what held it back.
    EXPECT_TRUE(key(Qt::Key_D));
    settle();
    EXPECT_EQ(page.view(), PlannerView::day);

    // In the reports and the lists.
    PlannerScreenTestAccess::showReports(page, true);
    settle();
    EXPECT_FALSE(key(Qt::Key_W));
    PlannerScreenTestAccess::showReports(page, false);
    settle();
    EXPECT_TRUE(key(Qt::Key_L));
    settle();
    EXPECT_EQ(page.view(), PlannerView::lists);
    // L leads into the lists, but the letters for the other views do not lead out again.
    EXPECT_FALSE(key(Qt::Key_W));
    settle();
    EXPECT_EQ(page.view(), PlannerView::lists);
    EXPECT_NE(screen->findChild<TodoScreen *>(), nullptr);
}

// In English the right arrow and a swipe with negative velocity go forward. Arabic and Persian
// mirror both: there the left arrow and a positive velocity go forward. In the phone's day view
// one step is one day.
TEST_F(PlannerScreenTest, ArrowsAndSwipesFollowTheReadingDirection) {
    struct Case {
        const char *language;
        int arrow;
        int arrowDays;
        qreal swipe;
        int swipeDays;  // on the phone's day view
    } cases[] = {
        {"en", Qt::Key_Right, 1, -350, 1},
        {"en", Qt::Key_Left, -1, 350, -1},
        {"ar", Qt::Key_Right, -1, 350, 1},
        {"fa", Qt::Key_Left, 1, -350, -1},
    };
    for (const Case &c : cases) {
        PlannerScreen &page = open(kPhone, c.language);
        SCOPED_TRACE(c.language);
        ASSERT_EQ(page.view(), PlannerView::day);
        EXPECT_TRUE(key(c.arrow));
        settle();
        EXPECT_EQ(page.anchor(), days::addDays(today(), c.arrowDays));
        // Each gesture starts from today, so its result does not add to the arrow's.
        PlannerScreenTestAccess::toToday(page);
        PlannerScreenTestAccess::onSwipe(page, c.swipe);
        settle();
        EXPECT_EQ(page.anchor(), days::addDays(today(), c.swipeDays));
        PlannerScreenTestAccess::toToday(page);
        // One below the 350 that counts as a swipe, in the same direction as before: the page
        // stays on today and the anchor stays empty.
        PlannerScreenTestAccess::onSwipe(page, c.swipe > 0 ? 349 : -349);
        settle();
        EXPECT_EQ(page.anchor(), std::nullopt);
        nav.reset();
    }
}

// The day view's quick add takes the day panel's width, so its hint is whole.
TEST_F(PlannerScreenTest, TheDayViewsQuickAddFillsItsPanel) {
    PlannerScreen &page = open(kDesktop);
    EXPECT_TRUE(key(Qt::Key_D));
    settle();
    ASSERT_EQ(page.view(), PlannerView::day);
    QWidget *panel = named(QStringLiteral("plannerDayPanel"));
    QWidget *add = named(QStringLiteral("add-") + today());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(add, nullptr);
    // Measured against the panel, so a field that kept a width of its own would fail. The fixed
    // minimum below catches the case where panel and field are both too narrow.
    EXPECT_EQ(add->width(), panel->contentsRect().width() - 16);
    EXPECT_GT(add->width(), 400);
}

// A language picked while the page is open mirrors it at once, as a page
// opened after the change would be.
TEST_F(PlannerScreenTest, ALanguageChangedWhileOpenMirrorsThePageAndItsArrows) {
    PlannerScreen &page = open(kPhone, "en");
    // The page opens in English, so both rounds are real changes: one into right-to-left and one
    // back out of it.
    for (const char *language : {"fa", "en"}) {
        SCOPED_TRACE(language);
        context().localeProvider().setLocale(QString::fromLatin1(language));
        settle();
        const bool rtl = QByteArray(language) == "fa";
        EXPECT_EQ(page.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_TRUE(key(Qt::Key_Left));
        settle();
        // The left arrow goes forward in Persian and back in English, so it shows whether the keys
        // turned along with the layout.
        EXPECT_EQ(page.anchor(), days::addDays(today(), rtl ? 1 : -1));
        PlannerScreenTestAccess::toToday(page);
        settle();
    }
}

TEST_F(PlannerScreenTest, NAddsOnTheShownDayInTheDayViewAndOnTodayOtherwise) {
    PlannerScreen &page = open();
    // Moves to a week without today in it, so that the shown week and today give different
    // answers.
    await(PlannerScreenTestAccess::step(page, 1));
    settle();
    EXPECT_TRUE(key(Qt::Key_N));
    EXPECT_EQ(page.addingOn(), today());
    closeModals();
    PlannerScreenTestAccess::setView(page, PlannerView::day, days::addDays(today(), 3));
    settle();
    EXPECT_TRUE(key(Qt::Key_N));
    EXPECT_EQ(page.addingOn(), days::addDays(today(), 3));
    closeModals();
}

TEST_F(PlannerScreenTest, MovingThreeTodosOffersOneUndoThatRestoresTheTwoThatMoved) {
    PlannerScreen &page = open();
    const QString target = days::addDays(today(), 2);
    TodoItem a = todo("todo-a", "<b>A</b>"), b = todo("todo-b", "B"), c = todo("todo-c", "C");
    a.dueDate = today();
    b.dueDate = std::nullopt;
    c.dueDate = target;
    putTodos(*todos, {a, b, c});
    settle();
    PlannerScreenTestAccess::moveMany(page, {a, b, c}, target);
    settle();
    ASSERT_TRUE(page.undoMessage().startsWith("Moved to ")) << page.undoMessage().toStdString();
    int bars = 0;
    for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("plannerUndoBar"))) bars += w->isVisible();
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(dueOf("todo-a"), target);
    page.undoNow();
    EXPECT_EQ(dueOf("todo-a"), today());
    EXPECT_EQ(dueOf("todo-b"), std::nullopt);
    EXPECT_EQ(dueOf("todo-c"), target);

    // A second bar replaces the first; the bar goes after 5 s. Titles stay plain text.
    PlannerScreenTestAccess::toggle(page, *todos->byId("todo-a"));
    PlannerScreenTestAccess::skip(page, *todos->byId("todo-b"));
    settle();
    EXPECT_EQ(page.undoMessage(), todoTexts().plannerMarkedWontDo());
    // Takes back only the last action. The skip's bar took the place of the toggle's, so A stays
    // completed while B is open again.
    page.undoNow();
    EXPECT_TRUE(todos->byId("todo-a")->isCompleted);
    EXPECT_FALSE(todos->byId("todo-b")->isCompleted);
    PlannerScreenTestAccess::toggle(page, *todos->byId("todo-a"));  // reopens, no bar
    EXPECT_TRUE(page.undoMessage().isEmpty());
    EXPECT_FALSE(todos->byId("todo-a")->isCompleted);
    PlannerScreenTestAccess::toggle(page, *todos->byId("todo-a"));
    EXPECT_FALSE(page.undoMessage().isEmpty());
    clock().advance(PlannerScreen::kUndoMs);
    settle();
    EXPECT_TRUE(page.undoMessage().isEmpty());
    // The raw tag in a label's text shows that the title arrived unaltered; without the plain
    // format Qt would take it for markup.
    for (QLabel *label : screen->findChildren<QLabel *>())
        if (label->text().contains("<b>")) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(PlannerScreenTest, AListsRequestOpensTheListsAndTheirCalendarActionComesBackToToday) {
    PlannerScreen &page = open();
    // Leaves the calendar in a view and a period that are not the defaults, to show below that the
    // view is remembered and the period is not.
    PlannerScreenTestAccess::setView(page, PlannerView::month);
    await(PlannerScreenTestAccess::step(page, 1));
    settle();
    ASSERT_TRUE(page.anchor());
    // Asked while the tab is hidden: taken by the next build.
    screen->hide();
    context().plannerProvider().requestLists();
    settle();
    screen->show();
    settle();
    EXPECT_EQ(page.view(), PlannerView::lists);
    // The context belongs to the calendar views, and the lists have none.
    EXPECT_FALSE(page.ctx());
    auto *calendar = named<QAbstractButton>(QStringLiteral("todo-open-calendar"));
    ASSERT_NE(calendar, nullptr);
    calendar->click();
    settle();
    EXPECT_EQ(page.view(), PlannerView::month);
    EXPECT_EQ(page.anchor(), std::nullopt);
    EXPECT_TRUE(page.ctx());
    // findChild also finds hidden widgets, so this shows that the lists are gone and not just
    // covered.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("todoScreen")), nullptr);
}

TEST_F(PlannerScreenTest, ADragNearTheEdgeAutoScrollsUntilThePointerIsLifted) {
    struct Case {
        QSize size;
        bool tablet;
    } cases[] = {{kDesktop, true}, {kPhone, false}};
    for (const Case &c : cases) {
        PlannerScreen &page = open(c.size);
        const int h = page.body()->viewport()->height();
        const QPoint at = page.body()->viewport()->mapToGlobal(QPoint(40, h / 2));
        PlannerScreenTestAccess::dragMoved(page, at);
        ASSERT_TRUE(page.dragRect());
        // The expected rectangle is 2 pixels wide around the pointer and reaches a quarter of the
        // viewport's height up, 56 at most. On the phone it reaches up to 90 further down. With a
        // height of 600 that is 56 above, and below 56 on the desktop or 146 on the phone.
        const int above = std::min(h / 4, 56);
        const int below = above + (c.tablet ? 0 : std::min(h / 4, 90));
        EXPECT_EQ(*page.dragRect(), QRect(at.x() - 1, at.y() - above, 2, above + below)) << c.tablet;
        // Letting go over the viewport is enough to end the drag, without any call to the drag
        // section.
        QTest::mouseRelease(page.body()->viewport(), Qt::LeftButton);
        EXPECT_FALSE(page.dragRect());
        nav.reset();
    }
}

TEST_F(PlannerScreenTest, TodaysGoalReachedReplacesTheUndoBarAndGoesByItself) {
    PlannerScreen &page = open();
    // Looked up anew on every call, because the bar comes and goes as the page is rebuilt.
    const auto goalBar = [&] { return named<TodoUndoBar>(QStringLiteral("plannerGoalBar")); };
    // Another day's goal, or a hidden tab, celebrates nothing.
    Q_EMIT focus->goalReached(FocusGoalReached{days::addDays(today(), -1), 3600, {}, 0});
    settle();
    EXPECT_EQ(goalBar(), nullptr);
    // A goal reached while the tab is hidden is lost, not saved up: showing the page again brings
    // no bar. A request for the lists, by contrast, waits for the page.
    screen->hide();
    Q_EMIT focus->goalReached(FocusGoalReached{today(), 3600, {}, 0});
    settle();
    screen->show();
    settle();
    EXPECT_EQ(goalBar(), nullptr);

    TodoItem a = todo("todo-a", "A");
    a.dueDate = today();
    putTodos(*todos, {a});
    settle();
    // Puts up an undo bar first, so that the goal has one to replace.
    PlannerScreenTestAccess::move(page, *todos->byId("todo-a"), days::addDays(today(), 1));
    settle();
    ASSERT_FALSE(page.undoMessage().isEmpty());
    Q_EMIT focus->goalReached(FocusGoalReached{today(), 3600, {}, 0});
    settle();
    ASSERT_NE(goalBar(), nullptr);
    EXPECT_EQ(goalBar()->messageLabel()->text(), todoTexts().plannerGoalReachedNow());
    EXPECT_TRUE(goalBar()->messageLabel()->font().bold());
    EXPECT_EQ(goalBar()->actionButton(), nullptr);
    EXPECT_EQ(goalBar()->leadingIcon(), TodoIcon::checkCircle);
    EXPECT_TRUE(page.undoMessage().isEmpty()) << "the move's undo is no longer offered";
    // One millisecond short of the bar's time, so this check and the next fix its length exactly.
    // Settling in between does not count, since the clock only moves when told to.
    clock().advance(PlannerScreen::kGoalBarMs - 1);
    settle();
    EXPECT_NE(goalBar(), nullptr);
    clock().advance(1);
    settle();
    EXPECT_EQ(goalBar(), nullptr);
    // Only the offer to undo was taken away; the move itself stands.
    EXPECT_EQ(dueOf("todo-a"), days::addDays(today(), 1));
}

}  // namespace
}  // namespace quillory::test
