#include "app_delegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTimer>

#include "app_main.h"
#include "calendar_channel.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "command_line.h"
#include "config/api_config.h"
#include "core/media.h"
#include "focus_alerts.h"
#include "l10n/texts/shared_texts.h"
#include "local_reminders.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "notification_center.h"
#include "open_with_files.h"
#include "panel/panel_controller.h"
#include "panel/panel_model.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "single_instance.h"
#include "text_actions/text_actions_controller.h"
#include "update_check.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/focus_time_sources.h"

namespace quillory::runner {

namespace {

QString settingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/runner.ini");
}

// A program path as a desktop entry's Exec wants it: quoted, with its
// reserved characters escaped.
QString execQuoted(const QString &program) {
    QString out = program;
    for (const QChar c : {u'\\', u'"', u'`', u'$'}) out.replace(c, QStringLiteral("\\") + c);
    return u'"' + out.replace(u'%', QStringLiteral("%%")) + u'"';
}

QByteArray desktopEntry(const QString &program) {
    const QString exec = execQuoted(program);
    QString text = QStringLiteral(
                       "[Desktop Entry]\nType=Application\nName=Quillory\nComment=Study and focus\n"
                       "Exec=%1 %F\nIcon=quillory\nCategories=Education;Languages;\nStartupNotify=true\n"
                       "Actions=makeCard;makeCards;explain;translate;settings;\n")
                       .arg(exec);
    const std::pair<const char *, const char *> actions[] = {{"makeCard", "Make a Card"},
                                                             {"makeCards", "Make Cards"},
                                                             {"explain", "Explain"},
                                                             {"translate", "Translate"},
                                                             {"settings", "Settings"}};
    for (const auto &[id, name] : actions)
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3 --text-action %1\n")
                    .arg(QLatin1String(id), QLatin1String(name), exec);
    return text.toUtf8();
}

// The app's icon in the user's hicolor theme below `iconsDir`: the drawing
// itself and pictures of it at the usual sizes. False when one is missing.
bool installIcon(const QString &iconsDir) {
    QSvgRenderer drawing(QStringLiteral(":/quillory/quillory.svg"));
    if (!drawing.isValid()) return false;
    const QString theme = iconsDir + QStringLiteral("/hicolor");
    bool ok = QDir().mkpath(theme + QStringLiteral("/scalable/apps"));
    QFile::remove(theme + QStringLiteral("/scalable/apps/quillory.svg"));
    ok =
        QFile::copy(QStringLiteral(":/quillory/quillory.svg"), theme + QStringLiteral("/scalable/apps/quillory.svg")) &&
        ok;
    QFile::setPermissions(
        theme + QStringLiteral("/scalable/apps/quillory.svg"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    for (int size : AppDelegate::kIconSizes) {
        const QString dir = theme + QStringLiteral("/%1x%1/apps").arg(size);
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawing.render(&painter);
        painter.end();
        QSaveFile file(dir + QStringLiteral("/quillory.png"));
        ok = QDir().mkpath(dir) && file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit() && ok;
    }
    // A cache of the user's theme would hide the new pictures from launchers.
    if (QFileInfo(theme + QStringLiteral("/icon-theme.cache")).exists())
        QFile::remove(theme + QStringLiteral("/icon-theme.cache"));
    return ok;
}

}  // namespace

QString AppDelegate::iconFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/256x256/apps/quillory.png");
}

AppDelegate::AppDelegate(Clock &clock, QDBusConnection bus, QObject *parent)
    : QObject(parent),
      _clock(clock),
      _preferences(std::make_unique<PreferencesHold>(Preferences::current())),
      _settings(std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat)),
      _sleep(std::make_unique<LogindSleepMonitor>()),
      _steps(std::make_unique<TimerfdClockSteps>()),
      _server(std::make_unique<DesktopNotifications>(bus)) {
    _server->setIconFile(iconFile());
    _center = std::make_unique<NotificationCenter>(*_server, _clock, *_settings, _sleep.get(), _steps.get());
    _menuBar = std::make_unique<MenuBarController>(_clock, BinaryMessenger::instance(), BinaryMessenger::appSide());
    _focusAlerts = std::make_unique<FocusAlerts>(*_center, _clock, BinaryMessenger::instance(), kAlarmSound);
    _reminders = std::make_unique<LocalReminders>(*_center, BinaryMessenger::instance());
    _calendar = std::make_unique<PlannerCalendarChannel>(BinaryMessenger::instance());
    _openWith = std::make_unique<OpenWithFiles>(BinaryMessenger::instance());
    _textActions = std::make_unique<TextActionsController>(_clock, *_settings, BinaryMessenger::instance(),
                                                           BinaryMessenger::appSide());
    _textActions->showMainWindow = [this] { _menuBar->showMainWindow(); };
    _menuBar->onLabels = [this](const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang) {
        _textActions->setLabels(labels, rtl, lang);
    };
    _updateCheck = std::make_unique<UpdateCheck>(apiBaseUrl(_preferences->store()), QString::fromLatin1(appVersion()));
    _menuBar->createPanel(*_settings);
    _menuBar->panel()->model().onOpenNotificationSettings = [this] { _focusAlerts->openNotificationSettings(); };

    connect(_center.get(), &NotificationCenter::soundWanted, this, &AppDelegate::playSound);
    connect(_center.get(), &NotificationCenter::undelivered, this, [this](const QString &title, const QString &body) {
        if (TrayItem *item = _menuBar->mainItem()) item->showMessage(title, body);
    });
    connect(_focusAlerts.get(), &FocusAlerts::mainWindowWanted, _menuBar.get(), &MenuBarController::showMainWindow);
    connect(_focusAlerts.get(), &FocusAlerts::remindersPanelWanted, _menuBar.get(),
            [this] { _menuBar->showPanel(QStringLiteral("reminders")); });
    connect(_menuBar.get(), &MenuBarController::quitWanted, this, &AppDelegate::quit, Qt::QueuedConnection);
    _menuBar->setUpdateCheck([this] {
        QPointer<AppDelegate> self = this;
        auto run = [](QPointer<AppDelegate> self) -> QCoro::Task<void> {
            const UpdateCheck::Result result = co_await self->_updateCheck->check();
            if (!self) co_return;
            self->showUpdateResult(UpdateCheck::message(result, QString::fromLatin1(appVersion())));
        };
        detach(run(self), this, "[Updates] check");
    });
}

AppDelegate::~AppDelegate() {
    delete _updateDialog;
    delete _window;
}

void AppDelegate::showUpdateResult(const QString &text) {
    // On its own: the main window may be closed to the tray. Never modal.
    if (!_updateDialog) {
        _updateDialog =
            new QMessageBox(QMessageBox::Information, QStringLiteral("Quillory"), QString(), QMessageBox::Ok);
        _updateDialog->setObjectName(QStringLiteral("updateCheckDialog"));
        _updateDialog->setWindowModality(Qt::NonModal);
        // The version named in it comes from the service.
        _updateDialog->setTextFormat(Qt::PlainText);
    }
    const SharedTexts *language = SharedTexts::current();
    _updateDialog->setLayoutDirection(language && isRtl(language->localeName()) ? Qt::RightToLeft : Qt::LeftToRight);
    _updateDialog->setText(text);
    _updateDialog->show();
    _updateDialog->raise();
    _updateDialog->activateWindow();
}

void AppDelegate::attachChannels() {
    if (_attached) return;
    _attached = true;
    // In this order: menu bar, focus alerts, reminders with the notification
    // channel, text actions, calendar.
    // The tray item follows the first frame (applicationDidFinishLaunching).
    _menuBar->attachChannel(nullptr);
    _focusAlerts->attach();
    _reminders->attach();
    _textActions->attach();
    _calendar->attach();
    // Files handed to the app, until the file openers take them themselves.
    _openWith->attach();
}

void AppDelegate::adoptWindow(MainWindow *window) {
    Q_ASSERT(!_window);
    _window = window;
}

void AppDelegate::applicationDidFinishLaunching() {
    applicationDidFinishLaunching([] { return startApp(); });
}

void AppDelegate::applicationDidFinishLaunching(const std::function<QWidget *()> &makeRootView) {
    attachChannels();
    const bool shown = _window != nullptr;
    if (shown)
        _window->setRootView(makeRootView());
    else
        _window = new MainWindow(makeRootView());
    connect(_window, &MainWindow::closed, this, &AppDelegate::windowClosed);
    _menuBar->attachChannel(_window);
    if (!shown && !_startHidden) _window->showCentred();
    // The tray item and the desktop entry once the root view is on the
    // screen, or soon all the same if it is not drawn (a hidden start).
    connect(_window, &MainWindow::firstFrameDrawn, this, &AppDelegate::afterFirstFrame);
    QTimer::singleShot(MainWindow::kUndrawnFirstFrame, this, &AppDelegate::afterFirstFrame);
}

void AppDelegate::afterFirstFrame() {
    if (_afterFirstFrameDone) return;
    _afterFirstFrameDone = true;
    _menuBar->showItem();
    registerBuild(
        QString::fromLatin1(appVersion()),
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/quillory.desktop"),
        QCoreApplication::applicationFilePath());
}

bool AppDelegate::registerBuild(const QString &version, const QString &desktopEntryPath, const QString &program) {
    const QVariant stored = _settings->value(kRegisteredBuildKey);
    if (stored.isValid() && stored.toString() == version) return false;
    QDir().mkpath(QFileInfo(desktopEntryPath).absolutePath());
    // The icon the entry names, beside it: "applications" and "icons" share
    // their data folder.
    const QString iconsDir = QFileInfo(desktopEntryPath).absoluteDir().absoluteFilePath(QStringLiteral("../icons"));
    if (!installIcon(QDir::cleanPath(iconsDir))) qWarning().noquote() << "[Runner] icon not installed in" << iconsDir;
    QSaveFile file(desktopEntryPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(program)) < 0 || !file.commit()) {
        qWarning().noquote() << "[Runner] desktop entry not written:" << file.errorString();
        return false;
    }
    _settings->setValue(kRegisteredBuildKey, version);
    _settings->sync();
    return true;
}

void AppDelegate::windowClosed() {
    if (!_menuBar->keepsAppAlive()) quit();
}

void AppDelegate::quit() {
    // A task ticked just before Quit is still in its grace period: it goes
    // now, and the App gets a bounded while to apply it before the end.
    if (PanelController *panel = _menuBar ? _menuBar->panel() : nullptr) {
        PanelModel &model = panel->model();
        if (model.flushForQuit()) {
            QEventLoop wait;
            QTimer bound;
            bound.setSingleShot(true);
            connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
            connect(&model, &PanelModel::completesSettled, &wait, &QEventLoop::quit);
            bound.start(kQuitWaitMs);
            wait.exec();
        }
    }
    // Not QCoreApplication::quit: it asks every window to close and gives
    // up at the first that refuses, and the main window refuses every close
    // (a close keeps the tray). The loop ends here whatever is open; the
    // app's own shutdown runs as the runner is torn down after it.
    QCoreApplication::exit(0);
}

void AppDelegate::playSound(const QString &source) {
    // The first sound loads the media module off the UI thread.
    auto play = [](QPointer<AppDelegate> self, QUrl source) -> QCoro::Task<void> {
        const MediaFactories *media = co_await Media::load();
        if (!self || !media) co_return;
        if (!self->_sound) self->_sound = media->soundEffect(self);
        if (self->_sound->source() != source) self->_sound->setSource(source);
        self->_sound->play();
    };
    detach(play(this, QUrl(source)), this, "[Runner] sound");
}

void AppDelegate::listenForLaterStarts(SingleInstance &instance) {
    // A later start is the reopen: the window comes back.
    instance.setHandler(QStringLiteral("activate"), [this](const QJsonObject &message) {
        if (!_window) return QStringLiteral("no window yet");
        // Asked for once the window is back (the app comes to the front).
        _openWith->add(OpenWithFiles::fromJson(message.value(QStringLiteral("files"))));
        _menuBar->showMainWindow();
        return QString();
    });
    // Only the five names: anything else runs nothing.
    instance.setHandler(QStringLiteral("textAction"), [this](const QJsonObject &message) {
        QString error;
        const std::optional<TextActionMessage> action = readTextActionMessage(message, &error);
        if (!action) return error;
        runTextAction(*action);
        return QString();
    });
}

void AppDelegate::runTextAction(const TextActionMessage &message) {
    if (message.action == QLatin1String("settings")) {
        _textActions->openApp(QStringLiteral("settings"));
        return;
    }
    _textActions->start(message.action, message.text.trimmed(), message.at);
}

}  // namespace quillory::runner
