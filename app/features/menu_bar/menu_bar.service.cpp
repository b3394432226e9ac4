/*
 * Sends menu bar state out over a method channel and routes the calls that come back. A setter
 * turns its message into JSON, and _send compares the text with the last one kept for that method
 * before it starts a call. Language and player changes reach the setters through connected
 * signals. Incoming calls pass through a single installed handler into _onAction, which picks the
 * audio, timer or panel callback. Channel failures are logged and swallowed, so the setters'
 * callers don't see them.
 */
#include "features/menu_bar/menu_bar.service.h"

#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <exception>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/menu_bar_actions.h"
#include "channels/method_channel.h"
#include "features/media/audio_player.provider.h"
#include "l10n/texts/menu_bar_texts.h"
#include "providers/locale.provider.h"
#include "utils/async.h"

namespace quillory {

QVariant jsonToVariant(const Json &value) {
    if (value.is_null()) return QVariant::fromValue(nullptr);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return QVariant::fromValue<qint64>(value.get<qint64>());
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QVariantList list;
        for (const Json &item : value) list << jsonToVariant(item);
        return list;
    }
    QVariantMap map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
    return map;
}

// Only the types listed here survive; any other, a QStringList for example, becomes null. A
// message's toMap must therefore build its values from these types.
Json variantToJson(const QVariant &value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        // Both widths go through qint64, so an int 5 and a qint64 5 give the same text and compare
        // as equal in _send.
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::QVariantList: {
            Json list = Json::array();
            for (const QVariant &item : value.toList()) list.push_back(variantToJson(item));
            return list;
        }
        case QMetaType::QVariantMap: {
            Json map = Json::object();
            // The local copy keeps the map alive while the iterators run. QMap walks its keys in
            // sorted order, so equal content gives equal text.
            const QVariantMap m = value.toMap();
            for (auto it = m.cbegin(); it != m.cend(); ++it) map[it.key().toStdString()] = variantToJson(it.value());
            return map;
        }
        default:
            return nullptr;
    }
}

// A null messenger falls back to the shared one for its direction. Starting from the initial table
// means that a first snapshot which is still empty is not sent at all.
MenuBarService::MenuBarService(BinaryMessenger *out, BinaryMessenger *in, QObject *parent)
    : QObject(parent),
      _out(out ? out : &BinaryMessenger::instance()),
      _in(in ? in : &BinaryMessenger::appSide()),
      _lastSent(initial()) {}

// Built once, on first use, through the same conversions the setters use, because _send compares
// whole texts. An early setTimers({}) thus matches its entry and is dropped. There is no entry for
// setLabels, so the first label table goes out whatever it holds.
const QHash<QString, std::string> &MenuBarService::initial() {
    static const QHash<QString, std::string> table{
        {QStringLiteral("setAudio"), variantToJson(MenuBarAudio::toMessage(std::nullopt)).dump()},
        {QStringLiteral("setTimers"), payload({}, {}).dump()},
        {QStringLiteral("setTasks"), variantToJson(MenuBarTasks{}.toMap()).dump()},
        {QStringLiteral("setReminders"), variantToJson(MenuBarReminders{}.toMap()).dump()},
        {QStringLiteral("setSession"), variantToJson(MenuBarSession{}.toMap()).dump()},
    };
    return table;
}

// Empty when nothing is kept for the method: before the first label table, or after a failed call.
std::optional<std::string> MenuBarService::lastSent(const QString &method) const {
    const auto it = _lastSent.constFind(method);
    if (it == _lastSent.constEnd()) return std::nullopt;
    return *it;
}

Json MenuBarService::payload(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels) {
    return variantToJson(MenuBarTimers{timers, labels}.toMap());
}

void MenuBarService::setLabels(const Json &labels, bool rtl) {
    MenuBarLabelTable message;
    message.rtl = rtl;
    // Entries that are not strings are skipped, and a value that is not an object gives an empty
    // table that still carries the direction.
    if (labels.is_object())
        for (auto it = labels.begin(); it != labels.end(); ++it)
            if (it.value().is_string())
                message.texts.insert(QString::fromStdString(it.key()),
                                     QString::fromStdString(it.value().get<std::string>()));
    _send(QStringLiteral("setLabels"), variantToJson(message.toMap()));
}

void MenuBarService::setAudio(const std::optional<MenuBarAudio> &audio) {
    _send(QStringLiteral("setAudio"), variantToJson(MenuBarAudio::toMessage(audio)));
}

void MenuBarService::setTimers(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels) {
    _send(QStringLiteral("setTimers"), payload(timers, labels));
}

void MenuBarService::setTasks(const MenuBarTasks &tasks) {
    _send(QStringLiteral("setTasks"), variantToJson(tasks.toMap()));
}

void MenuBarService::setReminders(const MenuBarReminders &reminders) {
    _send(QStringLiteral("setReminders"), variantToJson(reminders.toMap()));
}

void MenuBarService::setSession(bool signedIn) {
    _send(QStringLiteral("setSession"), variantToJson(MenuBarSession{signedIn}.toMap()));
}

QCoro::Task<void> MenuBarService::showMainWindow() {
    // Goes past _send, whose comparison would swallow a second request to raise the window.
    return _invoke(QStringLiteral("showMainWindow"), QVariant());
}

QCoro::Task<void> MenuBarService::clear() {
    // The texts are reset before the call starts, so a snapshot set while the call is still
    // waiting is already compared with the empty state. Only the methods in the initial table are
    // touched.
    for (auto it = initial().cbegin(); it != initial().cend(); ++it) _lastSent.insert(it.key(), it.value());
    return _invoke(QStringLiteral("clear"), QVariant());
}

void MenuBarService::_send(const QString &method, const Json &arguments) {
    const std::string text = arguments.dump();
    const auto last = _lastSent.constFind(method);
    if (last != _lastSent.constEnd() && *last == text) return;
    // Kept before the call, not after it: an equal payload that comes while the call is under way
    // is dropped, and a call that fails at once can still remove the entry. Storing it afterwards
    // would undo that removal.
    _lastSent.insert(method, text);
    ensureHandler();
    detach(_invoke(method, jsonToVariant(arguments)), this, "[MenuBar] send");
}

// A failed call forgets what was sent for its method, so the same payload
// goes out again next time.
QCoro::Task<void> MenuBarService::_invoke(QString method, QVariant arguments) {
    // The service may be destroyed while the call waits, so the catch block reaches it only
    // through this guarded pointer. The method and arguments are taken by value and live in the
    // coroutine's frame.
    QPointer<MenuBarService> self = this;
    BinaryMessenger *out = _out;
    try {
        co_await MethodChannel(channels::kMenuBar, *out).invokeMethod(method, arguments);
    } catch (...) {
        qDebug().noquote() << "[MenuBar] " + method + " failed: " + errorText(std::current_exception());
        // The exception ends here, so a caller that awaits the task sees it complete normally. For
        // showMainWindow and clear there is no entry and this does nothing.
        if (self) self->_lastSent.remove(method);
    }
}

void MenuBarService::onPanelAction(PanelActionHandler handler) {
    // A later handler replaces the earlier one, and the listener is installed even if no snapshot
    // has been sent yet.
    _onPanelAction = std::move(handler);
    ensureHandler();
}

void MenuBarService::ensureHandler() {
    // The flag is never reset, so the senders and binders can call this freely and the handler is
    // set once per service.
    if (_handlerInstalled) return;
    _handlerInstalled = true;
    QPointer<MenuBarService> self = this;
    MethodChannel(channels::kMenuBar, *_in)
        .setMethodCallHandler(MethodChannel::AsyncHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            // A call for a service that is gone, with another method name or without a map gets an
            // empty success, not an error.
            if (!self || call.method != QLatin1String("onAction") || call.arguments.typeId() != QMetaType::QVariantMap)
                co_return MethodResult::success();
            const QVariant reply = co_await self->_onAction(call.arguments.toMap());
            co_return MethodResult::success(reply);
        }));
}

// Tries the audio buttons, then the timer buttons, then the panel. For example, timerPause with
// the id "a1" calls the timer callback with pause and "a1" and replies with nothing; the same
// action without a string id goes on to the panel handler.
QCoro::Task<QVariant> MenuBarService::_onAction(QVariantMap arguments) {
    using Kind = MenuBarActionKind;
    // An action kind missing from both tables is passed to the panel, so a new timer or audio
    // button needs an entry here.
    static const QMap<Kind, MenuBarTimerAction> timerActions{{Kind::timerPause, MenuBarTimerAction::pause},
                                                             {Kind::timerResume, MenuBarTimerAction::resume},
                                                             {Kind::timerStop, MenuBarTimerAction::stop},
                                                             {Kind::timerStart, MenuBarTimerAction::start},
                                                             {Kind::timerSkip, MenuBarTimerAction::skip}};
    static const QMap<Kind, MenuBarAudioAction> audioActions{{Kind::audioToggle, MenuBarAudioAction::toggle},
                                                             {Kind::audioNext, MenuBarAudioAction::next},
                                                             {Kind::audioPrevious, MenuBarAudioAction::previous},
                                                             {Kind::audioClose, MenuBarAudioAction::close}};
    const QVariant actionValue = arguments.value(MenuBarAction::actionKey());
    if (actionValue.typeId() != QMetaType::QString) co_return QVariant();
    const QString action = actionValue.toString();
    // An unknown action still goes to the panel, which refuses it.
    const std::optional<MenuBarAction> call = MenuBarAction::fromMap(arguments);
    // The panel handler gets the action as its own argument, so it is taken out of the map; the id
    // stays in.
    QVariantMap rest = arguments;
    rest.remove(MenuBarAction::actionKey());
    const QVariant id = rest.value(MenuBarAction::idKey());
    QPointer<MenuBarService> self = this;
    try {
        if (call)
            if (const auto audio = audioActions.constFind(call->kind); audio != audioActions.constEnd()) {
                // An audio action ends here even when no player is bound, so it never reaches the
                // panel handler.
                if (_onAudioAction) _onAudioAction(*audio);
                co_return QVariant();
            }
        // An action that could not be parsed takes the end iterator, which the next test treats as
        // no match.
        const auto timer = call ? timerActions.constFind(call->kind) : timerActions.constEnd();
        if (timer != timerActions.constEnd() && id.typeId() == QMetaType::QString) {
            if (_onTimerAction) _onTimerAction(*timer, id.toString());
            co_return QVariant();
        }
        if (!_onPanelAction) co_return QVariant();
        // The handler may go with this service while it waits.
        const PanelActionHandler handler = _onPanelAction;
        // Awaited inside the try block, so that a failure in the middle of the handler's work is
        // caught here as well.
        co_return co_await handler(action, rest);
    } catch (...) {
        qDebug().noquote() << "[MenuBar] action failed: " + errorText(std::current_exception());
    }
    // Reached only after an exception; the other paths have already replied.
    co_return MenuBarActionReply::refused().toMap();
}

Json MenuBarService::panelLabels(const MenuBarTexts &l) {
    // The JSON library takes std::string, so each text is converted to UTF-8 first.
    const auto t = [](const QString &s) { return s.toStdString(); };
    Json o = Json::object();
    o["quit"] = t(l.menuBarQuit());
    o["timersTab"] = t(l.settingsFocusSection());
    o["tasksTab"] = t(l.todoTitle());
    o["remindersTab"] = t(l.menuBarRemindersTab());
    o["start"] = t(l.focusStart());
    o["skip"] = t(l.commonSkip());
    o["paused"] = t(l.focusPausedLabel());
    o["quickStart"] = t(l.menuBarQuickStart());
    o["pomodoro"] = t(l.focusKindPomodoro());
    o["stopwatch"] = t(l.focusKindStopwatch());
    o["countdown"] = t(l.focusKindCountdown());
    o["minUnit"] = t(l.focusMinUnit());
    o["emptyTimers"] = t(l.focusEmptyTimers());
    o["taskHint"] = t(l.todoAddHint());
    o["emptyTasks"] = t(l.todoEmptyActive());
    o["taskList"] = t(l.todoListLabel());
    o["today"] = t(l.todoToday());
    o["tomorrow"] = t(l.todoTomorrow());
    o["movedToArchive"] = t(l.todoMovedToArchive());
    o["undo"] = t(l.pdfEditorUndo());
    o["signedOut"] = t(l.menuBarSignedOut());
    // The placeholder is passed as if it were the value, so "{count}" stays in the finished text
    // and one table serves any number. The other texts with braces work the same way.
    o["moreTasks"] = t(l.menuBarMoreTasks(QStringLiteral("{count}")));
    o["pin"] = t(l.menuBarKeepOpen());
    o["studyReminder"] = t(l.appSettingsDailyReminder());
    o["reminderTime"] = t(l.appSettingsReminderTime());
    o["save"] = t(l.commonSave());
    o["cancel"] = t(l.commonCancel());
    o["delete"] = t(l.commonDelete());
    o["reminderAdd"] = t(l.reminderAdd());
    o["reminderHint"] = t(l.reminderTextHint());
    o["daily"] = t(l.reminderDaily());
    o["weekly"] = t(l.reminderWeekly());
    o["monthly"] = t(l.reminderMonthly());
    o["everyDay"] = t(l.reminderEveryDay(QStringLiteral("{time}")));
    o["everyWeek"] = t(l.reminderEveryWeek(QStringLiteral("{weekday}"), QStringLiteral("{time}")));
    o["everyMonth"] = t(l.reminderEveryMonth(QStringLiteral("{day}"), QStringLiteral("{time}")));
    o["dayOfMonth"] = t(l.reminderDayOfMonth(QStringLiteral("{day}")));
    o["reminderDeleted"] = t(l.reminderDeleted());
    o["reminderLimit"] = t(l.reminderLimit(QStringLiteral("{count}")));
    o["notificationsOff"] = t(l.reminderNotificationsOff());
    o["openSettings"] = t(l.reminderOpenSettings());
    o["newTimer"] = t(l.focusNewTimer());
    o["editTimer"] = t(l.focusEditTimer());
    o["timerName"] = t(l.commonName());
    o["duration"] = t(l.focusDurationLabel());
    // This text takes a number, so a placeholder can't be passed in. An unlikely number is
    // formatted and then swapped: "987654 min" would become "{minutes} min". It works only while
    // the text prints those digits without separators.
    o["minutes"] = t(l.focusMinutes(987654).replace(QStringLiteral("987654"), QStringLiteral("{minutes}")));
    // The bounds are written into the text here, so no placeholder is left in it.
    o["minutesRange"] = t(l.focusRangeError(1, 1440));
    o["deleteTimer"] = t(l.focusDeleteTimer());
    o["deleteTimerConfirm"] = t(l.focusDeleteConfirm());
    o["timerDeleted"] = t(l.menuBarTimerDeleted());
    o["startPomodoro"] = t(l.focusStartPomodoro());
    o["moreActions"] = t(l.menuBarMoreActions());
    o["focusLabel"] = t(l.focusLabel());
    o["noLabel"] = t(l.focusLabelNone());
    o["labelWhatFor"] = t(l.focusLabelWhatFor());
    o["deleteLabel"] = t(l.focusLabelDelete());
    o["deleteLabelConfirm"] = t(l.focusLabelDeleteConfirm());
    o["editTask"] = t(l.todoEditTitle());
    o["taskDeleted"] = t(l.todoDeleted());
    o["dueDate"] = t(l.todoDueDate());
    o["dueNone"] = t(l.todoDueNone());
    o["pickDate"] = t(l.todoPickDate());
    o["priority"] = t(l.todoPriority());
    o["priorityNone"] = t(l.todoPriorityNone());
    o["priorityLow"] = t(l.todoPriorityLow());
    o["priorityMedium"] = t(l.todoPriorityMedium());
    o["priorityHigh"] = t(l.todoPriorityHigh());
    o["focusOnThis"] = t(l.todoFocusOnThis());
    o["focusStartOverTitle"] = t(l.focusStartOverTitle());
    o["focusStartOverBody"] = t(l.focusStartOverBody(QStringLiteral("{timer}"), QStringLiteral("{task}")));
    o["focusStartOver"] = t(l.focusStartOver());
    o["taMakeCard"] = t(l.textActionMakeCard());
    o["taMakeCards"] = t(l.textActionMakeCards());
    o["taExplain"] = t(l.textActionExplain());
    o["taTranslate"] = t(l.textActionTranslate());
    o["taSettings"] = t(l.commonSettings());
    o["taHint"] = t(l.textActionHint());
    o["taWorking"] = t(l.textActionWorking());
    o["taFront"] = t(l.textActionFront());
    o["taBack"] = t(l.textActionBack());
    o["taSaveCount"] = t(l.textActionSaveCount(QStringLiteral("{count}")));
    o["taSelectAll"] = t(l.textActionSelectAll());
    o["taEdit"] = t(l.commonEdit());
    o["taCopy"] = t(l.commonCopy());
    o["taCopied"] = t(l.textActionCopied());
    o["taTargetLanguage"] = t(l.textActionTargetLanguage());
    o["taExplainLanguage"] = t(l.textActionExplainLanguage());
    o["taSaveTo"] = t(l.textActionSaveTo());
    o["taDeckHint"] = t(l.textActionDeckHint());
    o["taExplainLength"] = t(l.textActionExplainLength());
    o["taShort"] = t(l.textActionShort());
    o["taLong"] = t(l.textActionLong());
    o["taNoBoxes"] = t(l.textActionNoBoxes());
    o["taSignIn"] = t(l.textActionSignIn());
    o["taEmpty"] = t(l.textActionEmpty());
    o["taTooLong"] = t(l.textActionTooLong(QStringLiteral("{count}")));
    o["taExample"] = t(l.textActionExample());
    o["taNeedsNewerMac"] = t(l.textActionNeedsNewerMac());
    o["taError"] = t(l.errorOccurred());
    o["taRetry"] = t(l.commonRetry());
    o["back"] = t(l.commonBack());
    o["done"] = t(l.commonDone());
    return o;
}

Json MenuBarService::labels(const MenuBarTexts &l) {
    const auto t = [](const QString &s) { return s.toStdString(); };
    Json o = Json::object();
    o["openApp"] = t(l.menuBarOpenApp());
    o["play"] = t(l.menuBarPlay());
    o["pause"] = t(l.menuBarPause());
    o["resume"] = t(l.menuBarResume());
    o["stop"] = t(l.menuBarStop());
    o["next"] = t(l.menuBarNext());
    o["previous"] = t(l.menuBarPrevious());
    o["close"] = t(l.menuBarClose());
    o["showInMenuBar"] = t(l.menuBarShowInMenuBar());
    // A panel key equal to one above would replace its text; none are equal now, and a new key
    // must keep it so.
    o.update(panelLabels(l));
    return o;
}

void MenuBarService::bindLocale(LocaleProvider &locale) {
    // Drops the old locale's connections to this service, so that only the newest one can push
    // labels.
    if (_locale) disconnect(_locale, nullptr, this, nullptr);
    _locale = &locale;
    connect(&locale, &LocaleProvider::changed, this, [this] { _pushLabels(); });
    // The signal reports later changes only, so the current language is pushed by hand.
    _pushLabels();
}

void MenuBarService::_pushLabels() {
    if (!_locale) return;
    // This also runs from a signal, where an exception must not escape. On failure the labels sent
    // before stay in place.
    try {
        const QString code = LocaleProvider::canonicalCode(_locale->languageCode());
        const std::unique_ptr<MenuBarTexts> catalogue = MenuBarTexts::lookup(code);
        Json table = labels(*catalogue);
        // Added as a string, so it passes the filter in setLabels. It also makes the payload
        // differ between two languages whose texts happen to be the same.
        table["lang"] = code.toStdString();
        setLabels(table, _locale->isRTL());
    } catch (...) {
        qDebug().noquote() << "[MenuBar] labels failed: " + errorText(std::current_exception());
    }
}

// Nothing is pushed at once, unlike in bindLocale; the first audio item goes out with the player's
// next change. Binding another player cuts the old signal and replaces the button callback.
void MenuBarService::bindAudio(AudioPlayerProvider &player) {
    if (_player) disconnect(_player, nullptr, this, nullptr);
    _player = &player;
    connect(&player, &AudioPlayerProvider::changed, this, [this] { _pushAudio(); });
    QPointer<AudioPlayerProvider> target = &player;
    _onAudioAction = [target](MenuBarAudioAction action) {
        // The callback stays set after the player is destroyed, and its buttons then do nothing.
        if (!target) return;
        switch (action) {
            case MenuBarAudioAction::toggle:
                target->toggle();
                break;
            case MenuBarAudioAction::next:
                target->next();
                break;
            case MenuBarAudioAction::previous:
                target->previous();
                break;
            case MenuBarAudioAction::close:
                target->stop();
                break;
        }
    };
    ensureHandler();
}

void MenuBarService::_pushAudio() {
    if (!_player) return;
    const auto &now = _player->nowPlaying();
    if (!now) {
        setAudio(std::nullopt);
        return;
    }
    // The values are matched by position, and swapping the three flags would still compile. A
    // player change that leaves all four values alone gives the same text and is dropped in _send.
    setAudio(MenuBarAudio{now->originalFilename, now->playing, now->hasNext, now->hasPrevious});
}

}  // namespace quillory
