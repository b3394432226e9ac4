/*
 * Keeps the user's repeating reminders and the daily study reminder in the notification center, as
 * two channels ask. The reminders channel sends the whole list at once: sync turns the items into
 * requests, removes pending reminders that are no longer listed and adds the rest. Because sync
 * may wait for authorization, _syncToken marks the latest sync or cancelAll, and an older sync
 * gives up when it resumes. The study reminder has one fixed identifier and is scheduled without a
 * wait.
 */
#include "local_reminders.h"

#include <QPointer>
#include <QSet>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/permission_messages.h"
#include "channels/reminder_messages.h"
#include "notification_center.h"

namespace quillory::runner {

LocalReminders::LocalReminders(NotificationCenter &center, BinaryMessenger &messenger, QObject *parent)
    : QObject(parent), _center(center), _messenger(messenger) {}

LocalReminders::~LocalReminders() {
    // _attached covers both channels, since attach sets both handlers before it sets the flag.
    if (!_attached) return;
    MethodChannel(channels::kReminders, _messenger).clearMethodCallHandler();
    MethodChannel(channels::kNotification, _messenger).clearMethodCallHandler();
}

void LocalReminders::attach() {
    QPointer<LocalReminders> self = this;
    MethodChannel(channels::kReminders, _messenger)
        .setMethodCallHandler(MethodChannel::AsyncHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            if (!self) co_return MethodResult::notImplemented();
            co_return co_await self->handleReminders(std::move(call));
        }));
    MethodChannel(channels::kNotification, _messenger)
        .setMethodCallHandler(MethodChannel::AsyncHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            if (!self) co_return MethodResult::notImplemented();
            co_return co_await self->handleNotification(std::move(call));
        }));
    _attached = true;
}

std::optional<NotificationRequest> LocalReminders::request(const QVariant &value) {
    const std::optional<NativeReminder> item = NativeReminder::fromMap(value);
    if (!item) return std::nullopt;
    const qint64 hour = item->hour;
    const qint64 minute = item->minute;
    // The ranges are checked on 64-bit values, before the casts to int below. Cast first, an hour
    // of 4294967304 would typically wrap to 8 and pass as a valid time.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    NotificationRequest r;
    if (item->freq == QLatin1String("daily")) {
        r.trigger = NotificationTrigger::daily(int(hour), int(minute));
    } else if (item->freq == QLatin1String("weekly")) {
        const std::optional<qint64> weekday = item->weekday;
        // A weekly item without a weekday is refused rather than given a default; the monthly
        // branch treats a missing day the same way.
        if (!weekday || *weekday < 1 || *weekday > 7) return std::nullopt;
        r.trigger = NotificationTrigger::weekly(int(*weekday), int(hour), int(minute));
    } else if (item->freq == QLatin1String("monthly")) {
        // A Gregorian day of the month whatever the user's calendar; 29–31
        // would skip the short months.
        const std::optional<qint64> day = item->day;
        if (!day || *day < 1 || *day > 28) return std::nullopt;
        r.trigger = NotificationTrigger::monthly(int(*day), int(hour), int(minute));
    } else {
        return std::nullopt;
    }
    // The prefix is how sync and cancelAll recognise their own entries among the center's
    // identifiers, so a reminder stored without it would never be removed by them.
    r.identifier = kPrefix + item->id;
    r.content.title = item->title;
    r.content.thread = kThread;
    return r;
}

QCoro::Task<MethodResult> LocalReminders::handleReminders(MethodCall call) {
    const QString &m = call.method;
    if (m == QLatin1String("sync")) co_return co_await sync(call.listArg(NativeReminderSync::itemsKey()));
    if (m == QLatin1String("cancelAll")) {
        cancelAll();
        co_return MethodResult::success();
    }
    if (m == QLatin1String("permissionStatus")) {
        const NotificationAuthorization auth = co_await _center.authorization();
        // Without authorization the answer is notDetermined, where the focus alert channel says
        // denied for the same state.
        co_return MethodResult::success(notificationPermissionName(auth == NotificationAuthorization::authorized
                                                                       ? NotificationPermission::granted
                                                                       : NotificationPermission::notDetermined));
    }
    if (m == QLatin1String("requestPermission")) {
        const NotificationAuthorization auth = co_await _center.authorization();
        co_return MethodResult::success(permissionAnswerToWire(auth == NotificationAuthorization::authorized));
    }
    co_return MethodResult::notImplemented();
}

QCoro::Task<MethodResult> LocalReminders::handleNotification(MethodCall call) {
    const QString &m = call.method;
    if (m == QLatin1String("requestPermission") || m == QLatin1String("checkNotificationStatus")) {
        const NotificationAuthorization auth = co_await _center.authorization();
        co_return MethodResult::success(permissionAnswerToWire(auth == NotificationAuthorization::authorized));
    }
    if (m == QLatin1String("scheduleNotification")) co_return scheduleStudy(call.argumentsMap());
    if (m == QLatin1String("cancelNotification")) {
        _center.removePending({kStudyReminder});
        co_return MethodResult::success(true);
    }
    co_return MethodResult::notImplemented();
}

QCoro::Task<MethodResult> LocalReminders::sync(QVariantList items) {
    // Each sync takes a new number. If sync 1 is waiting when sync 2 starts, _syncToken is 2 by
    // the time sync 1 resumes, so it answers false and leaves the center to the newer list.
    const qint64 token = ++_syncToken;
    QList<NotificationRequest> built;
    QSet<QString> keep;
    // An element that is not a reminder is skipped like any invalid one.
    for (const QVariant &item : items) {
        // A refused item is also missing from keep, so a pending reminder with its id is removed
        // below as stale. The answer does not report the refusal.
        if (auto r = request(item)) {
            keep.insert(r->identifier);
            built << *r;
        }
    }
    bool granted = true;
    // An empty list needs no permission: it skips the wait, clears the pending reminders and
    // answers true.
    if (!built.isEmpty()) {
        QPointer<LocalReminders> self = this;
        const NotificationAuthorization auth = co_await _center.authorization();
        // Checked before _syncToken is read, because the object may be gone after the wait.
        if (!self) co_return MethodResult::success(false);
        granted = auth == NotificationAuthorization::authorized;
    }
    if (token != _syncToken) co_return MethodResult::success(false);
    QStringList stale;
    for (const QString &id : _center.pendingIdentifiers())
        if (id.startsWith(kPrefix) && !keep.contains(id)) stale << id;
    // Stale reminders go even when permission is missing; only the adding below depends on it.
    _center.removePending(stale);
    if (!granted || built.isEmpty()) co_return MethodResult::success(granted);
    bool ok = true;
    // add stands on the left of && so that it runs for each request even after a failure. With
    // results true, false, true, all three are tried and the answer is false.
    for (const NotificationRequest &r : std::as_const(built)) ok = _center.add(r) && ok;
    co_return MethodResult::success(ok);
}

void LocalReminders::cancelAll() {
    // Moves the token on, so a sync still waiting for authorization cannot put its reminders back
    // after this call.
    ++_syncToken;
    QStringList pending;
    for (const QString &id : _center.pendingIdentifiers())
        if (id.startsWith(kPrefix)) pending << id;
    _center.removePending(pending);
    QStringList delivered;
    for (const QString &id : _center.deliveredIdentifiers())
        if (id.startsWith(kPrefix)) delivered << id;
    _center.removeDelivered(delivered);
}

MethodResult LocalReminders::scheduleStudy(const QVariantMap &arguments) {
    const std::optional<StudyNotification> study = StudyNotification::fromMap(arguments);
    if (!study) return MethodResult::success(false);
    // Outside a day's clock it would never ring: refused rather than kept.
    if (study->hour < 0 || study->hour > 23 || study->minute < 0 || study->minute > 59)
        return MethodResult::success(false);
    NotificationRequest r;
    // "study_reminder" does not start with "reminder_", so sync and cancelAll leave it alone;
    // cancelNotification removes it by this same identifier.
    r.identifier = kStudyReminder;
    r.content.title = study->title;
    r.content.body = study->body;
    r.trigger = NotificationTrigger::daily(int(study->hour), int(study->minute));
    return MethodResult::success(_center.add(r));
}

}  // namespace quillory::runner
