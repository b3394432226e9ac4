#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QSettings;
class QWidget;

namespace quillory {
class Clock;
class SoundEffect;
class PreferencesHold;
class SleepMonitor;
class ClockStepNotifier;
}  // namespace quillory

namespace quillory::runner {

class MainWindow;
class SingleInstance;
class DesktopNotifications;
class NotificationCenter;
class MenuBarController;
class FocusAlerts;
class LocalReminders;
class PlannerCalendarChannel;
class OpenWithFiles;
class UpdateCheck;
class TextActionsController;
struct TextActionMessage;

// The runner's start: builds the channel owners, attaches them in their
// fixed order, then opens the main window around the UI program's root view.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static inline const QString kRegisteredBuildKey = QStringLiteral("quillory.services.registeredBuild");
    static inline const QString kAlarmSound = QStringLiteral("qrc:/sounds/focus_alarm.wav");

    // The session bus carries the notifications; the clock times them.
    explicit AppDelegate(Clock &clock, QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~AppDelegate() override;

    // Installs every channel owner, synchronously, so each channel has its
    // handler before the UI program can send a message.
    void attachChannels();

    // The main window already on the screen (the launcher's): the root view
    // goes into it, where it stands. Before applicationDidFinishLaunching.
    void adoptWindow(MainWindow *window);
    // A start that runs a text action shows only its panel: the main window
    // is made but stays hidden until asked for. Before applicationDidFinishLaunching.
    void startHidden() { _startHidden = true; }
    void applicationDidFinishLaunching();
    // The same around the root view that `makeRootView` gives, called once
    // the channels have their handlers.
    void applicationDidFinishLaunching(const std::function<QWidget *()> &makeRootView);
    // Rewrites the user's desktop entry once per build; true when it did.
    bool registerBuild(const QString &version, const QString &desktopEntryPath, const QString &program);
    // Answers later starts on the same data folder: "activate" is the reopen,
    // with the files the later start was given ("files") to open, and
    // "textAction" a text action from the desktop entry.
    void listenForLaterStarts(SingleInstance &instance);
    // A text action of this start or a later one: "settings" opens the app at
    // the text-action settings, the others run on the text.
    void runTextAction(const TextActionMessage &message);
    // The window was closed: the process ends unless something keeps it.
    void windowClosed();
    // Ends the process's loop, whatever windows are open.
    void quit();
    // The sizes of the icon's pictures, beside its drawing.
    // How long a quit waits for the App to answer the last completions.
    static constexpr int kQuitWaitMs = 2000;
    static constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    // The installed icon's picture, for notification servers that want a file.
    static QString iconFile();
    // What "Check for Updates…" found, in a dialog of its own.
    void showUpdateResult(const QString &text);
    QMessageBox *updateDialog() const { return _updateDialog; }

    MainWindow *mainWindow() const { return _window; }
    QSettings &settings() { return *_settings; }
    NotificationCenter &notifications() { return *_center; }
    MenuBarController &menuBar() { return *_menuBar; }
    FocusAlerts &focusAlerts() { return *_focusAlerts; }
    LocalReminders &reminders() { return *_reminders; }
    PlannerCalendarChannel &calendar() { return *_calendar; }
    OpenWithFiles &openWith() { return *_openWith; }
    TextActionsController &textActions() { return *_textActions; }
    SleepMonitor &sleepMonitor() { return *_sleep; }

private:
    void playSound(const QString &source);
    // What the start leaves until the first frame is on the screen: the tray
    // item and the desktop entry.
    void afterFirstFrame();

    Clock &_clock;
    // The process's preferences, served from the start to the end: the
    // service address is read before the app's context exists, which then
    // shares this store.
    std::unique_ptr<PreferencesHold> _preferences;
    std::unique_ptr<QSettings> _settings;
    std::unique_ptr<SleepMonitor> _sleep;
    std::unique_ptr<ClockStepNotifier> _steps;
    std::unique_ptr<DesktopNotifications> _server;
    std::unique_ptr<NotificationCenter> _center;
    std::unique_ptr<MenuBarController> _menuBar;
    std::unique_ptr<FocusAlerts> _focusAlerts;
    std::unique_ptr<LocalReminders> _reminders;
    std::unique_ptr<PlannerCalendarChannel> _calendar;
    std::unique_ptr<OpenWithFiles> _openWith;
    std::unique_ptr<TextActionsController> _textActions;
    std::unique_ptr<UpdateCheck> _updateCheck;
    SoundEffect *_sound = nullptr;
    QMessageBox *_updateDialog = nullptr;
    MainWindow *_window = nullptr;
    bool _attached = false;
    bool _afterFirstFrameDone = false;
    bool _startHidden = false;
};

}  // namespace quillory::runner
