/*
 * Validates reminders and converts them between JSON, the model and the form the native side
 * takes. Parsing checks the JSON types and then leaves ranges and text to build, so parsed and
 * directly built reminders obey the same rules. A failed check gives no reminder at all, not a
 * partly repaired one.
 */
#include "features/reminders/mac_reminder.model.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariantMap>

#include "channels/reminder_messages.h"
#include "utils/whole_number.h"

namespace quillory {

using Json = nlohmann::ordered_json;

QString macReminderFreqName(MacReminderFreq freq) {
    switch (freq) {
        case MacReminderFreq::daily:
            return QStringLiteral("daily");
        case MacReminderFreq::weekly:
            return QStringLiteral("weekly");
        case MacReminderFreq::monthly:
            return QStringLiteral("monthly");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("daily");
}

// Matches exactly, case included, so "Daily" gives none; the names must stay in step with
// macReminderFreqName for saved reminders to read back.
std::optional<MacReminderFreq> macReminderFreqOf(const QString &name) {
    if (name == QLatin1String("daily")) return MacReminderFreq::daily;
    if (name == QLatin1String("weekly")) return MacReminderFreq::weekly;
    if (name == QLatin1String("monthly")) return MacReminderFreq::monthly;
    return std::nullopt;
}

bool MacReminder::isValidId(const QString &id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{4,40}$"));
    return pattern.match(id).hasMatch();
}

// Trims the ends and folds inner whitespace, line breaks included, into single spaces before
// measuring: "  Read   page 4 " becomes "Read page 4". Length is counted in code points, so an
// emoji stored as a surrogate pair counts once.
std::optional<QString> MacReminder::cleanText(const QString &text) {
    const QString cleaned = text.simplified();
    if (cleaned.isEmpty()) return std::nullopt;
    if (cleaned.toUcs4().size() > kMaxTextCodePoints) return std::nullopt;
    return cleaned;
}

std::optional<MacReminder> MacReminder::build(qint64 createdAtMs, std::optional<qint64> day, bool enabled,
                                              MacReminderFreq freq, qint64 hour, const QString &id, qint64 minute,
                                              const QString &text, std::optional<qint64> weekday) {
    if (!isValidId(id)) return std::nullopt;
    const auto cleaned = cleanText(text);
    if (!cleaned) return std::nullopt;
    // The ranges are checked on the 64-bit values, before the casts to int could fold a huge
    // number into a valid hour.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    MacReminder r;
    r.id = id;
    r.text = *cleaned;
    r.freq = freq;
    r.hour = int(hour);
    r.minute = int(minute);
    r.enabled = enabled;
    r.createdAtMs = createdAtMs;
    // A weekday is kept only for weekly and a day only for monthly; given with another frequency
    // they are dropped without an error.
    if (freq == MacReminderFreq::weekly) {
        if (!weekday || *weekday < 1 || *weekday > 7) return std::nullopt;
        r.weekday = int(*weekday);
    }
    if (freq == MacReminderFreq::monthly) {
        // Stopping at 28 keeps the day present in every month, February included.
        if (!day || *day < 1 || *day > 28) return std::nullopt;
        r.day = int(*day);
    }
    return r;
}

std::optional<MacReminder> MacReminder::fromJson(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    // The pointer leads into value and holds only as long as that does; null means the key is
    // absent.
    const auto member = [&value](const char *key) -> const Json * {
        const auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    };
    const Json *freqValue = member("freq");
    if (!freqValue || !freqValue->is_string()) return std::nullopt;
    const auto freq = macReminderFreqOf(QString::fromStdString(freqValue->get<std::string>()));
    if (!freq) return std::nullopt;
    const Json *hourValue = member("hour");
    const Json *minuteValue = member("minute");
    if (!hourValue || !minuteValue || !hourValue->is_number() || !minuteValue->is_number()) return std::nullopt;
    const auto hour = wholeNumber(*hourValue);
    const auto minute = wholeNumber(*minuteValue);
    if (!hour || !minute) return std::nullopt;
    const Json *idValue = member("id");
    if (!idValue || !idValue->is_string()) return std::nullopt;
    const Json *textValue = member("text");
    if (!textValue || !textValue->is_string()) return std::nullopt;
    std::optional<qint64> weekday;
    std::optional<qint64> day;
    // A weekday that is not a number counts as absent, while a number wholeNumber turns down
    // rejects the record. Absence is settled in build, which fails it for a weekly reminder. The
    // day below works alike.
    if (const Json *w = member("weekday"); w && w->is_number()) {
        weekday = wholeNumber(*w);
        if (!weekday) return std::nullopt;
    }
    if (const Json *d = member("day"); d && d->is_number()) {
        day = wholeNumber(*d);
        if (!day) return std::nullopt;
    }
    const Json *enabledValue = member("enabled");
    // Missing or not a boolean reads as enabled.
    const bool enabled = enabledValue && enabledValue->is_boolean() ? enabledValue->get<bool>() : true;
    qint64 created = 0;
    if (const Json *c = member("createdAtMs"); c && c->is_number()) {
        const auto n = wholeNumber(*c);
        if (!n) return std::nullopt;
        created = *n;
    }
    return build(created, day, enabled, *freq, *hour, QString::fromStdString(idValue->get<std::string>()), *minute,
                 QString::fromStdString(textValue->get<std::string>()), weekday);
}

// The ordered JSON type keeps keys in the order they are set here. An unset weekday or day is left
// out, not written as null.
Json MacReminder::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["text"] = text.toStdString();
    out["freq"] = macReminderFreqName(freq).toStdString();
    out["hour"] = hour;
    out["minute"] = minute;
    if (weekday) out["weekday"] = *weekday;
    if (day) out["day"] = *day;
    out["enabled"] = enabled;
    out["createdAtMs"] = createdAtMs;
    return out;
}

MacReminder MacReminder::copyWith(bool enabledNow) const {
    MacReminder copy = *this;
    copy.enabled = enabledNow;
    return copy;
}

// Joins the time and a random number below 2^30, both in base 36, so ids made in the same
// millisecond are unlikely to meet. A present-day time takes 8 characters and the random part at
// most 6, so with the "r" the id is at most 15 long and passes isValidId.
QString MacReminder::newId(qint64 nowMs) {
    const quint32 random = QRandomGenerator::global()->bounded(quint32(1) << 30);
    return QStringLiteral("r") + QString::number(nowMs, 36).toLower() + QString::number(random, 36).toLower();
}

size_t qHash(const MacReminder &r, size_t seed) noexcept {
    // Zero stands for an unset weekday or day; build accepts neither below 1, so it cannot be
    // mistaken for a real one.
    return qHashMulti(seed, r.id, r.text, int(r.freq), r.hour, r.minute, r.weekday.value_or(0), r.day.value_or(0),
                      r.enabled, r.createdAtMs);
}

QVariantList nativeReminderSpecs(const QList<MacReminder> &reminders) {
    NativeReminderSync sync;
    for (const MacReminder &r : reminders) {
        if (!r.enabled) continue;
        NativeReminder spec{r.id, r.text, macReminderFreqName(r.freq), r.hour, r.minute, std::nullopt, std::nullopt};
        // Shifts the weekday on by one and wraps the end: 1 becomes 2, 6 becomes 7 and 7 becomes
        // 1. The model keeps its own numbering; only the spec is shifted.
        if (r.weekday) spec.weekday = (*r.weekday % 7) + 1;
        if (r.day) spec.day = *r.day;
        sync.items << spec;
    }
    return sync.toList();
}

}  // namespace quillory
