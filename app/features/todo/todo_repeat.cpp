#include "features/todo/todo_repeat.h"

#include <QDate>
#include <QUuid>
#include <algorithm>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"

namespace quillory {

QString todoRepeatRuleName(TodoRepeatRule rule) {
    switch (rule) {
        case TodoRepeatRule::daily:
            return QStringLiteral("daily");
        case TodoRepeatRule::weekly:
            return QStringLiteral("weekly");
        case TodoRepeatRule::monthly:
            return QStringLiteral("monthly");
    }
    return QString();
}

std::optional<TodoRepeatRule> todoRepeatRuleFromName(const std::optional<QString> &name) {
    if (!name) return std::nullopt;
    for (TodoRepeatRule r : {TodoRepeatRule::daily, TodoRepeatRule::weekly, TodoRepeatRule::monthly})
        if (todoRepeatRuleName(r) == *name) return r;
    return std::nullopt;
}

namespace {

// Floor division and remainder, for month counts on either side of zero.
int floorDiv(int a, int b) {
    // C++ division rounds toward zero, so a negative quotient with a remainder needs one less: -1
    // / 12 is 0, but the floor is -1, which leaves month index 11, the December before.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

TodoRepeat::Ymd TodoRepeat::_ymd(const QString &day) {
    const auto parsed = days::parseLocalDate(day);
    if (!parsed) throw std::invalid_argument(("not a day: " + day).toStdString());
    const QDate d = parsed->date();
    return {d.year(), d.month(), d.day()};
}

// The padding is needed because days() and the series code compare these strings as text; without
// it, month 10 would sort before month 9.
QString TodoRepeat::_iso(int y, int m, int d) {
    return QStringLiteral("%1-%2-%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

qint64 TodoRepeat::_g2d(int y, int m, int d) {
    return QDate(y, m, d).toJulianDay();
}

TodoRepeat::Ymd TodoRepeat::_d2g(qint64 jdn) {
    const QDate d = QDate::fromJulianDay(jdn);
    return {d.year(), d.month(), d.day()};
}

// Throws through _ymd() when the text is no day, which is why days() and until() parse the start
// first.
QString TodoRepeat::addDays(const QString &day, int n) {
    const Ymd ymd = _ymd(day);
    const QDate d = QDate(ymd.y, ymd.m, ymd.d).addDays(n);
    return _iso(d.year(), d.month(), d.day());
}

// Finds the March day on which a Jalali year begins and its place in the leap cycle. The breaks
// split the years into stretches of 33-year cycles, and leapJ and leapG count leap years in both
// calendars. For 1403 the stretch starts at 1210, so n is 193; both counts come to 341, march is
// 20 and leap is 0, a leap year that starts on 20 March 2024.
TodoRepeat::JalCal TodoRepeat::_jalCal(int jy) {
    static const int breaks[] = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                 1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};
    if (jy < -61 || jy > 3177) throw JalaliRangeError();
    int leapJ = -14, jp = breaks[0], jump = 0;
    for (size_t i = 1; i < std::size(breaks); ++i) {
        const int jm = breaks[i];
        jump = jm - jp;
        if (jy < jm) break;
        leapJ += (jump / 33) * 8 + (jump % 33) / 4;
        jp = jm;
    }
    int n = jy - jp;
    leapJ += (n / 33) * 8 + ((n % 33) + 3) / 4;
    if (jump % 33 == 4 && jump - n == 4) leapJ += 1;
    const int gy = jy + 621;
    const int leapG = gy / 4 - ((gy / 100 + 1) * 3) / 4 - 150;
    const int march = 20 + leapJ - leapG;
    if (jump - n < 6) n = n - jump + ((jump + 4) / 33) * 33;
    int leap = (((n + 1) % 33) - 1) % 4;
    // The remainder is -1 when n + 1 is a multiple of 33, as for n = 32. It stands for the fourth
    // year after a leap year.
    if (leap == -1) leap = 4;
    return {gy, leap, march};
}

TodoRepeat::Ymd TodoRepeat::jalaliToGregorian(int jy, int jm, int jd) {
    const JalCal r = _jalCal(jy);
    // Months 1 to 7 start at multiples of 31 days, and each later one starts a day earlier than
    // that. For month 12 this is 341 - 5 = 336, the same as six months of 31 days plus five of 30.
    const qint64 jdn = _g2d(r.gy, 3, r.march) + (jm - 1) * 31 - (jm / 7) * (jm - 7) + jd - 1;
    return _d2g(jdn);
}

TodoRepeat::Ymd TodoRepeat::gregorianToJalali(int gy, int gm, int gd) {
    int jy = gy - 621;
    const JalCal r = _jalCal(jy);
    // Days since the Jalali new year of this Gregorian year. 0 to 185 fall in the six months of 31
    // days, larger values in the months of 30, and negative ones in the Jalali year before.
    qint64 k = _g2d(gy, gm, gd) - _g2d(gy, 3, r.march);
    if (k >= 0 && k <= 185) return {jy, int(1 + k / 31), int(k % 31 + 1)};
    if (k > 185) {
        k -= 186;
        return {jy, int(7 + k / 30), int(k % 30 + 1)};
    }
    jy -= 1;
    k += 179;
    // A leap value of 1 means the previous year was the leap year, so its last month has 30 days.
    // For the day before new year, k goes from -1 to 178, day 29 of month 12, or to 179, day 30.
    if (r.leap == 1) k += 1;
    return {jy, int(7 + k / 30), int(k % 30 + 1)};
}

int TodoRepeat::jalaliMonthLength(int jy, int jm) {
    if (jm <= 6) return 31;
    if (jm <= 11) return 30;
    return _jalCal(jy).leap == 0 ? 30 : 29;
}

QString TodoRepeat::_addMonths(const QString &day, int n, bool jalali) {
    const Ymd g = _ymd(day);
    if (!jalali) {
        // Counts months from year 0, so that the year carries over by itself. 2024-01-31 plus one
        // month gives February 2024, and the day is clamped to 29.
        const int t = 12 * g.y + (g.m - 1) + n;
        const int y = floorDiv(t, 12), m = t - 12 * y + 1;
        return _iso(y, m, std::min(g.d, QDate(y, m, 1).daysInMonth()));
    }
    const Ymd j = gregorianToJalali(g.y, g.m, g.d);
    const int t = 12 * j.y + (j.m - 1) + n;
    const int jy = floorDiv(t, 12), jm = t - 12 * jy + 1;
    const Ymd out = jalaliToGregorian(jy, jm, std::min(j.d, jalaliMonthLength(jy, jm)));
    return _iso(out.y, out.m, out.d);
}

QString TodoRepeat::yearEnd(const QString &day, bool jalali) {
    const Ymd g = _ymd(day);
    if (!jalali) return _iso(g.y, 12, 31);
    const Ymd j = gregorianToJalali(g.y, g.m, g.d);
    const Ymd out = jalaliToGregorian(j.y, 12, jalaliMonthLength(j.y, 12));
    return _iso(out.y, out.m, out.d);
}

// A series by days or weeks steps without the calendar, but each of its days
// is still one the calendar has to show.
void TodoRepeat::_throwUnlessReachable(const QString &day, bool jalali) {
    if (!jalali) return;
    const Ymd g = _ymd(day);
    gregorianToJalali(g.y, g.m, g.d);
}

// The end day is included, and the start is always the first entry, even when it lies after the
// end. The result stops at kMaxDates.
QStringList TodoRepeat::days(const QString &start, TodoRepeatRule rule, const QString &end, bool jalali) {
    QStringList out;
    if (!days::parseLocalDate(start)) return out;
    try {
        _throwUnlessReachable(start, jalali);
        if (rule == TodoRepeatRule::monthly) {
            for (int i = 0; out.size() < kMaxDates; ++i) {
                // Steps from the start, not from the previous date, so a clamped month does not
                // shorten the later ones: 2024-01-31 goes on to 02-29 and then 03-31.
                const QString d = _addMonths(start, i, jalali);
                if (i > 0 && d > end) break;
                out << d;
            }
            return out;
        }
        const int step = rule == TodoRepeatRule::daily ? 1 : 7;
        out << start;
        for (int i = 1; out.size() < kMaxDates; ++i) {
            const QString d = addDays(start, step * i);
            if (d > end) break;
            out << d;
        }
    } catch (const JalaliRangeError &) {
        // A day the calendar cannot reach gives no series at all.
        return {};
    }
    return out;
}

// The result is meant as an inclusive end. One week from 2024-03-01 gives 2024-03-08, so a weekly
// rule then yields both days.
std::optional<QString> TodoRepeat::until(const QString &start, TodoRepeatSpan span, bool jalali) {
    if (!days::parseLocalDate(start)) return std::nullopt;
    try {
        _throwUnlessReachable(start, jalali);
        switch (span) {
            case TodoRepeatSpan::week1:
                return addDays(start, 7);
            case TodoRepeatSpan::weeks2:
                return addDays(start, 14);
            case TodoRepeatSpan::month1:
                return _addMonths(start, 1, jalali);
            case TodoRepeatSpan::months3:
                return _addMonths(start, 3, jalali);
            case TodoRepeatSpan::months6:
                return _addMonths(start, 6, jalali);
            case TodoRepeatSpan::yearEnd:
                return yearEnd(start, jalali);
        }
    } catch (const JalaliRangeError &) {
        return std::nullopt;
    }
    return std::nullopt;
}

// A version 5 UUID depends only on the namespace and the text, so the same series and day give the
// same id everywhere. Changing the separator or the day format would change the ids of existing
// occurrences.
QString TodoRepeat::occurrenceId(const QString &seriesUgid, const QString &day) {
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(urlNamespace, (seriesUgid + QLatin1Char('|') + day).toUtf8())
        .toString(QUuid::WithoutBraces);
}

}  // namespace quillory
