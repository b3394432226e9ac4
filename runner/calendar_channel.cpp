/*
 * Answers calendar requests from a method channel: the calendars on offer, their names in a
 * language, the bounds of a month, and the texts for days, months and ranges. A day arrives as
 * year-month-day text, epochDay turns it into a count of days from 1970-01-01, ICU is given noon
 * UTC of that day, and iso turns a count back into text. Texts come from cached formatters whose
 * patterns readablePattern has first rid of fields the language has no names for. The caller's day
 * shift counts for the Islamic calendars alone. The messenger must outlive this object, whose
 * destructor uses it to remove the handler.
 */
#include "calendar_channel.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QSet>
#include <algorithm>
#include <cstdio>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"

namespace quillory::runner {

namespace {

// Bounds the years in both directions, from -9999 to 9999.
constexpr qint64 kMaxYear = 9999;

// Both libraries store UTF-16, so the units are taken over without conversion; QString copies them
// and does not depend on `s` afterwards.
QString fromIcu(const icu::UnicodeString &s) {
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::UnicodeString toIcu(const QString &s) {
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

// Howard Hinnant's days-from-civil for a month in 1–12.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // The year is counted from March, so that a leap day is its last day; January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years, always 146097 days. The adjustment makes the division round down for
    // negative years: year -1 falls in era -1, where plain division would give 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Days since 1 March. For 1 May it is (153 * 2 + 2) / 5 = 61, the 31 days of March and the 30
    // of April.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. That date has era 4, year 369 of it
    // and day 306: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, through the same years starting in March.
void civilFromDays(qint64 z, qint64 &y, qint64 &m, qint64 &d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // spill into the next. Day 0 has doe 135080, and (135080 - 92 + 3 - 0) / 365 gives year 369.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Back from months counted from March: 0 to 9 are March to December, 10 and 11 January and
    // February, for which the next line adds the year again. Day 0 has mp 10, so January of 369 +
    // 1600 + 1 = 1970.
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// One piece of a day text: an optional "+" and decimal digits that fit.
std::optional<qint64> readPiece(QStringView piece) {
    if (piece.startsWith(u'+')) piece = piece.mid(1);
    // Eighteen digits stay below 10^18, which a qint64 holds, so the loop below cannot overflow.
    if (piece.isEmpty() || piece.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (QChar c : piece) {
        // ASCII digits alone are read; digits of other scripts make the piece unreadable.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Empty for an id outside the table. The callers differ in what they do then: localeFor keeps the
// id as it came, calendarFor falls back to Gregorian.
std::optional<QString> icuName(const QString &id) {
    for (const auto &[known, name] : PlannerCalendarChannel::identifiers())
        if (known == id) return name;
    return std::nullopt;
}

// The language as ICU spells it: "pt-BR" becomes "pt_BR", and a bare "zh" is given the simplified
// script.
QString language(const QString &locale) {
    if (locale == QLatin1String("no")) return QStringLiteral("nb");
    if (locale == QLatin1String("zh")) return QStringLiteral("zh_Hans");
    return QString(locale).replace(u'-', u'_');
}

// The locale of a language and a calendar id; an id outside the table is
// named as it came.
icu::Locale localeFor(const QString &locale, const QString &calendar) {
    const QString name = icuName(calendar).value_or(calendar);
    return icu::Locale::createFromName((language(locale) + QStringLiteral("@calendar=") + name).toUtf8().constData());
}

// Gives null when ICU cannot make the calendar, so callers check. The language in the locale is a
// constant, as this calendar supplies numbers and the formatter supplies the names.
std::unique_ptr<icu::Calendar> calendarFor(const QString &id, const icu::TimeZone &utc) {
    UErrorCode status = U_ZERO_ERROR;
    const QString name = icuName(id).value_or(QStringLiteral("gregorian"));
    const icu::Locale loc = icu::Locale::createFromName(("en@calendar=" + name).toUtf8().constData());
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(utc, loc, status));
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

// Matches by prefix, so "islamic", "islamic-civil" and "islamic-umalqura" are shifted and the
// others get 0.
qint64 shiftFor(const QString &calendar, qint64 shift) {
    return calendar.startsWith(QLatin1String("islamic")) ? shift : 0;
}

// Noon UTC of the day, in ICU's milliseconds.
double instantMs(qint64 epochDay, qint64 shift) {
    // Noon is twelve hours from either midnight, so the instant is well inside its day. Day 1
    // without a shift gives 129,600,000.
    return (double(epochDay + shift) * 86400.0 + 43200.0) * 1000.0;
}

// Text that is not a day counts as day 0, 1970-01-01, so a list of texts keeps one entry per
// requested day.
double instantOf(const QString &text, const QString &calendar, qint64 shift) {
    return instantMs(PlannerCalendarChannel::epochDay(text).value_or(0), shiftFor(calendar, shift));
}

// A pattern as fields (runs of one letter) and the literal text between them,
// quotes kept as written.
struct PatternPiece {
    QChar letter;  // none for literal text
    int count = 0;
    QString text;
};

// "d MMM 'de' y" becomes d×1, " ", M×3, " 'de' ", y×1. Letters between quotes are literal; a
// doubled quote flips the state twice and so leaves it as it was. Two literal pieces never stand
// side by side, which dropField relies on.
QList<PatternPiece> piecesOf(const QString &pattern) {
    QList<PatternPiece> pieces;
    const auto literal = [&](QChar c) {
        if (pieces.isEmpty() || !pieces.last().letter.isNull()) pieces.append(PatternPiece{});
        pieces.last().text += c;
    };
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            quoted = !quoted;
            literal(c);
        } else if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            if (!pieces.isEmpty() && pieces.last().letter == c)
                ++pieces.last().count;
            else
                pieces.append(PatternPiece{c, 1, {}});
        } else {
            literal(c);
        }
    }
    return pieces;
}

// Undoes piecesOf exactly: an untouched list gives back the same pattern, which describe uses to
// see whether anything was changed.
QString patternOf(const QList<PatternPiece> &pieces) {
    QString out;
    for (const PatternPiece &p : pieces) out += p.letter.isNull() ? p.text : QString(p.count, p.letter);
    return out;
}

// True for an empty text too. Words such as 'de' and signs such as 年 are not separators, so
// dropField keeps them.
bool isSeparator(const QString &literal) {
    for (QChar c : literal)
        if (!c.isSpace() && !c.isPunct() && c != u'\'') return false;
    return true;
}

// Drops the field at `i` with the separator that joined it to its
// neighbour, and brackets left holding nothing.
void dropField(QList<PatternPiece> &pieces, qsizetype i) {
    // From here on `i` is the index of whatever followed the field, or the size of the list if it
    // was the last.
    pieces.removeAt(i);
    const bool before = i > 0 && pieces[i - 1].letter.isNull();
    const bool after = i < pieces.size() && pieces[i].letter.isNull();
    if (before && after) {
        // "y (G)" without G leaves " (" and ")". The brackets go, the right side is now empty and
        // is removed, and the blank left at the end is trimmed below: "y".
        QString &left = pieces[i - 1].text;
        QString &right = pieces[i].text;
        if (left.endsWith(u'(') && right.startsWith(u')')) {
            left.chop(1);
            right.remove(0, 1);
        }
        // One separator is enough between the neighbours: "MMM d, G y" becomes "MMM d, y". A right
        // side with words in it is joined to the left one instead, which keeps literals merged
        // into one piece.
        if (isSeparator(right))
            pieces.removeAt(i);
        else
            left += right, pieces.removeAt(i);
    } else if (before && i == pieces.size() && isSeparator(pieces[i - 1].text)) {
        pieces.removeAt(i - 1);
    } else if (after && i == 0 && isSeparator(pieces[i].text)) {
        pieces.removeAt(i);
    }
    if (!pieces.isEmpty() && pieces.last().letter.isNull() && pieces.last().text.trimmed().isEmpty())
        pieces.removeLast();
}

// ICU fills a gap in a language's data with codes ("ERA1", "M01") or with
// the root's romanised names; these are not names a reader knows.
bool allCodes(const icu::UnicodeString *names, int32_t count, const char *prefix) {
    // Each name must be the prefix followed by a digit, so a single real name makes this false:
    // "M01" passes, "Muharram" does not. Missing names count as no codes, and the pattern then
    // stays as it is.
    if (!names || count == 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        const QString name = fromIcu(names[i]);
        if (!name.startsWith(QLatin1String(prefix)) || name.size() <= qsizetype(qstrlen(prefix)) ||
            !name.at(qstrlen(prefix)).isDigit())
            return false;
    }
    return true;
}

bool sameNames(const icu::UnicodeString *a, int32_t countA, const icu::UnicodeString *b, int32_t countB) {
    if (!a || !b || countA != countB) return false;
    for (int32_t i = 0; i < countA; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// When ICU fails the skeleton itself is returned: its letters, such as "yMMMd", also form a valid
// pattern, just without separators.
QString bestPattern(const icu::Locale &loc, const QString &skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status)) return skeleton;
    const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
    return U_SUCCESS(status) ? fromIcu(best) : skeleton;
}

}  // namespace

// Takes the pattern apart, checks its name fields against the symbols ICU has for this language
// and calendar, and puts it together again. Eras without names are dropped, months become numbers,
// and cyclic years become the related Gregorian year, "r". The pattern comes back unchanged if ICU
// cannot load the symbols.
QString PlannerCalendarChannel::readablePattern(const QString &pattern, const QString &locale,
                                                const QString &calendar) {
    // The symbols of a formatter are those of the locale's calendar.
    UErrorCode status = U_ZERO_ERROR;
    const icu::SimpleDateFormat probe(toIcu(pattern), localeFor(locale, calendar), status);
    if (U_FAILURE(status) || !probe.getDateFormatSymbols()) return pattern;
    // Refers into `probe`, which owns the symbols and has to live as long as they are read.
    const icu::DateFormatSymbols &symbols = *probe.getDateFormatSymbols();
    QList<PatternPiece> pieces = piecesOf(pattern);
    // Looks at the pieces as they are at the time of the call, so it takes account of fields the
    // loop has already replaced or dropped.
    const auto has = [&](QChar letter) {
        return std::any_of(pieces.cbegin(), pieces.cend(), [&](const PatternPiece &p) { return p.letter == letter; });
    };
    int32_t count = 0;
    // An era without a name is left out: the year alone reads right.
    const icu::UnicodeString *eras = symbols.getEras(count);
    const bool unnamedEras = allCodes(eras, count, "ERA");
    // A month without a name is written as its number.
    const auto unnamedMonths = [&](icu::DateFormatSymbols::DtContextType context, int letters) {
        // Called for three letters or more; five or more ask for the narrow names.
        const auto width = letters == 3   ? icu::DateFormatSymbols::ABBREVIATED
                           : letters == 4 ? icu::DateFormatSymbols::WIDE
                                          : icu::DateFormatSymbols::NARROW;
        int32_t n = 0;
        const icu::UnicodeString *months = symbols.getMonths(n, context, width);
        return allCodes(months, n, "M");
    };
    // Cyclic year names this language does not have of its own are the
    // root's romanised ones; the Gregorian year the year falls in stands
    // for them, as it does for a bare cycle count.
    const bool cyclic = calendar == QLatin1String("chinese") || calendar == QLatin1String("dangi");
    bool romanisedYears = false;
    // The undetermined language "und" resolves to ICU's root data, so names equal to those are not
    // the language's own. Chinese is left out of the test and keeps its names.
    if (cyclic) {
        UErrorCode rootStatus = U_ZERO_ERROR;
        const icu::SimpleDateFormat root(toIcu(pattern), localeFor(QStringLiteral("und"), calendar), rootStatus);
        int32_t n = 0, rootN = 0;
        const icu::UnicodeString *names =
            symbols.getYearNames(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
        const icu::UnicodeString *rootNames =
            U_SUCCESS(rootStatus) && root.getDateFormatSymbols()
                ? root.getDateFormatSymbols()->getYearNames(rootN, icu::DateFormatSymbols::FORMAT,
                                                            icu::DateFormatSymbols::ABBREVIATED)
                : nullptr;
        romanisedYears = !language(locale).startsWith(QLatin1String("zh")) && sameNames(names, n, rootNames, rootN);
    }
    // No step in the loop header: dropField moves the next piece to `i`, so after it the same
    // index is looked at again. It also invalidates `p`, which is why `continue` follows at once.
    for (qsizetype i = 0; i < pieces.size();) {
        PatternPiece &p = pieces[i];
        if (p.letter == u'G' && unnamedEras) {
            dropField(pieces, i);
            continue;
        }
        if ((p.letter == u'M' || p.letter == u'L') && p.count >= 3 &&
            unnamedMonths(p.letter == u'M' ? icu::DateFormatSymbols::FORMAT : icu::DateFormatSymbols::STANDALONE,
                          p.count))
            p.count = 1;
        // With "r" already there the name is dropped, so "r(U)" ends as "r"; without it the name's
        // place is taken over, so "MMM U" becomes "MMM r".
        if (p.letter == u'U' && romanisedYears) {
            if (has(u'r')) {
                dropField(pieces, i);
                continue;
            }
            p = PatternPiece{u'r', 1, {}};
        }
        // In these calendars "y" is a position in the sixty-year cycle, which does not tell the
        // year by itself. Next to a "U" or "r" it can stay.
        if (cyclic && p.letter == u'y' && !has(u'U') && !has(u'r')) p = PatternPiece{u'r', 1, {}};
        ++i;
    }
    return patternOf(pieces);
}

QString PlannerCalendarChannel::readableText(const QString &text, const QString &locale) {
    // Languages written with the Arabic comma; ICU's patterns for some of
    // their calendars come from the root and carry a Latin one.
    const QString lang = language(locale).section(u'_', 0, 0);
    if (lang != QLatin1String("fa") && lang != QLatin1String("ar") && lang != QLatin1String("ur")) return text;
    return QString(text).replace(u',', QChar(0x060C));
}

// The id used on the channel, then ICU's name for it; they differ for "gregory" alone. The order
// here is the order in which supported() lists them.
const QList<std::pair<QString, QString>> &PlannerCalendarChannel::identifiers() {
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("gregory"), QStringLiteral("gregorian")},
        {QStringLiteral("persian"), QStringLiteral("persian")},
        {QStringLiteral("islamic-umalqura"), QStringLiteral("islamic-umalqura")},
        {QStringLiteral("islamic-civil"), QStringLiteral("islamic-civil")},
        {QStringLiteral("islamic"), QStringLiteral("islamic")},
        {QStringLiteral("hebrew"), QStringLiteral("hebrew")},
        {QStringLiteral("chinese"), QStringLiteral("chinese")},
        {QStringLiteral("japanese"), QStringLiteral("japanese")},
        {QStringLiteral("buddhist"), QStringLiteral("buddhist")},
        {QStringLiteral("roc"), QStringLiteral("roc")},
        {QStringLiteral("indian"), QStringLiteral("indian")},
        {QStringLiteral("ethiopic"), QStringLiteral("ethiopic")},
        {QStringLiteral("coptic"), QStringLiteral("coptic")}};
    return table;
}

PlannerCalendarChannel::PlannerCalendarChannel(BinaryMessenger &messenger)
    : _messenger(messenger), _utc(icu::TimeZone::createTimeZone("UTC")) {}

PlannerCalendarChannel::~PlannerCalendarChannel() {
    // Without an attach there is no handler of this object to clear. With one, the handler holds
    // `this` and must go before the object does.
    if (_attached) MethodChannel(channels::kCalendar, _messenger).clearMethodCallHandler();
}

void PlannerCalendarChannel::attach() {
    MethodChannel(channels::kCalendar, _messenger)
        .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &call) { return handle(call); }));
    _attached = true;
}

std::optional<qint64> PlannerCalendarChannel::epochDay(const QString &text) {
    // Pieces that are no numbers are passed over, and exactly three numbers have to remain:
    // "2026-x-05" leaves two and is no day.
    QList<qint64> numbers;
    for (QStringView piece : QStringView(text).split(u'-', Qt::SkipEmptyParts))
        if (auto n = readPiece(piece)) numbers << *n;
    if (numbers.size() != 3) return std::nullopt;
    qint64 year = numbers[0];
    const qint64 month0 = numbers[1] - 1;
    // Month 0 is December of the year before, month 13 January of the next.
    const qint64 carry = month0 >= 0 ? month0 / 12 : -((-month0 + 11) / 12);
    // Month 0 has month0 -1 and carry -1, hence month -1 + 12 + 1 = 12; month 13 has month0 12 and
    // carry 1, hence month 1.
    year += carry;
    const qint64 month = month0 - carry * 12 + 1;
    // Checked before any day arithmetic, since a piece may have eighteen digits and such a year
    // would overflow the multiplication.
    if (year > kMaxYear || year < -kMaxYear) return std::nullopt;
    // The day rolls over too, within the same limits.
    if (numbers[2] > 4'000'000) return std::nullopt;
    // Counted from the first of the month, so "2026-02-30" is 1 February plus 29 days, 2 March,
    // and day 0 is the last day of the month before. The result is checked again because the day
    // may carry it past the year limits.
    const qint64 day = daysFromCivil(year, month, 1) + numbers[2] - 1;
    if (day > daysFromCivil(kMaxYear, 12, 31) || day < daysFromCivil(-kMaxYear, 1, 1)) return std::nullopt;
    return day;
}

// Always a Gregorian date, whatever calendar the caller works in; day 0 gives "1970-01-01".
QString PlannerCalendarChannel::iso(qint64 epochDay) {
    qint64 y = 0, m = 0, d = 0;
    civilFromDays(epochDay, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return QString::fromLatin1(buf);
}

MethodResult PlannerCalendarChannel::handle(const MethodCall &call) {
    if (call.method == CalendarSupported::method())
        return MethodResult::success(CalendarSupported{supported()}.toVariant());
    if (call.method == CalendarNamesCall::method())
        return MethodResult::success(names(CalendarNamesCall::fromMap(call.arguments)).toMap());
    // Bad arguments and an unreadable day both end in the same error here, whereas the describe
    // call puts day 0 in place of an unreadable day.
    if (call.method == CalendarMonthCall::method()) {
        const auto month = CalendarMonthCall::fromMap(call.arguments);
        const auto range = month ? monthRange(*month) : std::nullopt;
        if (!range) return MethodResult::error(QStringLiteral("calendar"), QStringLiteral("not a day"));
        return MethodResult::success(range->toMap());
    }
    if (call.method == CalendarDescribeCall::method())
        return MethodResult::success(describe(CalendarDescribeCall::fromMap(call.arguments)).toMap());
    return MethodResult::notImplemented();
}

QStringList PlannerCalendarChannel::supported() const {
    QStringList ids;
    for (const auto &[id, name] : identifiers()) ids << id;
    return ids;
}

// Ids outside the table and calendars ICU has no name for are left out, so the answer can hold
// fewer entries than were asked for, or none.
CalendarNames PlannerCalendarChannel::names(const CalendarNamesCall &call) const {
    CalendarNames out;
    const icu::Locale display = icu::Locale::createFromName(language(call.locale).toUtf8().constData());
    std::unique_ptr<icu::LocaleDisplayNames> displayNames(icu::LocaleDisplayNames::createInstance(display));
    if (!displayNames) return out;
    for (const QString &id : call.ids) {
        const std::optional<QString> name = icuName(id);
        if (!name) continue;
        icu::UnicodeString text;
        displayNames->keyValueDisplayName("calendar", name->toUtf8().constData(), text);
        const QString shown = fromIcu(text);
        // ICU gives the bare value back when it has no name for it.
        if (shown.isEmpty() || shown == *name) continue;
        out.names.insert(id, shown);
    }
    return out;
}

std::optional<CalendarMonth> PlannerCalendarChannel::monthRange(const CalendarMonthCall &call) const {
    const std::optional<qint64> day = epochDay(call.iso);
    if (!day) return std::nullopt;
    const qint64 s = shiftFor(call.calendar, call.shift);
    // The shift is already in `h`, so instantMs gets 0 below. The results take it off again, as
    // they are real Gregorian days: with a shift of 1 an Islamic month begins and ends one day
    // earlier.
    const qint64 h = *day + s;
    std::unique_ptr<icu::Calendar> cal = calendarFor(call.calendar, *_utc);
    // Used if ICU fails: a month of 30 days that starts on the day asked about.
    qint64 n = 1, c = 30;
    if (cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal->setTime(instantMs(h, 0), status);
        const int32_t dom = cal->get(UCAL_DATE, status);
        // The length of the month the calendar was just set to, so the time has to be set first.
        const int32_t len = cal->getActualMaximum(UCAL_DATE, status);
        if (U_SUCCESS(status)) {
            n = dom;
            c = len > 0 ? len : 30;
        }
    }
    // For 2026-03-05 in "gregory" n is 5 and c is 31: the first day is h - 4, 1 March, and the
    // last is h + 26, 31 March.
    return CalendarMonth{iso(h - n + 1 - s), iso(h - n + c - s)};
}

// Builds a formatter once per language, calendar and skeleton. The cache holds shared pointers, so
// a returned reference stays good when more entries are added; the formatter itself is shared by
// later calls with the same key.
icu::SimpleDateFormat &PlannerCalendarChannel::formatter(const QString &locale, const QString &calendar,
                                                         const QString &skeleton) {
    const QString key = locale + u'|' + calendar + u'|' + skeleton;
    if (auto it = _formatters.constFind(key); it != _formatters.cend()) return **it;
    const icu::Locale loc = localeFor(locale, calendar);
    const icu::UnicodeString pattern = toIcu(readablePattern(bestPattern(loc, skeleton), locale, calendar));
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, loc, status);
    // adoptCalendar takes ownership, hence the release. The time zone is set after it because it
    // belongs to the calendar in use; if none could be made, the locale's own calendar stays and
    // is put on UTC too.
    if (std::unique_ptr<icu::Calendar> cal = calendarFor(calendar, *_utc)) format->adoptCalendar(cal.release());
    format->setTimeZone(*_utc);
    _formatters.insert(key, format);
    return *format;
}

QString PlannerCalendarChannel::format(const QString &locale, const QString &calendar, const QString &skeleton,
                                       double instant) {
    icu::UnicodeString out;
    formatter(locale, calendar, skeleton).format(instant, out);
    return readableText(fromIcu(out), locale);
}

// Fills the parts of the answer the call asks for. The texts go through format and so share the
// cached formatters, except the interval text, which has a formatter of its own.
CalendarDescription PlannerCalendarChannel::describe(const CalendarDescribeCall &call) {
    const QString &calendar = call.calendar;
    const QString &locale = call.locale;
    const qint64 shift = call.shift;
    CalendarDescription out;

    // The lists run parallel to call.days: entry k of the labels, the numbers and, if wanted, the
    // months belongs to day k.
    const auto dayTexts = [&](const QString &cal) {
        CalendarDayTexts texts;
        if (call.wantMonths) texts.months.emplace();
        std::unique_ptr<icu::Calendar> c = calendarFor(cal, *_utc);
        for (const QString &day : call.days) {
            const double at = instantOf(day, cal, shift);
            texts.labels << format(locale, cal, QStringLiteral("d"), at);
            UErrorCode status = U_ZERO_ERROR;
            int32_t n = 0;
            if (c) {
                c->setTime(at, status);
                n = c->get(UCAL_DATE, status);
            }
            // The label has the language's own digits, this is the plain number; 0, which is no
            // day of a month, says that ICU gave none.
            texts.numbers << (U_SUCCESS(status) ? n : 0);
            if (call.wantMonths) *texts.months << format(locale, cal, QStringLiteral("MMMM"), at);
        }
        return texts;
    };
    out.main = dayTexts(calendar);
    // Skipped when it would repeat the main calendar or its id is not in the table.
    if (call.second && *call.second != calendar && icuName(*call.second)) out.second = dayTexts(*call.second);

    if (call.monthOf) {
        const double at = instantOf(*call.monthOf, calendar, shift);
        // For Persian the month and the year are formatted apart and joined by a space, in place
        // of the pattern ICU has for the two together.
        out.monthTitle = locale == QLatin1String("fa") ? format(locale, calendar, QStringLiteral("MMMM"), at) + u' ' +
                                                             format(locale, calendar, QStringLiteral("y"), at)
                                                       : format(locale, calendar, QStringLiteral("yMMMM"), at);
    }
    if (call.rangeFrom && call.rangeTo) {
        // The same fallback as calendarFor's, so the interval text and the other texts use one
        // calendar.
        const QString calName = icuName(calendar) ? calendar : QStringLiteral("gregory");
        const QString skeleton = QStringLiteral("yMMMd");
        const double from = instantOf(*call.rangeFrom, calendar, shift), to = instantOf(*call.rangeTo, calendar, shift);
        // Every field an interval pattern of ICU's may hold.
        const QString fields = QStringLiteral("G U MMM MMMM");
        // The fields come back as they went in only if none of them had to be dropped or replaced.
        // In the other case the first end is written without its year, which the second one
        // carries.
        if (readablePattern(fields, locale, calName) != fields) {
            // ICU's interval patterns would show the same unnamed fields: the
            // two ends are written apart, as the Gregorian fallback writes them.
            out.rangeTitle = format(locale, calendar, QStringLiteral("MMMd"), from) + QStringLiteral(" – ") +
                             format(locale, calendar, skeleton, to);
        } else {
            // Made anew for each request: the interval text is asked for once.
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::DateIntervalFormat> interval(
                icu::DateIntervalFormat::createInstance(toIcu(skeleton), localeFor(locale, calName), status));
            // Stays empty if ICU fails, so a requested range still gets a title, though a blank
            // one.
            QString text;
            if (U_SUCCESS(status)) {
                interval->setTimeZone(*_utc);
                const icu::DateInterval span(from, to);
                icu::UnicodeString result;
                icu::FieldPosition pos;
                interval->format(&span, result, pos, status);
                if (U_SUCCESS(status)) text = readableText(fromIcu(result), locale);
            }
            out.rangeTitle = text;
        }
    }
    if (call.longOf)
        out.longTitle =
            format(locale, calendar, call.longYear ? QStringLiteral("yMMMMEEEEd") : QStringLiteral("MMMMEEEEd"),
                   instantOf(*call.longOf, calendar, shift));
    // One text per day in the order given, with the same shift as the texts above.
    const auto textsOf = [&](const QStringList &list, const QString &skeleton) {
        QStringList texts;
        for (const QString &day : list) texts << format(locale, calendar, skeleton, instantOf(day, calendar, shift));
        return texts;
    };
    out.shortTexts = textsOf(call.shortOf, QStringLiteral("MMMd"));
    // "LLL" is the month's name standing alone, which in some languages differs from the form used
    // beside a day.
    out.monthShort = textsOf(call.monthShortOf, QStringLiteral("LLL"));
    return out;
}

}  // namespace quillory::runner
