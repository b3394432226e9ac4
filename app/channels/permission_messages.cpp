/*
 * Converts the notification permission and the yes/no answers between their C++ types and the
 * values that cross the channel. Reading a permission compares against the names the writer
 * produces, so the two directions cannot drift apart.
 */
#include "channels/permission_messages.h"

namespace quillory {

QString notificationPermissionName(NotificationPermission permission) {
    switch (permission) {
        case NotificationPermission::granted:
            return QStringLiteral("granted");
        case NotificationPermission::denied:
            return QStringLiteral("denied");
        case NotificationPermission::blocked:
            return QStringLiteral("blocked");
        case NotificationPermission::notDetermined:
            break;
    }
    // Reached by notDetermined through its break, and by a value outside the enum.
    return QStringLiteral("notDetermined");
}

std::optional<NotificationPermission> notificationPermissionFromWire(const QVariant &value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    for (const NotificationPermission p : {NotificationPermission::granted, NotificationPermission::denied,
                                           NotificationPermission::blocked, NotificationPermission::notDetermined}) {
        if (text == notificationPermissionName(p)) return p;
    }
    return std::nullopt;
}

QVariant permissionAnswerToWire(bool allowed) {
    return QVariant(allowed);
}

bool permissionAnswerFromWire(const QVariant &value) {
    // The type check comes first because toBool() alone would also turn a non-zero number into
    // true.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

}  // namespace quillory
