/*
 * Converts between day keys, day counts since 1970-01-01 and instants, and words weekdays and
 * digits for a language. Arithmetic parses a key into an epoch day, adds or subtracts, and formats
 * the result back, so the device's time zone plays no part in it. The local zone matters only in
 * localDate, parseLocalDate and the functions built on them. Weekday names and native digits come
 * from ICU, with English names and unchanged text as the fallbacks.
 */
#include "features/common/day_keys.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QLocale>
#include <QRegularExpression>
#include <memory>
#include <string>

#include "features/common/sync_clock.h"
#include "utils/clock.h"

namespace quillory::days {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr qint64 kNoonMs = 12LL * 3600 * 1000;

const QRegularExpression &dayPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    return pattern;
}

// Days since 1970-01-01 of a proleptic Gregorian date (any month count).
qint64 epochDayOf(qint64 y, qint64 m, qint64 d) {
    // Months outside 1..12 roll into the years around.
    const qint64 m0 = m - 1;
    // Rounds down for months below 1: month 0 gives m0 = -1, which takes one year off, and the
    // next step turns it into month 12.
    y += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    m = ((m0 % 12) + 12) % 12 + 1;
    // The year is counted from March, so that a leap day is its last day and shifts no other
    // month.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years or 146097 days; the offset for negative years makes the division round
    // down.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Days before the month in a year that starts in March: April gives (153 * 1 + 2) / 5 = 31,
    // the length of March.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day is added unchecked, which is what rolls a day past the month's end into the next
    // month.
    return era * 146097 + doe - 719468 + (d - 1);
}

// The inverse of epochDayOf, through the same eras and years starting in March.
void civilOf(qint64 z, qint64 &y, int &m, int &d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes the leap days out of the day of the era first, so that dividing by 365 gives a year
    // from 0 to 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp runs from 0 for March to 11 for February: day 31 gives (5 * 31 + 2) / 153 = 1, which is
    // April.
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

qint64 epochDayOfKey(const QString &dayKey) {
    const auto match = dayPattern().match(dayKey);
    if (!match.hasMatch()) throw DayFormatError(dayKey);
    return epochDayOf(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString keyOfEpochDay(qint64 day) {
    qint64 y = 0;
    int m = 0, d = 0;
    civilOf(day, y, m, d);
    return QStringLiteral("%1-%2-%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

// Both sides hold UTF-16; the length is passed because ICU's buffer need not end in a null.
QString fromIcu(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

}  // namespace

QString localDate(const QDateTime &instant) {
    const QDate d = instant.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseLocalDate(const QString &key) {
    const auto m = dayPattern().match(key);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    // QDate refuses out-of-range values where other calendars roll over; either
    // way a date that is not the one written is no day.
    const QDate date(y, mo, d);
    if (!date.isValid() || date.year() != y || date.month() != mo || date.day() != d) return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

DayFormatError::DayFormatError(const QString &text)
    : std::runtime_error(("not a day: " + text).toStdString()), _text(text) {}

QDateTime isoToUtc(const QString &dayKey) {
    return QDateTime::fromMSecsSinceEpoch(epochDayOfKey(dayKey) * kDayMs + kNoonMs, Qt::UTC);
}

QString utcToIso(const QDateTime &instant) {
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Rounds down before 1970 as well: -1 ms gives -((1 + 86399999) / 86400000) = -1, the day
    // 1969-12-31.
    return keyOfEpochDay(ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs));
}

QString addDays(const QString &dayKey, int days) {
    return keyOfEpochDay(epochDayOfKey(dayKey) + days);
}

// Text order is date order because keys have a fixed width. A malformed `from` throws in addDays,
// unless it sorts after `to` and the loop never starts.
QStringList daysBetween(const QString &from, const QString &to) {
    QStringList out;
    for (QString day = from; day <= to; day = addDays(day, 1)) out << day;
    return out;
}

int diffDays(const QString &from, const QString &to) {
    return int(epochDayOfKey(to) - epochDayOfKey(from));
}

int weekdayOf(const QString &dayKey) {
    // 1970-01-01 was a Thursday.
    return int((((epochDayOfKey(dayKey) + 4) % 7) + 7) % 7);
}

QString startOfWeek(const QString &dayKey, int weekStart) {
    // Steps back 0 to 6 days: a Sunday (0) in a week that starts on Monday (1) goes back (0 - 1 +
    // 7) % 7 = 6.
    return addDays(dayKey, -((weekdayOf(dayKey) - weekStart + 7) % 7));
}

QStringList weekDays(const QString &dayKey, int weekStart) {
    const QString start = startOfWeek(dayKey, weekStart);
    QStringList out;
    for (int i = 0; i < 7; ++i) out << addDays(start, i);
    return out;
}

QString todayIso(const Clock &clock) {
    return localDate(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
}

bool isValidPlannerDay(const std::optional<QString> &text) {
    if (!text) return false;
    // Tested first, so that the four characters read as the year are known to be digits.
    if (!dayPattern().match(*text).hasMatch()) return false;
    const int year = text->left(4).toInt();
    if (year < 1900 || year > 2200) return false;
    return parseLocalDate(*text).has_value();
}

QString icuLanguage(const QString &languageCode) {
    return languageCode == QLatin1String("no") ? QStringLiteral("nb") : languageCode;
}

QString weekdayName(const QString &dayKey, const QString &locale, const QString &pattern) {
    const QDateTime instant = isoToUtc(dayKey);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(icuLanguage(locale).toUtf8().constData());
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    icu::SimpleDateFormat format(icuPattern, where, status);
    // ICU's status warns on every locale, so judge by where the day names came
    // from: a language it has no data for borrows the process's default or the
    // root's names, and that is a failure. Norwegian Bokmål is filed as "no".
    bool ours = false;
    if (U_SUCCESS(status)) {
        UErrorCode actualStatus = U_ZERO_ERROR;
        const icu::DateFormatSymbols *symbols = format.getDateFormatSymbols();
        const icu::Locale actual =
            symbols ? symbols->getLocale(ULOC_ACTUAL_LOCALE, actualStatus) : icu::Locale::getRoot();
        const auto language = [](const char *code) {
            const std::string text(code ? code : "");
            return text == "nb" ? std::string("no") : text;
        };
        // An empty language means ICU fell back to the root locale.
        ours = U_SUCCESS(actualStatus) && !language(actual.getLanguage()).empty() &&
               language(actual.getLanguage()) == language(where.getLanguage());
    }
    if (ours) {
        // The instant is 12:00 UTC and has to be read in GMT too: in a zone 13 hours ahead it
        // would name the next day. The formatter takes ownership of the zone.
        format.adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
        icu::UnicodeString out;
        format.format(UDate(instant.toMSecsSinceEpoch()), out);
        if (!out.isEmpty()) return fromIcu(out);
    }
    // Reached when ICU has no names for the language or formats nothing. Patterns other than the
    // two tested below give three letters, such as "Mon".
    static const char *const english[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const QString name = QString::fromLatin1(english[weekdayOf(dayKey)]);
    if (pattern == QLatin1String("EEEE")) return name;
    if (pattern == QLatin1String("EEEEE")) return name.left(1);
    return name.left(3);
}

QString localDigits(const QString &text, const QString &locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale(icuLanguage(locale).toUtf8().constData()), status));
    if (U_FAILURE(status) || !format) return text;
    icu::UnicodeString zero;
    format->format(int32_t(0), zero);
    // Only a single code point can be the base for the other nine digits.
    if (zero.countChar32() != 1) return text;
    const UChar32 zeroPoint = zero.char32At(0);
    if (zeroPoint == U'0') return text;
    QString out;
    out.reserve(text.size());
    // Goes by code points, since a script's digits may lie beyond 16 bits. A "3" becomes zeroPoint
    // + 3: with the Persian zero U+06F0 that is U+06F3.
    for (const char32_t c : text.toUcs4()) {
        const char32_t mapped = c >= U'0' && c <= U'9' ? char32_t(zeroPoint) + (c - U'0') : c;
        out += QString::fromUcs4(&mapped, 1);
    }
    return out;
}

int defaultWeekStart(const QString &languageCode, int fallbackWeekStart) {
    if (languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar")) return 6;
    return fallbackWeekStart;
}

// A prefix test, so that variants such as "islamic-civil" count too; no value gives false.
bool isIslamicCalendar(const std::optional<QString> &calendarId) {
    return calendarId && calendarId->startsWith(QLatin1String("islamic"));
}

int localeFirstDay(const QString &languageCode) {
    // Qt numbers the days from Monday = 1 to Sunday = 7; the remainder turns 7 into 0 and keeps
    // the rest.
    return int(QLocale(icuLanguage(languageCode)).firstDayOfWeek()) % 7;
}

}  // namespace quillory::days
