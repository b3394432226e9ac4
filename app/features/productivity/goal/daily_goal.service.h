#pragma once

#include <QDate>
#include <QObject>
#include <optional>

#include "features/productivity/focus/focus_goals.h"

namespace quillory {

class AppContext;

// Today's count of days in a row with the goal met.
struct GoalStreak {
    int current = 0;
};

// The daily goal and today's progress. Until the goal screens bring the
// user's own settings and the server's day record, the focus goal is the
// built-in default: 60 minutes over all timers, derived (no bonus).
class DailyGoalService : public QObject {
    Q_OBJECT
public:
    explicit DailyGoalService(AppContext &context, QObject *parent = nullptr);

    static constexpr int kDefaultFocusMinutes = 60;

    // Null when the focus goal is switched off.
    std::optional<FocusUserGoal> focusGoal() const;
    GoalStreak streak() const { return {}; }
    int revision() const { return _revision; }

    // Follows the focus controller's goal counters.
    void watchFocus();

    // From the test-answer queue: answers still queued and answers recorded
    // in this run.
    void answerCountsChanged(int pending, int recorded);
    // The day of the latest answer news.
    QDate lastAnswerDay() const { return _lastAnswerDay; }

    // The daily card goal: on until the goal settings say otherwise; once
    // today's is reached, further answers ask for no refresh until the day
    // turns.
    bool cardGoalEnabled() const { return _cardGoalEnabled; }
    void setCardGoalEnabled(bool enabled) { _cardGoalEnabled = enabled; }
    void setCardGoalReachedOn(QDate day) { _cardGoalReachedOn = day; }
    bool cardGoalReachedToday() const;

Q_SIGNALS:
    void changed();
    // The server's figure should be fetched again soon (a focus session
    // filed, an answer given or sent).
    void refreshWanted();

private:
    void focusChanged();

    AppContext &_context;
    int _revision = 0;
    int _seenRefreshEpoch = 0;
    int _seenGoalRevision = 0;
    bool _watching = false;
    QDate _lastAnswerDay;
    int _pending = 0;
    int _recorded = 0;
    bool _cardGoalEnabled = true;
    QDate _cardGoalReachedOn;
};

}  // namespace quillory
