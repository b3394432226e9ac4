/*
 * Presents a borrowed PlannerProvider as a ReportsCalendar, so the reports need not know the
 * planner's types.
 */
#pragma once

#include "features/reports/reports_range.h"

namespace quillory {

class PlannerProvider;

// The reports' calendar: the planner's settings, months and texts.
class PlannerReportsCalendar : public ReportsCalendar {
public:
    explicit PlannerReportsCalendar(PlannerProvider &planner) : _planner(planner) {}
    QCoro::Task<ReportsCalendarSettings> settings(QString language) override;
    QCoro::Task<ReportsMonth> monthOf(QString day, QString calendar, int shift) override;
    QCoro::Task<ReportsTexts> describe(ReportsTextRequest request) override;

private:
    // Not owned; it must outlive this object and any task still running on it.
    PlannerProvider &_planner;
};

}  // namespace quillory
