/*
 * One yes-or-no answer is worked out in current() from a fixed value, the environment and the
 * desktop's setting. The first reduceMotion() without a fixed value subscribes to the desktop's
 * changes and sends one asynchronous request, then answers from what is known so far. The reply
 * and later change signals both end in takeDesktopSetting().
 */
#include "ui/motion_prefs.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quillory::MotionPrefs {

namespace {

constexpr const char *kService = "org.freedesktop.portal.Desktop";
constexpr const char *kPath = "/org/freedesktop/portal/desktop";
constexpr const char *kInterface = "org.freedesktop.portal.Settings";

// Empty means nothing is fixed; a fixed false counts too, and beats the environment.
std::optional<bool> g_override;
bool g_desktopReduce = false;
bool g_asked = false;

class Notifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

Notifier &notifier() {
    static Notifier n;
    return n;
}

bool environmentReduce() {
    return qEnvironmentVariableIntValue("QUILLORY_REDUCE_MOTION") == 1;
}

bool current() {
    if (g_override) return *g_override;
    return environmentReduce() || g_desktopReduce;
}

// Runs `change` and tells the listeners when the answer moved.
template <typename Change>
void changeAnswer(Change change) {
    // The combined answer is compared, not the single source: with the environment variable at 1,
    // a change of the desktop's setting alters nothing and nobody is told.
    const bool before = current();
    change();
    if (current() != before) Q_EMIT notifier().changed();
}

class Listener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void changed(const QString &ns, const QString &key, const QDBusVariant &value) {
        // The portal sends this signal for its other settings as well.
        if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            takeDesktopSetting(value.variant());
    }
};

void ask() {
    // Without an application object g_asked stays false, so a later call tries again.
    if (g_asked || !QCoreApplication::instance()) return;
    g_asked = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the question counts as asked and is not repeated.
    if (!bus.isConnected()) return;
    auto *listener = new Listener(QCoreApplication::instance());
    // Subscribed before the read below, so a change made between the two is not missed.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("SettingChanged"), listener, SLOT(changed(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), listener);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener, [](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QVariant> reply = *w;
        // An error or a timeout after 2000 ms keeps the earlier setting, which starts as false:
        // animations play.
        if (!reply.isError()) takeDesktopSetting(reply.value());
        w->deleteLater();
    });
}

}  // namespace

bool reduceMotion() {
    // While an answer is fixed, the session bus is left alone.
    if (!g_override) ask();
    return current();
}

void setOverride(std::optional<bool> reduce) {
    changeAnswer([&] { g_override = reduce; });
}

void takeDesktopSetting(const QVariant &enableAnimations) {
    QVariant value = enableAnimations;
    while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool) return;
    // The setting says that animations are on, the flag that they are reduced, so false becomes
    // true here.
    changeAnswer([&] { g_desktopReduce = !value.toBool(); });
}

QMetaObject::Connection onChange(QObject *context, std::function<void()> react) {
    return QObject::connect(&notifier(), &Notifier::changed, context, std::move(react));
}

}  // namespace quillory::MotionPrefs

#include "motion_prefs.moc"
