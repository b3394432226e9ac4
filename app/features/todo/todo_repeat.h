#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace quillory {

enum class TodoRepeatRule { daily, weekly, monthly };
enum class TodoRepeatSpan { week1, weeks2, month1, months3, months6, yearEnd };
enum class TodoRepeatOutcome { done, unchanged, noDate, tooFew, limit };
enum class TodoSeriesScope { onlyThis, following };

struct TodoRepeatResult {
    TodoRepeatOutcome outcome = TodoRepeatOutcome::unchanged;
    bool operator==(const TodoRepeatResult &) const = default;
};

// "daily", "weekly" or "monthly", as items hold their series' rule.
QString todoRepeatRuleName(TodoRepeatRule rule);
std::optional<TodoRepeatRule> todoRepeatRuleFromName(const std::optional<QString> &name);

// A Jalali year outside the supported range.
class JalaliRangeError : public std::invalid_argument {
public:
    JalaliRangeError() : std::invalid_argument("jy: Jalali year out of range") {}
};

// Day arithmetic of repeating todos: series dates, span ends, steps by days
// and months (clamped at month ends, always from the start), the Jalali
// calendar, and the ids every device gives the same occurrence.
struct TodoRepeat {
    static constexpr int kMaxDates = 400;

    struct Ymd {
        int y = 0, m = 0, d = 0;
        bool operator==(const Ymd &) const = default;
    };
    struct JalCal {
        int gy = 0;
        int leap = 0;  // 0: a leap year
        int march = 0;
    };

    // The series' days (1 to 400); empty when the start is no valid day or
    // the calendar cannot reach it.
    static QStringList days(const QString &start, TodoRepeatRule rule, const QString &end, bool jalali);
    // None when the start is no valid day or the calendar cannot reach it.
    static std::optional<QString> until(const QString &start, TodoRepeatSpan span, bool jalali);
    static QString addDays(const QString &day, int n);
    static QString yearEnd(const QString &day, bool jalali);
    static Ymd gregorianToJalali(int gy, int gm, int gd);
    static Ymd jalaliToGregorian(int jy, int jm, int jd);
    static int jalaliMonthLength(int jy, int jm);
    static QString occurrenceId(const QString &seriesUgid, const QString &day);

private:
    friend struct TodoRepeatTestAccess;

    static QString _addMonths(const QString &day, int n, bool jalali);
    // Throws std::invalid_argument "not a day: …" for anything else.
    static Ymd _ymd(const QString &day);
    static QString _iso(int y, int m, int d);
    // Throws JalaliRangeError outside -61..3177.
    static JalCal _jalCal(int jy);
    static qint64 _g2d(int y, int m, int d);
    static Ymd _d2g(qint64 jdn);
    // Throws JalaliRangeError when the calendar cannot reach the day.
    static void _throwUnlessReachable(const QString &day, bool jalali);
};

}  // namespace quillory
