/*
 * Answers the reports' calendar questions from the planner's provider, translating between the two
 * features' types. Settings wait for the provider to load, while months and texts go straight to
 * its calendar client.
 */
#include "features/planner/planner_reports_calendar.h"

#include "features/common/day_keys.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"

namespace quillory {

QCoro::Task<ReportsCalendarSettings> PlannerReportsCalendar::settings(QString language) {
    co_await _planner.ensureLoaded();
    // The locale's first weekday is the fallback for a language without a week start of its own.
    const PlannerSettings s = _planner.settingsFor(language, days::localeFirstDay(language));
    co_return ReportsCalendarSettings{s.calendar, s.islamicShift, s.weekStart};
}

QCoro::Task<ReportsMonth> PlannerReportsCalendar::monthOf(QString day, QString calendar, int shift) {
    const CalendarMonth m = co_await _planner.calendar().monthOf(day, calendar, shift);
    // Reports need just the bounds of the month, so the rest of the client's answer is dropped.
    co_return ReportsMonth{m.first, m.last};
}

QCoro::Task<ReportsTexts> PlannerReportsCalendar::describe(ReportsTextRequest request) {
    CalendarRequest r;
    r.calendar = request.calendar;
    r.locale = request.locale;
    r.shift = request.shift;
    r.monthOf = request.monthOf;
    r.rangeFrom = request.rangeFrom;
    r.rangeTo = request.rangeTo;
    r.shortOf = request.shortOf;
    r.monthShortOf = request.monthShortOf;
    // One request carries all the texts wanted. `r` lives in this coroutine's frame, so it stays
    // valid until the answer arrives.
    const CalendarText text = co_await _planner.calendar().describe(r);
    co_return ReportsTexts{text.monthTitle, text.rangeTitle, text.shortText, text.monthShort};
}

}  // namespace quillory
