#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include "features/focus/focus.repository.h"

namespace quillory {

class AppLifecycle;
class BinaryMessenger;
class Clock;

enum class FocusPermissionState { granted, denied, blocked, unsupported };

QString focusPermissionName(FocusPermission permission);

// The permissions an action needs.
struct FocusPermissionNeeds {
    bool notif = false;
    bool exact = false;
    bool dnd = false;

    // Notifications, exact alarms, do-not-disturb: those needed, in that order.
    QList<FocusPermission> ordered() const;
    bool isEmpty() const { return !notif && !exact && !dnd; }
    bool operator==(const FocusPermissionNeeds &) const = default;
};

// The permission gateway: asks the runner over the focus alert channel. Only
// notifications exist on the desktop; the runner reports a permission the
// user has not decided as "denied". A failed call (the runner not answering
// the method included) reads as no answer, so the state is denied; nothing
// here retries.
class FocusPermissionsPlatform : public QObject {
public:
    static constexpr qint64 kReturnWaitMs = 600'000;

    FocusPermissionsPlatform(BinaryMessenger &messenger, Clock &clock, AppLifecycle &lifecycle,
                             QObject *parent = nullptr);

    bool supports(FocusPermission permission) const;
    QCoro::Task<FocusPermissionState> status(FocusPermission permission);
    // Asks the system (a prompt, or its settings when blocked) and gives the
    // state read afterwards.
    QCoro::Task<FocusPermissionState> request(FocusPermission permission);
    // Completes when the user comes back to the app from elsewhere, at the
    // latest after ten minutes.
    QCoro::Task<void> waitForReturn();

private:
    QCoro::Task<QVariant> _call(QString method);

    BinaryMessenger &_messenger;
    Clock &_clock;
    AppLifecycle &_lifecycle;
};

}  // namespace quillory
