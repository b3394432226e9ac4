#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "utils/clock_fwd.h"

class QSettings;

namespace quillory {
class SleepMonitor;
class ClockStepNotifier;
}  // namespace quillory

namespace quillory::runner {

// What a notification says and how it sounds.
struct NotificationContent {
    QString title;
    QString body;
    // Empty: the notification server's own sound. Otherwise a sound the
    // runner plays itself at delivery (the server is told to stay quiet).
    QString soundFile;
    // Groups related notifications; a hint to servers that group.
    QString thread;
};

// When a pending request fires: once at an instant, or on the local calendar.
struct NotificationTrigger {
    enum class Kind { once, daily, weekly, monthly };
    Kind kind = Kind::once;
    qint64 fireAtMs = 0;  // once
    int hour = 0;
    int minute = 0;
    int weekday = 1;  // weekly: 1 = Sunday … 7 = Saturday
    int day = 1;      // monthly: day of the (Gregorian) month

    static NotificationTrigger at(qint64 fireAtMs);
    static NotificationTrigger daily(int hour, int minute);
    static NotificationTrigger weekly(int weekday, int hour, int minute);
    static NotificationTrigger monthly(int day, int hour, int minute);

    bool repeats() const { return kind != Kind::once; }
    // The first local time strictly after `afterMs` at which a repeating
    // trigger fires (a time of day that a daylight-saving gap skips is left
    // out that day), or -1 when none comes within a year and a bit.
    qint64 nextAfter(qint64 afterMs) const;
};

struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    NotificationTrigger trigger;

    QJsonObject toJson() const;
    static std::optional<NotificationRequest> fromJson(const QJsonObject &json);
};

enum class NotificationAuthorization { notDetermined, authorized };

// The desktop's notification server, org.freedesktop.Notifications. Every
// call is asynchronous with a short time-out: nothing waits on the UI thread.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 4000;

    // The label of the action a click on the notification runs.
    static inline const QString kDefaultActionLabel = QStringLiteral("Open Quillory");

    explicit DesktopNotifications(QDBusConnection bus, QObject *parent = nullptr);
    // The app's icon as a file, sent beside its name.
    void setIconFile(const QString &path) { _iconFile = path; }

    // True when a server answers GetServerInformation.
    QCoro::Task<bool> serverAnswers();
    // The server's id of the shown notification, or nullopt when none answered.
    QCoro::Task<std::optional<uint>> notify(NotificationContent content, uint replacesId = 0);
    void close(uint id);

Q_SIGNALS:
    void actionInvoked(uint id, const QString &action);
    void closed(uint id);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection _bus;
    QString _iconFile;
};

// Pending requests by identifier and their delivery. The notification server
// schedules nothing, so the pending requests live in the runner's settings
// and are armed again at start, at resume and after the wall clock steps.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kPendingKey = QStringLiteral("quillory.notifications.pending");
    static inline const QString kDeliveredKey = QStringLiteral("quillory.notifications.delivered");

    // `sleep` and `steps` may be null (no resume or clock-step tracking).
    NotificationCenter(DesktopNotifications &server, Clock &clock, QSettings &settings, SleepMonitor *sleep,
                       ClockStepNotifier *steps, QObject *parent = nullptr);
    ~NotificationCenter() override;

    // Authorized while a notification server answers; there is nobody to ask.
    QCoro::Task<NotificationAuthorization> authorization();

    // Adds a request, replacing a pending one with the same identifier.
    // False when it could not be stored (it is then not pending either).
    bool add(const NotificationRequest &request);
    void removePending(const QStringList &identifiers);
    void removeDelivered(const QStringList &identifiers);

    QStringList pendingIdentifiers() const;
    std::optional<NotificationRequest> pending(const QString &identifier) const;
    QStringList deliveredIdentifiers() const;
    // When the pending request fires next (epoch ms), or -1.
    qint64 nextFireMs(const QString &identifier) const;

    // Arms every pending request again from the wall clock; one-shots whose
    // time passed (during a suspend, or while the runner was not running)
    // are delivered now, once.
    void rearm();

Q_SIGNALS:
    void delivered(const QString &identifier);
    void clicked(const QString &identifier);
    // A sound of the runner's own to play now.
    void soundWanted(const QString &file);
    // No server took it: shown another way by whoever listens.
    void undelivered(const QString &title, const QString &body);

private:
    void load();
    bool savePending();
    void saveDelivered();
    void arm(const QString &identifier);
    void disarm(const QString &identifier);
    void fire(const QString &identifier, qint64 targetMs);
    QCoro::Task<void> deliver(NotificationRequest request);

    DesktopNotifications &_server;
    Clock &_clock;
    QSettings &_settings;
    QHash<QString, NotificationRequest> _pending;
    QHash<QString, uint> _delivered;
    QHash<QString, ClockTimerId> _armed;
};

}  // namespace quillory::runner
