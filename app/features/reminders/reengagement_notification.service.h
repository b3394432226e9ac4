#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "services/stores/deck.store.h"

namespace quillory {

class Clock;
class Preferences;

// The series of notifications that invite a user back after 2, 4, 7, 14 and
// 30 days away, at the hour they last opened the app.
enum class ReengagementCategory { twoDays, fourDays, oneWeek, twoWeeks, oneMonth, sixMonths };

struct ReengagementCategoryInfo {
    ReengagementCategory category;
    int days;
    QStringList keys;
    QString iconName;
};

class ReengagementMessages {
public:
    static const QList<ReengagementCategoryInfo> &categories();
    // Every message key of every category (the one-month family once).
    static const QStringList &allKeys();
    // A uniformly random key of the category; the four-day text that names a
    // card count is left out while `learned` is 10 or less.
    static QString getRandomMessageKey(ReengagementCategory category, qint64 learned);
};

namespace reengagement_prefs {
inline constexpr const char *kEnabled = "reengagement_enabled";
inline constexpr const char *kLastOpen = "last_app_open_time";
inline constexpr const char *kLastCategory = "last_reengagement_category";
inline constexpr const char *kDialogShown = "reengagement_dialog_shown";
}  // namespace reengagement_prefs

QCoro::Task<bool> isReengagementEnabled(const Preferences &prefs);
QCoro::Task<void> setReengagementEnabled(Preferences &prefs, bool enabled);
QCoro::Task<std::optional<QDateTime>> getLastAppOpenTime(const Preferences &prefs);
// Stamps the open with the clock's time.
QCoro::Task<void> updateLastAppOpenTime(Preferences &prefs, const Clock &clock);
QCoro::Task<int> getTypicalUsageHour(const Preferences &prefs);
QCoro::Task<int> getLastCategorySent(const Preferences &prefs);
// Channel calls; a failure (error reply, no handler, not implemented) is logged
// and reads as false.
QCoro::Task<bool> scheduleReengagementNotification(QString body, int daysFromNow, int hour, QString iconName);
QCoro::Task<bool> cancelReengagementNotifications();
// Replaces the planned series (cancel, then one notification per category);
// the learned-card count of the texts is read from `decks`.
QCoro::Task<void> scheduleAllReengagementNotifications(Preferences &prefs, DeckStore decks,
                                                       std::function<QString(const QString &)> textFor);

// Puts `learned` in place of the sample count 47 (Latin, Persian or
// Arabic-Indic digits) of the card-count text.
QString withLearnedCount(QString text, qint64 learned);

}  // namespace quillory
