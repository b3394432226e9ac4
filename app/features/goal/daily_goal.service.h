#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "features/common/answer_counts.h"
#include "features/common/sync_runner.h"
#include "features/focus/focus_goals.h"
#include "features/goal/daily_goal.api.h"
#include "features/goal/daily_goal.model.h"
#include "utils/clock_fwd.h"

namespace quillory {

class ApiClient;
class FocusProvider;
class Preferences;
class SessionCleanup;

// One goal's progress now: seconds for minutes, cards for cards.
struct DailyGoalLive {
    DailyGoal goal;
    int value = 0;
    int target = 0;
    bool reached = false;
    double fraction() const;
};

struct DailyGoalLiveDay {
    std::optional<DailyGoalLive> focus;  // none while the goal is off
    std::optional<DailyGoalLive> cards;
    bool reached = false;
    QList<DailyGoalLive> rows() const;
};

enum class GoalMood { happy, sad, sadder };
QString goalMoodName(GoalMood mood);

// The user's two daily goals, the server's record of today and the live
// progress between fetches. Keeps a local copy so the goal shows at once
// after a restart and offline; asks the server at most every 30 s unless
// forced, 2 s after every local midnight and 1.5 s after focus or card
// activity may have moved the server's counts.
class DailyGoalService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinRefreshMs = 30'000;
    static constexpr qint64 kSoonMs = 1'500;
    static constexpr qint64 kAfterMidnightMs = 2'000;
    static constexpr const char *kTodayKey = "daily_goal_today_v1";
    static constexpr const char *kSheetKey = "daily_goal_sheet_v1";

    // What it reads of the core; each outlives the service.
    struct Pieces {
        Clock &clock;
        Preferences &preferences;
        ApiClient &api;
        SessionCleanup &sessionCleanup;
    };

    // `answers` counts the test answers the goal counts; it outlives the service.
    DailyGoalService(Pieces pieces, AnswerCountSource &answers, QObject *parent = nullptr);
    ~DailyGoalService() override;

    // Listens to the focus controller: hands it focusGoal on every change and
    // follows its goal-progress and server-total counters.
    void watchFocus(FocusProvider &focus);

    // The single load of the local copy.
    QCoro::Task<void> load();
    // Today's record when due; never throws.
    QCoro::Task<void> refresh(bool force = false);
    QCoro::Task<void> refreshSource();
    // Fails with DailyGoalRejected or ApiException and then changes nothing.
    QCoro::Task<void> save(DailyGoals goals);
    QCoro::Task<void> markSheetShown(QString day);

    QString todayDate() const;
    std::optional<DailyGoalToday> today() const;
    bool reachedToday() const;
    DailyGoalStreak streak() const;
    bool sheetShownToday() const { return !_sheetDay.isEmpty() && _sheetDay == todayDate(); }
    DailyGoalLiveDay live(std::optional<qint64> nowMs = std::nullopt) const;
    GoalMood mood() const;
    std::optional<FocusUserGoal> focusGoal() const;
    int revision() const { return _refreshCount; }

    // The known goals, else the defaults pair.
    DailyGoals goals() const { return _goals.value_or(DailyGoals::defaults()); }
    bool goalsKnown() const { return _goals.has_value(); }
    DailyGoalSource source() const { return _source; }
    bool sourceKnown() const { return _sourceKnown; }
    // The stored record, not carried.
    const std::optional<DailyGoalToday> &storedDay() const { return _day; }

    void resetForLogout();

    // The fetch loop's rules: bursts of activity wait 1.5 s for the last one
    // and each keeps its own wait, a request during a fetch waits for that
    // fetch alone, and there is no back-off (a failed fetch is logged and the
    // next refresh goes at once).
    static SyncRunner::Settings refreshSettings();

Q_SIGNALS:
    void changed();

private:
    struct Counts {
        int recorded = 0;
        int pending = 0;
    };
    QCoro::Task<void> _refresh();
    // One pass of the fetch loop: the day fetch once signed in.
    QCoro::Task<SyncOutcome> _refreshPass();
    void _refreshLogged(bool force);
    void _refreshSoon();
    void _armMidnight();
    void _store();
    void _loadLocal();
    void _onFocus();
    void _onAnswers(TestAnswerCounts current);
    int _extraCards() const;
    int _extraCardsToday() const;
    bool _signedIn() const;
    TestAnswerCounts _answers() const;

    AnswerCountSource &_testAnswers;
    Clock &_clock;
    Preferences &_preferences;
    SessionCleanup &_sessionCleanup;
    DailyGoalApi _api;
    std::optional<DailyGoals> _goals;
    DailyGoalSource _source = DailyGoalSource::defaults;
    bool _sourceKnown = false;
    std::optional<DailyGoalToday> _day;
    bool _loaded = false;
    std::optional<qint64> _lastRefresh;
    int _refreshCount = 0;
    int _generation = 0;
    QString _sheetDay;
    Counts _refreshBase;
    QString _answersDay;
    Counts _dayBase;
    TestAnswerCounts _lastAnswers;
    QPointer<FocusProvider> _focus;
    QMetaObject::Connection _focusConnection;
    QMetaObject::Connection _goalPush;
    int _goalCounterBase = -1;
    QString _runningShown;
    int _serverCounterBase = -1;
    ClockTimerId _midnight = 0;
    SyncRunner _runner;
    int _cleanupId = 0;
};

}  // namespace quillory
