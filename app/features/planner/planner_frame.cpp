/*
 * Lays out one screenful of the planner and fills it with calendar texts. _layout works out the
 * days and the matching CalendarRequest without touching the calendar, and finishPlannerFrame adds
 * the texts that answer it. buildPlannerFrame awaits the calendar between these steps, while
 * peekPlannerFrame reads only its caches; sharing _layout keeps their requests equal for equal
 * arguments. plannerStep moves the anchor, and the short-day functions follow the same pair of
 * awaiting and peeking.
 */
#include "features/planner/planner_frame.h"

#include "features/common/day_keys.h"

namespace quillory {

bool PlannerFrame::inMonth(const QString &day) const {
    // Day and week frames carry no month, so every day counts as inside. Day keys compare as plain
    // text, which is also their order in time.
    if (!month) return true;
    return month->first <= day && day <= month->last;
}

QStringList PlannerFrame::days() const {
    return days::daysBetween(from, to);
}

PlannerLayoutStep _layout(PlannerView view, const QString &anchor, const QString &today,
                          const PlannerSettings &settings, const QString &language,
                          const std::optional<CalendarMonth> &month) {
    PlannerLayoutStep step;
    PlannerFrame &frame = step.frame;
    frame.view = view;
    frame.anchor = anchor;
    // The week is filled for every view, so a day frame also spans its whole week from `from` to
    // `to`.
    frame.week = days::weekDays(anchor, settings.weekStart);
    frame.from = frame.week.first();
    frame.to = frame.week.last();
    frame.month = month;
    if (month) {
        // Widens the month to whole weeks. With weeks starting on Monday, May 2024 (Wednesday the
        // 1st to Friday the 31st) runs from 2024-04-29 to 2024-06-02: 35 days, five rows.
        frame.from = days::startOfWeek(month->first, settings.weekStart);
        frame.to = days::addDays(days::startOfWeek(month->last, settings.weekStart), 6);
        const QStringList all = days::daysBetween(frame.from, frame.to);
        for (qsizetype i = 0; i + 7 <= all.size(); i += 7) frame.rows << all.mid(i, 7);
    }

    CalendarRequest &request = step.request;
    request.calendar = settings.calendar;
    request.second = settings.shownSecond();
    request.shift = settings.islamicShift;
    request.locale = language;
    request.days = days::daysBetween(frame.from, frame.to);
    // Each view sets its own request fields here, and finishPlannerFrame picks the title by the
    // same view. A new view needs a branch in both places.
    if (month) request.monthOf = month->first;
    if (view == PlannerView::week) {
        request.rangeFrom = frame.week.first();
        request.rangeTo = frame.week.last();
    }
    if (view == PlannerView::day) request.longOf = anchor;
    // Compares the year part of the keys: anchor 2025-01-02 with today 2024-12-30 gives true, two
    // days of 2024 give false.
    request.longYear = anchor.left(4) != today.left(4);
    return step;
}

namespace {

PlannerFrame finishPlannerFrame(PlannerLayoutStep step, CalendarText text) {
    PlannerFrame frame = std::move(step.frame);
    std::optional<QString> title;
    switch (frame.view) {
        case PlannerView::day:
            title = text.longTitle;
            break;
        case PlannerView::week:
            title = text.rangeTitle;
            break;
        default:
            title = text.monthTitle;
            break;
    }
    frame.title = title.value_or(QString());
    // Must come after the title is copied out, as the move empties `text`.
    frame.text = std::move(text);
    return frame;
}

}  // namespace

// The arguments are taken by value because the coroutine may resume after the caller's own
// variables are gone. `calendar` stays a reference and has to outlive the task.
QCoro::Task<PlannerFrame> buildPlannerFrame(PlannerCalendar &calendar, QString anchor, QString language,
                                            PlannerSettings settings, QString today, PlannerView view) {
    std::optional<CalendarMonth> month;
    // The month has to be known before the layout, since the grid, and with it the days requested,
    // depends on its bounds.
    if (view == PlannerView::month) month = co_await calendar.monthOf(anchor, settings.calendar, settings.islamicShift);
    PlannerLayoutStep step = _layout(view, anchor, today, settings, language, month);
    CalendarText text = co_await calendar.describe(step.request);
    co_return finishPlannerFrame(std::move(step), std::move(text));
}

std::optional<PlannerFrame> peekPlannerFrame(const PlannerCalendar &calendar, const QString &anchor,
                                             const QString &language, const PlannerSettings &settings,
                                             const QString &today, PlannerView view) {
    std::optional<CalendarMonth> month;
    if (view == PlannerView::month) {
        month = calendar.peekMonth(anchor, settings.calendar, settings.islamicShift);
        // Going on without the month would lay out a single week in place of the grid, so a cache
        // miss ends here.
        if (!month) return std::nullopt;
    }
    PlannerLayoutStep step = _layout(view, anchor, today, settings, language, month);
    std::optional<CalendarText> text = calendar.peek(step.request);
    if (!text) return std::nullopt;
    return finishPlannerFrame(std::move(step), std::move(*text));
}

QCoro::Task<QString> plannerStep(PlannerCalendar &calendar, QString anchor, int n, PlannerSettings settings,
                                 QString today, PlannerView view) {
    if (view == PlannerView::day) co_return days::addDays(anchor, n);
    if (view == PlannerView::week) co_return days::addDays(anchor, 7 * n);
    const CalendarMonth m = co_await calendar.monthOf(anchor, settings.calendar, settings.islamicShift);
    QString target;
    // Zero counts as a step back, like the negative values.
    if (n < 1) {
        // One day past the month's edge lies in the neighbouring month whatever its length, and
        // the second lookup finds that month's bounds. From March 2024 this gives 2024-02-29, and
        // the result is 2024-02-01 unless today falls in that February.
        target = days::addDays(m.first, -1);
    } else {
        target = days::addDays(m.last, 1);
    }
    const CalendarMonth m2 = co_await calendar.monthOf(target, settings.calendar, settings.islamicShift);
    if (m2.first <= today && today <= m2.last) co_return today;
    co_return m2.first;
}

// Shared by plannerShortDay and its peek, so that both ask the calendar for exactly the same
// thing.
CalendarRequest plannerShortDayRequest(const QString &day, const PlannerSettings &settings, const QString &language) {
    CalendarRequest request;
    request.calendar = settings.calendar;
    request.shift = settings.islamicShift;
    request.locale = language;
    request.longYear = false;
    request.shortOf = QStringList{day};
    return request;
}

QCoro::Task<QString> plannerShortDay(PlannerCalendar &calendar, QString day, PlannerSettings settings,
                                     QString language) {
    const CalendarText text = co_await calendar.describe(plannerShortDayRequest(day, settings, language));
    const QString shortText = text.shortText.value(day);
    co_return shortText.isEmpty() ? day : shortText;
}

std::optional<QString> peekPlannerShortDay(const PlannerCalendar &calendar, const QString &day,
                                           const PlannerSettings &settings, const QString &language) {
    const std::optional<CalendarText> text = calendar.peek(plannerShortDayRequest(day, settings, language));
    // None means not cached yet. A cached answer without a text for this day gives the day key
    // instead, as plannerShortDay does.
    if (!text) return std::nullopt;
    const QString shortText = text->shortText.value(day);
    return shortText.isEmpty() ? day : shortText;
}

}  // namespace quillory
