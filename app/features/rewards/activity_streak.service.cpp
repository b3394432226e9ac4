/*
 * Reads the stored day map, counts runs of active days in it and exchanges it with the service.
 * Day keys tie the steps together: they come from the device's local date and are looked up or
 * parsed again when counting. A full sync merges the service's days into the store first and
 * pushes from the store afterwards. Failed requests are logged and answered with false, while a
 * failed write in marking today is thrown.
 */
#include "features/rewards/activity_streak.service.h"

#include <QDebug>
#include <QStringList>
#include <stdexcept>

#include "services/api.service.h"
#include "services/preferences.h"
#include "utils/clock.h"

namespace quillory {

namespace {

QDateTime localNow(const Clock &clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toLocalTime();
}

QDateTime midnightOf(const QDate &date) {
    return QDateTime(date, QTime(0, 0));
}

// A missing day and a value that is not a boolean both count as inactive.
bool isTrue(const Json &days, const QString &key) {
    const auto it = days.find(key.toStdString());
    return it != days.end() && it->is_boolean() && it->get<bool>();
}

void writeDays(Preferences &prefs, const Json &days) {
    // The throw reaches whoever awaits markTodayAsActive, whereas fetchAndMergeFromServer catches
    // it and answers false.
    if (!prefs.setString(QLatin1String(ActivityStreakService::kKey), QString::fromStdString(days.dump())))
        throw std::runtime_error("the activity days could not be saved");
}

// Day key → boolean; throws on any other value.
Json boolMap(const Json &object) {
    if (!object.is_object()) throw std::runtime_error("the days are not an object");
    Json out = Json::object();
    for (const auto &[key, value] : object.items()) {
        if (!value.is_boolean()) throw std::runtime_error("a day is not a boolean");
        out[key] = value;
    }
    return out;
}

// The result points into `reply`, so it is good only while that object lives. Null means that some
// level is missing or is not an object.
const Json *dataMember(const Json &reply, const char *key) {
    if (!reply.is_object()) return nullptr;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return nullptr;
    const auto it = data->find(key);
    return it == data->end() ? nullptr : &*it;
}

}  // namespace

QString ActivityStreakService::formatDate(const QDate &date) {
    // The padding makes text order equal date order for years of four digits, which
    // getLongestStreak relies on when it sorts.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> ActivityStreakService::parseDate(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    // Parts after the third are ignored. A leading minus makes the first part empty, which then
    // fails as a number.
    if (parts.size() < 3) return std::nullopt;
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        fields[i] = parts[i].toInt(&ok, 10);
        if (!ok) return std::nullopt;
    }
    // The calendar carries months and days that run over.
    const QDate date = QDate(fields[0], 1, 1).addMonths(fields[1] - 1).addDays(fields[2] - 1);
    // "2025-02-30" starts at 1 January, goes one month on to 1 February, then 29 days on to 2
    // March. Year 0 does not exist in QDate and ends here.
    if (!date.isValid()) return std::nullopt;
    return midnightOf(date);
}

Json ActivityStreakService::getActivityData(const Preferences &prefs) {
    const QString text = prefs.getString(QLatin1String(kKey));
    if (text.isEmpty()) return Json::object();
    // With exceptions off, broken text gives a discarded value. That is no object, so boolMap
    // throws and the result is an empty map; a single value of the wrong kind has the same effect.
    const Json stored = Json::parse(text.toStdString(), nullptr, false);
    try {
        return boolMap(stored);
    } catch (const std::exception &) {
        return Json::object();
    }
}

QCoro::Task<void> ActivityStreakService::markTodayAsActive(Preferences &prefs, const Clock &clock) {
    // A QCoro task starts at once and nothing here suspends, so the write is done when the call
    // returns. An exception shows only when the task is awaited.
    Json days = getActivityData(prefs);
    const QString today = formatDate(localNow(clock).date());
    // A false merged from the service does not outweigh the use seen here.
    if (isTrue(days, today)) co_return;
    days[today.toStdString()] = true;
    writeDays(prefs, days);
}

int ActivityStreakService::getCurrentStreak(const Preferences &prefs, const Clock &clock) {
    const Json days = getActivityData(prefs);
    const QDate today = localNow(clock).date();
    // Counting starts at today, so the streak is 0 until today is marked, even if yesterday was
    // active. It stops at 365.
    int count = 0;
    while (count < 365 && isTrue(days, formatDate(today.addDays(-count)))) ++count;
    return count;
}

int ActivityStreakService::getLongestStreak(const Preferences &prefs) {
    const Json days = getActivityData(prefs);
    QStringList keys;
    for (const auto &[key, value] : days.items())
        if (value.is_boolean() && value.get<bool>()) keys << QString::fromStdString(key);
    keys.sort();
    int longest = 0, run = 0;
    std::optional<QDate> previous;
    for (const QString &key : keys) {
        const std::optional<QDateTime> parsed = parseDate(key);
        if (!parsed) continue;  // not a day: neither ends nor extends a run
        const QDate date = parsed->date();
        // The first day has no predecessor and starts the first run. Active days 1, 2 and 4 March
        // give runs of 1, 2 and, after a gap of 2, 1 again, so the longest is 2.
        const qint64 gap = previous ? previous->daysTo(date) : 1;
        // A gap of 0, from two spellings of one day such as "2025-03-07" and "2025-3-7", matches
        // neither branch and leaves the run as it is.
        if (!previous || gap == 1) {
            longest = std::max(longest, ++run);
        } else if (gap > 1) {
            run = 1;
            longest = std::max(longest, run);
        }
        previous = date;
    }
    return longest;
}

QList<ActivityDay> ActivityStreakService::getLastNDays(const Preferences &prefs, const Clock &clock, int count) {
    const Json days = getActivityData(prefs);
    const QDate today = localNow(clock).date();
    QList<ActivityDay> out;
    // A count of 3 gives the day before yesterday, yesterday and today; 0 or less gives an empty
    // list. Days without an entry appear as inactive.
    for (int k = count - 1; k >= 0; --k) {
        const QDate date = today.addDays(-k);
        const QString key = formatDate(date);
        out.append({midnightOf(date), isTrue(days, key), key});
    }
    return out;
}

QCoro::Task<bool> ActivityStreakService::fetchAndMergeFromServer(Preferences &prefs, ApiClient &api) {
    try {
        QCoro::Task<Json> fetch = api.get(QStringLiteral("/v1/gamification/user/streak"));
        const Json reply = co_await std::move(fetch);
        const Json *server = dataMember(reply, "activityData");
        // Nothing to merge, so the store is not written.
        if (!server || server->is_null() || (server->is_object() && server->empty())) co_return false;
        // The local map is read after the await, so a day marked while the request was running is
        // not overwritten.
        const Json merged = mergeActivity(boolMap(*server), getActivityData(prefs));
        writeDays(prefs, merged);
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Streak] merge failed:" << e.what();
        co_return false;
    }
}

Json ActivityStreakService::mergeActivity(const Json &server, const Json &local) {
    // Service {A: false} with local {A: true, B: false} gives {A: true, B: false}. A local false
    // never replaces a value the service sent.
    Json out = server.is_object() ? server : Json::object();
    if (!local.is_object()) return out;
    for (const auto &[key, value] : local.items()) {
        if (value.is_boolean() && value.get<bool>())
            out[key] = true;
        else if (!out.contains(key))
            out[key] = false;
    }
    return out;
}

Json ActivityStreakService::buildSyncPayload(const Json &days, const QDateTime &now) {
    Json out = Json::object();
    for (int k = 89; k >= 0; --k) {
        const std::string key = formatDate(now.date().addDays(-k)).toStdString();
        const auto it = days.find(key);
        // A day without an entry is left out, not sent as false.
        if (it != days.end()) out[key] = *it;
    }
    return out;
}

QCoro::Task<bool> ActivityStreakService::syncStreakToServer(Preferences &prefs, const Clock &clock, ApiClient &api) {
    const Json payload = buildSyncPayload(getActivityData(prefs), localNow(clock));
    // Returns before the sync mark is written, so needsSync still sees the old mark or none.
    if (payload.empty()) co_return true;
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("POST");
        Json body = Json::object();
        body["streakData"] = payload;
        options.body = std::move(body);
        QCoro::Task<Json> push = api.get(QStringLiteral("/v1/gamification/user/streak/sync"), options);
        co_await std::move(push);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Streak] push failed:" << e.what();
        co_return false;
    }
    // Written only after a push that did not throw. The text carries no zone, and needsSync reads
    // it back as local time.
    prefs.setString(QLatin1String(kSyncKey), localNow(clock).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    co_return true;
}

QCoro::Task<bool> ActivityStreakService::fullSync(Preferences &prefs, const Clock &clock, ApiClient &api) {
    QCoro::Task<bool> merge = fetchAndMergeFromServer(prefs, api);
    // The merge's answer is dropped on purpose of order alone: the push runs even if the merge
    // failed, and the result tells only of the push.
    co_await std::move(merge);
    QCoro::Task<bool> push = syncStreakToServer(prefs, clock, api);
    co_return co_await std::move(push);
}

bool ActivityStreakService::needsSync(const Preferences &prefs, const Clock &clock) {
    const QString text = prefs.getString(QLatin1String(kSyncKey));
    if (text.isEmpty()) return true;
    const QDateTime mark = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!mark.isValid()) return true;
    const qint64 ms = mark.msecsTo(localNow(clock));
    // A mark ahead of now is a clock that was set ahead: push.
    if (ms < 0) return true;
    // Whole hours, rounded down: 5 h 59 min gives 5 and false, 6 h gives 6 and true.
    return ms / 3'600'000 > 5;
}

}  // namespace quillory
