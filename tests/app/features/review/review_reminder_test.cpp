// The end-of-week review alert: when it is planned, its id, the reviewed
// weeks kept on this device, the reminder's checks over a fake focus
// controller, and opening a tapped alert's week.
#include "features/review/review_reminder.h"

#include <gtest/gtest.h>

#include "app_context.h"
#include "features/planner/planner_module.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

constexpr const char *kWeek = "2026-05-25";  // a Monday; its seventh day is 2026-05-31

// Times in May 2026 are built in the machine's own zone, as the alert is planned for a local hour.
// Fixed UTC numbers would make the tests depend on where they run.
qint64 localMs(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

// Both limits are strict. Exactly 18,000 seconds plans nothing and one more second does; one
// millisecond before the alert's time still plans it, but that very moment does not. A reviewed
// week gets no alert however long its focus.
TEST(ReviewReminderRulesTest, AnAlertNeedsMoreThanFiveHoursAnUnreviewedWeekAndATimeStillAhead) {
    const qint64 six = localMs(31, 18);
    EXPECT_EQ(reviewReminderTime(kWeek).toMSecsSinceEpoch(), six);
    const struct {
        qint64 seconds, nowMs;
        bool reviewed, planned;
    } cases[] = {
        {18'000, localMs(29, 9), false, false}, {18'001, localMs(29, 9), false, true},
        {18'001, six - 1, false, true},         {18'001, six, false, false},
        {18'001, six + 60'000, false, false},   {90'000, localMs(29, 9), true, false},
    };
    for (const auto &c : cases) {
        const auto alert = planReviewReminder("Body", c.seconds, c.nowMs, c.reviewed, "How was your week?", kWeek);
        ASSERT_EQ(alert.has_value(), c.planned) << c.seconds << " at " << c.nowMs;
        if (!alert) continue;
        // The id joins the week's first day and the firing time. The week must be readable from it
        // again, since a tapped alert is resolved by its id.
        EXPECT_EQ(alert->id, QStringLiteral("review-2026-05-25_") + QString::number(six));
        EXPECT_EQ(alert->fireAtMs, six);
        EXPECT_EQ(alert->title, "How was your week?");
        EXPECT_EQ(alert->body, "Body");
        EXPECT_EQ(alert->kind, FocusAlertKind::goal);
        EXPECT_FALSE(alert->endsFocus);
        EXPECT_EQ(reviewWeekOfAlert(alert->id), QString(kWeek)) << "the id gives its week back";
    }
    // The prefix and a real date are required, while the time after the underscore may be missing.
    // A bare date with a time is refused, so alerts of other kinds cannot open a review.
    const struct {
        std::optional<QString> id;
        std::optional<QString> week;
    } ids[] = {
        {std::nullopt, std::nullopt},
        {"review-2026-13-01_1780243200000", std::nullopt},
        {"review-", std::nullopt},
        {"focus-end-timer-1_1780243200000", std::nullopt},
        {"2026-05-25_1780243200000", std::nullopt},
        {"review-2026-05-25", QString(kWeek)},
    };
    for (const auto &c : ids) EXPECT_EQ(reviewWeekOfAlert(c.id), c.week) << c.id.value_or("none").toStdString();
}

class ReviewStateStoreTest : public AppTest {};

TEST_F(ReviewStateStoreTest, TheLatestTwelveWeeksAreKeptOnceEachAndBadEntriesDropped) {
    ReviewStateStore store(preferences());
    EXPECT_TRUE(store.reviewedWeeks().isEmpty());
    preferences().setString(ReviewStateStore::kKey, "{not json");
    EXPECT_TRUE(store.reviewedWeeks().isEmpty());
    // The 30th of February, a number and a word are skipped one by one, and the valid week among
    // them survives.
    preferences().setString(ReviewStateStore::kKey, R"({"reviewed": ["2026-02-30", 7, "2025-12-29", "soon"]})");
    EXPECT_EQ(store.reviewedWeeks(), QSet<QString>{"2025-12-29"});

    // Thirteen weeks run from 2026-01-05 to 2026-03-30. With the stored 2025-12-29 that makes
    // fourteen, so the two oldest must go to leave twelve.
    QString week = "2026-01-05";
    for (int i = 0; i < 13; ++i, week = QDate::fromString(week, Qt::ISODate).addDays(7).toString(Qt::ISODate))
        store.markReviewed(week);
    // This week was already the last one marked in the loop. Marking it again must neither store
    // it twice nor push out another week.
    store.markReviewed("2026-03-30");
    const QSet<QString> kept = store.reviewedWeeks();
    EXPECT_EQ(kept.size(), 12);
    EXPECT_FALSE(kept.contains("2025-12-29"));
    EXPECT_FALSE(kept.contains("2026-01-05"));
    EXPECT_TRUE(kept.contains("2026-03-30"));
    EXPECT_EQ(preferences().getString(ReviewStateStore::kKey).count("2026-03-30"), 1);
    // Bad entries are gone from the stored text as well, not just skipped when it is read.
    EXPECT_FALSE(preferences().getString(ReviewStateStore::kKey).contains("2026-02-30"));
}

// The reminder over a focus controller of the test's own.
class ReviewReminderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The clock moves by a difference, so the current time is subtracted to land on the wanted
        // moment.
        clock().jump(localMs(29, 9) - clock().nowMs());  // Friday, the week's fifth day
    }
    // The callbacks read the fixture's fields at each call, so a test can change the focus, the
    // week's start or the texts after the reminder is built. They point to the fixture, so the
    // reminder must be gone before it.
    std::unique_ptr<ReviewReminder> make(bool ownerShown = true) {
        ReviewReminder::Focus focus;
        focus.initialize = []() -> QCoro::Task<void> { co_return; };
        focus.seconds = [this](QString from, QString to, bool refresh) -> QCoro::Task<qint64> {
            asked.append(from + ".." + to + (refresh ? " refresh" : ""));
            const qint64 answer = seconds;
            co_return answer;
        };
        focus.counters = [this] { return counters; };
        focus.setAlerts = [this](QList<FocusAlertSpec> alerts) { handed.append(alerts); };
        // The callback is kept and no real connection is made; a test plays the controller by
        // calling changed() itself.
        focus.listen = [this](QObject *, std::function<void()> fn) {
            changed = std::move(fn);
            return QMetaObject::Connection();
        };
        // The owner can be missing from the start through ownerShown, or go away later through
        // shown, which is read on each call.
        auto texts = [this, ownerShown]() -> std::optional<ReviewReminder::Texts> {
            if (!ownerShown || !shown) return std::nullopt;
            return ReviewReminder::Texts{"How was your week?",
                                         [](qint64 s) { return QStringLiteral("You focused %1 s").arg(s); }};
        };
        auto weekStart = [this]() -> QCoro::Task<int> {
            const int day = firstWeekday;
            co_return day;
        };
        return std::make_unique<ReviewReminder>(std::move(focus), preferences(), clock(), texts, weekStart);
    }
    // Reads the last list handed over, so at least one must exist; the tests assert the count
    // first.
    QStringList idsHanded() const {
        QStringList ids;
        for (const FocusAlertSpec &a : handed.last()) ids << a.id;
        return ids;
    }
    // This is 18,480 seconds, 480 above the five hours an alert needs.
    qint64 seconds = 5 * 3600 + 8 * 60;
    std::array<int, 3> counters{0, 0, 0};
    int firstWeekday = 1;
    bool shown = true;
    QStringList asked;
    QList<QList<FocusAlertSpec>> handed;
    std::function<void()> changed;
};

TEST_F(ReviewReminderTest, AWeekOfFiveHoursEightMinutesGetsOneAlertUntilItIsReviewed) {
    auto reminder = make();
    reminder->start();
    // The fakes finish without suspending, so the first check is already done when start()
    // returns.
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(idsHanded(), QStringList{"review-2026-05-25_" + QString::number(localMs(31, 18))});
    EXPECT_EQ(handed.last()[0].body, "You focused 18480 s");
    EXPECT_EQ(asked, QStringList{"2026-05-25..2026-05-31 refresh"});

    await(reminder->markReviewed(kWeek));
    // Alerts are handed over as a complete list, so an empty one is what withdraws the earlier
    // alert.
    EXPECT_TRUE(handed.last().isEmpty()) << "withdrawn at once";
    EXPECT_EQ(asked.last(), "2026-05-25..2026-05-31") << "the statistics are fetched at most every 10 minutes";
    EXPECT_TRUE(ReviewStateStore(preferences()).reviewedWeeks().contains(kWeek));
}

TEST_F(ReviewReminderTest, FocusChangesAndAMovedWeekStartLeadToOneCheckThreeSecondsLater) {
    auto reminder = make();
    reminder->start();
    ASSERT_EQ(handed.size(), 1);
    changed();  // the counters are first seen
    changed();
    // The new start is set after the poke and still counts, because the week is worked out when
    // the check runs.
    firstWeekday = 0;  // the week now starts on Sunday 2026-05-24
    clock().advance(ReviewReminder::kPokeDelayMs - 1);
    EXPECT_EQ(handed.size(), 1);
    // The counters are unchanged, so this must not restart the delay. If it did, the check would
    // not come one millisecond later.
    changed();  // nothing new: no further poke
    clock().advance(1);
    ASSERT_EQ(handed.size(), 2);
    // The week from Sunday the 24th has Saturday the 30th as its seventh day, so the alert moves a
    // day earlier along with its id.
    EXPECT_EQ(idsHanded(), QStringList{"review-2026-05-24_" + QString::number(localMs(30, 18))});

    counters[1] = 1;  // a session was deleted
    // Exactly five hours is not enough, so the check after the deletion hands over an empty list.
    seconds = 18'000;
    changed();
    clock().advance(ReviewReminder::kPokeDelayMs);
    ASSERT_EQ(handed.size(), 3);
    EXPECT_TRUE(handed.last().isEmpty());
}

TEST_F(ReviewReminderTest, ADisposedReminderOrOneWhoseOwnerIsGoneChangesNothing) {
    auto reminder = make();
    reminder->start();
    ASSERT_EQ(handed.size(), 1);
    // A check is pending when the reminder is disposed. Neither the delay running out nor a direct
    // call to check() may hand anything over afterwards.
    reminder->poke();
    reminder->dispose();
    clock().advance(ReviewReminder::kPokeDelayMs * 2);
    await(reminder->check());
    EXPECT_EQ(handed.size(), 1);

    shown = false;
    auto orphan = make();
    orphan->start();
    EXPECT_EQ(handed.size(), 1) << "no texts: the owner is gone";

    // The planner hands the home screen's reminder to the reviews it opens,
    // and forgets it when it goes.
    PlannerModule &planner = context().planner();
    planner.setReviewReminder(orphan.get());
    EXPECT_EQ(planner.reviewReminder(), orphan.get());
    // The planner does not own the reminder. Once it is destroyed the planner must return null, or
    // a review opened later would get a dangling pointer.
    orphan.reset();
    EXPECT_EQ(planner.reviewReminder(), nullptr);
}

TEST_F(ReviewReminderTest, ATappedAlertOpensItsWeekOnceAndNothingWhileSignedOut) {
    ReviewTapOpener opener;
    std::optional<QString> tap = "review-2026-05-25_" + QString::number(localMs(31, 18));
    // Taking the tap clears it, so the test has to set a new one before each further attempt.
    auto takeTap = [&]() -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> taken = tap;
        tap.reset();
        co_return taken;
    };
    bool signedIn = false;
    QStringList opened;
    std::unique_ptr<AsyncEvent> closed;
    // The task stays open until closed fires, just as a review screen stays until the user leaves
    // it.
    auto open = [&](QString week) -> QCoro::Task<void> {
        opened << week;
        co_await waitForSignal(closed.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    };
    await(opener.take(
        takeTap, [&] { return signedIn; }, open));
    EXPECT_TRUE(opened.isEmpty()) << "signed out";

    signedIn = true;
    tap = "review-2026-05-25_1";
    // The event must exist before the week is opened, because open() waits on it.
    closed = std::make_unique<AsyncEvent>();
    // Awaiting this call would block the test, since it ends when the screen closes and that is
    // fired further down.
    detach(opener.take(
               takeTap, [&] { return signedIn; }, open),
           closed.get(), "test");
    EXPECT_TRUE(opener.showing());
    tap = "review-2026-05-25_1";
    await(opener.take(
        takeTap, [&] { return signedIn; }, open));
    EXPECT_EQ(opened, QStringList{kWeek}) << "one screen at a time";
    closed->fire();
    // The opener may need the event loop to notice the closing. The limit of 100 rounds turns a
    // screen that stays open into a failed check rather than a hang.
    for (int i = 0; i < 100 && opener.showing(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(opener.showing());
    // An alert of another kind is taken without opening a review, even though no screen is in the
    // way now.
    tap = "focus-timer-1_1";
    await(opener.take(
        takeTap, [&] { return signedIn; }, open));
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace quillory::test
