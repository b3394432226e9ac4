/*
 * Works out the week, month or twelve-month span that a report shows, along with its chart
 * buckets, its title and the earlier span it is compared with. reportsRangeFor() reads the
 * calendar settings, lets one of three builders make the span, and then shortens the comparison if
 * the current span is still running. reportsStepAnchor() supplies the day from which the
 * neighbouring span can be built in the same way. Days are strings compared as text, so the keys
 * must sort in date order. The remaining functions sum seconds into the buckets and format totals
 * and changes.
 */
#include "features/reports/reports_range.h"

#include <QLocale>
#include <cmath>

#include "features/common/day_keys.h"
#include "l10n/texts/shared_texts.h"

namespace quillory {

namespace reports_range {

// Fills in only the calendar, language and shift; callers add what they want described.
ReportsTextRequest textRequest(const ReportsCalendarSettings &s, const QString &language) {
    ReportsTextRequest r;
    r.calendar = s.calendar;
    r.locale = language;
    r.shift = s.shift;
    return r;
}

// The request is a copy, so callers can pass the same plain one again for another month. Without
// an answer the title is empty.
QCoro::Task<QString> monthTitle(ReportsCalendar &calendar, ReportsTextRequest request, QString first) {
    request.monthOf = first;
    const ReportsTexts texts = co_await calendar.describe(std::move(request));
    co_return texts.monthTitle.value_or(QString());
}

// Coroutine arguments other than the calendar are held by value, since they are needed after a
// suspension. With weeks starting on Monday, an anchor on Wednesday the 15th gives the 13th to the
// 19th, compared with the 6th to the 12th.
QCoro::Task<ReportsRange> weekRange(ReportsCalendar &calendar, ReportsCalendarSettings s, QString language,
                                    QString anchor) {
    ReportsRange range;
    range.from = days::startOfWeek(anchor, s.weekStart);
    range.to = days::addDays(range.from, 6);
    ReportsTextRequest request = textRequest(s, language);
    request.rangeFrom = range.from;
    request.rangeTo = range.to;
    const ReportsTexts texts = co_await calendar.describe(request);
    range.title = texts.rangeTitle.value_or(QString());
    for (const QString &day : days::daysBetween(range.from, range.to))
        range.buckets.append({day, day, days::weekdayName(day, language)});
    range.prevFrom = days::addDays(range.from, -7);
    range.prevTo = days::addDays(range.from, -1);
    co_return range;
}

QCoro::Task<ReportsRange> monthRange(ReportsCalendar &calendar, ReportsCalendarSettings s, QString language,
                                     QString anchor) {
    ReportsRange range;
    const ReportsMonth month = co_await calendar.monthOf(anchor, s.calendar, s.shift);
    range.from = month.first;
    range.to = month.last;
    QStringList starts;
    // The week that holds the first of the month may begin in the month before, so its start is
    // moved up to the first. If a 31-day month begins on a Wednesday and weeks on Monday, the
    // starts are 1, 6, 13, 20 and 27.
    for (QString d = days::startOfWeek(month.first, s.weekStart); d <= month.last; d = days::addDays(d, 7))
        starts.append(d < month.first ? month.first : d);
    ReportsTextRequest request = textRequest(s, language);
    request.monthOf = month.first;
    request.shortOf = starts;
    const ReportsTexts texts = co_await calendar.describe(request);
    range.title = texts.monthTitle.value_or(QString());
    for (int i = 0; i < starts.size(); ++i) {
        // A bucket ends the day before the next one starts, and the last ends with the month, so
        // the buckets cover it without gaps or overlaps. In that example they are 1–5, 6–12,
        // 13–19, 20–26 and 27–31.
        const QString end = i + 1 < starts.size() ? days::addDays(starts[i + 1], -1) : month.last;
        // A start without a short text is labelled with its own day key.
        range.buckets.append({starts[i], end, texts.shortText.value(starts[i], starts[i])});
    }
    // The calendar is asked for the month before, because month lengths vary and cannot be had by
    // counting days.
    const ReportsMonth before = co_await calendar.monthOf(days::addDays(month.first, -1), s.calendar, s.shift);
    range.prevFrom = before.first;
    range.prevTo = before.last;
    co_return range;
}

QCoro::Task<ReportsRange> yearRange(ReportsCalendar &calendar, ReportsCalendarSettings s, QString language,
                                    QString anchor) {
    ReportsRange range;
    QList<ReportsMonth> months;
    ReportsMonth month = co_await calendar.monthOf(anchor, s.calendar, s.shift);
    months.append(month);
    // Goes back from the anchor's month by asking for the month that holds the day before the
    // earliest one so far. An anchor in June therefore gives July to June, not a calendar year.
    while (months.size() < 12) {
        month = co_await calendar.monthOf(days::addDays(months.first().first, -1), s.calendar, s.shift);
        months.prepend(month);
    }
    range.from = months.first().first;
    range.to = months.last().last;
    ReportsTextRequest request = textRequest(s, language);
    for (const ReportsMonth &m : months) request.monthShortOf.append(m.first);
    const ReportsTexts texts = co_await calendar.describe(request);
    for (const ReportsMonth &m : months) range.buckets.append({m.first, m.last, texts.monthShort.value(m.first)});
    // One request can name only one month for a full title, so the two ends of the span are asked
    // for separately.
    const ReportsTextRequest plain = textRequest(s, language);
    const QString firstTitle = co_await monthTitle(calendar, plain, months.first().first);
    const QString lastTitle = co_await monthTitle(calendar, plain, months.last().first);
    range.title = firstTitle + QStringLiteral(" \u2013 ") + lastTitle;
    QString first = range.from;
    // Steps back twelve more months in the same calendar, which makes the comparison span as many
    // months long whatever their lengths.
    for (int i = 0; i < 12; ++i) {
        const ReportsMonth before = co_await calendar.monthOf(days::addDays(first, -1), s.calendar, s.shift);
        first = before.first;
    }
    range.prevFrom = first;
    range.prevTo = days::addDays(range.from, -1);
    co_return range;
}

}  // namespace reports_range

QCoro::Task<ReportsRange> reportsRangeFor(ReportsCalendar &calendar, QString language, ReportsPeriod period,
                                          QString anchor, QString today) {
    using namespace reports_range;
    const ReportsCalendarSettings s = co_await calendar.settings(language);
    ReportsRange range;
    if (period == ReportsPeriod::week)
        range = co_await weekRange(calendar, s, language, anchor);
    else if (period == ReportsPeriod::month)
        range = co_await monthRange(calendar, s, language, anchor);
    else
        range = co_await yearRange(calendar, s, language, anchor);
    // Comes after the builders, as it reads the full comparison end that they set and then
    // replaces it.
    range.prevTo = reportsSameSpan(range, today);
    co_return range;
}

QString reportsSameSpan(const ReportsRange &range, const QString &today) {
    if (!range.holds(today)) return range.prevTo;
    // On the Wednesday of a week that began on Monday the difference is 2, so the comparison ends
    // on the earlier Wednesday and both sides have three days.
    const QString cut = days::addDays(range.prevFrom, days::diffDays(range.from, today));
    // The earlier span may be shorter: on 31 March the count from 1 February runs into March, and
    // the end stays at the last day of February.
    return std::min(cut, range.prevTo);
}

// The result only has to lie within the wanted span, as reportsRangeFor() finds the edges itself.
QCoro::Task<QString> reportsStepAnchor(ReportsCalendar &calendar, QString language, ReportsPeriod period,
                                       ReportsRange range, int direction, QString today) {
    QString anchor;
    switch (period) {
        case ReportsPeriod::week:
            anchor = days::addDays(range.from, 7 * direction);
            break;
        case ReportsPeriod::month:
            anchor = direction < 0 ? days::addDays(range.from, -1) : days::addDays(range.to, 1);
            break;
        case ReportsPeriod::year:
            if (direction < 0) {
                // A year span ends with its anchor's month, so the day before this one starts
                // yields the twelve months before.
                anchor = days::addDays(range.from, -1);
            } else {
                // The last day of the twelfth month after.
                const ReportsCalendarSettings s = co_await calendar.settings(language);
                anchor = range.to;
                // Month by month, a span that ends in June moves on to the last day of the next
                // June. The day after range.to would shift the span by a single month.
                for (int i = 0; i < 12; ++i) {
                    const ReportsMonth next = co_await calendar.monthOf(days::addDays(anchor, 1), s.calendar, s.shift);
                    anchor = next.last;
                }
            }
            break;
    }
    // Stepping forward from the current span gives today, which lies in that same span.
    co_return std::min(anchor, today);
}

// The result has one total per bucket, in the same order. Several rows of one date add up, and a
// row outside all buckets is left out.
QList<qint64> bucketSeconds(const QList<FocusStatsDay> &rows, const QList<ReportsBucket> &buckets) {
    QList<qint64> out(buckets.size(), 0);
    for (const FocusStatsDay &day : rows)
        for (int i = 0; i < buckets.size(); ++i)
            if (buckets[i].from <= day.date && day.date <= buckets[i].to) out[i] += day.focusSeconds;
    return out;
}

qint64 reportsRound(double value) {
    return qint64(std::round(value));  // std::round rounds halves away from zero
}

// Going from 120 to 90 gives -25. Going from 1000 to 1001 is 0.1 percent, rounds to 0 and gives
// none. The first test also prevents a division by zero.
std::optional<qint64> percentChange(qint64 current, qint64 previous) {
    if (previous <= 0) return std::nullopt;
    const qint64 change = reportsRound(double(current - previous) * 100.0 / double(previous));
    if (change == 0) return std::nullopt;
    return change;
}

QString reportsDuration(const SharedTexts &texts, qint64 seconds) {
    // Negative input counts as zero, and 1 to 59 seconds become one minute. Above that, leftover
    // seconds are dropped: 3725 gives 1 hour and 2 minutes.
    seconds = std::max<qint64>(0, seconds);
    if (seconds > 0 && seconds < 60) seconds = 60;
    const qint64 hours = seconds / 3600, minutes = (seconds / 60) % 60;
    return hours == 0 ? texts.focusMinutes(int(minutes)) : texts.focusHoursMinutes(int(hours), int(minutes));
}

int reportsAverageDays(const ReportsRange &range, const QString &today) {
    const QString end = std::min(today, range.to);
    // From Monday to Wednesday this gives 3. If today lies before the span the count would be zero
    // or less, and the lower bound keeps it usable as a divisor.
    return std::max(1, days::diffDays(range.from, end) + 1);
}

QString reportsNumber(qint64 value, const QString &language) {
    // The code "no" is mapped to "nb", the locale code for Norwegian Bokmål.
    const QLocale locale(language == QLatin1String("no") ? QStringLiteral("nb") : language);
    const QString text = locale.toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

QString reportsPercent(qint64 percent, const QString &language) {
    // Expects a nonzero change, which is what percentChange() returns. The sign is added by hand
    // and the number formatted without one, so -40 does not get two.
    const QString sign = percent >= 1 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + reportsNumber(std::abs(percent), language) + QLatin1Char('%');
}

}  // namespace quillory
