/*
 * Asks the runner over the focus alerts channel whether focus timers may notify and turns its
 * replies into a permission state. A request reads the state first, then either prompts or opens
 * the system settings and waits until the app has been left and is in front again, and at the end
 * reads the state afresh. A small lifecycle observer with a time limit does that waiting. On the
 * controller's side, a timer's kind and phase decide which permissions a run needs, and the set
 * goes to a callback if one is set.
 */
#include "features/focus/focus_permissions.h"

#include <QPointer>
#include <chrono>
#include <exception>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "channels/permission_messages.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;

namespace {

// Follows the app's lifecycle for one wait: `returned` once the app is in
// front again after it left.
class ReturnObserver : public QObject {
    Q_OBJECT
public:
    explicit ReturnObserver(AppLifecycle &lifecycle) {
        // Every state but Resumed counts as having left, Inactive included. The observer is the
        // connection's context, so the connection ends with it.
        connect(&lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
            if (state != AppLifecycleState::Resumed)
                _left = true;
            else if (_left)
                Q_EMIT returned();
        });
    }

Q_SIGNALS:
    void returned();

private:
    // Starts false, so a Resumed that arrives before the app has left does not end the wait.
    bool _left = false;
};

}  // namespace

QString focusPermissionName(FocusPermission permission) {
    switch (permission) {
        case FocusPermission::exactAlarms:
            return QStringLiteral("exactAlarms");
        case FocusPermission::doNotDisturb:
            return QStringLiteral("doNotDisturb");
        case FocusPermission::notifications:
            break;
    }
    // Notifications leave the switch by break and land here, which also gives the function a
    // result on every path.
    return QStringLiteral("notifications");
}

QList<FocusPermission> FocusPermissionNeeds::ordered() const {
    QList<FocusPermission> out;
    if (notif) out << FocusPermission::notifications;
    if (exact) out << FocusPermission::exactAlarms;
    if (dnd) out << FocusPermission::doNotDisturb;
    return out;
}

FocusPermissionsPlatform::FocusPermissionsPlatform(BinaryMessenger &messenger, Clock &clock, AppLifecycle &lifecycle,
                                                   QObject *parent)
    : QObject(parent), _messenger(messenger), _clock(clock), _lifecycle(lifecycle) {}

bool FocusPermissionsPlatform::supports(FocusPermission permission) const {
    return permission == FocusPermission::notifications;
}

// The name is taken by value so that the coroutine frame owns it while the call is suspended.
QCoro::Task<QVariant> FocusPermissionsPlatform::_call(QString method) {
    try {
        co_return co_await MethodChannel(channels::kFocusAlerts, _messenger).invokeMethod(method);
    } catch (...) {
        log(QStringLiteral("[FocusPermissions] ") + method + QStringLiteral(" failed: ") +
            errorText(std::current_exception()));
    }
    // A failed call ends here with an invalid QVariant, so callers have no exception to handle
    // from it.
    co_return QVariant();
}

QCoro::Task<FocusPermissionState> FocusPermissionsPlatform::status(FocusPermission permission) {
    if (!supports(permission)) co_return FocusPermissionState::unsupported;
    const QVariant answer = co_await _call(QStringLiteral("permissionState"));
    // A reply that maps to no known permission, such as the invalid one left by a failed call,
    // counts as denied.
    switch (notificationPermissionFromWire(answer).value_or(NotificationPermission::denied)) {
        case NotificationPermission::granted:
            co_return FocusPermissionState::granted;
        case NotificationPermission::blocked:
            co_return FocusPermissionState::blocked;
        case NotificationPermission::denied:
        case NotificationPermission::notDetermined:
            break;
    }
    co_return FocusPermissionState::denied;
}

QCoro::Task<FocusPermissionState> FocusPermissionsPlatform::request(FocusPermission permission) {
    if (!supports(permission)) co_return FocusPermissionState::unsupported;
    // The object may be destroyed while the coroutine is suspended, so the pointer is tested after
    // an await before members are used again.
    QPointer<FocusPermissionsPlatform> self(this);
    const FocusPermissionState before = co_await status(permission);
    if (!self) co_return before;
    if (before == FocusPermissionState::granted || before == FocusPermissionState::unsupported) co_return before;
    if (before == FocusPermissionState::denied) {
        // The reply is not used; the status call at the end decides the result.
        co_await _call(QStringLiteral("requestPermission"));
    } else {
        const QVariant opened = co_await _call(QStringLiteral("openSettings"));
        // Waits only if the runner said true to opening the settings. Otherwise the app would not
        // be left, and the wait could last its full ten minutes.
        if (self && opened.typeId() == QMetaType::Bool && opened.toBool()) co_await waitForReturn();
    }
    if (!self) co_return FocusPermissionState::denied;
    co_return co_await status(permission);
}

QCoro::Task<void> FocusPermissionsPlatform::waitForReturn() {
    // The observer lives in the coroutine frame and so stays connected until the signal or the
    // time limit ends the wait.
    auto observer = std::make_unique<ReturnObserver>(_lifecycle);
    co_await waitForSignal(observer.get(), &ReturnObserver::returned, nullptr, std::chrono::milliseconds(kReturnWaitMs),
                           _clock);
}

// ---- The controller's side ------------------------------------------------

void FocusTimerOps::askPermissions(const FocusTimer &timer, bool run, bool goal) {
    Q_UNUSED(goal);  // a goal alone needs nothing here
    if (!_p.permissionNeeds || _p.store.disposed) return;
    FocusPermissionNeeds needs;
    // A stopwatch has no phase end to signal, so it needs nothing. Another kind started in its
    // focus phase needs all three permissions, and in another phase just notifications and exact
    // alarms.
    needs.exact = run && timer.kind != FocusKind::stopwatch;
    needs.notif = needs.exact;
    needs.dnd = needs.exact && timer.phase == FocusPhase::focus;
    if (!needs.isEmpty()) _p.permissionNeeds(needs);
}

}  // namespace quillory

#include "focus_permissions.moc"
