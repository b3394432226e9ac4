/*
 * Fetches day labels, titles, month spans and calendar names from the runner over a method channel
 * and keeps the answers in memory. Requests pass through _call, which turns a failure into no
 * reply; describe, monthOf, supported and names then build a fallback, so their callers still get
 * a value. A CalendarRequest is reduced to what affects the outcome, and the reduced values feed
 * both the message and the cache key. The coroutines hold a QPointer across each await and touch
 * the caches afterwards only if the client still exists.
 */
#include "features/planner/planner_calendar_client.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QDebug>
#include <QPointer>

#include "channels/channel_names.h"
#include "features/common/day_keys.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Gives a missing field of the cache key a visible word, which keeps it apart from a field that is
// present but empty.
QString orNull(const std::optional<QString> &value) {
    return value ? *value : QStringLiteral("null");
}

// The traditional names of the days of a Chinese month.
const char *const kChineseDays[30] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                                      "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                                      "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};

// Pairs days with labels by position and stops at the shorter list. For the Chinese calendar in a
// zh locale the day number replaces the label: 11 takes entry 10, "十一", and 1 takes the month's
// name, or "初一" when that name is missing or empty. A number outside 1 to 30, or none at all,
// leaves the runner's label.
QHash<QString, QString> labelsFor(const QString &calendar, const QString &locale, const QStringList &days,
                                  const QStringList &labels, const QList<qint64> &numbers, const QStringList &months) {
    QHash<QString, QString> out;
    const bool chinese = calendar == QLatin1String("chinese") && locale.startsWith(QLatin1String("zh"));
    for (qsizetype i = 0; i < days.size() && i < labels.size(); ++i) {
        QString label = labels.at(i);
        if (chinese && i < numbers.size()) {
            const qint64 n = numbers.at(i);
            if (n == 1 && i < months.size() && !months.at(i).isEmpty())
                label = months.at(i);
            else if (n >= 1 && n <= 30)
                label = QString::fromUtf8(kChineseDays[n - 1]);
        }
        out.insert(days.at(i), label);
    }
    return out;
}

// Pairs by position; when the reply has fewer texts than there were days, the last days get no
// entry.
QHash<QString, QString> pairUp(const QStringList &days, const QStringList &texts) {
    QHash<QString, QString> out;
    for (qsizetype i = 0; i < days.size() && i < texts.size(); ++i) out.insert(days.at(i), texts.at(i));
    return out;
}

// ICU and Qt both hold UTF-16, so the units are copied as they are. The length is passed because
// the ICU buffer need not end in a null.
QString clientIcuText(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

}  // namespace

// ---- Requests -------------------------------------------------------------

std::optional<QString> CalendarRequest::shownSecond() const {
    // A second calendar equal to the first would only repeat its labels, so it counts as none
    // here, in the key and in the message.
    if (!second || *second == calendar) return std::nullopt;
    return second;
}

// With neither calendar Islamic the shift becomes 0, so requests that differ only in an unused
// shift share one cache entry.
int CalendarRequest::shownShift() const {
    return days::isIslamicCalendar(calendar) || days::isIslamicCalendar(shownSecond()) ? shift : 0;
}

bool CalendarRequest::wantsMonths() const {
    return locale.startsWith(QLatin1String("zh")) &&
           (calendar == QLatin1String("chinese") || shownSecond() == QStringLiteral("chinese"));
}

// The values are matched by position, so their order must follow that of CalendarDescribeCall.
// Neighbours such as monthOf, rangeFrom and rangeTo have the same type, and a swap could compile
// unnoticed.
CalendarDescribeCall CalendarRequest::call() const {
    return {calendar, shownSecond(), locale,   shownShift(), days,         monthOf,      rangeFrom,
            rangeTo,  longOf,        longYear, shortOf,      monthShortOf, wantsMonths()};
}

// Whatever changes the text must be part of this key, or two different requests would share a
// cached answer. wantsMonths is left out because it follows from the calendar, the shown second
// calendar and the locale. A default request for one day gives
// "gregory|null|en|0|2024-03-01|null|null|null|null|false||".
QString CalendarRequest::key() const {
    return QStringList{calendar,
                       orNull(shownSecond()),
                       locale,
                       QString::number(shownShift()),
                       days.join(QLatin1Char(',')),
                       orNull(monthOf),
                       orNull(rangeFrom),
                       orNull(rangeTo),
                       orNull(longOf),
                       longYear ? QStringLiteral("true") : QStringLiteral("false"),
                       shortOf.join(QLatin1Char(',')),
                       monthShortOf.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

// ---- The client -----------------------------------------------------------

const QList<PlannerCalendar::Known> &PlannerCalendar::known() {
    // The order matters: supported() walks this table, so its result comes out in the same order
    // whatever order the runner replies in.
    static const QList<Known> table = {
        {"gregory", "Gregorian"},
        {"persian", "Persian"},
        {"islamic-umalqura", "Islamic (Umm al-Qura)"},
        {"islamic-civil", "Islamic (tabular)"},
        {"islamic", "Islamic"},
        {"hebrew", "Hebrew"},
        {"chinese", "Chinese"},
        {"dangi", "Korean"},
        {"japanese", "Japanese"},
        {"buddhist", "Buddhist"},
        {"roc", "Minguo"},
        {"indian", "Indian national"},
        {"ethiopic", "Ethiopian"},
        {"coptic", "Coptic"},
    };
    return table;
}

PlannerCalendar::PlannerCalendar(BinaryMessenger &messenger, QObject *parent)
    : QObject(parent), _channel(channels::kCalendar, messenger) {}

PlannerCalendar::~PlannerCalendar() = default;

// Gives none on any failure. A missing handler also sets _absent, after which later calls return
// at once without using the channel; other errors are logged and the next call tries again.
QCoro::Task<std::optional<QVariant>> PlannerCalendar::_call(QString method, QVariantMap arguments) {
    if (_absent) co_return std::nullopt;
    QPointer<PlannerCalendar> self(this);
    QString failure;
    bool noHandler = false;
    try {
        QVariant reply = co_await _channel.invokeMethod(method, arguments);
        co_return reply;
    } catch (const MissingPluginException &e) {
        if (e.noHandler())
            noHandler = true;
        else
            failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The client may have been destroyed during the await, so this check must come before _absent
    // is written.
    if (!self) co_return std::nullopt;
    if (noHandler)
        _absent = true;
    else
        qDebug().noquote() << QStringLiteral("[Planner] calendar %1: %2").arg(method, failure);
    co_return std::nullopt;
}

QCoro::Task<CalendarText> PlannerCalendar::describe(CalendarRequest request) {
    const QString key = request.key();
    if (const auto hit = _texts.constFind(key); hit != _texts.constEnd()) co_return *hit;
    // Named locals: a temporary inside the co_await is not safe with this compiler.
    const QVariantMap args = request.call().toMap();
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(CalendarDescribeCall::method(), args);
    // _fromPlatform is static and can still run without the client. _gregorian needs the formatter
    // cache, so with no reply the text stays empty here.
    if (!self) co_return reply ? _fromPlatform(*reply, request) : CalendarText{};
    CalendarText text = reply ? _fromPlatform(*reply, request) : _gregorian(request);
    // The size is tested before the insert, so the cache can reach 301 entries; the next new text
    // then empties it and starts again at one. Fallback texts are stored just like replies.
    if (_texts.size() > kMaxTexts) _texts.clear();
    _texts.insert(key, text);
    co_return text;
}

std::optional<CalendarText> PlannerCalendar::peek(const CalendarRequest &request) const {
    const auto hit = _texts.constFind(request.key());
    if (hit == _texts.constEnd()) return std::nullopt;
    return *hit;
}

// Without a second set in the reply, secondLabels comes out empty even when a second calendar was
// asked for.
CalendarText PlannerCalendar::_fromPlatform(const QVariant &reply, const CalendarRequest &request) {
    const CalendarDescription description = CalendarDescription::fromMap(reply);
    const auto labels = [&](const QString &calendar, const CalendarDayTexts &texts) {
        return labelsFor(calendar, request.locale, request.days, texts.labels, texts.numbers,
                         texts.months.value_or(QStringList()));
    };
    CalendarText text;
    text.labels = labels(request.calendar, description.main);
    if (const auto second = request.shownSecond())
        text.secondLabels = labels(*second, description.second.value_or(CalendarDayTexts{}));
    text.monthTitle = description.monthTitle;
    text.rangeTitle = description.rangeTitle;
    text.longTitle = description.longTitle;
    text.shortText = pairUp(request.shortOf, description.shortTexts);
    text.monthShort = pairUp(request.monthShortOf, description.monthShort);
    return text;
}

// Returns an empty string when ICU fails, which _gregorian takes as its cue for plainer text. A
// formatter is stored only once it is complete, so a failed one is built anew next time.
QString PlannerCalendar::_format(const QString &locale, const char *skeleton, const QString &day) {
    const QString cacheKey = locale + QLatin1Char('|') + QLatin1String(skeleton);
    std::shared_ptr<icu::SimpleDateFormat> format = _formats.value(cacheKey);
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        // Day keys are Gregorian whatever the language's own calendar is.
        icu::Locale where((days::icuLanguage(locale) + QStringLiteral("@calendar=gregorian")).toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(where, status));
        if (U_FAILURE(status) || !generator) return {};
        // The skeleton names only the wanted fields; the generator picks their order and
        // punctuation for the locale.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_FAILURE(status)) return {};
        format = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
        if (U_FAILURE(status)) return {};
        // The day is turned into a UTC instant below, so it must be printed in GMT too; a zone
        // west of it could show the day before. The formatter takes ownership of the zone.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
        _formats.insert(cacheKey, format);
    }
    icu::UnicodeString out;
    format->format(UDate(days::isoToUtc(day).toMSecsSinceEpoch()), out);
    return clientIcuText(out);
}

CalendarText PlannerCalendar::_gregorian(const CalendarRequest &request) {
    auto formatted = [&](const char *skeleton, const QString &day) {
        // If formatting fails, "2024-03-05" becomes "5" for the day skeleton and stays the whole
        // key for the others.
        QString text = _format(request.locale, skeleton, day);
        if (!text.isEmpty()) return text;
        if (qstrcmp(skeleton, "d") == 0) return QString::number(days::isoToUtc(day).date().day());
        return day;
    };
    CalendarText text;
    for (const QString &day : request.days) text.labels.insert(day, formatted("d", day));
    if (request.monthOf) text.monthTitle = formatted("yMMMM", *request.monthOf);
    // Needs both ends. Only the second carries the year: in English, 2024-02-26 to 2024-03-03
    // reads "Feb 26 – Mar 3, 2024".
    if (request.rangeFrom && request.rangeTo)
        text.rangeTitle =
            formatted("MMMd", *request.rangeFrom) + QStringLiteral(" – ") + formatted("yMMMd", *request.rangeTo);
    if (request.longOf) text.longTitle = formatted(request.longYear ? "yMMMMEEEEd" : "MMMMEEEEd", *request.longOf);
    for (const QString &day : request.shortOf) text.shortText.insert(day, formatted("MMMd", day));
    for (const QString &day : request.monthShortOf) text.monthShort.insert(day, formatted("LLL", day));
    return text;
}

// Finds the last day by stepping back from the first of the next month, which settles month
// lengths and leap years: 2024-02-10 gives 2024-03-01, then 2024-02-29.
CalendarMonth PlannerCalendar::_gregorianMonth(const QString &day) {
    const QDate date = days::isoToUtc(day).date();
    const QString first =
        QStringLiteral("%1-%2-01").arg(date.year(), 4, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'));
    const QDate next = date.addMonths(1);
    const QString nextFirst =
        QStringLiteral("%1-%2-01").arg(next.year(), 4, 10, QLatin1Char('0')).arg(next.month(), 2, 10, QLatin1Char('0'));
    return {first, days::addDays(nextFirst, -1)};
}

QString PlannerCalendar::_monthKey(const QString &calendar, int shift, const QString &day) {
    return calendar + QLatin1Char('|') + QString::number(days::isIslamicCalendar(calendar) ? shift : 0) +
           QLatin1Char('|') + day;
}

// Gregorian months are computed on the spot, so monthOf never asks the runner for them.
std::optional<CalendarMonth> PlannerCalendar::peekMonth(const QString &day, const QString &calendar, int shift) const {
    if (calendar == QLatin1String("gregory")) return _gregorianMonth(day);
    const auto hit = _months.constFind(_monthKey(calendar, shift, day));
    if (hit == _months.constEnd()) return std::nullopt;
    return *hit;
}

QCoro::Task<CalendarMonth> PlannerCalendar::monthOf(QString day, QString calendar, int shift) {
    if (const auto hit = peekMonth(day, calendar, shift)) co_return *hit;
    const int used = days::isIslamicCalendar(calendar) ? shift : 0;
    const QVariantMap args = CalendarMonthCall{calendar, day, used}.toMap();
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(CalendarMonthCall::method(), args);
    std::optional<CalendarMonth> month = reply ? CalendarMonth::fromMap(*reply) : std::nullopt;
    // A reply is kept only if both ends are valid days and the span holds the requested day.
    // Comparing as text works because the year, month and day are zero-padded and in that order.
    if (month && !(days::isValidPlannerDay(month->first) && days::isValidPlannerDay(month->last) &&
                   month->first <= day && day <= month->last))
        month.reset();
    if (!month) month = _gregorianMonth(day);
    if (!self) co_return *month;
    if (_months.size() > kMaxMonthDays) _months.clear();
    // The month is stored under the days of its span, so a later question about another day in it
    // needs no call. A fallback month is stored the same way, under the calendar that was asked
    // for.
    for (const QString &d : days::daysBetween(month->first, month->last))
        _months.insert(_monthKey(calendar, used, d), *month);
    co_return *month;
}

QCoro::Task<QStringList> PlannerCalendar::supported() {
    // co_return moves from an lvalue it is handed: give it a copy, not the cache.
    if (_supported) co_return QStringList(*_supported);
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(CalendarSupported::method(), QVariantMap());
    const QStringList offered = reply ? CalendarSupported::fromVariant(*reply).ids : QStringList();
    // Gregorian is included even without a reply, so the list is never empty; ids that known()
    // lacks are dropped.
    QStringList result;
    for (const Known &k : known()) {
        const QString id = QString::fromLatin1(k.id);
        // The runner has no Korean calendar, whatever a reply says.
        if (id == QLatin1String("dangi")) continue;
        if (id == QLatin1String("gregory") || offered.contains(id)) result << id;
    }
    if (!self) co_return result;
    // Two first calls can overlap. The one that finishes first sets the list, and the other
    // returns that list too.
    if (!_supported) _supported = result;
    co_return QStringList(*_supported);
}

// A cached map serves only if it holds every requested id, and it may hold more. Otherwise all the
// ids are asked for again, and the new map replaces the locale's old one.
QCoro::Task<QMap<QString, QString>> PlannerCalendar::names(QString locale, QStringList ids) {
    if (const auto hit = _names.constFind(locale); hit != _names.constEnd()) {
        bool all = true;
        for (const QString &id : ids) all = all && hit->contains(id);
        if (all) co_return *hit;
    }
    const QVariantMap args = CalendarNamesCall{locale, ids}.toMap();
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(CalendarNamesCall::method(), args);
    QMap<QString, QString> out = reply ? CalendarNames::fromMap(*reply).names : QMap<QString, QString>();
    for (const QString &id : ids) {
        if (out.contains(id)) continue;
        // An id the runner did not name gets its English name from known(), or stands for itself
        // if it is not there.
        QString name = id;
        for (const Known &k : known())
            if (id == QLatin1String(k.id)) name = QString::fromLatin1(k.englishName);
        out.insert(id, name);
    }
    if (self) _names.insert(locale, out);
    co_return out;
}

// The supported list, the names, the formatters and _absent are kept, so a runner found to have no
// handler is not asked again after this.
void PlannerCalendar::clear() {
    _texts.clear();
    _months.clear();
}

}  // namespace quillory
