#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "features/reports/ui/reports_view.h"
#include "features/review/review_reminder.h"

namespace quillory {

class Core;
class FocusModule;
class GoalModule;
class PlannerProvider;
class ReviewReminder;
class TodoModule;

// The planner's state object; it fills slots of the focus and todo views
// and shows the day's goal.
class PlannerModule {
public:
    PlannerModule(Core &core, FocusModule &focus, GoalModule &goal, TodoModule &todo);
    ~PlannerModule();
    PlannerModule(const PlannerModule &) = delete;
    PlannerModule &operator=(const PlannerModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator FocusModule &() { return focus(); }
    operator GoalModule &() { return goal(); }
    operator TodoModule &() { return todo(); }
    FocusModule &focus() { return _focus; }
    GoalModule &goal() { return _goal; }
    TodoModule &todo() { return _todo; }

    PlannerProvider &plannerProvider();
    // What the reports are shown with, in the planner's calendar.
    ReportsDeps reportsDeps();
    // The home screen's end-of-week reminder while it lives; every review
    // opened from here tells it when a week is reviewed.
    void setReviewReminder(ReviewReminder *reminder) { _reviewReminder = reminder; }
    ReviewReminder *reviewReminder() const { return _reviewReminder.data(); }

private:
    QCoro::Task<void> _openReview(QPointer<QWidget> from, QString weekStart);
    QCoro::Task<std::optional<QString>> _openHistory(QPointer<QWidget> from, QString thisWeek);

    Core &_core;
    FocusModule &_focus;
    GoalModule &_goal;
    TodoModule &_todo;
    PlannerProvider *_plannerProvider = nullptr;
    std::unique_ptr<ReportsCalendar> _reportsCalendar;
    QPointer<ReviewReminder> _reviewReminder;
};

}  // namespace quillory
