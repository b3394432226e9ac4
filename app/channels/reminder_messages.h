#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace quillory {

// The records of the "quillory/reminders" channel: the App hands the runner
// the user's enabled reminders and the runner rings them.

// One repeating reminder; the runner checks the ranges itself.
struct NativeReminder {
    QString id;
    QString title;
    QString freq;  // daily, weekly or monthly
    qint64 hour = 0;
    qint64 minute = 0;
    std::optional<qint64> weekday;  // weekly: 1 = Monday … 7 = Sunday
    std::optional<qint64> day;      // monthly: 1–28

    // Weekday and day only when set.
    QVariantMap toMap() const;
    // Nothing without a non-empty text "id", whole numbers "hour" and
    // "minute" and a text "freq"; a real is cut toward zero and a missing or
    // odd title is empty.
    static std::optional<NativeReminder> fromMap(const QVariant &value);
    bool operator==(const NativeReminder &) const = default;
};

// "sync": the whole set; the runner drops what is not in it.
struct NativeReminderSync {
    QList<NativeReminder> items;

    // The "items" list; a sync's arguments are {"items": toList()}.
    static QString itemsKey();
    QVariantList toList() const;
    QVariantMap toMap() const;
    // What is not a readable reminder is left out.
    static NativeReminderSync fromList(const QVariantList &items);
    bool operator==(const NativeReminderSync &) const = default;
};

// "scheduleNotification" of the notification channel: the daily study
// reminder.
struct StudyNotification {
    qint64 hour = 0;
    qint64 minute = 0;
    QString title;
    QString body;

    QVariantMap toMap() const;
    // Nothing without whole numbers "hour" and "minute" (the runner checks
    // their ranges); a missing or odd text is empty.
    static std::optional<StudyNotification> fromMap(const QVariant &value);
    bool operator==(const StudyNotification &) const = default;
};

}  // namespace quillory
