#include "features/planner/ui/planner_review.h"

#include <QPointer>

#include "features/common/day_keys.h"
#include "features/common/sync_errors.h"
#include "features/focus/focus.provider.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_views.h"

namespace quillory {

ReviewScreenArgs plannerReviewArgs(PlannerModule &app, const PlannerSettings &settings, const TodoPalette &palette,
                                   const QString &language, const QString &today, const QString &weekStart) {
    PlannerProvider &planner = app.plannerProvider();
    FocusProvider *focus = &app.focus().focusProvider();
    ReviewScreenArgs args;
    args.weekStartDay = settings.weekStart;
    args.todo = &app.todo();
    // The module is captured by reference, so it has to outlive the arguments.
    args.reminder = [&app] { return app.reviewReminder(); };
    QPointer<PlannerProvider> planned(&planner);
    args.decisionChanged = [planned] {
        if (planned) planned->decisionChanged();
    };
    args.request = [](QString path, QString method, std::optional<Json> body) {
        return silentApiCall(std::move(path), std::move(method), std::move(body));
    };
    args.weekStart = weekStart;
    // Derived from today, whereas `weekStart` is the week the caller asked for; the two differ
    // when the review opens on another week.
    args.thisWeek = days::startOfWeek(today, settings.weekStart);
    args.today = today;
    args.language = language;
    args.palette = palette;
    QPointer<PlannerProvider> p(&planner);
    const QString calendar = settings.calendar;
    const int shift = settings.islamicShift;
    // Calendar name and shift are fixed at the call, so a settings change needs new arguments.
    // Only the month's first and last day are passed on.
    args.calendar.monthOf = [p, calendar, shift](QString day) -> QCoro::Task<ReviewMonth> {
        if (!p) throw std::runtime_error("the planner is gone");
        const CalendarMonth month = co_await p->calendar().monthOf(day, calendar, shift);
        ReviewMonth out;
        out.first = month.first;
        out.last = month.last;
        co_return out;
    };
    // One request covers the whole list of month starts, and the reply's map is returned as it
    // came.
    args.calendar.shortLabels = [p, calendar, shift,
                                 language](QStringList firsts) -> QCoro::Task<QHash<QString, QString>> {
        if (!p) throw std::runtime_error("the planner is gone");
        CalendarRequest request;
        request.calendar = calendar;
        request.locale = language;
        request.shift = shift;
        request.monthShortOf = firsts;
        request.longYear = false;
        const CalendarText text = co_await p->calendar().describe(request);
        co_return text.monthShort;
    };
    // A reply without a title gives an empty string, not an error. `request` is a local of the
    // coroutine, so it stays alive while the reply is awaited.
    args.calendar.title = [p, calendar, shift, language](QString first) -> QCoro::Task<QString> {
        if (!p) throw std::runtime_error("the planner is gone");
        CalendarRequest request;
        request.calendar = calendar;
        request.locale = language;
        request.shift = shift;
        request.monthOf = first;
        const CalendarText text = co_await p->calendar().describe(request);
        co_return text.monthTitle.value_or(QString());
    };
    args.calendar.rangeTitle = [p, calendar, shift, language](QString from, QString to) -> QCoro::Task<QString> {
        if (!p) throw std::runtime_error("the planner is gone");
        CalendarRequest request;
        request.calendar = calendar;
        request.locale = language;
        request.shift = shift;
        request.rangeFrom = from;
        request.rangeTo = to;
        request.longYear = false;
        const CalendarText text = co_await p->calendar().describe(request);
        co_return text.rangeTitle.value_or(QString());
    };
    // The full settings are captured here because plannerLongDay takes them whole.
    args.calendar.longDay = [p, settings, language](QString day, QString reference) -> QCoro::Task<QString> {
        if (!p) throw std::runtime_error("the planner is gone");
        co_return co_await plannerLongDay(p->calendar(), day, reference, settings, language);
    };
    QPointer<FocusProvider> f(focus);
    // Days come in the order of the stats and with no gaps filled: a date missing from the stats
    // is missing here too.
    args.daySeconds = [f](QString from, QString to) -> QCoro::Task<QList<ReviewDay>> {
        if (!f) throw std::runtime_error("the focus controller is gone");
        const FocusStats stats = co_await f->loadStats(from, to);
        QList<ReviewDay> out;
        for (const FocusStatsDay &d : stats.days) out.append(ReviewDay{d.date, d.focusSeconds});
        co_return out;
    };
    return args;
}

WeekPlanArgs plannerWeekPlanArgs(PlannerModule &app, ReviewApi api, const PlannerSettings &settings,
                                 const TodoPalette &palette, const QString &language, const QString &today,
                                 const QString &weekStart, int goalDays) {
    const ReviewScreenArgs review = plannerReviewArgs(app, settings, palette, language, today, weekStart);
    WeekPlanArgs args;
    args.api = std::move(api);
    args.week = weekStart;
    args.goalDays = goalDays;
    args.today = today;
    args.language = language;
    args.palette = palette;
    args.calendar = review.calendar;
    args.todo = review.todo;
    return args;
}

}  // namespace quillory
