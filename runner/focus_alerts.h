#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

#include "channels/method_channel.h"

namespace quillory {
class BinaryMessenger;
class Clock;
}  // namespace quillory

namespace quillory::runner {

class NotificationCenter;

// The runner's end of "quillory/focus_alerts": one-shot alerts of phase ends,
// reached goals and the review reminder, the permission words, the
// notification settings, and what a click on any of the app's notifications
// opens.
class FocusAlerts : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrefix = QStringLiteral("focus_");
    static inline const QString kReviewPrefix = QStringLiteral("focus_review-");
    static inline const QString kAlarmThread = QStringLiteral("focus");
    static inline const QString kGoalThread = QStringLiteral("focus_goals");

    // Starts a program with its arguments (never through a shell); true
    // when it started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    FocusAlerts(NotificationCenter &center, Clock &clock, BinaryMessenger &messenger, QString alarmSoundFile,
                QObject *parent = nullptr);
    ~FocusAlerts() override;

    void attach();
    void setLauncher(Launcher launcher) { _launch = std::move(launcher); }

    QCoro::Task<MethodResult> handle(MethodCall call);
    // Routes a click on any notification of the app by its identifier.
    void notificationClicked(const QString &identifier);
    // The settings pages tried in order: the first that starts wins.
    bool openNotificationSettings();

    const std::optional<QString> &pendingTap() const { return _pendingTap; }
    int tokensInFlight() const { return int(_tokens.size()); }

Q_SIGNALS:
    void mainWindowWanted();
    void remindersPanelWanted();

private:
    QCoro::Task<MethodResult> schedule(QVariantMap spec);
    void cancel(const QVariantMap &args);
    void cancelAll();

    NotificationCenter &_center;
    Clock &_clock;
    BinaryMessenger &_messenger;
    QString _alarmSound;
    Launcher _launch;
    QHash<QString, QUuid> _tokens;
    std::optional<QString> _pendingTap;
    bool _attached = false;
};

}  // namespace quillory::runner
