#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "channels/method_channel.h"
#include "menu_bar_records.h"
#include "process_activity.h"
#include "tray_art.h"
#include "tray_item.h"
#include "utils/clock_fwd.h"

class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace quillory {
class BinaryMessenger;
}

namespace quillory::runner {

class PanelController;

// The runner's owner of the tray: the main item with the shown timer, the
// audio item, their menus, the tick and the process activity, and the end of
// "quillory/menu_bar". The UI program owns the data; this keeps what it was
// last sent.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    // `runnerSide` carries the UI program's pushes, `appSide` the actions
    // sent back to it.
    MenuBarController(Clock &clock, BinaryMessenger &runnerSide, BinaryMessenger &appSide, QObject *parent = nullptr);
    ~MenuBarController() override;

    static const QHash<QString, QString> &defaultLabels();
    static QString format(double ms, bool countdown) { return formatTime(ms, countdown); }

    // Stores the window, installs the channel's handler and shows the tray item.
    void attach(QWidget *window);
    // The same without the tray item: at start it waits for the first frame.
    void attachChannel(QWidget *window);
    // The bus the tray items are served on, when not the session bus; set
    // before they are shown.
    void setTrayBus(const QString &address) { _trayBus = address; }
    // Shows the tray item (once).
    void showItem() { ensureMainItem(); }
    MethodResult handle(const MethodCall &call);

    void setLabels(const QVariantMap &arguments);
    // Told the merged table, the direction and the pushed language after every "setLabels".
    std::function<void(const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang)> onLabels;
    void setAudio(const QVariantMap &arguments);
    void setTimers(const MenuBarTimers &message);
    void setSession(bool signedIn);
    void clear();

    bool keepsAppAlive() const;
    void showMainWindow();
    // Makes the floating panel, whose tab and pin live in `settings`.
    void createPanel(QSettings &settings);
    PanelController *panel() const { return _panel.get(); }
    // The panel at a tab ("timers", "tasks", "reminders"; any other text
    // keeps the tab); the main window while there is no panel.
    void showPanel(const QString &tab);
    void togglePanel();
    // The timer the tray item shows, as picked by the user.
    void chooseShown(const QString &id);
    using Completion = std::function<void(std::optional<QVariantMap>)>;
    void sendAction(const QString &action, QVariantMap arguments = {}, Completion completion = {});
    void openApp(const std::optional<QString> &section = std::nullopt);

    std::optional<MenuBarTimer> shownTimer() const;
    QString text(const QString &key) const;
    // The main item's title (drawn into its icon) and its tooltip.
    QString title() const { return _title; }
    QString toolTip() const;
    TrayLook look() const;

    const QList<MenuBarTimer> &timers() const { return _timers; }
    const QList<MenuBarLabel> &focusLabels() const { return _focusLabels; }
    const QHash<QString, QString> &labels() const { return _labels; }
    bool rightToLeft() const { return _rightToLeft; }
    const std::optional<QString> &chosenId() const { return _chosenId; }
    const QHash<QString, double> &runningSince() const { return _runningSince; }
    const std::optional<MenuBarAudio> &audio() const { return _audio; }
    bool signedIn() const { return _signedIn; }
    // Delay of the armed tick, or -1 when none is armed.
    qint64 tickDelayMs() const { return _tickArmed ? _tickDelay : -1; }
    ProcessActivity &activity() { return _activity; }
    TrayItem *mainItem() const { return _mainItem; }
    TrayItem *audioItem() const { return _audioItem; }

    // Fills a menu with the tray item's entries. The item's own menu is
    // filled anew whenever what it lists changes, so that it is whole by
    // the time a host measures it.
    void rebuildContextMenu(QMenu &menu);
    QMenu *contextMenu() const { return _mainMenu.get(); }
    void rebuildAudioMenu();
    void onMenuAction(const QVariantMap &item);
    // The "Check for Updates…" item's work, handed in by the runner start.
    void setUpdateCheck(std::function<void()> check) { _updateCheck = std::move(check); }

Q_SIGNALS:
    void quitWanted();
    void timersChanged();

private:
    void ensureMainItem();
    void ensureAudioItem();
    void removeAudioItem();
    void refreshTimers();
    std::optional<QRect> trayGeometry() const;
    void updateMainItem();
    void rebuildMainMenu();
    void scheduleTick();
    void stopTick();
    void updateActivity();
    QAction *actionItem(QMenu &menu, const QString &title, const QString &action,
                        const std::optional<QString> &id = std::nullopt);

    Clock &_clock;
    BinaryMessenger &_runnerSide;
    BinaryMessenger &_appSide;
    QPointer<QWidget> _window;
    QHash<QString, QString> _labels;
    bool _rightToLeft = false;
    std::optional<MenuBarAudio> _audio;
    QList<MenuBarTimer> _timers;
    QList<MenuBarLabel> _focusLabels;
    std::optional<QString> _chosenId;
    QHash<QString, double> _runningSince;
    bool _signedIn = false;
    QString _trayBus;
    TrayItem *_mainItem = nullptr;
    TrayItem *_audioItem = nullptr;
    std::unique_ptr<QMenu> _mainMenu;
    std::unique_ptr<QMenu> _audioMenu;
    QString _title;
    // What the item's icon was last drawn from.
    std::optional<TrayLook> _drawn;
    ClockTimerId _tick = 0;
    bool _tickArmed = false;
    qint64 _tickDelay = -1;
    ProcessActivity _activity;
    std::function<void()> _updateCheck;
    bool _attached = false;
    std::unique_ptr<PanelController> _panel;
};

}  // namespace quillory::runner
