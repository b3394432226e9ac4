#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "channels/menu_bar_messages.h"

namespace quillory {

using Json = nlohmann::ordered_json;

class MenuBarTexts;
class AudioPlayerProvider;
class BinaryMessenger;
class LocaleProvider;

enum class MenuBarTimerAction { pause, resume, stop, start, skip };
enum class MenuBarAudioAction { toggle, next, previous, close };

// The App's only sender on the runner's menu-bar channel: six kinds of
// snapshot, each sent only when it differs from the last one handed to the
// channel, the window raise and the logout's "clear". The runner's
// "onAction" comes back here: audio and timer buttons are served by their
// bound callbacks, every other action goes to the panel binder.
class MenuBarService : public QObject {
    Q_OBJECT
public:
    using TimerActionHandler = std::function<void(MenuBarTimerAction action, QString timerId)>;
    using AudioActionHandler = std::function<void(MenuBarAudioAction action)>;
    // Gives the reply map (or null); a throw answers {"ok": false}.
    using PanelActionHandler = std::function<QCoro::Task<QVariant>(QString action, QVariantMap arguments)>;

    // `out` reaches the runner's handlers, `in` holds the App's own.
    explicit MenuBarService(BinaryMessenger *out = nullptr, BinaryMessenger *in = nullptr, QObject *parent = nullptr);

    // The runner's empty state per method, as the JSON texts sent.
    static const QHash<QString, std::string> &initial();

    void setLabels(const Json &labels, bool rtl);
    void setAudio(const std::optional<MenuBarAudio> &audio);
    void setTimers(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels = {});
    void setTasks(const MenuBarTasks &tasks);
    void setReminders(const MenuBarReminders &reminders);
    void setSession(bool signedIn);
    // Never de-duplicated; completes when the runner has answered (or failed).
    QCoro::Task<void> showMainWindow();
    // The runner forgets everything; the last-sent payloads go back to the
    // runner's empty state, so the next session's first snapshots go out.
    QCoro::Task<void> clear();

    // Pushes the label table now and after every change of the language.
    void bindLocale(LocaleProvider &locale);
    // Pushes the audio item after every change of the player; takes its buttons.
    void bindAudio(AudioPlayerProvider &player);
    void setOnTimerAction(TimerActionHandler handler) { _onTimerAction = std::move(handler); }
    void onPanelAction(PanelActionHandler handler);
    // Listens for the runner's calls; once.
    void ensureHandler();

    static Json payload(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels);
    // The whole label table of a language: the menu's nine, then the panel's.
    static Json labels(const MenuBarTexts &l);
    static Json panelLabels(const MenuBarTexts &l);

    // The text last handed to the channel for a method (tests of the de-duplication).
    std::optional<std::string> lastSent(const QString &method) const;

private:
    void _send(const QString &method, const Json &arguments);
    QCoro::Task<void> _invoke(QString method, QVariant arguments);
    QCoro::Task<QVariant> _onAction(QVariantMap arguments);
    void _pushLabels();
    void _pushAudio();

    BinaryMessenger *_out;
    BinaryMessenger *_in;
    TimerActionHandler _onTimerAction;
    AudioActionHandler _onAudioAction;
    PanelActionHandler _onPanelAction;
    bool _handlerInstalled = false;
    QHash<QString, std::string> _lastSent;
    QPointer<LocaleProvider> _locale;
    QPointer<AudioPlayerProvider> _player;
};

// Ordered JSON to the channel's values (maps lose their order there).
QVariant jsonToVariant(const Json &value);
// The channel's values as JSON (maps in key order).
Json variantToJson(const QVariant &value);

}  // namespace quillory
