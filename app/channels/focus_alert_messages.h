#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace quillory {

// The records of the "quillory/focus_alerts" channel: the App plans a timer's
// phase ends and goal reminders and the runner rings them.

enum class FocusAlertKind { alarm, goal };
QString focusAlertKindName(FocusAlertKind kind);

// "scheduleFocusAlert": one notification at a moment.
struct FocusAlertMessage {
    QString id;
    qint64 fireAtMs = 0;
    QString title;
    QString body;
    FocusAlertKind kind = FocusAlertKind::alarm;
    bool endsFocus = false;

    // "endsFocus" only when set.
    QVariantMap toMap() const;
    // Nothing without a text "id" and a number "fireAtMs" that is finite and
    // within 64 bits; a real moment is rounded up, so it never rings early.
    // Texts of another kind are empty, and any kind but "goal" is an alarm.
    static std::optional<FocusAlertMessage> fromMap(const QVariant &value);
    bool operator==(const FocusAlertMessage &) const = default;
};

// "cancelFocusAlert": the alert of the id, if it is still to come.
struct FocusAlertCancel {
    QString id;

    QVariantMap toMap() const;
    // Nothing without a text "id".
    static std::optional<FocusAlertCancel> fromMap(const QVariant &value);
    bool operator==(const FocusAlertCancel &) const = default;
};

// The "takeNotificationTap" reply: the payload of the alert the user tapped
// since the last ask, or null.
struct FocusAlertTap {
    std::optional<QString> payload;

    QVariant toWire() const;
    // Anything but a text is no tap.
    static FocusAlertTap fromWire(const QVariant &value);
    bool operator==(const FocusAlertTap &) const = default;
};

}  // namespace quillory
