/*
 * Plans the notifications that call an absent user back, and keeps the preferences that steer
 * them. Opening the app stamps the time and resets the last category;
 * `scheduleAllReengagementNotifications` then reads those values, cancels the old series and
 * schedules the categories still due. For each one a random message key is drawn, turned into text
 * by the caller's function and sent over the notification channel.
 */
#include "features/reminders/reengagement_notification.service.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QVariantMap>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Numbers start at 1: a prefix of "reengagement7d_" with count 6 gives "reengagement7d_1" to
// "reengagement7d_6".
QStringList family(const char *prefix, int count) {
    QStringList keys;
    for (int i = 1; i <= count; ++i) keys << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return keys;
}

// The key whose text carries the sample count. It must stay one of the keys `family` makes for
// four days, since both the filter and the number replacement compare against it.
const QString kCountKey = QStringLiteral("reengagement4d_2");

}  // namespace

// The rows must stand in the order of the enum, because `getRandomMessageKey` uses the enum value
// as the index into this list.
const QList<ReengagementCategoryInfo> &ReengagementMessages::categories() {
    static const QList<ReengagementCategoryInfo> list = {
        {ReengagementCategory::twoDays, 2, family("reengagement2d_", 9), QStringLiteral("AppIcon-2d")},
        {ReengagementCategory::fourDays, 4, family("reengagement4d_", 12), QStringLiteral("AppIcon-2d")},
        {ReengagementCategory::oneWeek, 7, family("reengagement7d_", 6), QStringLiteral("AppIcon-7d")},
        {ReengagementCategory::twoWeeks, 14, family("reengagement14d_", 5), QStringLiteral("AppIcon-30d")},
        {ReengagementCategory::oneMonth, 30, family("reengagement30d_", 8), QStringLiteral("AppIcon-30d")},
        {ReengagementCategory::sixMonths, 180, family("reengagement30d_", 8), QStringLiteral("AppIcon-30d")},
    };
    return list;
}

const QStringList &ReengagementMessages::allKeys() {
    static const QStringList keys = [] {
        QStringList all;
        // The lists hold 9 + 12 + 6 + 5 + 8 + 8 = 48 keys, but the last two rows share one family,
        // so 40 distinct keys remain.
        for (const auto &c : categories())
            for (const QString &k : c.keys)
                if (!all.contains(k)) all << k;
        return all;
    }();
    return keys;
}

QString ReengagementMessages::getRandomMessageKey(ReengagementCategory category, qint64 learned) {
    QStringList candidates = categories().at(int(category)).keys;
    // With 10 or fewer learned cards, 11 of the 12 four-day keys stay in the draw; from 11 cards
    // on all 12 do. The list is a copy, so the shared table is untouched.
    if (category == ReengagementCategory::fourDays && learned <= 10) candidates.removeAll(kCountKey);
    return candidates.at(int(QRandomGenerator::global()->bounded(qsizetype(candidates.size()))));
}

// Replaces every occurrence, and always writes Latin digits: with 120 learned cards both "47" and
// "۴۷" become "120". Meant for the count text alone, as any other 47 in a text would change too.
QString withLearnedCount(QString text, qint64 learned) {
    const QString count = QString::number(learned);
    text.replace(QStringLiteral("47"), count);
    text.replace(QString::fromUtf8("۴۷"), count);
    text.replace(QString::fromUtf8("٤٧"), count);
    return text;
}

QCoro::Task<bool> isReengagementEnabled(const Preferences &prefs) {
    co_return prefs.getBool(QLatin1String(reengagement_prefs::kEnabled), true);
}

// Turning off also cancels what is already planned. Turning on only stores the flag; planning is
// left to `scheduleAllReengagementNotifications`.
QCoro::Task<void> setReengagementEnabled(Preferences &prefs, bool enabled) {
    prefs.setBool(QLatin1String(reengagement_prefs::kEnabled), enabled);
    if (!enabled) co_await cancelReengagementNotifications();
}

QCoro::Task<std::optional<QDateTime>> getLastAppOpenTime(const Preferences &prefs) {
    const QString key = QLatin1String(reengagement_prefs::kLastOpen);
    // Tells a missing stamp from a stored 0, which would read as the start of 1970.
    if (!prefs.contains(key)) co_return std::nullopt;
    co_return QDateTime::fromMSecsSinceEpoch(prefs.getInt(key));
}

QCoro::Task<void> updateLastAppOpenTime(Preferences &prefs, const Clock &clock) {
    prefs.setInt(QLatin1String(reengagement_prefs::kLastOpen), clock.nowMs());
    // -1 lies below every category index, so after an open the series starts again from the
    // two-day message.
    prefs.setInt(QLatin1String(reengagement_prefs::kLastCategory), -1);
    co_return;
}

QCoro::Task<int> getTypicalUsageHour(const Preferences &prefs) {
    const std::optional<QDateTime> last = co_await getLastAppOpenTime(prefs);
    // Uses local time, as the hour is meant for the user's day: an open at 21:45 gives 21. Without
    // a stamp the hour is 10.
    co_return last ? last->toLocalTime().time().hour() : 10;
}

QCoro::Task<int> getLastCategorySent(const Preferences &prefs) {
    co_return int(prefs.getInt(QLatin1String(reengagement_prefs::kLastCategory), -1));
}

QCoro::Task<bool> scheduleReengagementNotification(QString body, int daysFromNow, int hour, QString iconName) {
    const QVariantMap args{{QStringLiteral("title"), QStringLiteral("Quillory")},
                           {QStringLiteral("body"), body},
                           {QStringLiteral("daysFromNow"), daysFromNow},
                           {QStringLiteral("hour"), hour},
                           {QStringLiteral("minute"), 0},
                           {QStringLiteral("debugMode"), false},
                           {QStringLiteral("iconName"), iconName}};
    try {
        const QVariant reply = co_await MethodChannel(channels::kNotification)
                                   .invokeMethod(QStringLiteral("scheduleReengagementNotification"), args);
        co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error scheduling re-engagement notification: " + QString::fromUtf8(e.what());
    }
    co_return false;
}

QCoro::Task<bool> cancelReengagementNotifications() {
    try {
        const QVariant reply = co_await MethodChannel(channels::kNotification)
                                   .invokeMethod(QStringLiteral("cancelReengagementNotifications"));
        co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error canceling re-engagement notifications: " + QString::fromUtf8(e.what());
    }
    co_return false;
}

// `decks` and `textFor` are held by value across the waits, while `prefs` is a reference and must
// outlive the whole run. A disabled series returns early without cancelling, which
// `setReengagementEnabled` has done when it was switched off.
QCoro::Task<void> scheduleAllReengagementNotifications(Preferences &prefs, DeckStore decks,
                                                       std::function<QString(const QString &)> textFor) {
    if (!co_await isReengagementEnabled(prefs)) co_return;
    const int hour = co_await getTypicalUsageHour(prefs);
    const int lastSent = co_await getLastCategorySent(prefs);
    const qint64 learned = co_await decks.countCardsWithPositionGreaterThanOne();
    // Must come before the loop, or it would remove the notifications just planned.
    co_await cancelReengagementNotifications();
    for (const ReengagementCategoryInfo &info : ReengagementMessages::categories()) {
        const int index = int(info.category);
        // Skips categories up to the last one sent: with `lastSent` 1 the loop goes on with one
        // week, index 2.
        if (index <= lastSent) continue;
        // The six-month message needs the one-month one, index 4, to have been sent. With
        // `lastSent` -1 the indices 0 to 4 are planned and 5 is left out.
        if (info.category == ReengagementCategory::sixMonths && lastSent < 4) continue;
        const QString key = ReengagementMessages::getRandomMessageKey(info.category, learned);
        QString text = textFor(key);
        if (key == kCountKey) text = withLearnedCount(text, learned);
        // The result is not looked at, so one failed category does not keep the later ones from
        // being planned.
        co_await scheduleReengagementNotification(text, info.days, hour, info.iconName);
    }
}

}  // namespace quillory
