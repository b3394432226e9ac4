#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "features/review/review.model.h"

namespace quillory {

// The weekly review's service calls, through the request function it is
// given; it holds nothing else, so every user makes its own.
class ReviewApi {
public:
    // path, method, body → the decoded reply; throws the client's error.
    using Request = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;

    explicit ReviewApi(Request request);

    QCoro::Task<WeekBundle> week(QString start, QString today) const;
    // A week the service has locked gives its stored review back.
    QCoro::Task<WeekReview> save(QString start, QStringList negatives, QStringList positives, QString today) const;
    // An empty decision clears it.
    QCoro::Task<WeekReview> saveDecision(QString start, QString decision, QString today) const;
    QCoro::Task<std::optional<WeekDecision>> decision(QString start, QString today) const;
    QCoro::Task<void> hideDecision(QString start, QString today) const;
    // Newest first, the week of `start` first.
    QCoro::Task<QList<ReviewHistoryWeek>> history(QString start, QString today, int weeks = 26) const;
    QCoro::Task<CoachResult> feedback(QString start, QString lang, QStringList negatives, QStringList positives,
                                      QString today) const;
    QCoro::Task<PlanSuggestResult> suggestPlan(QString start, QString lang, QString reviewStart, QString today) const;
    QCoro::Task<PlanUsage> planUsage() const;

private:
    Request _request;
};

}  // namespace quillory
