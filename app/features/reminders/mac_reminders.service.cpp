/*
 * Sends the reminder specs, the permission query and the cancel request over the runner's
 * reminders channel and turns the replies into plain values. Each call opens a `MethodChannel` on
 * the held messenger, waits for the reply, and logs a failure instead of passing it on, so callers
 * need no error handling.
 */
#include "features/reminders/mac_reminders.service.h"

#include <QDebug>
#include <QVariantMap>
#include <exception>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "channels/permission_messages.h"
#include "channels/reminder_messages.h"
#include "utils/async.h"

namespace quillory {

// A null messenger selects the shared instance. A messenger passed in is not owned and must
// outlive this service and its running calls.
MacRemindersService::MacRemindersService(BinaryMessenger *messenger)
    : _messenger(messenger ? messenger : &BinaryMessenger::instance()) {}

QCoro::Task<QString> MacRemindersService::permissionStatus() const {
    try {
        const QVariant reply =
            co_await MethodChannel(channels::kReminders, *_messenger).invokeMethod(QStringLiteral("permissionStatus"));
        if (const auto permission = notificationPermissionFromWire(reply))
            co_return notificationPermissionName(*permission);
    } catch (...) {
        qDebug().noquote() << "[Reminders] permission status failed: " + errorText(std::current_exception());
    }
    // Reached both after an exception and after a reply that could not be read as a permission.
    co_return notificationPermissionName(NotificationPermission::notDetermined);
}

QCoro::Task<bool> MacRemindersService::sync(QVariantList items) const {
    const QVariantMap args{{NativeReminderSync::itemsKey(), items}};
    try {
        const QVariant reply =
            co_await MethodChannel(channels::kReminders, *_messenger).invokeMethod(QStringLiteral("sync"), args);
        // The type is checked first because `toBool()` also converts other types: a reply of the
        // number 1 would otherwise count as success.
        co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
    } catch (...) {
        qDebug().noquote() << "[Reminders] sync failed: " + errorText(std::current_exception());
    }
    co_return false;
}

QCoro::Task<void> MacRemindersService::cancelAll() const {
    try {
        co_await MethodChannel(channels::kReminders, *_messenger).invokeMethod(QStringLiteral("cancelAll"));
    } catch (...) {
        qDebug().noquote() << "[Reminders] cancelAll failed: " + errorText(std::current_exception());
    }
}

}  // namespace quillory
