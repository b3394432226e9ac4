#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "features/productivity/focus/focus_menu_bar_feed.h"

namespace quillory {

class BinaryMessenger;

// The App's side of the menu bar: snapshots out, the panel's timer buttons
// back in.
class MenuBarService : public QObject {
    Q_OBJECT
public:
    using TimerActionHandler = std::function<void(MenuBarTimerAction action, QString timerId)>;

    // `out` reaches the runner's handlers, `in` holds the App's own.
    explicit MenuBarService(BinaryMessenger *out = nullptr, BinaryMessenger *in = nullptr, QObject *parent = nullptr);

    // Sends "setTimers"; a payload equal to the last one sent is dropped.
    void setTimers(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels = {});
    void setOnTimerAction(TimerActionHandler handler) { _onTimerAction = std::move(handler); }
    // Listens for the runner's calls; once.
    void ensureHandler();

    static Json payload(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels);

private:
    void _send(const QString &method, const Json &arguments);

    BinaryMessenger *_out;
    BinaryMessenger *_in;
    TimerActionHandler _onTimerAction;
    bool _handlerInstalled = false;
    QHash<QString, std::string> _lastSent;
};

// Ordered JSON to the channel's values (maps lose their order there).
QVariant jsonToVariant(const Json &value);

}  // namespace quillory
