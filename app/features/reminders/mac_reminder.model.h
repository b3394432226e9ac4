#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

enum class MacReminderFreq { daily, weekly, monthly };
QString macReminderFreqName(MacReminderFreq freq);
std::optional<MacReminderFreq> macReminderFreqOf(const QString &name);

enum class MacReminderResult { ok, invalid, limit, notFound };

// One of the user's repeating reminders, as the panel edits it and the
// runner rings it. Only `build` makes one, so every held reminder keeps the
// rules.
struct MacReminder {
    static constexpr int kMaxTextCodePoints = 100;

    QString id;
    QString text;
    MacReminderFreq freq = MacReminderFreq::daily;
    int hour = 0;
    int minute = 0;
    std::optional<int> weekday;  // weekly only: 1 = Monday … 7 = Sunday
    std::optional<int> day;      // monthly only: 1–28
    bool enabled = true;
    qint64 createdAtMs = 0;

    // None when a field breaks a rule. The text is cleaned; weekday and day
    // are dropped where the frequency does not use them.
    static std::optional<MacReminder> build(qint64 createdAtMs, std::optional<qint64> day, bool enabled,
                                            MacReminderFreq freq, qint64 hour, const QString &id, qint64 minute,
                                            const QString &text, std::optional<qint64> weekday);
    static std::optional<MacReminder> fromJson(const nlohmann::ordered_json &value);
    // The stored object, keys in their fixed order.
    nlohmann::ordered_json toJson() const;
    MacReminder copyWith(bool enabledNow) const;

    // "r", the time in base 36 and a random number below 2^30 in base 36.
    static QString newId(qint64 nowMs);
    // White-space runs become one blank, the ends are trimmed; none when the
    // result is empty or longer than 100 code points.
    static std::optional<QString> cleanText(const QString &text);
    static bool isValidId(const QString &id);

    bool operator==(const MacReminder &) const = default;
};

size_t qHash(const MacReminder &reminder, size_t seed = 0) noexcept;

// What the runner schedules: the enabled reminders in order, each
// {"id", "title", "freq", "hour", "minute", "weekday"?, "day"?}, the weekday
// renumbered to 1 = Sunday … 7 = Saturday.
QVariantList nativeReminderSpecs(const QList<MacReminder> &reminders);

}  // namespace quillory
