#pragma once

#include <QString>

namespace quillory::planner {

// Day keys are local dates as "YYYY-MM-DD"; weekdays run 0 (Sunday) to 6
// (Saturday). An unreadable key comes back unchanged (0 days for diffDays).

// The latest day on or before `dayKey` that falls on `weekStart`.
QString startOfWeek(const QString &dayKey, int weekStart);
QString addDays(const QString &dayKey, int days);
// Days from `from` to `to`; negative when `to` is earlier.
int diffDays(const QString &from, const QString &to);
// Saturday for Persian and Arabic, else the locale's own first day.
int defaultWeekStart(const QString &languageCode, int localeFirstDay);
// The locale's first day of the week, 0 = Sunday.
int localeFirstDay(const QString &languageCode);
// The ASCII digits of `text` in the language's native digits (Arabic-Indic
// for Arabic, Persian digits for Persian); unchanged where the language's
// number format uses 0-9.
QString localDigits(const QString &text, const QString &languageCode);

}  // namespace quillory::planner
