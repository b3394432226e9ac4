// The runner's menu-bar state: what pushes do, which timer the tray shows,
// its title, tick and activity, and its menus.
#include "menu_bar_controller.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <cmath>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::MenuBarController;

// The label defaults to the upper-cased id, so "a" is labelled "A". Entries of extra go in last
// and replace these defaults, which lets a test set its own label. Without a state or running
// entry the record parses as paused.
QVariantMap timer(const QString &id, QVariantMap extra = {}) {
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("label"), id.toUpper()}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// Each test drives the controller through the menu-bar method channel and then reads the outcome
// straight from the controller. Time comes from the fixture's clock, so delays and running times
// can be checked exactly.
class MenuBarControllerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        controller =
            std::make_unique<MenuBarController>(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
        controller->attach(nullptr);
    }
    // The controller goes before the base class tears down, because it was built with the clock
    // and messengers and must not outlive what the base set up.
    void TearDown() override {
        controller.reset();
        AppTest::TearDown();
    }
    // Waits for the reply, so the controller has handled the push by the time the test reads its
    // state. An error reply surfaces here as an exception, which the unknown-method check relies
    // on.
    QVariant push(const QString &method, const QVariant &arguments = {}) {
        return await(MethodChannel(channels::kMenuBar).invokeMethod(method, arguments));
    }
    // A push replaces the whole list: a timer left out of it is gone for the controller, not
    // unchanged.
    void timers(const QVariantList &list) {
        push(QStringLiteral("setTimers"), QVariantMap{{QStringLiteral("timers"), list}});
    }
    // The anchor is given relative to the clock's present. For a countdown it is the end, so
    // 90'500 leaves 90.5 seconds; for a stopwatch it is the start, so -59'999 means 59.999 seconds
    // have passed. After advancing the clock, the offset must shrink by the same amount to name
    // the same instant.
    QVariantMap running(qint64 anchorOffsetMs, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("state"), QStringLiteral("running"));
        extra.insert(QStringLiteral("anchorEpochMs"), double(clock().nowMs() + anchorOffsetMs));
        return extra;
    }
    QString shownId() const {
        const auto t = controller->shownTimer();
        return t ? t->id : QStringLiteral("none");
    }

    std::unique_ptr<MenuBarController> controller;
};

// A countdown rounds up to whole seconds and other times round down: 90'500 ms reads 1:31 or 1:30.
// So a countdown shows 0:00 only once nothing is left, and 1 ms still reads 0:01. Negative values
// and NaN read as zero. Huge values stop at the largest signed 64-bit count of seconds,
// 9223372036854775807, which is 2562047788015215 hours, 30 minutes and 7 seconds.
TEST(MenuBarFormat, TimesReadAsTheTrayShowsThem) {
    struct Case {
        double ms;
        bool countdown;
        const char *text;
    } cases[] = {{90'500, true, "1:31"},
                 {90'500, false, "1:30"},
                 {5'000, true, "0:05"},
                 {59'999, false, "0:59"},
                 {3'600'000, false, "1:00:00"},
                 {97'389'000, true, "27:03:09"},
                 {1, true, "0:01"},
                 {0, true, "0:00"},
                 {-5'000, true, "0:00"},
                 {std::nan(""), true, "0:00"},
                 {-INFINITY, false, "0:00"},
                 {INFINITY, true, "2562047788015215:30:07"},
                 {1e300, false, "2562047788015215:30:07"}};
    for (const Case &c : cases)
        EXPECT_EQ(MenuBarController::format(c.ms, c.countdown), QString::fromLatin1(c.text)) << c.ms;
}

TEST(MenuBarTimerRecord, MissingFieldsTakeTheirDefaults) {
    const auto plain = MenuBarTimer::fromMap(
        QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("label"), QStringLiteral("Focus")}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, QStringLiteral("Focus"));
    EXPECT_EQ(plain->mode, MenuBarTimerMode::countdown);
    EXPECT_EQ(plain->kind, MenuBarTimerKind::countdown);
    EXPECT_EQ(plain->state, MenuBarTimerState::paused);
    EXPECT_FALSE(plain->anchorEpochMs);
    EXPECT_EQ(plain->frozenMs, 0);
    // With no kind given, the kind follows the mode, and with no state given, a true running flag
    // stands in for it.
    const auto stopwatch =
        MenuBarTimer::fromMap(timer(QStringLiteral("s"), {{QStringLiteral("mode"), QStringLiteral("stopwatch")},
                                                          {QStringLiteral("running"), true}}));
    EXPECT_EQ(stopwatch->kind, MenuBarTimerKind::stopwatch);
    EXPECT_EQ(stopwatch->mode, MenuBarTimerMode::stopwatch);
    EXPECT_EQ(stopwatch->state, MenuBarTimerState::running);
    // An explicit state outranks the running flag, so this one is idle although running is true.
    EXPECT_EQ(MenuBarTimer::fromMap(timer(QStringLiteral("i"), {{QStringLiteral("state"), QStringLiteral("idle")},
                                                                {QStringLiteral("running"), true}}))
                  ->state,
              MenuBarTimerState::idle);
    EXPECT_FALSE(MenuBarTimer::fromMap(QVariantMap{{QStringLiteral("id"), 3}}));
    // A fractional round is cut, not rounded: 2.9 becomes 2.
    EXPECT_EQ(MenuBarTimer::fromMap(timer(QStringLiteral("r"), {{QStringLiteral("round"), 2.9}}))->round, 2);
}

TEST(MenuBarTimerRecord, TheNextChangeComesWithTheNextVisibleSecond) {
    MenuBarTimer t;
    t.state = MenuBarTimerState::running;
    t.anchorEpochMs = 100'000;
    // 90.5 seconds left reads 1:31 and turns to 1:30 when exactly 90 are left, 500 ms from now.
    EXPECT_EQ(runner::msToNextChange(t, 100'000 - 90'500), 500);
    // On an exact second the current reading has just begun, so the wait is a full second and
    // never zero, which would make a timer fire again at once.
    EXPECT_EQ(runner::msToNextChange(t, 100'000 - 3'000), 1000);
    // A countdown that has reached its anchor stays at 0:00, so no further change is due. Infinity
    // stands for that.
    EXPECT_TRUE(std::isinf(runner::msToNextChange(t, 100'000)));
    t.mode = MenuBarTimerMode::stopwatch;
    EXPECT_EQ(runner::msToNextChange(t, 100'000 + 59'999), 1);
    // A stopwatch whose anchor lies 5 ms ahead counts as zero elapsed, giving 1000 and not 1005.
    EXPECT_EQ(runner::msToNextChange(t, 100'000 - 5), 1000);
    t.state = MenuBarTimerState::paused;
    EXPECT_TRUE(std::isinf(runner::msToNextChange(t, 100'000)));
}

// Labels from successive pushes add up, while the direction is taken anew from each push: leaving
// out rtl sets it back to left-to-right. An empty label does not replace the built-in text, so
// quit keeps its default.
TEST_F(MenuBarControllerTest, LabelsMergeAndTheDirectionFollowsTheLastPush) {
    push(QStringLiteral("setLabels"), QVariantMap{{QStringLiteral("openApp"), QStringLiteral("Open")},
                                                  {QStringLiteral("rtl"), true},
                                                  {QStringLiteral("lang"), QStringLiteral("de")},
                                                  {QStringLiteral("quit"), QString()}});
    EXPECT_EQ(controller->text(QStringLiteral("openApp")), QStringLiteral("Open"));
    EXPECT_EQ(controller->text(QStringLiteral("lang")), QStringLiteral("de"));
    EXPECT_EQ(controller->text(QStringLiteral("quit")), QStringLiteral("Quit Quillory"));
    EXPECT_TRUE(controller->rightToLeft());
    push(QStringLiteral("setLabels"), QVariantMap{{QStringLiteral("pause"), QStringLiteral("Pause!")}});
    EXPECT_FALSE(controller->rightToLeft());
    EXPECT_EQ(controller->text(QStringLiteral("openApp")), QStringLiteral("Open"));
    // Method names are matched with their case, so the capital S makes this an unknown method.
    EXPECT_THROW(push(QStringLiteral("SetTimers")), MissingPluginException);
    // setTasks is an accepted method, and its reply carries no value.
    EXPECT_FALSE(push(QStringLiteral("setTasks"), QVariantMap{}).isValid());
}

TEST_F(MenuBarControllerTest, TheTrayShowsTheLatestRunningThenTheChosenThenAPausedOne) {
    timers({timer(QStringLiteral("a"), running(-1000))});
    clock().advance(2000);
    // The anchor of a is the same instant as before, 3 seconds back now that 2 have passed. It was
    // first seen running in the earlier push, so b is the later one.
    timers({timer(QStringLiteral("a"), running(-3000)), timer(QStringLiteral("b"), running(-1000))});
    EXPECT_EQ(shownId(), QStringLiteral("b"));
    controller->onMenuAction(
        {{QStringLiteral("action"), QStringLiteral("showInMenuBar")}, {QStringLiteral("id"), QStringLiteral("a")}});
    EXPECT_EQ(shownId(), QStringLiteral("a"));
    // The user's choice holds while its timer is paused, even with another one running.
    timers({timer(QStringLiteral("a"), {{QStringLiteral("state"), QStringLiteral("paused")}}),
            timer(QStringLiteral("b"), running(-1000))});
    EXPECT_EQ(shownId(), QStringLiteral("a"));
    // An idle timer can't be shown, so the tray falls back to b, but the choice is kept for when a
    // becomes active again.
    timers({timer(QStringLiteral("a"), {{QStringLiteral("state"), QStringLiteral("idle")}}),
            timer(QStringLiteral("b"), running(-1000))});
    EXPECT_EQ(shownId(), QStringLiteral("b"));
    EXPECT_EQ(controller->chosenId(), QStringLiteral("a"));
    // Once the chosen timer is missing from the list, the choice itself is dropped.
    timers({timer(QStringLiteral("b"), running(-1000))});
    EXPECT_FALSE(controller->chosenId());
    // Started in the same push: the first in the list; none running: the first paused.
    timers({timer(QStringLiteral("c"), running(0)), timer(QStringLiteral("d"), running(0))});
    EXPECT_EQ(shownId(), QStringLiteral("c"));
    timers({timer(QStringLiteral("e"), {{QStringLiteral("state"), QStringLiteral("idle")}}), timer(QStringLiteral("f")),
            timer(QStringLiteral("g"))});
    EXPECT_EQ(shownId(), QStringLiteral("f"));
}

TEST_F(MenuBarControllerTest, RunningSinceKeepsTheFirstSightingUntilTheTimerStops) {
    timers({timer(QStringLiteral("a"), running(0))});
    const double first = controller->runningSince().value(QStringLiteral("a"));
    clock().advance(5000);
    timers({timer(QStringLiteral("a"), running(-5000))});
    EXPECT_EQ(controller->runningSince().value(QStringLiteral("a")), first);
    // This record has no state, so it counts as paused, and that is enough to forget the sighting.
    timers({timer(QStringLiteral("a"))});
    EXPECT_FALSE(controller->runningSince().contains(QStringLiteral("a")));
    clock().advance(5000);
    timers({timer(QStringLiteral("a"), running(0))});
    // The clock moved 5000 ms twice, and the value grew by 10: it is kept in seconds, not
    // milliseconds.
    EXPECT_EQ(controller->runningSince().value(QStringLiteral("a")), first + 10);
}

TEST_F(MenuBarControllerTest, TheTitleTicksOncePerVisibleChange) {
    timers({timer(QStringLiteral("a"), running(90'500))});
    EXPECT_EQ(controller->title(), QStringLiteral("1:31"));
    // The next change is 500 ms away and the tick adds 10 ms, so that it lands just past the
    // boundary. At 510 ms there are 89'990 ms left, which reads 1:30; the following change is then
    // 990 ms off, and 10 more make 1000.
    EXPECT_EQ(controller->tickDelayMs(), 510);
    clock().advance(510);
    EXPECT_EQ(controller->title(), QStringLiteral("1:30"));
    EXPECT_EQ(controller->tickDelayMs(), 1000);
    timers({timer(QStringLiteral("a"), running(0))});
    EXPECT_EQ(controller->title(), QStringLiteral("0:00"));
    // -1 means no tick is scheduled, here because the countdown has run out.
    EXPECT_EQ(controller->tickDelayMs(), -1);
    timers({timer(QStringLiteral("s"), running(-59'999, {{QStringLiteral("mode"), QStringLiteral("stopwatch")}}))});
    EXPECT_EQ(controller->title(), QStringLiteral("0:59"));
    EXPECT_EQ(controller->tickDelayMs(), 11);
    clock().advance(11);
    EXPECT_EQ(controller->title(), QStringLiteral("1:00"));
    // Running without an anchor: the frozen time, and no tick.
    timers({timer(QStringLiteral("f"), {{QStringLiteral("running"), true}, {QStringLiteral("frozenMs"), 65'000}})});
    EXPECT_EQ(controller->title(), QStringLiteral("1:05"));
    EXPECT_EQ(controller->tickDelayMs(), -1);
}

TEST_F(MenuBarControllerTest, TagNamesLeadTheTitleAndLongOnesAreCut) {
    // Sixteen characters is the longest tag name shown whole. With a seventeenth, the first 15 are
    // kept and an ellipsis takes the last place, so the result is again 16 long.
    const QString sixteen = QStringLiteral("abcdefghijklmnop");
    timers({timer(QStringLiteral("a"), running(5000, {{QStringLiteral("tagName"), sixteen},
                                                      {QStringLiteral("tagColor"), QStringLiteral(" #1A2b3C ")}}))});
    EXPECT_EQ(controller->title(), sixteen + QStringLiteral(" 0:05"));
    EXPECT_EQ(controller->look().mark, runner::TrayLook::Mark::tag);
    // The colour is read despite the surrounding spaces and mixed case: 1A, 2b and 3C are 26, 43
    // and 60.
    EXPECT_EQ(controller->look().tagColor, QColor(26, 43, 60));
    timers({timer(QStringLiteral("a"), running(5000, {{QStringLiteral("tagName"), sixteen + u'q'},
                                                      {QStringLiteral("tagColor"), QStringLiteral("#12345")}}))});
    EXPECT_EQ(controller->title(), QStringLiteral("abcdefghijklmno… 0:05"));
    EXPECT_FALSE(runner::TrayArt::parseColor(QStringLiteral("#12345")));
    EXPECT_FALSE(runner::TrayArt::parseColor(QStringLiteral("#12345g")));
    // Six characters, but a sign is not a hex digit, though a general number parser would accept
    // it.
    EXPECT_FALSE(runner::TrayArt::parseColor(QStringLiteral("+12345")));
}

TEST_F(MenuBarControllerTest, TheTooltipIsTheTitleThenTheLabelAndTask) {
    EXPECT_EQ(controller->toolTip(), QStringLiteral("Quillory"));
    timers(
        {timer(QStringLiteral("a"), running(5000, {{QStringLiteral("label"), QStringLiteral("Focus")},
                                                   {QStringLiteral("taskTitle"), QStringLiteral("Write report")}}))});
    EXPECT_EQ(controller->toolTip(), QStringLiteral("0:05\nFocus · Write report"));
    timers({timer(QStringLiteral("a"), running(5000, {{QStringLiteral("label"), QStringLiteral("Focus")}}))});
    EXPECT_EQ(controller->toolTip(), QStringLiteral("0:05\nFocus"));
}

TEST_F(MenuBarControllerTest, OnlyACountdownOrAFocusRoundHoldsOffSleep) {
    using Options = runner::ProcessActivity::Options;
    const QVariantMap stopwatch{{QStringLiteral("mode"), QStringLiteral("stopwatch")}};
    timers({timer(QStringLiteral("s"), running(0, stopwatch))});
    EXPECT_EQ(controller->activity().options(), Options::allowSleep);
    // One running countdown is enough to hold off sleep, whatever runs beside it.
    timers({timer(QStringLiteral("s"), running(0, stopwatch)), timer(QStringLiteral("c"), running(60'000))});
    EXPECT_EQ(controller->activity().options(), Options::preventSleep);
    // A pomodoro in its break phase counts as running but lets the machine sleep.
    timers({timer(QStringLiteral("p"), running(60'000, {{QStringLiteral("kind"), QStringLiteral("pomodoro")},
                                                        {QStringLiteral("phaseKey"), QStringLiteral("break")}}))});
    EXPECT_EQ(controller->activity().options(), Options::allowSleep);
    timers({});
    EXPECT_EQ(controller->activity().options(), Options::none);
}

TEST_F(MenuBarControllerTest, WhatKeepsTheAppAliveAndWhatClearEnds) {
    EXPECT_FALSE(controller->keepsAppAlive());
    timers({timer(QStringLiteral("a"))});
    EXPECT_TRUE(controller->keepsAppAlive());  // paused
    timers({timer(QStringLiteral("a"), {{QStringLiteral("state"), QStringLiteral("idle")}})});
    EXPECT_FALSE(controller->keepsAppAlive());
    push(QStringLiteral("setSession"), QVariantMap{{QStringLiteral("signedIn"), true}});
    EXPECT_TRUE(controller->keepsAppAlive());
    // Only a real boolean signs the session in; the text "yes" counts as false.
    push(QStringLiteral("setSession"), QVariantMap{{QStringLiteral("signedIn"), QStringLiteral("yes")}});
    EXPECT_FALSE(controller->keepsAppAlive());
    push(QStringLiteral("setAudio"),
         QVariantMap{{QStringLiteral("visible"), true}, {QStringLiteral("title"), QStringLiteral("Song")}});
    EXPECT_TRUE(controller->keepsAppAlive());
    timers({timer(QStringLiteral("a"), running(60'000))});
    push(QStringLiteral("setLabels"), QVariantMap{{QStringLiteral("openApp"), QStringLiteral("Open")}});
    // Clear drops the timers and the audio item together with the tick and activity that depended
    // on them. Labels survive, as the last check shows.
    push(QStringLiteral("clear"));
    EXPECT_FALSE(controller->keepsAppAlive());
    EXPECT_EQ(controller->audioItem(), nullptr);
    EXPECT_EQ(controller->tickDelayMs(), -1);
    EXPECT_EQ(controller->activity().options(), runner::ProcessActivity::Options::none);
    EXPECT_EQ(controller->title(), QString());
    EXPECT_EQ(controller->text(QStringLiteral("openApp")), QStringLiteral("Open"));
}

TEST_F(MenuBarControllerTest, TheContextMenuListsActiveTimersAndChecksTheShownOne) {
    QMenu menu;
    controller->rebuildContextMenu(menu);
    QStringList titles;
    for (QAction *a : menu.actions()) titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open Quillory"), QStringLiteral("Check for Updates…"),
                                   QStringLiteral("-"), QStringLiteral("Quit Quillory")}));
    timers({timer(QStringLiteral("a"), running(60'000)), timer(QStringLiteral("b")),
            timer(QStringLiteral("c"), {{QStringLiteral("state"), QStringLiteral("idle")}})});
    // The same menu is filled again, so the earlier entries must be replaced. The submenu now sits
    // at index 2, where the separator was, and leaves out the idle timer.
    controller->rebuildContextMenu(menu);
    QMenu *sub = menu.actions().value(2)->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(menu.actions().value(2)->text(), QStringLiteral("Show in Tray"));
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_EQ(sub->actions()[0]->text(), QStringLiteral("A"));
    // No choice was made yet, so the running timer is the shown one and outranks the paused b.
    EXPECT_TRUE(sub->actions()[0]->isChecked());
    EXPECT_FALSE(sub->actions()[1]->isChecked());
    // Triggering an entry makes it the choice, which lets the paused b win over the running a.
    sub->actions()[1]->trigger();
    EXPECT_EQ(shownId(), QStringLiteral("b"));
}

TEST_F(MenuBarControllerTest, AudioMenuCutsLongTitlesAndSendsItsActions) {
    QVariantList sent;
    // Takes the app's end of the channel, so calls the controller makes arrive here and get a
    // reply.
    MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
        .setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
            sent << call.arguments;
            return MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}});
        }));
    QString title;
    for (int i = 1; i <= 45; ++i) title += QChar(u'a' + (i % 26));
    push(QStringLiteral("setAudio"), QVariantMap{{QStringLiteral("visible"), true},
                                                 {QStringLiteral("title"), title},
                                                 {QStringLiteral("playing"), true},
                                                 {QStringLiteral("hasPrevious"), true}});
    ASSERT_NE(controller->audioItem(), nullptr);
    QMenu *menu = controller->audioItem()->contextMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> items = menu->actions();
    // The 45 characters are cut in the middle to 40: 19 from the start, the ellipsis, and 20 from
    // the end. The tooltip keeps the full title.
    EXPECT_EQ(items[0]->text(), title.left(19) + QStringLiteral("…") + title.right(20));
    EXPECT_EQ(controller->audioItem()->toolTip(), title);
    EXPECT_EQ(items[2]->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(items[3]->isEnabled());  // next
    EXPECT_TRUE(items[4]->isEnabled());   // previous
    push(QStringLiteral("setLabels"), QVariantMap{{QStringLiteral("pause"), QStringLiteral("Halt")}});
    // A label push reaches an audio menu already on show. The menu is fetched again here instead
    // of using items, whose actions may no longer be the current ones.
    EXPECT_EQ(controller->audioItem()->contextMenu()->actions()[2]->text(), QStringLiteral("Halt"));
    controller->audioItem()->contextMenu()->actions()[2]->trigger();
    std::optional<QVariantMap> reply;
    controller->sendAction(QStringLiteral("timerPause"), {{QStringLiteral("id"), QStringLiteral("a")}},
                           [&](std::optional<QVariantMap> r) { reply = r; });
    // Calls to the app and their replies arrive asynchronously, so this waits for both actions and
    // for the reply to the second.
    ASSERT_TRUE(waitUntil([&] { return sent.size() == 2 && reply; }));
    EXPECT_EQ(sent[0], QVariant(QVariantMap{{QStringLiteral("action"), QStringLiteral("audioToggle")}}));
    EXPECT_EQ(reply->value(QStringLiteral("ok")), true);
    push(QStringLiteral("setAudio"), QVariantMap{{QStringLiteral("visible"), false}});
    EXPECT_EQ(controller->audioItem(), nullptr);
}

}  // namespace
}  // namespace quillory::test
