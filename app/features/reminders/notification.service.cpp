/*
 * Drives the daily study notification and its permission over the notification channel. The four
 * public functions only choose a method name and a log label; `invokeForBool` makes the call,
 * reads the reply and logs the outcome.
 */
#include "features/reminders/notification.service.h"

#include <QDebug>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "channels/permission_messages.h"
#include "channels/reminder_messages.h"

namespace quillory {

namespace {

// Takes its arguments by value because the coroutine keeps using them after the wait, when a
// caller's temporaries may be gone. A false result does not tell a refusal from a failed call;
// only the log does.
QCoro::Task<bool> invokeForBool(QString step, QString method, QVariant arguments = {}) {
    try {
        const QVariant reply = co_await MethodChannel(channels::kNotification).invokeMethod(method, arguments);
        const bool ok = permissionAnswerFromWire(reply);
        qDebug().noquote() << "[Notification]" << step << "→" << ok;
        co_return ok;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Notification]" << step << "failed:" << e.what();
    }
    co_return false;
}

}  // namespace

// Expects a valid time: `hour()` and `minute()` of an invalid `QTime` give -1, which would be
// passed on as is.
QCoro::Task<bool> scheduleDailyNotification(QTime time, QString title, QString body) {
    qDebug().noquote() << "[Notification] scheduling daily reminder at" << time.hour() << ":" << time.minute()
                       << "title:" << title << "body:" << body;
    const QVariantMap args = StudyNotification{time.hour(), time.minute(), title, body}.toMap();
    co_return co_await invokeForBool(QStringLiteral("schedule"), QStringLiteral("scheduleNotification"), args);
}

QCoro::Task<bool> cancelDailyNotification() {
    co_return co_await invokeForBool(QStringLiteral("cancel"), QStringLiteral("cancelNotification"));
}

QCoro::Task<bool> checkNotificationStatus() {
    co_return co_await invokeForBool(QStringLiteral("status"), QStringLiteral("checkNotificationStatus"));
}

QCoro::Task<bool> requestNotificationPermission() {
    co_return co_await invokeForBool(QStringLiteral("permission"), QStringLiteral("requestPermission"));
}

}  // namespace quillory
