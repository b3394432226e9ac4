/*
 * Keeps reminders across restarts, times them against the wall clock and shows them over D-Bus. A
 * request enters through add(), is written to the settings and then armed; its timer leads to
 * fire(), which either waits a further step or passes a copy to deliver(). deliver() asks the
 * server to show it and stores the id the server returns, by which later clicks and closings find
 * their way back to the request. Pending requests, server ids and running timers are held in three
 * hashes, all keyed by the request identifier.
 */
#include "notification_center.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <algorithm>

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/focus_time_sources.h"

namespace quillory::runner {

namespace {

const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");

// Qt's coarse timers may be 5 % off: long waits are cut into shrinking steps
// so the last one, and with it the ring, is close to its time.
constexpr qint64 kPreciseStepMs = 20'000;

// An hour's wait runs as 54 min, then 5 min 24 s, then 32.4 s, and the last 3.6 s in one piece. A
// time already past gives 0, not a negative wait.
qint64 nextStep(qint64 remainingMs) {
    if (remainingMs <= kPreciseStepMs) return std::max<qint64>(remainingMs, 0);
    // At most six hours at once: the wall clock is read again after that.
    return std::min<qint64>(remainingMs * 9 / 10, 6LL * 3600 * 1000);
}

// 1 = Sunday … 7 = Saturday, from Qt's 1 = Monday … 7 = Sunday.
int sundayFirstWeekday(const QDate &date) {
    // Sunday's 7 wraps to 0 and becomes 1; Monday's 1 becomes 2.
    return date.dayOfWeek() % 7 + 1;
}

// These words are stored in the settings and read back by fromJson(), which refuses any other: a
// changed word loses the reminders saved under the old one.
QString kindName(NotificationTrigger::Kind kind) {
    switch (kind) {
        case NotificationTrigger::Kind::daily:
            return QStringLiteral("daily");
        case NotificationTrigger::Kind::weekly:
            return QStringLiteral("weekly");
        case NotificationTrigger::Kind::monthly:
            return QStringLiteral("monthly");
        case NotificationTrigger::Kind::once:
            break;
    }
    return QStringLiteral("once");
}

}  // namespace

NotificationTrigger NotificationTrigger::at(qint64 fireAtMs) {
    NotificationTrigger t;
    t.fireAtMs = fireAtMs;
    return t;
}

NotificationTrigger NotificationTrigger::daily(int hour, int minute) {
    NotificationTrigger t;
    t.kind = Kind::daily;
    t.hour = hour;
    t.minute = minute;
    return t;
}

NotificationTrigger NotificationTrigger::weekly(int weekday, int hour, int minute) {
    NotificationTrigger t = daily(hour, minute);
    // daily() has set its own kind, so this must come after it.
    t.kind = Kind::weekly;
    t.weekday = weekday;
    return t;
}

NotificationTrigger NotificationTrigger::monthly(int day, int hour, int minute) {
    NotificationTrigger t = daily(hour, minute);
    t.kind = Kind::monthly;
    t.day = day;
    return t;
}

// Walks the local calendar a day at a time from the day of `afterMs`, rather than adding 24-hour
// spans, so the time of day holds when the clocks change. For daily 09:00 asked at 10:00, today's
// time is not later than `afterMs` and tomorrow's is returned.
qint64 NotificationTrigger::nextAfter(qint64 afterMs) const {
    // A one-shot that is due or past gives -1 here; nextFireMs() therefore reads its `fireAtMs`
    // directly.
    if (kind == Kind::once) return fireAtMs > afterMs ? fireAtMs : -1;
    const QTime wanted(hour, minute);
    // An hour of 24 or a minute of 60 makes no valid time, so such a trigger has no next date.
    if (!wanted.isValid()) return -1;
    QDate date = QDateTime::fromMSecsSinceEpoch(afterMs).date();
    for (int i = 0; i < 400; ++i, date = date.addDays(1)) {
        if (kind == Kind::weekly && sundayFirstWeekday(date) != weekday) continue;
        // Months without the day are passed over: day 31 goes from 31 January to 31 March. A day
        // or weekday outside its range matches no date, and the loop ends in -1.
        if (kind == Kind::monthly && date.day() != day) continue;
        const QDateTime at(date, wanted);
        // A time that a daylight-saving gap skips does not exist that day.
        if (!at.isValid() || at.date() != date || at.time() != wanted) continue;
        // Strictly later, so that arming again at the very moment of a ring finds the next
        // occurrence and not the same one.
        if (at.toMSecsSinceEpoch() > afterMs) return at.toMSecsSinceEpoch();
    }
    return -1;
}

// Writes every trigger field whatever the kind; fromJson() picks those its kind needs. The instant
// goes out as a double, which holds whole milliseconds exactly up to 2^53.
QJsonObject NotificationRequest::toJson() const {
    return QJsonObject{{QStringLiteral("id"), identifier},
                       {QStringLiteral("title"), content.title},
                       {QStringLiteral("body"), content.body},
                       {QStringLiteral("sound"), content.soundFile},
                       {QStringLiteral("thread"), content.thread},
                       {QStringLiteral("kind"), kindName(trigger.kind)},
                       {QStringLiteral("at"), double(trigger.fireAtMs)},
                       {QStringLiteral("hour"), trigger.hour},
                       {QStringLiteral("minute"), trigger.minute},
                       {QStringLiteral("weekday"), trigger.weekday},
                       {QStringLiteral("day"), trigger.day}};
}

// Only an empty identifier or an unknown kind refuses the entry. Other missing values read as
// empty text or 0, and a weekday or day of 0 matches no date.
std::optional<NotificationRequest> NotificationRequest::fromJson(const QJsonObject &json) {
    NotificationRequest r;
    r.identifier = json.value(QStringLiteral("id")).toString();
    if (r.identifier.isEmpty()) return std::nullopt;
    r.content.title = json.value(QStringLiteral("title")).toString();
    r.content.body = json.value(QStringLiteral("body")).toString();
    r.content.soundFile = json.value(QStringLiteral("sound")).toString();
    r.content.thread = json.value(QStringLiteral("thread")).toString();
    const QString kind = json.value(QStringLiteral("kind")).toString();
    const int hour = json.value(QStringLiteral("hour")).toInt();
    const int minute = json.value(QStringLiteral("minute")).toInt();
    if (kind == QLatin1String("once"))
        r.trigger = NotificationTrigger::at(qint64(json.value(QStringLiteral("at")).toDouble()));
    else if (kind == QLatin1String("daily"))
        r.trigger = NotificationTrigger::daily(hour, minute);
    else if (kind == QLatin1String("weekly"))
        r.trigger = NotificationTrigger::weekly(json.value(QStringLiteral("weekday")).toInt(), hour, minute);
    else if (kind == QLatin1String("monthly"))
        r.trigger = NotificationTrigger::monthly(json.value(QStringLiteral("day")).toInt(), hour, minute);
    else
        return std::nullopt;
    return r;
}

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent) : QObject(parent), _bus(bus) {
    // Without a bus the object stays usable: the calls below check the connection themselves and
    // report that nothing answered.
    if (!_bus.isConnected()) {
        qDebug().noquote() << "[Notifications] no session bus: notifications cannot be shown";
        return;
    }
    // The slots are looked up by name and parameter types at run time. Renaming one, or changing
    // its types, still compiles but stops the signals from arriving.
    _bus.connect(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    _bus.connect(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

QCoro::Task<bool> DesktopNotifications::serverAnswers() {
    if (!_bus.isConnected()) co_return false;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, "GetServerInformation");
    QDBusPendingCall pending = _bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // A time-out or a missing service comes back as an error message, so both read as false.
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

// A `replacesId` of 0 asks for a new notification; any other id updates the one that is showing.
QCoro::Task<std::optional<uint>> DesktopNotifications::notify(NotificationContent content, uint replacesId) {
    if (!_bus.isConnected()) co_return std::nullopt;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillory"));
    // The hint is typed as a byte; a plain 1 would be sent as a 32-bit integer.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    if (!content.soundFile.isEmpty()) hints.insert(QStringLiteral("suppress-sound"), true);
    if (!content.thread.isEmpty()) hints.insert(QStringLiteral("x-quillory-thread"), content.thread);
    // The icon by name from the theme, and by file for servers that look
    // no further.
    if (QFileInfo::exists(_iconFile)) hints.insert(QStringLiteral("image-path"), _iconFile);
    // The arguments must keep this order and these types, since D-Bus matches a call by its
    // signature. The final -1 leaves it to the server how long the notification stays.
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, "Notify");
    // A click on the notification itself is the "default" action; servers
    // that list actions show its label.
    call << QStringLiteral("Quillory") << replacesId << QStringLiteral("quillory") << content.title << content.body
         << QStringList{QStringLiteral("default"), kDefaultActionLabel} << hints << int(-1);
    QDBusPendingCall pending = _bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qDebug().noquote() << "[Notifications] Notify failed:" << reply.errorName();
        co_return std::nullopt;
    }
    co_return reply.arguments().constFirst().toUInt();
}

// Sends the request and does not wait for the reply; the closing itself is reported by the
// closed() signal.
void DesktopNotifications::close(uint id) {
    if (!_bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, "CloseNotification");
    call << id;
    _bus.asyncCall(call, kCallTimeoutMs);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action) {
    Q_EMIT actionInvoked(id, action);
}

// The reason is dropped: expired, dismissed and closed by call are all treated alike.
void DesktopNotifications::onClosed(uint id, uint) {
    Q_EMIT closed(id);
}

NotificationCenter::NotificationCenter(DesktopNotifications &server, Clock &clock, QSettings &settings,
                                       SleepMonitor *sleep, ClockStepNotifier *steps, QObject *parent)
    : QObject(parent), _server(server), _clock(clock), _settings(settings) {
    // Must come before rearm() below, which arms what is in `_pending`. A one-shot that fell due
    // while the runner was stopped then gets a wait of 0.
    load();
    connect(&_server, &DesktopNotifications::actionInvoked, this, [this](uint id, const QString &action) {
        // Any answer counts as a click; the server closes it afterwards.
        Q_UNUSED(action);
        // The hash is keyed by identifier while the signal carries the server's id, hence the
        // search by value. An id that is not found is ignored.
        for (auto it = _delivered.cbegin(); it != _delivered.cend(); ++it) {
            if (it.value() != id) continue;
            // Copied before the signal: a listener may call removeDelivered(), which would leave
            // the iterator dangling.
            const QString identifier = it.key();
            Q_EMIT clicked(identifier);
            return;
        }
    });
    connect(&_server, &DesktopNotifications::closed, this, [this](uint id) {
        for (auto it = _delivered.begin(); it != _delivered.end(); ++it) {
            if (it.value() != id) continue;
            _delivered.erase(it);
            saveDelivered();
            return;
        }
    });
    if (sleep) connect(sleep, &SleepMonitor::woke, this, &NotificationCenter::rearm);
    if (steps) connect(steps, &ClockStepNotifier::stepped, this, &NotificationCenter::rearm);
    rearm();
}

NotificationCenter::~NotificationCenter() {
    // The clock is only borrowed and can outlive this object, so its timers are not left behind.
    for (Clock::TimerId id : std::as_const(_armed)) _clock.cancel(id);
}

// A missing answer is reported as not determined rather than as a refusal, since a server may
// still appear later.
QCoro::Task<NotificationAuthorization> NotificationCenter::authorization() {
    const bool answers = co_await _server.serverAnswers();
    co_return answers ? NotificationAuthorization::authorized : NotificationAuthorization::notDetermined;
}

// Text that does not parse gives an empty list, and entries that fromJson() refuses are skipped.
// The server ids of the last run are kept so that a notification still on screen can be replaced
// or closed.
void NotificationCenter::load() {
    const QJsonArray pending = QJsonDocument::fromJson(_settings.value(kPendingKey).toString().toUtf8()).array();
    for (const QJsonValue &v : pending)
        if (auto r = NotificationRequest::fromJson(v.toObject())) _pending.insert(r->identifier, *r);
    const QJsonObject delivered = QJsonDocument::fromJson(_settings.value(kDeliveredKey).toString().toUtf8()).object();
    for (auto it = delivered.begin(); it != delivered.end(); ++it)
        if (it.value().isDouble()) _delivered.insert(it.key(), uint(it.value().toDouble()));
}

bool NotificationCenter::savePending() {
    QJsonArray out;
    QStringList ids = _pending.keys();
    // A hash has no fixed order; sorting makes the same set of requests give the same stored text.
    ids.sort();
    for (const QString &id : ids) out.append(_pending.value(id).toJson());
    _settings.setValue(kPendingKey, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    // Written at once: a killed runner must find its reminders again.
    _settings.sync();
    return _settings.status() == QSettings::NoError;
}

void NotificationCenter::saveDelivered() {
    QJsonObject out;
    for (auto it = _delivered.cbegin(); it != _delivered.cend(); ++it) out.insert(it.key(), double(it.value()));
    _settings.setValue(kDeliveredKey, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    _settings.sync();
}

bool NotificationCenter::add(const NotificationRequest &request) {
    if (request.identifier.isEmpty()) return false;
    // Kept for undoing: savePending() writes the whole hash, so the new request has to be in it
    // first. If the write fails the earlier request returns, and its timer still runs because
    // arm() has not been reached.
    const std::optional<NotificationRequest> before = pending(request.identifier);
    _pending.insert(request.identifier, request);
    if (!savePending()) {
        if (before)
            _pending.insert(request.identifier, *before);
        else
            _pending.remove(request.identifier);
        return false;
    }
    arm(request.identifier);
    return true;
}

void NotificationCenter::removePending(const QStringList &identifiers) {
    bool changed = false;
    for (const QString &id : identifiers) {
        disarm(id);
        // remove() stands on the left on purpose: with `changed` first, the short circuit would
        // skip every removal after the first successful one.
        changed = _pending.remove(id) > 0 || changed;
    }
    if (changed) savePending();
}

void NotificationCenter::removeDelivered(const QStringList &identifiers) {
    bool changed = false;
    for (const QString &id : identifiers) {
        const auto it = _delivered.constFind(id);
        if (it == _delivered.cend()) continue;
        _server.close(it.value());
        // Dropped here without waiting for the server. When its closed signal arrives, the handler
        // finds no entry and writes nothing.
        _delivered.remove(id);
        changed = true;
    }
    if (changed) saveDelivered();
}

QStringList NotificationCenter::pendingIdentifiers() const {
    QStringList ids = _pending.keys();
    ids.sort();
    return ids;
}

std::optional<NotificationRequest> NotificationCenter::pending(const QString &identifier) const {
    const auto it = _pending.constFind(identifier);
    if (it == _pending.cend()) return std::nullopt;
    return *it;
}

QStringList NotificationCenter::deliveredIdentifiers() const {
    QStringList ids = _delivered.keys();
    ids.sort();
    return ids;
}

qint64 NotificationCenter::nextFireMs(const QString &identifier) const {
    const auto it = _pending.constFind(identifier);
    if (it == _pending.cend()) return -1;
    // A one-shot keeps its instant even when that has passed, which lets arm() deliver it late. A
    // repeating request counts from now, so occurrences missed in the meantime are left out.
    if (!it->trigger.repeats()) return it->trigger.fireAtMs;
    return it->trigger.nextAfter(_clock.nowMs());
}

void NotificationCenter::rearm() {
    const QStringList ids = pendingIdentifiers();
    for (const QString &id : ids) arm(id);
}

// Does nothing for an identifier without a timer. arm() begins with it, so an identifier has at
// most one timer.
void NotificationCenter::disarm(const QString &identifier) {
    const auto it = _armed.constFind(identifier);
    if (it == _armed.cend()) return;
    _clock.cancel(it.value());
    _armed.remove(identifier);
}

void NotificationCenter::arm(const QString &identifier) {
    disarm(identifier);
    const qint64 target = nextFireMs(identifier);
    // The request stays pending but gets no timer, as with a trigger that matches no date.
    if (target < 0) return;
    const qint64 step = nextStep(target - _clock.nowMs());
    QPointer<NotificationCenter> self = this;
    // The callback carries the real target, because the step may end well before it; fire()
    // compares the two.
    _armed.insert(identifier, _clock.callLater(step, [self, identifier, target] {
        if (self) self->fire(identifier, target);
    }));
}

void NotificationCenter::fire(const QString &identifier, qint64 targetMs) {
    // This timer has already run. Its id goes first, or arm() below would cancel it again.
    _armed.remove(identifier);
    const auto it = _pending.constFind(identifier);
    if (it == _pending.cend()) return;
    // Woken early (a shortened step, or a coarse timer): wait the rest.
    if (_clock.nowMs() < targetMs) {
        arm(identifier);
        return;
    }
    // A copy, because removing the entry below invalidates `it`.
    const NotificationRequest request = *it;
    if (!request.trigger.repeats()) {
        // Gone from the pending list before it shows: it rings once, even
        // when the runner is stopped right after.
        _pending.remove(identifier);
        savePending();
    } else {
        // The next occurrence is armed before delivery starts, so a slow or failing server does
        // not hold up the series.
        arm(identifier);
    }
    detach(deliver(request), this, "[Notifications] deliver");
}

// Takes the request by value: it is still read after the wait for the server, when the caller's
// copy is gone.
QCoro::Task<void> NotificationCenter::deliver(NotificationRequest request) {
    // Asked for before the server answers, so the sound also plays when no server takes the
    // notification.
    if (!request.content.soundFile.isEmpty()) Q_EMIT soundWanted(request.content.soundFile);
    // The last server id for this identifier, or 0 for none: a repeated reminder updates its own
    // notification instead of adding another.
    const uint replaces = _delivered.value(request.identifier, 0);
    QPointer<NotificationCenter> self = this;
    const std::optional<uint> id = co_await _server.notify(request.content, replaces);
    // The object may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) co_return;
    if (!id) {
        Q_EMIT undelivered(request.content.title, request.content.body);
    } else {
        _delivered.insert(request.identifier, *id);
        saveDelivered();
    }
    // Sent on both paths: it tells that the reminder's time came, not that a server showed it.
    Q_EMIT delivered(request.identifier);
}

}  // namespace quillory::runner
