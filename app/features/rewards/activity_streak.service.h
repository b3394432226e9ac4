#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace quillory {

class ApiClient;
class Clock;
class Preferences;

using Json = nlohmann::ordered_json;

// One local day as the views show it.
struct ActivityDay {
    QDateTime date;  // local midnight
    bool active = false;
    QString key;
    QString dayOfMonth() const { return QString::number(date.date().day()); }
};

// The local days on which the user was active, kept in the preference
// "user_activity_streak" as a JSON object of day key → boolean (the device
// adds only true; false comes from the service), and reconciled with the
// service: its days merged in, the last 90 pushed back. No state of its own:
// every routine reads the preferences afresh, and none awaits between the
// read and the write of the map.
class ActivityStreakService {
public:
    static constexpr const char *kKey = "user_activity_streak";
    static constexpr const char *kSyncKey = "last_streak_sync";

    // "2025-03-07": the year without leading zeros, month and day of two digits.
    static QString formatDate(const QDate &date);
    // Local midnight of a key's day; nullopt when the key is not three numbers.
    static std::optional<QDateTime> parseDate(const QString &key);

    // The stored map; empty when absent, not JSON or of the wrong kinds.
    static Json getActivityData(const Preferences &prefs);
    // Stores today as true unless it is true already. Throws when the
    // preference file cannot be written.
    static QCoro::Task<void> markTodayAsActive(Preferences &prefs, const Clock &clock);
    static int getCurrentStreak(const Preferences &prefs, const Clock &clock);
    static int getLongestStreak(const Preferences &prefs);
    // The `count` days ending today, oldest first.
    static QList<ActivityDay> getLastNDays(const Preferences &prefs, const Clock &clock, int count);

    // Merges the service's days into the store; false when it had none or
    // anything failed (the store then is as it was).
    static QCoro::Task<bool> fetchAndMergeFromServer(Preferences &prefs, ApiClient &api);
    // Every key of either map, true where either side is true; the service's
    // keys first.
    static Json mergeActivity(const Json &server, const Json &local);
    // The entries of the 90 local days ending with `now`, oldest first.
    static Json buildSyncPayload(const Json &days, const QDateTime &now);
    // Pushes the last 90 days and records when; an empty payload sends
    // nothing and answers true.
    static QCoro::Task<bool> syncStreakToServer(Preferences &prefs, const Clock &clock, ApiClient &api);
    static QCoro::Task<bool> fullSync(Preferences &prefs, const Clock &clock, ApiClient &api);
    // Whether six hours or more have passed since the last push, or the mark
    // is missing, unreadable or later than now (a clock once set ahead).
    static bool needsSync(const Preferences &prefs, const Clock &clock);
};

}  // namespace quillory
