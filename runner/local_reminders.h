#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "channels/method_channel.h"

namespace quillory {
class BinaryMessenger;
}

namespace quillory::runner {

class NotificationCenter;
struct NotificationRequest;

// The runner's end of "quillory/reminders" (the user's repeating reminders)
// and "quillory_notification_channel" (the daily study reminder and the
// permission).
class LocalReminders : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrefix = QStringLiteral("reminder_");
    static inline const QString kStudyReminder = QStringLiteral("study_reminder");
    static inline const QString kThread = QStringLiteral("reminders");

    LocalReminders(NotificationCenter &center, BinaryMessenger &messenger, QObject *parent = nullptr);
    ~LocalReminders() override;

    void attach();

    // The request of one reminder item, or nothing when the item breaks a rule.
    static std::optional<NotificationRequest> request(const QVariant &item);

    QCoro::Task<MethodResult> handleReminders(MethodCall call);
    QCoro::Task<MethodResult> handleNotification(MethodCall call);

    qint64 syncToken() const { return _syncToken; }

private:
    QCoro::Task<MethodResult> sync(QVariantList items);
    void cancelAll();
    MethodResult scheduleStudy(const QVariantMap &arguments);

    NotificationCenter &_center;
    BinaryMessenger &_messenger;
    qint64 _syncToken = 0;
    bool _attached = false;
};

}  // namespace quillory::runner
