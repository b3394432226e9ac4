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

QString orNull(const std::optional<QString> &value) {
    return value ? *value : QStringLiteral("null");
}

QVariant variantOf(const std::optional<QString> &value) {
    return value ? QVariant(*value) : QVariant();
}

QVariantList variantList(const QStringList &list) {
    QVariantList out;
    for (const QString &s : list) out << s;
    return out;
}

bool isText(const QVariant &v) {
    return v.typeId() == QMetaType::QString;
}

bool isInteger(const QVariant &v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

QStringList textsOf(const QVariantMap &map, const QString &key) {
    QStringList out;
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : v.toList())
        if (isText(e)) out << e.toString();
    return out;
}

QList<qint64> integersOf(const QVariantMap &map, const QString &key) {
    QList<qint64> out;
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : v.toList())
        if (isInteger(e)) out << e.toLongLong();
    return out;
}

std::optional<QString> mapText(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    return isText(v) ? std::optional<QString>(v.toString()) : std::nullopt;
}

// The traditional names of the days of a Chinese month.
const char *const kChineseDays[30] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                                      "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                                      "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};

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

QHash<QString, QString> pairUp(const QStringList &days, const QStringList &texts) {
    QHash<QString, QString> out;
    for (qsizetype i = 0; i < days.size() && i < texts.size(); ++i) out.insert(days.at(i), texts.at(i));
    return out;
}

QString clientIcuText(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

}  // namespace

// ---- Requests -------------------------------------------------------------

std::optional<QString> CalendarRequest::shownSecond() const {
    if (!second || *second == calendar) return std::nullopt;
    return second;
}

int CalendarRequest::shownShift() const {
    return days::isIslamicCalendar(calendar) || days::isIslamicCalendar(shownSecond()) ? shift : 0;
}

bool CalendarRequest::wantsMonths() const {
    return locale.startsWith(QLatin1String("zh")) &&
           (calendar == QLatin1String("chinese") || shownSecond() == QStringLiteral("chinese"));
}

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
    QVariantMap args;
    args.insert(QStringLiteral("calendar"), request.calendar);
    args.insert(QStringLiteral("second"), variantOf(request.shownSecond()));
    args.insert(QStringLiteral("locale"), request.locale);
    args.insert(QStringLiteral("shift"), request.shownShift());
    args.insert(QStringLiteral("days"), variantList(request.days));
    args.insert(QStringLiteral("monthOf"), variantOf(request.monthOf));
    args.insert(QStringLiteral("rangeFrom"), variantOf(request.rangeFrom));
    args.insert(QStringLiteral("rangeTo"), variantOf(request.rangeTo));
    args.insert(QStringLiteral("longOf"), variantOf(request.longOf));
    args.insert(QStringLiteral("longYear"), request.longYear);
    args.insert(QStringLiteral("shortOf"), variantList(request.shortOf));
    args.insert(QStringLiteral("monthShortOf"), variantList(request.monthShortOf));
    args.insert(QStringLiteral("wantMonths"), request.wantsMonths());
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(QStringLiteral("describe"), args);
    if (!self) co_return reply ? _fromPlatform(*reply, request) : CalendarText{};
    CalendarText text = reply ? _fromPlatform(*reply, request) : _gregorian(request);
    if (_texts.size() > kMaxTexts) _texts.clear();
    _texts.insert(key, text);
    co_return text;
}

std::optional<CalendarText> PlannerCalendar::peek(const CalendarRequest &request) const {
    const auto hit = _texts.constFind(request.key());
    if (hit == _texts.constEnd()) return std::nullopt;
    return *hit;
}

CalendarText PlannerCalendar::_fromPlatform(const QVariant &reply, const CalendarRequest &request) {
    const QVariantMap map = reply.typeId() == QMetaType::QVariantMap ? reply.toMap() : QVariantMap();
    CalendarText text;
    text.labels = labelsFor(request.calendar, request.locale, request.days, textsOf(map, QStringLiteral("labels")),
                            integersOf(map, QStringLiteral("days")), textsOf(map, QStringLiteral("months")));
    if (const auto second = request.shownSecond())
        text.secondLabels =
            labelsFor(*second, request.locale, request.days, textsOf(map, QStringLiteral("second")),
                      integersOf(map, QStringLiteral("secondDays")), textsOf(map, QStringLiteral("secondMonths")));
    text.monthTitle = mapText(map, QStringLiteral("monthTitle"));
    text.rangeTitle = mapText(map, QStringLiteral("rangeTitle"));
    text.longTitle = mapText(map, QStringLiteral("longTitle"));
    text.shortText = pairUp(request.shortOf, textsOf(map, QStringLiteral("short")));
    text.monthShort = pairUp(request.monthShortOf, textsOf(map, QStringLiteral("monthShort")));
    return text;
}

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
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_FAILURE(status)) return {};
        format = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
        if (U_FAILURE(status)) return {};
        format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
        _formats.insert(cacheKey, format);
    }
    icu::UnicodeString out;
    format->format(UDate(days::isoToUtc(day).toMSecsSinceEpoch()), out);
    return clientIcuText(out);
}

CalendarText PlannerCalendar::_gregorian(const CalendarRequest &request) {
    auto formatted = [&](const char *skeleton, const QString &day) {
        QString text = _format(request.locale, skeleton, day);
        if (!text.isEmpty()) return text;
        if (qstrcmp(skeleton, "d") == 0) return QString::number(days::isoToUtc(day).date().day());
        return day;
    };
    CalendarText text;
    for (const QString &day : request.days) text.labels.insert(day, formatted("d", day));
    if (request.monthOf) text.monthTitle = formatted("yMMMM", *request.monthOf);
    if (request.rangeFrom && request.rangeTo)
        text.rangeTitle =
            formatted("MMMd", *request.rangeFrom) + QStringLiteral(" – ") + formatted("yMMMd", *request.rangeTo);
    if (request.longOf) text.longTitle = formatted(request.longYear ? "yMMMMEEEEd" : "MMMMEEEEd", *request.longOf);
    for (const QString &day : request.shortOf) text.shortText.insert(day, formatted("MMMd", day));
    for (const QString &day : request.monthShortOf) text.monthShort.insert(day, formatted("LLL", day));
    return text;
}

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

std::optional<CalendarMonth> PlannerCalendar::peekMonth(const QString &day, const QString &calendar, int shift) const {
    if (calendar == QLatin1String("gregory")) return _gregorianMonth(day);
    const auto hit = _months.constFind(_monthKey(calendar, shift, day));
    if (hit == _months.constEnd()) return std::nullopt;
    return *hit;
}

QCoro::Task<CalendarMonth> PlannerCalendar::monthOf(QString day, QString calendar, int shift) {
    if (const auto hit = peekMonth(day, calendar, shift)) co_return *hit;
    const int used = days::isIslamicCalendar(calendar) ? shift : 0;
    QVariantMap args;
    args.insert(QStringLiteral("calendar"), calendar);
    args.insert(QStringLiteral("iso"), day);
    args.insert(QStringLiteral("shift"), used);
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(QStringLiteral("monthRange"), args);
    std::optional<CalendarMonth> month;
    if (reply && reply->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = reply->toMap();
        const auto first = mapText(map, QStringLiteral("first"));
        const auto last = mapText(map, QStringLiteral("last"));
        if (days::isValidPlannerDay(first) && days::isValidPlannerDay(last) && *first <= day && day <= *last)
            month = CalendarMonth{*first, *last};
    }
    if (!month) month = _gregorianMonth(day);
    if (!self) co_return *month;
    if (_months.size() > kMaxMonthDays) _months.clear();
    for (const QString &d : days::daysBetween(month->first, month->last))
        _months.insert(_monthKey(calendar, used, d), *month);
    co_return *month;
}

QCoro::Task<QStringList> PlannerCalendar::supported() {
    // co_return moves from an lvalue it is handed: give it a copy, not the cache.
    if (_supported) co_return QStringList(*_supported);
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(QStringLiteral("supported"), QVariantMap());
    QStringList offered;
    if (reply && reply->typeId() == QMetaType::QVariantList)
        for (const QVariant &e : reply->toList())
            if (isText(e)) offered << e.toString();
    QStringList result;
    for (const Known &k : known()) {
        const QString id = QString::fromLatin1(k.id);
        // The runner has no Korean calendar, whatever a reply says.
        if (id == QLatin1String("dangi")) continue;
        if (id == QLatin1String("gregory") || offered.contains(id)) result << id;
    }
    if (!self) co_return result;
    if (!_supported) _supported = result;
    co_return QStringList(*_supported);
}

QCoro::Task<QMap<QString, QString>> PlannerCalendar::names(QString locale, QStringList ids) {
    if (const auto hit = _names.constFind(locale); hit != _names.constEnd()) {
        bool all = true;
        for (const QString &id : ids) all = all && hit->contains(id);
        if (all) co_return *hit;
    }
    QVariantMap args;
    args.insert(QStringLiteral("locale"), locale);
    args.insert(QStringLiteral("ids"), variantList(ids));
    QPointer<PlannerCalendar> self(this);
    const std::optional<QVariant> reply = co_await _call(QStringLiteral("names"), args);
    QMap<QString, QString> out;
    if (reply && reply->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = reply->toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            if (isText(it.value()) && !it.value().toString().isEmpty()) out.insert(it.key(), it.value().toString());
    }
    for (const QString &id : ids) {
        if (out.contains(id)) continue;
        QString name = id;
        for (const Known &k : known())
            if (id == QLatin1String(k.id)) name = QString::fromLatin1(k.englishName);
        out.insert(id, name);
    }
    if (self) _names.insert(locale, out);
    co_return out;
}

void PlannerCalendar::clear() {
    _texts.clear();
    _months.clear();
}

}  // namespace quillory
