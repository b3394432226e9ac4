#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QDBusServiceWatcher;
#include <QMenu>
class QSystemTrayIcon;

namespace quillory::runner {

class DBusMenuExporter;
class TrayItem;

// (iiay): one size of an icon, ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;
// (sa(iiay)ss): icon name, icon, title, text.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

QDBusArgument &operator<<(QDBusArgument &out, const SniPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &in, SniPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &out, const SniToolTip &tip);
const QDBusArgument &operator>>(const QDBusArgument &in, SniToolTip &tip);

// The org.kde.StatusNotifierItem object of one tray item, with the label
// properties that indicator hosts show beside the icon.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(quillory::runner::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(quillory::runner::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(quillory::runner::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(quillory::runner::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
public:
    static void registerTypes();
    explicit StatusNotifierItem(TrayItem &owner);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const { return QStringLiteral("Quillory"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return {}; }
    QString iconName() const { return {}; }
    SniPixmaps iconPixmap() const;
    QString empty() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const;
    QString labelGuide() const;
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    TrayItem &_owner;
};

// One tray item: served on the session bus as a StatusNotifierItem while a
// tray host is there, else an XEmbed icon (Qt's tray icon) in its place.
// Each item has a bus connection of its own, so two items do not share an
// object path.
class TrayItem : public QObject {
    Q_OBJECT
public:
    static const QString kWatcher;
    static const QString kItemPath;
    static const QString kMenuPath;

    // `id` names the item to the host (its Id). The item connects to the
    // session bus, or to the bus at `busAddress` when one is given.
    explicit TrayItem(const QString &id, const QString &busAddress = {}, QObject *parent = nullptr);
    ~TrayItem() override;

    QString id() const { return _id; }
    // The icon at the sizes a host may pick from.
    void setIcon(const QList<QImage> &sizes);
    const QList<QImage> &icon() const { return _icon; }
    // Title on its first line, then the rest.
    void setToolTip(const QString &text);
    QString toolTip() const { return _toolTip; }
    // Shown beside the icon by hosts that show text; `guide` is its widest form.
    void setLabel(const QString &label, const QString &guide);
    QString label() const { return _label; }
    QString labelGuide() const { return _labelGuide; }
    void setContextMenu(QMenu *menu);
    QMenu *contextMenu() const { return _menu; }
    // The menu's items changed (rebuilt, or an item's text or state).
    void menuChanged();

    // A balloon from the XEmbed icon, for want of a notification server;
    // nothing while the item is on the bus.
    void showMessage(const QString &title, const QString &body);

    void show();
    void hide();
    bool isVisible() const { return _shown; }
    // True while the item is served to a tray host on the bus.
    bool onBus() const { return _onBus; }
    // The item's bus name while it is served.
    QString serviceName() const { return _onBus ? _service : QString(); }
    // Where the item is on the screen, as far as it is known: the XEmbed
    // icon's frame, or the point of the host's last click.
    std::optional<QRect> geometry() const;
    // The XEmbed icon while it stands in.
    QSystemTrayIcon *fallback() const { return _fallback; }
    DBusMenuExporter *menuExporter() const { return _exporter; }

    // From the host (or the XEmbed icon).
    void hostActivated(const std::optional<QPoint> &at);
    void hostContextMenu(const QPoint &at);

Q_SIGNALS:
    // A plain click on the item.
    void activated();
    // The item moved to the bus or back to XEmbed.
    void placeChanged();

private:
    void connectBus();
    void watcherAppeared();
    void registerWithWatcher();
    void setOnBus(bool onBus);
    void updateFallback();

    QString _id;
    QString _busAddress;
    QString _connectionName;
    QString _service;
    QList<QImage> _icon;
    QString _toolTip;
    QString _label;
    QString _labelGuide;
    QPointer<QMenu> _menu;
    bool _shown = false;
    bool _onBus = false;
    bool _connected = false;
    // A registration with the watcher waits for its answer.
    bool _pending = false;
    std::optional<QPoint> _clickedAt;
    std::unique_ptr<QDBusConnection> _bus;
    StatusNotifierItem *_item = nullptr;
    DBusMenuExporter *_exporter = nullptr;
    QDBusServiceWatcher *_watcher = nullptr;
    QSystemTrayIcon *_fallback = nullptr;
    // Bumped on each registration, so a late answer to an older one is dropped.
    int _attempt = 0;
};

}  // namespace quillory::runner

Q_DECLARE_METATYPE(quillory::runner::SniPixmap)
Q_DECLARE_METATYPE(quillory::runner::SniToolTip)
