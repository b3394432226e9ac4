// The goal service offline: what the local copy restores, how answers of the
// test queue count and notify, and the focus goal it hands the controller.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include "app_context.h"
#include "features/decks/test_sync.service.h"
#include "features/goal/daily_goal.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

class DailyGoalAnswers : public AppTest {
protected:
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0)).toMSecsSinceEpoch()};
    AppContext context{clock};

    // A local copy of a day with the given goals and source.
    void storeCopy(const char *date, const char *goals, const char *source, bool known = true, int cardsDone = 0,
                   bool reached = false) {
        Json day = Json::parse(R"({"parts":3,"streak":{"current":2,"best":4,"broken":false,"had_goal":true}})");
        day["date"] = date;
        day["reached"] = reached;
        day["goals"] = Json::parse(goals);
        day["goals"]["cards"]["value"] = cardsDone;
        Json copy = Json::object();
        copy["today"] = day;
        copy["goals"] = Json::parse(goals);
        copy["known"] = known;
        copy["source"] = source ? Json(source) : Json(nullptr);
        preferences().setString(QLatin1String(DailyGoalService::kTodayKey), QString::fromStdString(copy.dump()));
    }
    void answer(int n) {
        static int card = 0;
        context.testSync().recordAnswer(QStringLiteral("d1"), QStringLiteral("c%1").arg(++card), false, true,
                                        QStringLiteral("run"));
        (void)n;
    }
};

constexpr const char *kBoth = R"({"focus":{"on":true,"target":90},"cards":{"on":true,"target":50}})";
constexpr const char *kCardsOff = R"({"focus":{"on":true,"target":90},"cards":{"on":false,"target":50}})";

TEST_F(DailyGoalAnswers, TheLocalCopyRestoresTheDayAndTheGoalsOnlyWhenKnown) {
    storeCopy("2026-12-15", kBoth, "user", true, 12);
    DailyGoalService goals{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    QSignalSpy changes(&goals, &DailyGoalService::changed);
    test::await(goals.load());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(goals.goals().focus.target, 90);
    EXPECT_EQ(goals.source(), DailyGoalSource::user);
    EXPECT_EQ(goals.live().cards->value, 12);
    EXPECT_EQ(goals.streak().current, 2);

    DailyGoalService unknown{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    storeCopy("2026-12-15", kBoth, nullptr, false);
    test::await(unknown.load());
    ASSERT_TRUE(unknown.storedDay());
    EXPECT_FALSE(unknown.goalsKnown());
    EXPECT_EQ(unknown.goals(), DailyGoals::defaults());

    preferences().setString(QLatin1String(DailyGoalService::kTodayKey), QStringLiteral("{not json"));
    DailyGoalService broken{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    QSignalSpy told(&broken, &DailyGoalService::changed);
    test::await(broken.load());
    EXPECT_FALSE(broken.storedDay());
    EXPECT_EQ(told.size(), 1);  // still armed and told
}

TEST_F(DailyGoalAnswers, YesterdaysRecordIsCarriedAndCardsCountFromTheDayBaseline) {
    storeCopy("2026-12-14", kBoth, "user", true, 40, true);
    DailyGoalService goals{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    test::await(goals.load());
    ASSERT_TRUE(goals.today());
    EXPECT_EQ(goals.today()->date, QStringLiteral("2026-12-15"));
    EXPECT_FALSE(goals.reachedToday());
    EXPECT_EQ(goals.streak().current, 2);  // yesterday was reached
    EXPECT_EQ(goals.live().cards->value, 0);

    QSignalSpy changes(&goals, &DailyGoalService::changed);
    answer(1);
    answer(2);
    EXPECT_EQ(goals.live().cards->value, 2);
    EXPECT_FALSE(goals.live().reached);
    EXPECT_GE(changes.size(), 2);
}

TEST_F(DailyGoalAnswers, WithTheCardsGoalOffAnswersNotifyNobody) {
    storeCopy("2026-12-15", kCardsOff, "user");
    DailyGoalService goals{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    test::await(goals.load());
    QSignalSpy changes(&goals, &DailyGoalService::changed);
    answer(1);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_FALSE(goals.live().cards);
}

TEST_F(DailyGoalAnswers, TheFocusGoalCarriesTheTargetTimerBonusAndServerBase) {
    struct Case {
        const char *goals, *source;
        bool none;
        int bonus;
        bool explicit_;
    };
    for (const Case &c : {Case{R"({"focus":{"on":true,"target":90,"scope":"timer","timer_ugid":"t1"},"cards":{}})",
                               "derived", false, 0, true},
                          Case{kBoth, "user", false, 15, true}, Case{kBoth, "defaults", false, 15, false},
                          Case{R"({"focus":{"on":false},"cards":{"on":true}})", "user", true, 0, true}}) {
        SCOPED_TRACE(c.source);
        storeCopy("2026-12-15", c.goals, c.source);
        DailyGoalService goals{
            DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
            context.testSync()};
        test::await(goals.load());
        const auto focus = goals.focusGoal();
        ASSERT_EQ(!focus, c.none);
        if (!focus) continue;
        EXPECT_EQ(focus->bonusStars, c.bonus);
        EXPECT_EQ(focus->explicit_, c.explicit_);
        EXPECT_EQ(focus->targetSeconds, 90 * 60);
        EXPECT_EQ(focus->localDate, QStringLiteral("2026-12-15"));
    }
    DailyGoalService fresh{
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()};
    preferences().remove(QLatin1String(DailyGoalService::kTodayKey));
    test::await(fresh.load());
    ASSERT_TRUE(fresh.focusGoal());
    EXPECT_EQ(fresh.focusGoal()->targetSeconds, 3600);
    EXPECT_FALSE(fresh.focusGoal()->localDate);
}

}  // namespace
}  // namespace quillory::test
