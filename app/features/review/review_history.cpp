/*
 * Builds the month rows of the history and decides how its weeks and months are listed and
 * labelled. loadReviewMonths walks the injected calendar back from today, then fills in labels,
 * titles and focus seconds; an error in any awaited call ends the whole load. The other functions
 * keep no state, so the history sheet can call them each time it builds its rows and charts.
 */
#include "features/review/review_history.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

#include "features/common/day_keys.h"

namespace quillory {

QCoro::Task<QList<ReviewMonthRow>> loadReviewMonths(ReviewCalendar calendar, ReviewDaySeconds daySeconds, QString today,
                                                    int count) {
    QList<ReviewMonthRow> months;
    const ReviewMonth current = co_await calendar.monthOf(today);
    ReviewMonthRow row;
    row.first = current.first;
    row.last = current.last;
    months.append(row);
    // The day before the oldest known month falls in the month before it, so no month length is
    // assumed. A count of 1 or less still yields the current month.
    while (months.size() < count) {
        const ReviewMonth before = co_await calendar.monthOf(days::addDays(months.first().first, -1));
        ReviewMonthRow earlier;
        earlier.first = before.first;
        earlier.last = before.last;
        months.prepend(earlier);
    }
    QStringList firsts;
    for (const ReviewMonthRow &m : months) firsts << m.first;
    const QHash<QString, QString> labels = co_await calendar.shortLabels(firsts);
    for (ReviewMonthRow &m : months) {
        m.shortLabel = labels.value(m.first);
        const QString title = co_await calendar.title(m.first);
        m.title = title;
    }
    const QList<ReviewDay> perDay = co_await daySeconds(months.first().first, months.last().last);
    // Days are compared as text, so their keys must sort in date order. Both ends of a month
    // count, and a day outside the rows adds nothing.
    for (const ReviewDay &d : perDay)
        for (ReviewMonthRow &m : months)
            if (d.date >= m.first && d.date <= m.last) m.seconds += d.seconds;
    co_return months;
}

std::optional<QString> reviewMonthChange(qint64 seconds, qint64 previous, const QString &language) {
    if (previous <= 0) return std::nullopt;
    const double change = std::round(double(seconds - previous) * 100.0 / double(previous));
    if (change == 0) return std::nullopt;
    // The change is a whole number other than 0 here, so below 1 means negative: 88 after 100
    // gives -12, written as the minus sign and 12.
    const QString sign = change < 1 ? QString(QChar(0x2212)) : QStringLiteral("+");
    return days::localDigits(sign + QString::number(qint64(std::fabs(change))) + QLatin1Char('%'), language);
}

bool reviewWeekListed(const ReviewHistoryWeek &week) {
    return week.focusSeconds >= 1 || week.hasNotes || week.feedbackTitle || week.planned >= 1;
}

bool reviewMonthListed(const QList<ReviewMonthRow> &months, int index) {
    if (index < 0 || index >= months.size()) return false;
    // With seconds of 0, 500, 0, 0 the months at 1 and 2 are listed; the one at 3 follows an empty
    // month.
    return months[index].seconds > 0 || (index > 0 && months[index - 1].seconds > 0);
}

bool reviewMonthLabelled(int index, int count, bool narrow) {
    if (!narrow) return true;
    // Counting from the newest keeps the current month labelled: of 24 months, indexes 23, 21, 19
    // and so on.
    return (count - 1 - index) % 2 == 0;
}

QString reviewShortDay(const QString &day, const QString &language) {
    const auto date = days::parseLocalDate(day);
    if (!date) return day;
    // The keyword pins the Gregorian calendar, whatever calendar the language's locale would bring
    // by itself.
    const QByteArray name = days::icuLanguage(language.isEmpty() ? QStringLiteral("en") : language).toLatin1() +
                            QByteArrayLiteral("@calendar=gregorian");
    const icu::Locale locale(name.constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return day;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
    if (U_FAILURE(status)) return day;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return day;
    format.setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString out;
    // Noon UTC, formatted in GMT, stays on the same date whatever the device's time zone.
    format.format(UDate(QDateTime(date->date(), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()), out);
    // The buffer need not end in a null character, so the length goes along; QString copies the
    // text before `out` is destroyed.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString reviewWeekTitle(const ReviewHistoryWeek &week, const QString &language) {
    return reviewShortDay(week.weekStart, language) + QStringLiteral(" \u2013 ") +
           reviewShortDay(week.weekEnd, language);
}

}  // namespace quillory
