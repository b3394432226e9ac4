/*
 * Turns reminders and the daily study notification into variant maps for the channel and back.
 * Reading goes through the args helpers, gives nothing when a required field is unusable and puts
 * an empty text in place of an unusable title or body. A sync is a list of reminder maps, and its
 * reader hands each item to the single-reminder reader. Hour and minute ranges are not checked
 * here in either direction.
 */
#include "channels/reminder_messages.h"

#include "channels/channel_args.h"

namespace quillory {

namespace {

const QString kReminderId = QStringLiteral("id");
const QString kHour = QStringLiteral("hour");
const QString kMinute = QStringLiteral("minute");

}  // namespace

QVariantMap NativeReminder::toMap() const {
    QVariantMap spec{{kReminderId, id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("freq"), freq},
                     {kHour, args::compactInteger(hour)},
                     {kMinute, args::compactInteger(minute)}};
    // Sent whenever it is set, whatever freq says: a daily reminder that has a weekday still
    // carries it.
    if (weekday) spec.insert(QStringLiteral("weekday"), args::compactInteger(*weekday));
    if (day) spec.insert(QStringLiteral("day"), args::compactInteger(*day));
    return spec;
}

std::optional<NativeReminder> NativeReminder::fromMap(const QVariant &value) {
    const QVariantMap item = args::asMap(value);
    const std::optional<QString> id = args::text(item, kReminderId);
    const std::optional<qint64> hour = args::integer(item, kHour);
    const std::optional<qint64> minute = args::integer(item, kMinute);
    const std::optional<QString> freq = args::text(item, QStringLiteral("freq"));
    // An empty id is refused like a missing one, but freq only has to be a text, so "yearly" would
    // pass.
    if (!id || id->isEmpty() || !hour || !minute || !freq) return std::nullopt;
    NativeReminder out;
    out.id = *id;
    out.title = args::text(item, QStringLiteral("title")).value_or(QString());
    out.freq = *freq;
    out.hour = *hour;
    out.minute = *minute;
    out.weekday = args::integer(item, QStringLiteral("weekday"));
    out.day = args::integer(item, QStringLiteral("day"));
    return out;
}

QVariantList NativeReminderSync::toList() const {
    QVariantList out;
    for (const NativeReminder &r : items) out << r.toMap();
    return out;
}

QString NativeReminderSync::itemsKey() {
    return QStringLiteral("items");
}

QVariantMap NativeReminderSync::toMap() const {
    return {{itemsKey(), toList()}};
}

NativeReminderSync NativeReminderSync::fromList(const QVariantList &items) {
    NativeReminderSync out;
    // An unreadable item is skipped silently: three items of which one lacks its hour give two
    // reminders, still in their order.
    for (const QVariant &item : items)
        if (auto r = NativeReminder::fromMap(item)) out.items << *r;
    return out;
}

QVariantMap StudyNotification::toMap() const {
    return {{kHour, args::compactInteger(hour)},
            {kMinute, args::compactInteger(minute)},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body}};
}

std::optional<StudyNotification> StudyNotification::fromMap(const QVariant &value) {
    const QVariantMap map = args::asMap(value);
    const std::optional<qint64> hour = args::integer(map, kHour);
    const std::optional<qint64> minute = args::integer(map, kMinute);
    // Tests presence, not value: hour 0 with minute 0 is midnight and is accepted.
    if (!hour || !minute) return std::nullopt;
    return StudyNotification{*hour, *minute, args::text(map, QStringLiteral("title")).value_or(QString()),
                             args::text(map, QStringLiteral("body")).value_or(QString())};
}

}  // namespace quillory
