/*
 * Converts the calendar queries and their answers to the variant maps and lists a channel carries,
 * and back. Reading is lenient: a missing or wrongly typed field mostly falls back to a default,
 * but a month query without its date and a month answer without both ends are refused whole. Lists
 * are read in two ways: a strict one that rejects the list for one bad entry, and a placed one
 * that puts a blank there so later entries keep their index.
 */
#include "channels/calendar_messages.h"

#include "channels/channel_args.h"

namespace quillory {

namespace {

const QString kCalendar = QStringLiteral("calendar");
const QString kLocale = QStringLiteral("locale");
const QString kShift = QStringLiteral("shift");
// Shared by two messages with different content: the dates asked for in the describe call, and the
// day numbers of the main calendar in its answer. The key for the second calendar is shared too,
// as an id in the call and as a list of labels in the answer.
const QString kDays = QStringLiteral("days");
const QString kSecond = QStringLiteral("second");

// An absent text travels as a null under its key; the key itself is not dropped.
QVariant orNull(const std::optional<QString> &value) {
    return value ? QVariant(*value) : QVariant();
}

// The readers below accept only a QVariantList, so a QStringList put into the map as it is would
// read as missing.
QVariantList listOf(const QStringList &texts) {
    QVariantList out;
    for (const QString &s : texts) out << s;
    return out;
}

QVariantList listOf(const QList<qint64> &numbers) {
    QVariantList out;
    for (qint64 n : numbers) out << args::compactInteger(n);
    return out;
}

// All texts, or nothing when the list is missing or holds anything else.
std::optional<QStringList> strictTexts(const QVariantMap &map, const QString &key) {
    // A missing key gives an invalid variant, so this one test covers both a missing list and a
    // value of another type.
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant &item : v.toList()) {
        // One bad entry rejects the list: a text followed by the number 5 gives nothing, not a
        // list of one.
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        out << item.toString();
    }
    return out;
}

// Every entry in its place, one of another kind as an empty text.
std::optional<QStringList> placedTexts(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    // Keeps the index of each entry: "Mon", 5, "Wed" becomes "Mon", "", "Wed".
    for (const QVariant &item : v.toList()) out << (item.typeId() == QMetaType::QString ? item.toString() : QString());
    return out;
}

// Every entry in its place, one that is no whole number as 0.
QList<qint64> placedNumbers(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList) return {};
    QList<qint64> out;
    // Wraps the item in a map of one entry so that args::integer applies the same rules here as to
    // a plain field. 3, null, 5 becomes 3, 0, 5.
    for (const QVariant &item : v.toList()) out << args::integer({{key, item}}, key).value_or(0);
    return out;
}

void insertDayTexts(QVariantMap &out, const CalendarDayTexts &texts, const QString &labelsKey,
                    const QString &numbersKey, const QString &monthsKey) {
    out.insert(labelsKey, listOf(texts.labels));
    out.insert(numbersKey, listOf(texts.numbers));
    // The labels and numbers are written even when empty, while the months key appears only when
    // there are months. The reader can so tell no months from an empty list.
    if (texts.months) out.insert(monthsKey, listOf(*texts.months));
}

CalendarDayTexts dayTexts(const QVariantMap &map, const QString &labelsKey, const QString &numbersKey,
                          const QString &monthsKey) {
    // The three lists are read independently, so their lengths match only if the sender's did.
    return {placedTexts(map, labelsKey).value_or(QStringList()), placedNumbers(map, numbersKey),
            placedTexts(map, monthsKey)};
}

}  // namespace

// ---- supported ------------------------------------------------------------

QString CalendarSupported::method() {
    return QStringLiteral("supported");
}

QVariant CalendarSupported::toVariant() const {
    return listOf(ids);
}

CalendarSupported CalendarSupported::fromVariant(const QVariant &value) {
    CalendarSupported out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    // Entries that are not texts are skipped and the rest close up, since an id stands for itself
    // and not for a position: "gregory", 7, "hebrew" gives two ids.
    for (const QVariant &item : value.toList())
        if (item.typeId() == QMetaType::QString) out.ids << item.toString();
    return out;
}

// ---- names ----------------------------------------------------------------

QString CalendarNamesCall::method() {
    return QStringLiteral("names");
}

QVariantMap CalendarNamesCall::toMap() const {
    return {{kLocale, locale}, {QStringLiteral("ids"), listOf(ids)}};
}

CalendarNamesCall CalendarNamesCall::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    return {args::text(map, kLocale).value_or(QStringLiteral("en")),
            strictTexts(map, QStringLiteral("ids")).value_or(QStringList())};
}

QVariantMap CalendarNames::toMap() const {
    QVariantMap out;
    // The calendar ids are themselves the keys here, unlike the fixed field names of the other
    // messages.
    for (auto it = names.cbegin(); it != names.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

CalendarNames CalendarNames::fromMap(const QVariant &value) {
    CalendarNames out;
    const QVariantMap map = args::asMap(value);
    // An empty name is dropped like one of the wrong type, so an id without an entry is the one
    // way to say that no name is known.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().typeId() == QMetaType::QString && !it.value().toString().isEmpty())
            out.names.insert(it.key(), it.value().toString());
    return out;
}

// ---- monthRange -----------------------------------------------------------

QString CalendarMonthCall::method() {
    return QStringLiteral("monthRange");
}

QVariantMap CalendarMonthCall::toMap() const {
    return {{kCalendar, calendar}, {QStringLiteral("iso"), iso}, {kShift, args::compactInteger(shift)}};
}

std::optional<CalendarMonthCall> CalendarMonthCall::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    const std::optional<QString> iso = args::text(map, QStringLiteral("iso"));
    // The date has no sensible default, so the call is refused without it. The calendar and the
    // shift do have one: "gregory" and 0.
    if (!iso) return std::nullopt;
    return CalendarMonthCall{args::text(map, kCalendar).value_or(QStringLiteral("gregory")), *iso,
                             args::integer(map, kShift).value_or(0)};
}

QVariantMap CalendarMonth::toMap() const {
    return {{QStringLiteral("first"), first}, {QStringLiteral("last"), last}};
}

std::optional<CalendarMonth> CalendarMonth::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    const std::optional<QString> first = args::text(map, QStringLiteral("first"));
    const std::optional<QString> last = args::text(map, QStringLiteral("last"));
    // Half a range is of no use to a caller, so one missing end refuses the answer.
    if (!first || !last) return std::nullopt;
    return CalendarMonth{*first, *last};
}

// ---- describe -------------------------------------------------------------

QString CalendarDescribeCall::method() {
    return QStringLiteral("describe");
}

QVariantMap CalendarDescribeCall::toMap() const {
    // The full set of keys is written each time, with unset texts as null. The answer further down
    // does the opposite and leaves unset parts out.
    return {{kCalendar, calendar},
            {kSecond, orNull(second)},
            {kLocale, locale},
            {kShift, args::compactInteger(shift)},
            {kDays, listOf(days)},
            {QStringLiteral("monthOf"), orNull(monthOf)},
            {QStringLiteral("rangeFrom"), orNull(rangeFrom)},
            {QStringLiteral("rangeTo"), orNull(rangeTo)},
            {QStringLiteral("longOf"), orNull(longOf)},
            {QStringLiteral("longYear"), longYear},
            {QStringLiteral("shortOf"), listOf(shortOf)},
            {QStringLiteral("monthShortOf"), listOf(monthShortOf)},
            {QStringLiteral("wantMonths"), wantMonths}};
}

CalendarDescribeCall CalendarDescribeCall::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    CalendarDescribeCall out;
    // Falls back to the value the struct starts with, so the defaults for calendar and locale are
    // kept in its declaration and not repeated here.
    out.calendar = args::text(map, kCalendar).value_or(out.calendar);
    out.second = args::text(map, kSecond);
    out.locale = args::text(map, kLocale).value_or(out.locale);
    out.shift = args::integer(map, kShift).value_or(0);
    // A bad entry empties the list instead of being skipped, which would shift the days after it.
    out.days = strictTexts(map, kDays).value_or(QStringList());
    out.monthOf = args::text(map, QStringLiteral("monthOf"));
    out.rangeFrom = args::text(map, QStringLiteral("rangeFrom"));
    out.rangeTo = args::text(map, QStringLiteral("rangeTo"));
    out.longOf = args::text(map, QStringLiteral("longOf"));
    out.longYear = args::boolean(map, QStringLiteral("longYear")).value_or(false);
    out.shortOf = strictTexts(map, QStringLiteral("shortOf")).value_or(QStringList());
    out.monthShortOf = strictTexts(map, QStringLiteral("monthShortOf")).value_or(QStringList());
    out.wantMonths = args::boolean(map, QStringLiteral("wantMonths")).value_or(false);
    return out;
}

QVariantMap CalendarDescription::toMap() const {
    QVariantMap out;
    insertDayTexts(out, main, QStringLiteral("labels"), kDays, QStringLiteral("months"));
    // Writes the second calendar's labels under the key whose presence tells the reader that there
    // is a second calendar.
    if (second) insertDayTexts(out, *second, kSecond, QStringLiteral("secondDays"), QStringLiteral("secondMonths"));
    if (monthTitle) out.insert(QStringLiteral("monthTitle"), *monthTitle);
    if (rangeTitle) out.insert(QStringLiteral("rangeTitle"), *rangeTitle);
    if (longTitle) out.insert(QStringLiteral("longTitle"), *longTitle);
    // An empty list is left out and a missing one is read back as empty, so nothing is lost on the
    // way.
    if (!shortTexts.isEmpty()) out.insert(QStringLiteral("short"), listOf(shortTexts));
    if (!monthShort.isEmpty()) out.insert(QStringLiteral("monthShort"), listOf(monthShort));
    return out;
}

CalendarDescription CalendarDescription::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    CalendarDescription out;
    out.main = dayTexts(map, QStringLiteral("labels"), kDays, QStringLiteral("months"));
    // An empty list still counts as present, so a second calendar without labels survives the
    // round trip as one.
    if (map.value(kSecond).typeId() == QMetaType::QVariantList)
        out.second = dayTexts(map, kSecond, QStringLiteral("secondDays"), QStringLiteral("secondMonths"));
    out.monthTitle = args::text(map, QStringLiteral("monthTitle"));
    out.rangeTitle = args::text(map, QStringLiteral("rangeTitle"));
    out.longTitle = args::text(map, QStringLiteral("longTitle"));
    // Read by place, so an entry of the wrong type becomes an empty text and the later ones stay
    // at their index.
    out.shortTexts = placedTexts(map, QStringLiteral("short")).value_or(QStringList());
    out.monthShort = placedTexts(map, QStringLiteral("monthShort")).value_or(QStringList());
    return out;
}

}  // namespace quillory
