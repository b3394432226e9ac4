/*
 * Does the planner's calendar arithmetic on day keys by parsing a key to a QDate, shifting or
 * comparing it, and formatting it back. Working on whole dates rather than times keeps
 * daylight-saving changes out of the results.
 */
#include "features/productivity/planner/planner_week.h"

#include <QDate>
#include <QLocale>

#include "l10n/catalogue_runtime.h"

namespace quillory::planner {

namespace {

QDate dayOf(const QString &key) {
    // Exactly YYYY-MM-DD: the ISO reader also takes forms the keys never use.
    if (key.size() != 10) return {};
    return QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
}

QString keyOf(const QDate &day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString startOfWeek(const QString &dayKey, int weekStart) {
    const QDate day = dayOf(dayKey);
    if (!day.isValid()) return dayKey;
    const int weekday = day.dayOfWeek() % 7;  // Qt: Monday 1 … Sunday 7
    // Brings any integer into 0 to 6, since C++ keeps the sign of a remainder: -1 becomes 6.
    const int start = ((weekStart % 7) + 7) % 7;
    // Steps back 0 to 6 days: with a Monday start (1), a Wednesday (3) moves 2 days and a Sunday
    // (0) moves 6.
    return keyOf(day.addDays(-((weekday - start + 7) % 7)));
}

QString addDays(const QString &dayKey, int days) {
    const QDate day = dayOf(dayKey);
    return day.isValid() ? keyOf(day.addDays(days)) : dayKey;
}

int diffDays(const QString &from, const QString &to) {
    const QDate a = dayOf(from), b = dayOf(to);
    if (!a.isValid() || !b.isValid()) return 0;
    return int(a.daysTo(b));
}

int defaultWeekStart(const QString &languageCode, int localeFirstDay) {
    if (languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar")) return 6;
    return localeFirstDay;
}

int localeFirstDay(const QString &languageCode) {
    // "no" covers Norwegian as a whole; the locale is looked up as Bokmål.
    const QString code = languageCode == QLatin1String("no") ? QStringLiteral("nb") : languageCode;
    return int(QLocale(code).firstDayOfWeek()) % 7;
}

QString localDigits(const QString &text, const QString &languageCode) {
    return nativeDigits(text, languageCode);
}

}  // namespace quillory::planner
