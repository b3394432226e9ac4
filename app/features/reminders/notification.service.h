#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTime>

namespace quillory {

// The daily study reminder, fired by the runner. Each call never fails: any
// error (no handler, an error reply, a reply that is not a boolean) gives false.
QCoro::Task<bool> scheduleDailyNotification(QTime time, QString title, QString body);
QCoro::Task<bool> cancelDailyNotification();
QCoro::Task<bool> checkNotificationStatus();
QCoro::Task<bool> requestNotificationPermission();

}  // namespace quillory
