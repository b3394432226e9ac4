#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace quillory {

// The notification permission as the runner's permission methods answer it
// ("permissionState" of the focus alert channel, "permissionStatus" of the
// reminder channel). The runner cannot tell an undecided user from a refusal,
// so it sends "denied" to focus alerts and "notDetermined" to reminders;
// "blocked" (only the system settings can change it) is read but not sent.
enum class NotificationPermission { granted, denied, blocked, notDetermined };

// The exact wire name.
QString notificationPermissionName(NotificationPermission permission);
// Nothing for anything but one of the exact names.
std::optional<NotificationPermission> notificationPermissionFromWire(const QVariant &value);

// The yes/no answers of "requestPermission" (focus alerts, reminders,
// notifications) and "checkNotificationStatus": a bool, true when allowed.
QVariant permissionAnswerToWire(bool allowed);
// Anything but a true bool reads as not allowed.
bool permissionAnswerFromWire(const QVariant &value);

}  // namespace quillory
