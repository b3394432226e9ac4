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

std::optional<bool> g_override;
bool g_desktopReduce = false;
bool g_asked = false;

// The portal wraps values in one or two variants.
bool animationsOff(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && !value.toBool();
}

class Listener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void changed(const QString &ns, const QString &key, const QDBusVariant &value) {
        if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            g_desktopReduce = animationsOff(value.variant());
    }
};

void ask() {
    if (g_asked || !QCoreApplication::instance()) return;
    g_asked = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto *listener = new Listener(QCoreApplication::instance());
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("SettingChanged"), listener, SLOT(changed(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), listener);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener, [](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) g_desktopReduce = animationsOff(reply.value());
        w->deleteLater();
    });
}

}  // namespace

bool reduceMotion() {
    if (g_override) return *g_override;
    ask();
    return g_desktopReduce;
}

void setOverride(std::optional<bool> reduce) {
    g_override = reduce;
}

}  // namespace quillory::MotionPrefs

#include "motion_prefs.moc"
