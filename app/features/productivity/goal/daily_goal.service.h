#pragma once

#include <QDate>
#include <QObject>

namespace quillory {

class AppContext;

// The daily goal and today's progress.
class DailyGoalService : public QObject {
    Q_OBJECT
public:
    explicit DailyGoalService(AppContext &context, QObject *parent = nullptr);

    // From the test-answer queue: answers still queued and answers recorded
    // in this run.
    void answerCountsChanged(int pending, int recorded);
    // The day of the latest answer news.
    QDate lastAnswerDay() const { return _lastAnswerDay; }

Q_SIGNALS:
    void changed();
    // An answer was given or sent: today's progress is worth reading again.
    void progressRefreshRequested();

private:
    AppContext &_context;
    QDate _lastAnswerDay;
    int _pending = 0;
    int _recorded = 0;
};

}  // namespace quillory
