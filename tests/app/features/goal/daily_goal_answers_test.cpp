// The daily goal's side of the test-answer queue: which count changes ask for
// a refresh of today's progress, with the card goal off, and once today's goal
// is reached (until the day turns).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include "app_context.h"
#include "features/productivity/goal/daily_goal.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

class DailyGoalAnswers : public AppTest {
protected:
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0)).toMSecsSinceEpoch()};
    AppContext context{clock};
    DailyGoalService goals{context};
};

TEST_F(DailyGoalAnswers, AnswersGivenOrSentAskForARefreshUnlessTodaysGoalIsReached) {
    QSignalSpy refreshes(&goals, &DailyGoalService::refreshWanted);
    QSignalSpy changes(&goals, &DailyGoalService::changed);
    struct Step {
        const char *what;
        int pending, recorded;
        bool refresh;
    };
    for (const Step &s :
         {Step{"an answer given", 1, 1, true}, Step{"another", 2, 2, true}, Step{"one sent", 1, 2, true},
          Step{"the same counts", 1, 2, false}, Step{"a new run's count drops", 1, 0, false}}) {
        SCOPED_TRACE(s.what);
        const qsizetype before = refreshes.size();
        goals.answerCountsChanged(s.pending, s.recorded);
        EXPECT_EQ(refreshes.size() - before, s.refresh ? 1 : 0);
    }
    EXPECT_EQ(changes.size(), 5);
    EXPECT_EQ(goals.lastAnswerDay(), QDate(2026, 12, 15));

    // Reached today: listeners still hear, no refresh is asked for.
    goals.setCardGoalReachedOn(QDate(2026, 12, 15));
    goals.answerCountsChanged(2, 1);
    EXPECT_EQ(refreshes.size(), 3);
    EXPECT_EQ(changes.size(), 6);
    // The next day the goal is open again.
    clock.jump(24 * 3600 * 1000);
    EXPECT_FALSE(goals.cardGoalReachedToday());
    goals.answerCountsChanged(3, 2);
    EXPECT_EQ(refreshes.size(), 4);

    // With the card goal off nothing is told, but the day is still noted.
    goals.setCardGoalEnabled(false);
    clock.jump(24 * 3600 * 1000);
    goals.answerCountsChanged(4, 3);
    EXPECT_EQ(refreshes.size(), 4);
    EXPECT_EQ(changes.size(), 7);
    EXPECT_EQ(goals.lastAnswerDay(), QDate(2026, 12, 17));
}

}  // namespace
}  // namespace quillory::test
