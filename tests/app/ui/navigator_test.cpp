/*
 * Drives a stack of routes through pushes, pops, replacements and removals and compares the result
 * in two ways: the names left on the stack, and the events an observer wrote down. The fixture
 * registers that observer and one named route, so the tests start from an empty stack with both in
 * place. Pages are plain widgets; a route is found again from any widget inside its page. Most
 * checks follow the call directly, without running the event loop, so the stack and the observer
 * have to be up to date when a call returns. The last test covers the rectangle that a share
 * action is anchored to.
 */
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

#include "ui/route_utils.h"

namespace quillory {
namespace {

struct RecordingObserver : NavigatorObserver {
    QStringList events;
    // Stands in for a missing neighbour, as with the first push, which reads "push home over -".
    static QString n(Route *r) { return r ? r->name() : QStringLiteral("-"); }
    void didPush(Route *r, Route *p) override { events << "push " + n(r) + " over " + n(p); }
    void didPop(Route *r, Route *p) override { events << "pop " + n(r) + " to " + n(p); }
    void didRemove(Route *r, Route *p) override { events << "remove " + n(r) + " above " + n(p); }
    // The new route comes first in the arguments but last in the text: "replace splash by deck".
    void didReplace(Route *r, Route *o) override { events << "replace " + n(o) + " by " + n(r); }
};

// Bottom to top, so the last name is the page on show.
QStringList names(const Navigator &nav) {
    QStringList out;
    for (Route *r : nav.routes()) out << r->name();
    return out;
}

class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest() {
        nav.resize(400, 300);
        nav.addObserver(&observer);
        // Shows its arguments as the label's text, which lets a test see that they reached the
        // builder.
        nav.registerRoute(QStringLiteral("deck"), [](const QVariant &args) { return new QLabel(args.toString()); });
    }
    QWidget *page() { return new QWidget; }
    Navigator nav;
    RecordingObserver observer;
};

TEST_F(NavigatorTest, PushPopShowsTheTopPageAndCompletesWithTheResult) {
    Route *home = nav.push(page(), "home");
    QWidget *deckPage = page();
    Route *deck = nav.push(deckPage, "deck");
    EXPECT_TRUE(deck->isCurrent());
    EXPECT_TRUE(nav.isCovered(home->page()));
    EXPECT_FALSE(nav.isCovered(deckPage));

    // The spy has to be connected before the pop, because the signal is sent during that call.
    QSignalSpy completed(deck, &Route::completed);
    EXPECT_TRUE(nav.pop(42));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toInt(), 42);
    EXPECT_FALSE(nav.isCovered(home->page()));
    // Refused with false while one route is left, and the observer hears nothing: the list below
    // ends with the deck's pop.
    EXPECT_FALSE(nav.pop());  // the first route stays
    EXPECT_EQ(observer.events, (QStringList{"push home over -", "push deck over home", "pop deck to home"}));
}

TEST_F(NavigatorTest, ReplacementAndNamedRoutes) {
    nav.push(page(), "splash");
    Route *deck = nav.pushReplacementNamed("deck", QStringLiteral("Verbs"));
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(names(nav), (QStringList{"deck"}));
    EXPECT_EQ(qobject_cast<QLabel *>(deck->page())->text(), QStringLiteral("Verbs"));
    EXPECT_EQ(deck->arguments().toString(), QStringLiteral("Verbs"));
    // A name nobody registered gives null and leaves the stack alone; the last event is still the
    // replacement.
    EXPECT_EQ(nav.pushNamed("unknown"), nullptr);
    EXPECT_EQ(observer.events.last(), QStringLiteral("replace splash by deck"));
}

TEST_F(NavigatorTest, PushAndRemoveUntilAndPopUntil) {
    for (const char *n : {"home", "a", "b", "c"}) nav.push(page(), n);
    // Removes from the top down until the predicate accepts a route, and keeps that one: c, b and
    // a go, home stays, and d lands on it.
    nav.pushAndRemoveUntil(page(), Navigator::withName("home"), "d");
    EXPECT_EQ(names(nav), (QStringList{"home", "d"}));

    // A predicate that accepts nothing clears the whole stack, so the new page becomes the first
    // route.
    nav.pushAndRemoveUntil(
        page(), [](const Route *) { return false; }, "login");
    EXPECT_EQ(names(nav), (QStringList{"login"}));

    for (const char *n : {"x", "y", "z"}) nav.push(page(), n);
    nav.popUntil(Navigator::withName("x"));
    EXPECT_EQ(names(nav), (QStringList{"login", "x"}));
    nav.popUntil(&Navigator::isFirstRoute);
    EXPECT_EQ(names(nav), (QStringList{"login"}));
}

TEST_F(NavigatorTest, CloseOwnRouteRemovesOnlyACoveredPageAndIgnoresClosedOnes) {
    nav.push(page(), "home");
    QWidget *sheetPage = page();
    // Closing starts from a widget inside the page, so the route has to be found by way of its
    // parents.
    auto *inner = new QWidget(sheetPage);
    Route *sheet = nav.push(sheetPage, "player");
    nav.push(page(), "playlist");

    closeOwnRoute(inner);  // covered: removed in place
    EXPECT_EQ(names(nav), (QStringList{"home", "playlist"}));
    // The route, and below it the inner widget, are still used after the removal, so the navigator
    // must not delete the route or its page within the call.
    EXPECT_FALSE(sheet->isActive());
    EXPECT_EQ(observer.events.last(), QStringLiteral("remove player above home"));

    closeOwnRoute(inner);  // already closed: nothing
    EXPECT_EQ(names(nav), (QStringList{"home", "playlist"}));

    closeOwnRoute(nav.currentRoute()->page());  // on top: popped
    EXPECT_EQ(names(nav), (QStringList{"home"}));
}

// A page that notes, as it is shown, whether its route is the current one.
class RouteProbe : public QWidget {
public:
    bool shownCurrent = false;

protected:
    void showEvent(QShowEvent *event) override {
        // The base class runs first; the route is then looked up while the push is still under
        // way.
        QWidget::showEvent(event);
        const Route *route = Navigator::routeOf(this);
        shownCurrent = route && route->isCurrent();
    }
};

TEST_F(NavigatorTest, APageShownAsItIsPushedIsAlreadyTheCurrentRoute) {
    // Shown before the pushes: a child of a hidden widget gets no show event, and the probe would
    // keep its initial false.
    nav.show();
    for (const char *name : {"first", "second"}) {
        auto *probe = new RouteProbe;
        nav.push(probe, name);
        EXPECT_TRUE(probe->shownCurrent) << name;
    }
}

TEST(ShareOrigin, UnlaidViewPointsAtTheScreenCentre) {
    QWidget hidden;
    const QRect r = shareOrigin(&hidden);
    EXPECT_EQ(r.size(), QSize(1, 1));
    // A widget that was never shown has no useful place on the screen, so a single pixel at the
    // centre stands for it.
    EXPECT_EQ(r.topLeft(), hidden.screen()->geometry().center());

    QWidget shown;
    shown.setGeometry(100, 120, 80, 40);
    shown.show();
    // The expected corner is mapped from the widget, not written as (100, 120), since the window
    // system may place the window elsewhere.
    EXPECT_EQ(shareOrigin(&shown), QRect(shown.mapToGlobal(QPoint(0, 0)), QSize(80, 40)));
}

}  // namespace
}  // namespace quillory
