#include "app_delegate.h"

#include "app_main.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "main_window.h"
#include "quillory_app.h"
#include "single_instance.h"

namespace quillory::runner {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate() {
    delete _window;
}

void AppDelegate::attachChannels() {
    // Each bridge replaces its placeholder handler as it is built.
    const QString order[] = {channels::kMenuBar,      channels::kFocusAlerts, channels::kReminders,
                             channels::kNotification, channels::kTextActions, channels::kCalendar};
    for (const QString &name : order) {
        MethodChannel(name).setMethodCallHandler(
            MethodChannel::SyncHandler([](const MethodCall &) { return MethodResult::notImplemented(); }));
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    attachChannels();
    _window = new MainWindow(startApp());
    _window->showCentred();
}

void AppDelegate::listenForLaterStarts(SingleInstance &instance) {
    instance.setHandler(QStringLiteral("activate"), [this](const QJsonObject &) {
        if (!_window) return QStringLiteral("no window yet");
        _window->bringToFront();
        return QString();
    });
}

}  // namespace quillory::runner
