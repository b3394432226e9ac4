#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

namespace quillory {

class BinaryMessenger;

// The App's calls on the runner's reminders channel. Each never throws:
// failures are logged and read as no answer.
class MacRemindersService {
public:
    explicit MacRemindersService(BinaryMessenger *messenger = nullptr);

    // "granted", "denied" or "notDetermined" (also for no answer).
    QCoro::Task<QString> permissionStatus() const;
    // Replaces the runner's reminders with these specs; false without a true answer.
    QCoro::Task<bool> sync(QVariantList items) const;
    QCoro::Task<void> cancelAll() const;

private:
    BinaryMessenger *_messenger;
};

}  // namespace quillory
