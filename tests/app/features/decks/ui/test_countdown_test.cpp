// The deck's countdown to its next test on the manual clock: the due time,
// the label, the one refresh per due time, and which sheet each half opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include "app_context.h"
#include "features/decks/ui/balance_cards_setting_dialog.h"
#include "features/decks/ui/time_till_test.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;
// One hour in milliseconds, the unit of the clock and of due times; 64 bits wide so that products
// with it stay 64-bit too.
constexpr qint64 kHour = 3600 * 1000;

// Runs three rounds of the event loop, since an event handled in one round may post work that is
// delivered in a later one.
void nextFrames() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The UTC zone makes Qt end the text with Z, so it reads back as the same instant whatever the
// machine's zone; the milliseconds are kept so that countdowns come out exact.
QString utcText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// The pure functions behind the countdown, tested without a window. An interval may be a number or
// a text with spaces around it; anything that is not a whole number reads as 0, which
// effectiveIntervalHours then turns into 24.
TEST(TestCountdownMath, ReadsIntervalsAndDueTimes) {
    struct Case {
        Json value;
        int hours;
    } cases[] = {{Json(18), 18}, {Json("12"), 12}, {Json(" 6 "), 6},  {Json(nullptr), 0},
                 {Json(1.5), 0}, {Json("1.5"), 0}, {Json("soon"), 0}, {Json::array(), 0}};
    for (const Case &c : cases) EXPECT_EQ(TestCountdown::intervalHoursOf(c.value), c.hours) << c.value.dump();

    // Below one hour counts as a day.
    EXPECT_EQ(TestCountdown::effectiveIntervalHours(0), 24);
    EXPECT_EQ(TestCountdown::effectiveIntervalHours(-3), 24);
    // There is no upper limit: 100 hours stay 100 and are not cut to a day or a week.
    EXPECT_EQ(TestCountdown::effectiveIntervalHours(100), 100);

    // With a zone mark the instant is absolute; without one it is local time.
    const qint64 utc = QDateTime(QDate(2026, 3, 29), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_EQ(TestCountdown::dueTimeMs(QStringLiteral("2026-03-29T00:30:00Z"), 24), utc + 24 * kHour);
    // 02:30 at +02:00 is 00:30 UTC, the same instant as above, so just the 12 hours differ.
    EXPECT_EQ(TestCountdown::dueTimeMs(QStringLiteral("2026-03-29T02:30:00.000+02:00"), 12), utc + 12 * kHour);
    const qint64 local = QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::LocalTime).toMSecsSinceEpoch();
    // The interval 0 becomes 24 elapsed hours, not "the same time tomorrow". On this date European
    // zones move their clocks forward, so there the next 00:30 comes after 23 hours, and calendar
    // arithmetic would give another result.
    EXPECT_EQ(TestCountdown::dueTimeMs(QStringLiteral("2026-03-29T00:30:00"), 0), local + 24 * kHour);
    // An empty or unreadable finish gives no due time at all, which is different from one that has
    // passed.
    EXPECT_FALSE(TestCountdown::dueTimeMs(QString(), 24));
    EXPECT_FALSE(TestCountdown::dueTimeMs(QStringLiteral("yesterday"), 24));

    EXPECT_EQ(TestCountdown::remainingText(30'000), QStringLiteral("00:00:30"));
    EXPECT_EQ(TestCountdown::remainingText(100 * kHour), QStringLiteral("100:00:00"));
    // 61'999 ms hold 61 whole seconds, one minute and one second; the remaining 999 ms are
    // dropped, not rounded up.
    EXPECT_EQ(TestCountdown::remainingText(kHour + 61'999), QStringLiteral("01:01:01"));
    // Time past the due point is clamped to zero, so no minus sign can appear.
    EXPECT_EQ(TestCountdown::remainingText(-5), QStringLiteral("00:00:00"));

    // Digits alone are replaced; the colon, the space and the letter stay as they are.
    EXPECT_EQ(_toPersianNumbers(QStringLiteral("12:05 a9")), QStringLiteral("۱۲:۰۵ a۹"));
}

// Shows countdown views in a window with an overlay host. Time comes from the manual clock, so it
// moves just when a test advances it.
class TestCountdownTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The tests compare English labels, so the language is fixed here; the test for Persian
        // digits sets its own.
        context().localeProvider().setLocale(QStringLiteral("en"));
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        overlay = new OverlayHost(window.get());
        window->show();
    }
    void TearDown() override {
        // The views in the window were built with the app's context, so they have to go before the
        // base class takes it down.
        window.reset();
        AppTest::TearDown();
    }

    // Replaces any onRefresh in the inputs with the counter. The window is the view's parent and
    // deletes it, unless a test does so first.
    TimeTillTest *countdown(TimeTillTest::Inputs in) {
        in.onRefresh = [this] { ++refreshes; };
        auto *view = new TimeTillTest(context(), in, window.get());
        view->setGeometry(0, 0, 600, 60);
        view->show();
        return view;
    }
    // A finish `ms` before the clock's present time; a negative value puts it in the future.
    TimeTillTest::Inputs finishedAgo(qint64 ms, int interval = 24) {
        TimeTillTest::Inputs in;
        in.timeLastFinish = utcText(clock().nowMs() - ms);
        in.intervalHours = interval;
        in.boxUgid = QStringLiteral("deck-1");
        return in;
    }
    // Counts all entries of the overlay, so a test has to close one sheet before it can expect 1
    // for the next.
    int sheets() const { return int(overlay->entries().size()); }

    std::unique_ptr<QWidget> window;
    OverlayHost *overlay = nullptr;
    int refreshes = 0;
};

TEST_F(TestCountdownTest, CountsDownThenRefreshesOnceWhenDue) {
    // 23 h 59 min 30 s of the 24 hours have passed, which leaves 30 seconds.
    TimeTillTest *view = countdown(finishedAgo(23 * kHour + 59 * 60'000 + 30'000));
    EXPECT_TRUE(view->remainingTime().isEmpty());  // nothing before the first frame
    nextFrames();
    EXPECT_EQ(view->labelText(), QStringLiteral("00:00:30 to Test"));
    EXPECT_EQ(view->look(), TimeTillTest::Look::Counting);
    EXPECT_EQ(view->pillOpacityTarget(), 1.0);
    clock().advance(10'000);
    EXPECT_EQ(view->remainingTime(), QStringLiteral("00:00:20"));
    // 10 + 20 seconds reach the due time exactly; zero left already counts as ready.
    clock().advance(20'000);
    EXPECT_EQ(view->labelText(), QStringLiteral("Test Ready"));
    EXPECT_EQ(view->look(), TimeTillTest::Look::Ready);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(view->isCounting());
    // Another minute must neither refresh again nor leave a timer running.
    clock().advance(60'000);
    nextFrames();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(clock().pendingTimers(), 0);
}

TEST_F(TestCountdownTest, ADueTimePassedWhileClosedRefreshesOnceAfterTheNextFrame) {
    // 30 hours ago with an interval of 24: due for 6 hours when the view is built.
    TimeTillTest *view = countdown(finishedAgo(30 * kHour));
    // After a single round the view is ready without having armed a timer; the refresh is checked
    // after further rounds.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isTestReady());
    EXPECT_EQ(clock().pendingTimers(), 0);
    nextFrames();
    EXPECT_EQ(refreshes, 1);

    // An unchanged rebuild notifies nothing more; a new interval that has
    // already elapsed once more.
    view->setInputs(view->inputs());
    nextFrames();
    EXPECT_EQ(refreshes, 1);
    TimeTillTest::Inputs in = view->inputs();
    // With 12 hours the due time is a different one, 18 hours back. The single refresh is tied to
    // the due time, so this one is reported as well.
    in.intervalHours = 12;
    view->setInputs(in);
    nextFrames();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(TestCountdownTest, HoursAreNotBoundedAndAFinishInTheFutureGivesMore) {
    TimeTillTest *view = countdown(finishedAgo(0, 100));
    nextFrames();
    EXPECT_EQ(view->remainingTime(), QStringLiteral("100:00:00"));
    // A finish 2 hours ahead plus the interval of 1 hour leaves 3 hours.
    view->setInputs(finishedAgo(-2 * kHour, 1));
    nextFrames();
    EXPECT_EQ(view->remainingTime(), QStringLiteral("03:00:00"));
}

TEST_F(TestCountdownTest, AnUnchangedRebuildKeepsItsTimer) {
    TimeTillTest *view = countdown(finishedAgo(kHour, 2));
    nextFrames();
    ASSERT_TRUE(view->isCounting());
    // Compared again after the rebuild: a larger number would mean that a second timer was started
    // beside the first.
    const int armed = clock().pendingTimers();
    TimeTillTest::Inputs same = view->inputs();
    same.isTestOpen = true;  // other inputs may change
    view->setInputs(same);
    nextFrames();
    EXPECT_TRUE(view->isCounting());
    EXPECT_EQ(clock().pendingTimers(), armed);
    clock().advance(1000);
    // One of the two hours is left, less the second just advanced. The count goes on from the same
    // due time.
    EXPECT_EQ(view->remainingTime(), QStringLiteral("00:59:59"));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(TestCountdownTest, EmptyOrUnreadableTimesShowNothing) {
    TimeTillTest::Inputs in;
    in.boxUgid = QStringLiteral("deck-1");
    TimeTillTest *view = countdown(in);
    nextFrames();
    EXPECT_EQ(view->look(), TimeTillTest::Look::Empty);
    EXPECT_EQ(view->pillOpacityTarget(), 0.0);
    // A text that cannot be read has to behave like the missing one above: no label, no timer and
    // no refresh.
    in.timeLastFinish = QStringLiteral("not a time");
    view->setInputs(in);
    nextFrames();
    EXPECT_TRUE(view->labelText().isEmpty());
    EXPECT_FALSE(view->isCounting());
    EXPECT_EQ(clock().pendingTimers(), 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(TestCountdownTest, ArabicAndPersianShowPersianDigits) {
    for (const char *code : {"fa", "ar"}) {
        context().localeProvider().setLocale(QLatin1String(code));
        TimeTillTest *view = countdown(finishedAgo(23 * kHour + 59 * 60'000 + 30'000));
        nextFrames();
        const QString label = view->labelText();
        EXPECT_TRUE(label.contains(QStringLiteral("۰۰:۰۰:۳۰"))) << label.toStdString();
        // isDigit() is true for Persian digits too, so the limit of 128 picks out the ASCII ones
        // that must not be left.
        for (const QChar c : label) EXPECT_FALSE(c.isDigit() && c.unicode() < 128) << label.toStdString();
        // Removed before the next language, so that just one countdown lives in the window at a
        // time.
        delete view;
    }
}

TEST_F(TestCountdownTest, TheHalvesOpenTheirSheetsAndAnOpenTestLocksTheCount) {
    TimeTillTest::Inputs in = finishedAgo(kHour);
    in.isTestOpen = true;
    TimeTillTest *view = countdown(in);
    nextFrames();
    EXPECT_EQ(view->look(), TimeTillTest::Look::Open);
    // With a test open the left half ignores the click, while the right half below still works.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->leftHalf().center().toPoint());
    EXPECT_EQ(sheets(), 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rightHalf().center().toPoint());
    ASSERT_EQ(sheets(), 1);
    EXPECT_TRUE(qobject_cast<BalanceCardsSettingDialog *>(overlay->entries().first()->content()));
    overlay->entries().first()->close();

    in.isTestOpen = false;
    // The same view gets the unlocked state, so the lock must follow new inputs and not just those
    // at construction.
    view->setInputs(in);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->leftHalf().center().toPoint());
    ASSERT_EQ(sheets(), 1);
    auto *sheet = qobject_cast<TestIntervalSettings *>(overlay->entries().first()->content());
    ASSERT_TRUE(sheet);
    // The sheet starts from the view's interval, which finishedAgo set to 24.
    EXPECT_EQ(sheet->selectedInterval(), 24);
}

// Each half is reached by Tab and opens its sheet on Enter, Return or Space,
// as a tap does; while a test is open the left half is skipped.
TEST_F(TestCountdownTest, TheKeyboardReachesEachHalfAndOpensItsSheet) {
    // Focus and Tab handling need an active window, so the test stops here if it does not become
    // one.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TimeTillTest::Inputs in = finishedAgo(kHour);
    TimeTillTest *view = countdown(in);
    nextFrames();
    auto *left = view->findChild<QWidget *>(QStringLiteral("testCountdownInterval"));
    auto *right = view->findChild<QWidget *>(QStringLiteral("testCountdownSettings"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The halves are in fractional coordinates; the widgets that take the focus cover the smallest
    // whole-pixel rectangle around them.
    EXPECT_EQ(left->geometry(), view->leftHalf().toAlignedRect());
    EXPECT_EQ(right->geometry(), view->rightHalf().toAlignedRect());
    const struct {
        Qt::Key key;
        // Enter on the number pad arrives with the keypad modifier, so a check for no modifiers at
        // all would miss it.
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, {}}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key);
        // Focus goes back to the window first, so that one Tab always lands on the left half,
        // whatever the last round left focused.
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), left);
        QTest::keyClick(left, k.key, k.modifiers);
        ASSERT_EQ(sheets(), 1);
        EXPECT_TRUE(qobject_cast<TestIntervalSettings *>(overlay->entries().first()->content()));
        overlay->entries().first()->close();
        // Lets the closing finish, so that the next sheet is the only entry and the focus is free
        // to move again.
        QCoreApplication::processEvents();
        ASSERT_EQ(sheets(), 0);
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        // The second Tab goes to the widget focused by the first, the left half, and moves on from
        // there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), right);
        QTest::keyClick(right, k.key, k.modifiers);
        ASSERT_EQ(sheets(), 1);
        EXPECT_TRUE(qobject_cast<BalanceCardsSettingDialog *>(overlay->entries().first()->content()));
        overlay->entries().first()->close();
        QCoreApplication::processEvents();
    }
    // Other keys do nothing.
    right->setFocus();
    QTest::keyClick(right, Qt::Key_A);
    EXPECT_EQ(sheets(), 0);

    in.isTestOpen = true;
    view->setInputs(in);
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), right) << "the locked half takes no focus";
    // Nothing to count: no zone at all.
    view->setInputs(TimeTillTest::Inputs{});
    nextFrames();
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
}

}  // namespace
}  // namespace quillory::test
