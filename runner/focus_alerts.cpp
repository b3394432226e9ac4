/*
 * Turns calls on the focus alert channel into one-shot notifications in the notification center,
 * and routes clicks on notifications back to the app. attach installs a handler that passes calls
 * to handle, which picks the work by method name. Scheduling waits for the center's authorization,
 * so _tokens records which request for an id is current, and cancelling takes the token away. A
 * click on a review alert leaves a tap in _pendingTap until the channel collects it.
 */
#include "focus_alerts.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/focus_alert_messages.h"
#include "channels/permission_messages.h"
#include "notification_center.h"
#include "utils/clock.h"

namespace quillory::runner {

namespace {

// A program not found on the search path gives false without a start attempt, which lets
// openNotificationSettings move on to the next page.
bool startDetached(const QString &program, const QStringList &arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}

// The notification pages of the desktops we know, most specific first.
struct SettingsPage {
    const char *program;
    QStringList arguments;
};

QList<SettingsPage> settingsPages() {
    return {{"gnome-control-center", {QStringLiteral("notifications")}},
            {"systemsettings", {QStringLiteral("kcm_notifications")}},
            {"systemsettings5", {QStringLiteral("kcm_notifications")}},
            {"xfce4-notifyd-config", {}},
            {"mate-notification-properties", {}}};
}

}  // namespace

FocusAlerts::FocusAlerts(NotificationCenter &center, Clock &clock, BinaryMessenger &messenger, QString alarmSoundFile,
                         QObject *parent)
    : QObject(parent),
      _center(center),
      _clock(clock),
      _messenger(messenger),
      _alarmSound(std::move(alarmSoundFile)),
      _launch(startDetached) {
    connect(&_center, &NotificationCenter::clicked, this, &FocusAlerts::notificationClicked);
}

FocusAlerts::~FocusAlerts() {
    // An object that never attached must not clear a handler it did not set. The messenger is held
    // by reference, so it has to outlive this object.
    if (_attached) MethodChannel(channels::kFocusAlerts, _messenger).clearMethodCallHandler();
}

void FocusAlerts::attach() {
    // The handler holds a QPointer rather than a bare this: it turns null when the object is
    // destroyed, and a call arriving then gets notImplemented.
    QPointer<FocusAlerts> self = this;
    MethodChannel(channels::kFocusAlerts, _messenger)
        .setMethodCallHandler(MethodChannel::AsyncHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            if (!self) co_return MethodResult::notImplemented();
            co_return co_await self->handle(std::move(call));
        }));
    _attached = true;
}

QCoro::Task<MethodResult> FocusAlerts::handle(MethodCall call) {
    const QString &m = call.method;
    if (m == QLatin1String("scheduleFocusAlert")) co_return co_await schedule(call.argumentsMap());
    if (m == QLatin1String("cancelFocusAlert")) {
        cancel(call.argumentsMap());
        co_return MethodResult::success();
    }
    if (m == QLatin1String("cancelAllFocusAlerts")) {
        cancelAll();
        co_return MethodResult::success();
    }
    if (m == QLatin1String("requestPermission")) {
        // Nobody to ask here: the server is looked for again.
        const NotificationAuthorization auth = co_await _center.authorization();
        co_return MethodResult::success(permissionAnswerToWire(auth == NotificationAuthorization::authorized));
    }
    if (m == QLatin1String("permissionState")) {
        const NotificationAuthorization auth = co_await _center.authorization();
        co_return MethodResult::success(notificationPermissionName(auth == NotificationAuthorization::authorized
                                                                       ? NotificationPermission::granted
                                                                       : NotificationPermission::denied));
    }
    if (m == QLatin1String("openSettings")) co_return MethodResult::success(openNotificationSettings());
    if (m == QLatin1String("takeNotificationTap")) {
        // The exchange empties the pending tap as it is read, so a second call carries no tap
        // unless another review alert was clicked.
        co_return MethodResult::success(FocusAlertTap{std::exchange(_pendingTap, std::nullopt)}.toWire());
    }
    co_return MethodResult::notImplemented();
}

QCoro::Task<MethodResult> FocusAlerts::schedule(QVariantMap spec) {
    const std::optional<FocusAlertMessage> alert = FocusAlertMessage::fromMap(spec);
    if (!alert) co_return MethodResult::success(false);
    const bool goal = alert->kind == FocusAlertKind::goal;
    NotificationContent content;
    content.title = alert->title;
    content.body = alert->body;
    content.soundFile = goal ? QString() : _alarmSound;
    content.thread = goal ? kGoalThread : kAlarmThread;

    const QUuid token = QUuid::createUuid();
    // Stored before the wait, so that a cancel or a newer schedule has something to remove or
    // overwrite. If two schedules of one id overlap, the second token replaces the first, and the
    // first call finds the mismatch after its wait and answers false.
    _tokens.insert(alert->id, token);
    QPointer<FocusAlerts> self = this;
    const NotificationAuthorization auth = co_await _center.authorization();
    // The object can be destroyed during the wait, so this check comes before any use of a member.
    if (!self) co_return MethodResult::success(false);
    // A later schedule or a cancel of this id came in meanwhile.
    if (_tokens.value(alert->id) != token) co_return MethodResult::success(false);
    // The clock is read after the wait, so the time spent there counts. With fireAtMs at 5000 and
    // the clock at 5000 the delay is 0, and the alert is refused.
    const double delayMs = double(alert->fireAtMs) - double(_clock.nowMs());
    if (auth != NotificationAuthorization::authorized || !(delayMs > 0)) {
        _tokens.remove(alert->id);
        co_return MethodResult::success(false);
    }
    NotificationRequest request;
    request.identifier = kPrefix + alert->id;
    request.content = content;
    request.trigger = NotificationTrigger::at(alert->fireAtMs);
    const bool added = _center.add(request);
    if (_tokens.value(alert->id) == token) _tokens.remove(alert->id);
    co_return MethodResult::success(added);
}

void FocusAlerts::cancel(const QVariantMap &arguments) {
    const std::optional<FocusAlertCancel> call = FocusAlertCancel::fromMap(arguments);
    if (!call) return;
    // Dropping the token stops a schedule still waiting for authorization; removePending covers
    // one already handed to the center.
    _tokens.remove(call->id);
    _center.removePending({kPrefix + call->id});
}

// Unlike cancel, this also removes alerts already delivered. The prefix check spares the
// reminders, which share the center.
void FocusAlerts::cancelAll() {
    _tokens.clear();
    QStringList pending;
    for (const QString &id : _center.pendingIdentifiers())
        if (id.startsWith(kPrefix)) pending << id;
    _center.removePending(pending);
    QStringList delivered;
    for (const QString &id : _center.deliveredIdentifiers())
        if (id.startsWith(kPrefix)) delivered << id;
    _center.removeDelivered(delivered);
}

void FocusAlerts::notificationClicked(const QString &identifier) {
    // Only the part after "focus_" is kept: "focus_review-7" becomes "review-7". It is set before
    // the signal below, so a connected slot can already collect it.
    if (identifier.startsWith(kReviewPrefix)) _pendingTap = identifier.mid(kPrefix.size());
    if (identifier.startsWith(kPrefix) || identifier.startsWith(QLatin1String("study_reminder"))) {
        Q_EMIT mainWindowWanted();
    } else if (identifier.startsWith(QLatin1String("reminder_"))) {
        Q_EMIT remindersPanelWanted();
    }
}

bool FocusAlerts::openNotificationSettings() {
    for (const SettingsPage &page : settingsPages())
        if (_launch(QString::fromLatin1(page.program), page.arguments)) return true;
    return false;
}

}  // namespace quillory::runner
