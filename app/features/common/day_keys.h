#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace quillory {
class Clock;
}

namespace quillory::days {

// Day keys are local Gregorian dates written "yyyy-mm-dd" and compared as
// text; weekdays run 0 (Sunday) to 6 (Saturday). Day arithmetic goes through
// 12:00 UTC, so a clock change never moves a day.

// A text that is not shaped like a day key.
class DayFormatError : public std::runtime_error {
public:
    explicit DayFormatError(const QString &text);
    const QString &text() const { return _text; }

private:
    QString _text;
};

// 12:00 UTC of the day; out-of-range months and days roll over (2024-02-30 is
// 1 March). Throws DayFormatError for anything not shaped like a key.
QDateTime isoToUtc(const QString &dayKey);
QString utcToIso(const QDateTime &instant);
QString addDays(const QString &dayKey, int days);
// The keys from `from` to `to`, both included; empty when `from` is later.
QStringList daysBetween(const QString &from, const QString &to);
// Days from `from` to `to`; negative when `to` is earlier.
int diffDays(const QString &from, const QString &to);
int weekdayOf(const QString &dayKey);
// The latest day on or before `dayKey` that falls on `weekStart`.
QString startOfWeek(const QString &dayKey, int weekStart);
QStringList weekDays(const QString &dayKey, int weekStart);
// Today's key in the device's time zone, on the given clock.
QString todayIso(const Clock &clock);
// The local calendar-day key of an instant.
QString localDate(const QDateTime &instant);
// Local midnight of a day key, or nullopt for anything that is not exactly a
// valid date (no rolling over).
std::optional<QDateTime> parseLocalDate(const QString &key);
// A real day of the years 1900 to 2200.
bool isValidPlannerDay(const std::optional<QString> &text);
// The localized weekday name; "E" short, "EEEE" full, "EEEEE" narrow.
QString weekdayName(const QString &dayKey, const QString &locale, const QString &pattern = QStringLiteral("E"));
// The ASCII digits of `text` in the language's own digits (Arabic-Indic
// for Arabic, Persian digits for Persian); unchanged where it writes 0-9.
QString localDigits(const QString &text, const QString &locale);
// Saturday for Persian and Arabic, else the fallback.
int defaultWeekStart(const QString &languageCode, int fallbackWeekStart);
bool isIslamicCalendar(const std::optional<QString> &calendarId);
// The locale's first day of the week, 0 = Sunday: the fallback week start.
int localeFirstDay(const QString &languageCode);
// ICU reads Norwegian as Bokmål.
QString icuLanguage(const QString &languageCode);

}  // namespace quillory::days
