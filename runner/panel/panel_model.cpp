/*
 * Holds the state shared by the panel's three tabs and passes pushes and commands on to the tab
 * sections. Pushed data goes into a section, and signals tell the view to redraw; user changes
 * leave as requests through `send`. Replies to guarded requests count only while the account
 * generation is unchanged, which signing out advances. Undo records are kept per tab, each with
 * its own timeout on the clock. Visibility, menu tracking and timer pushes all end in
 * updateTicker(), called once the new state is in place.
 */
#include "panel/panel_model.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <cmath>

#include "channels/channel_args.h"
#include "menu_bar_controller.h"
#include "panel/panel_support.h"
#include "utils/clock.h"

namespace quillory::runner {

PanelModel::PanelModel(Clock &clock, QSettings &settings, QObject *parent)
    : QObject(parent),
      _clock(clock),
      _settings(settings),
      _labels(MenuBarController::defaultLabels()),
      _timerTab(*this),
      _taskTab(*this),
      _reminderTab(*this) {
    // Until the controller sets the real route, a request is answered with nullopt, so reply
    // handlers still run.
    send = [](const QString &, const QVariantMap &, ReplyHandler reply) {
        if (reply) reply(std::nullopt);
    };
    _now = _clock.nowMs();
    _taskTab._datePickValue = panel::localNow(_clock).date();
    // A missing or unknown saved name opens the timers tab.
    _tab = tabFromName(_settings.value(kTabKey).toString()).value_or(PanelTab::timers);
    const QVariant pinned = _settings.value(kPinnedKey);
    _pinned = pinned.isValid() && pinned.toBool();
    // Any menu of the application: the status-item menus and the rows' menus.
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

PanelModel::~PanelModel() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The undo timeouts sit in the clock, which outlives the model, so they are cancelled here.
    for (Clock::TimerId id : std::as_const(_undoWork)) _clock.cancel(id);
}

// Only watches: returning false lets every event continue to its target.
bool PanelModel::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QMenu *>(watched))
        setMenuTracking(type == QEvent::Show);
    return false;
}

// ---------------------------------------------------------------- pushes

void PanelModel::setTimers(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
                           const QList<MenuBarLabel> &labels) {
    if (_timerTab.apply(timers, shownId, labels)) Q_EMIT timersChanged();
    // A focus question refers to a timer by id. Once a push no longer contains that timer, the
    // question has nothing to act on and is dropped.
    if (_taskTab._focusConfirm && !_timerTab.pushedTimer(_taskTab._focusConfirm->timerId)) {
        _taskTab._focusConfirm.reset();
        Q_EMIT tasksChanged();
    }
    _timerTab.updateTicker();
}

void PanelModel::setTasks(const QVariantMap &payload) {
    _taskTab.apply(payload);
}

void PanelModel::setReminders(const QVariantMap &payload) {
    _reminderTab.apply(payload);
}

// ---------------------------------------------------------------- core

void PanelModel::setLabels(const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang) {
    if (panel::assign(_labels, labels)) Q_EMIT labelsChanged();
    if (panel::assign(_rtl, rtl)) Q_EMIT labelsChanged();
    // A missing or empty language keeps the current one. The date formatter switches before the
    // signal, so that listeners already format in the new language.
    if (!lang || lang->isEmpty()) return;
    if (panel::assign(_lang, *lang)) {
        _dates.setLang(_lang);
        Q_EMIT labelsChanged();
    }
}

// Looks among the pushed labels, then the built-in defaults, and finally returns the key itself.
QString PanelModel::label(const QString &key) const {
    if (const auto it = _labels.constFind(key); it != _labels.cend()) return *it;
    return MenuBarController::defaultLabels().value(key, key);
}

void PanelModel::setSignedIn(bool signedIn) {
    const bool was = _signedIn;
    if (panel::assign(_signedIn, signedIn)) Q_EMIT sessionChanged();
    // Only the change from signed in to signed out clears; a repeated false does nothing.
    // Listeners of sessionChanged run before the clearing.
    if (was && !signedIn) clearAccountState();
}

std::optional<QString> PanelModel::refusal(const Reply &reply) const {
    if (!panel::refused(reply)) return std::nullopt;
    return panel::messageOf(reply).value_or(label(QStringLiteral("taError")));
}

void PanelModel::sendBare(MenuBarActionKind action, const QVariantMap &arguments, ReplyHandler handler) {
    if (send) send(menuBarActionName(action), arguments, std::move(handler));
}

// Remembers the generation at sending. A request sent in generation 3 whose reply arrives after a
// sign-out, in generation 4, is dropped, so one account's answer can't reach the next. The handler
// is called without a check and must not be empty.
void PanelModel::sendGuarded(MenuBarActionKind action, const QVariantMap &arguments, ReplyHandler handler) {
    QPointer<PanelModel> self = this;
    const qint64 gen = _accountGen;
    sendBare(action, arguments, [self, gen, handler = std::move(handler)](Reply reply) {
        if (!self || self->_accountGen != gen) return;
        handler(reply);
    });
}

std::optional<PanelUndo> PanelModel::undo() const {
    return undoOf(_tab);
}

std::optional<PanelUndo> PanelModel::undoOf(PanelTab tab) const {
    return _undos[size_t(tab)];
}

// The tab's numeric value is the array index, so it must stay below 3.
void PanelModel::setUndo(const std::optional<PanelUndo> &record, PanelTab tab) {
    if (panel::assign(_undos[size_t(tab)], record)) Q_EMIT undoChanged();
}

void PanelModel::cancelUndo(PanelTab tab) {
    if (const auto it = _undoWork.find(int(tab)); it != _undoWork.end()) {
        _clock.cancel(*it);
        _undoWork.erase(it);
    }
}

std::optional<PanelUndo> PanelModel::popUndo(PanelTab tab) {
    // The timeout goes first, or it could later clear a newer record of the same tab.
    cancelUndo(tab);
    std::optional<PanelUndo> record = std::exchange(_undos[size_t(tab)], std::nullopt);
    if (record) Q_EMIT undoChanged();
    return record;
}

void PanelModel::showUndo(const PanelUndo &record) {
    const PanelTab tab = PanelUndo::tabOf(record.kind);
    // The old timeout must not end the new toast: with records at 0 s and 3 s it would clear the
    // second at 5 s, instead of at 8 s. Records of other tabs keep their own timeouts.
    cancelUndo(tab);
    setUndo(record, tab);
    QPointer<PanelModel> self = this;
    _undoWork.insert(int(tab), _clock.callLater(kUndoMs, [self, tab] {
        if (!self) return;
        // This timeout has fired, so its id is forgotten before anyone could cancel it.
        self->_undoWork.remove(int(tab));
        self->setUndo(std::nullopt, tab);
    }));
}

void PanelModel::takeUndo() {
    const std::optional<PanelUndo> record = undo();
    if (!record) return;
    switch (record->kind) {
        case PanelUndo::Kind::taskCompleted:
        case PanelUndo::Kind::taskDeleted:
            _taskTab.undoTask();
            break;
        case PanelUndo::Kind::timerDeleted:
            _timerTab.undoTimer();
            break;
        case PanelUndo::Kind::reminderDeleted:
            _reminderTab.undoReminder();
            break;
    }
}

void PanelModel::setTab(PanelTab tab) {
    const PanelTab old = _tab;
    _tab = tab;
    // Saved even when the tab is unchanged; everything after the check is for a real switch.
    _settings.setValue(kTabKey, tabName(tab));
    if (old == tab) return;
    closeLeftTab(old);
    Q_EMIT tabChanged();
    // undo() answers for the current tab, so a switch can change the visible toast although no
    // record changed.
    Q_EMIT undoChanged();
}

void PanelModel::closeLeftTab(PanelTab left) {
    switch (left) {
        case PanelTab::timers:
            if (_timerTab.closeQuestions(false)) Q_EMIT timersChanged();
            break;
        case PanelTab::tasks:
            // The edit is committed before the questions close, so that leaving the tab keeps what
            // was typed.
            _taskTab.commitTaskEdit();
            if (_taskTab.closeQuestions()) Q_EMIT tasksChanged();
            break;
        case PanelTab::reminders:
            break;  // an open reminder editor stays
    }
}

void PanelModel::setPinned(bool pinned) {
    const bool changed = panel::assign(_pinned, pinned);
    _settings.setValue(kPinnedKey, pinned);
    if (changed) Q_EMIT pinnedChanged();
    // Unlike the signal, the callback runs on every call, even when the pin keeps its value.
    onPinnedChanged(pinned);
}

void PanelModel::requestFocus() {
    ++_focusRequest;
    Q_EMIT focusRequested();
}

bool PanelModel::flushForQuit() {
    _taskTab.flushCompletes();
    return _taskTab.completesInFlight() > 0;
}

void PanelModel::selectTab(PanelTab tab) {
    // The user's commands do nothing while signed out; setTab() itself has no such check.
    if (!_signedIn) return;
    setTab(tab);
    if (tab == PanelTab::tasks) requestFocus();
}

void PanelModel::newItemForTab() {
    if (!_signedIn) return;
    switch (_tab) {
        case PanelTab::timers:
            _timerTab.newTimer();
            break;
        case PanelTab::tasks:
            _taskTab.commitTaskEdit();
            if (panel::assign(_taskTab._datePickTaskId, std::optional<QString>())) Q_EMIT tasksChanged();
            requestFocus();
            break;
        case PanelTab::reminders:
            // An open draft is kept rather than replaced, and at the maximum no new one starts.
            if (!_reminderTab._reminderDraft && _reminderTab._reminders.size() < _reminderTab._maxReminders)
                _reminderTab.newReminder();
            break;
    }
}

bool PanelModel::handleEscape() {
    switch (_tab) {
        case PanelTab::timers:
            return _timerTab.handleEscape();
        case PanelTab::tasks:
            return _taskTab.handleEscape();
        case PanelTab::reminders:
            return _reminderTab.handleEscape();
    }
    return false;
}

void PanelModel::setMenuTracking(bool tracking) {
    if (_menuTracking == tracking) return;
    _menuTracking = tracking;
    // A visible panel catches up with the clock as soon as the menu closes.
    if (!tracking && _visible) setNow(_clock.nowMs());
    _timerTab.updateTicker();
}

void PanelModel::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Reset on showing and hiding alike, so a flag left by a menu doesn't carry over into the next
    // opening.
    _menuTracking = false;
    if (visible) {
        setNow(_clock.nowMs());
    } else {
        // Waiting completions are sent and the open edit committed before questions close. Both
        // results are stored first, so listeners see the two tabs already closed, and neither call
        // can be skipped.
        _taskTab.flushCompletes();
        _taskTab.commitTaskEdit();
        const bool timers = _timerTab.closeQuestions(true);
        const bool tasks = _taskTab.closeQuestions();
        if (timers) Q_EMIT timersChanged();
        if (tasks) Q_EMIT tasksChanged();
    }
    _timerTab.updateTicker();
}

void PanelModel::setNow(qint64 ms) {
    _now = ms;
    Q_EMIT nowChanged();
}

void PanelModel::clearAccountState() {
    // Advanced first, so replies to requests already sent count as outdated. All sections are then
    // cleared before any signal, and no listener sees one account's data half removed.
    ++_accountGen;
    for (Clock::TimerId id : std::as_const(_undoWork)) _clock.cancel(id);
    _undoWork.clear();
    _undos = {};
    _taskTab.clearAccount();
    _reminderTab.clearAccount();
    _timerTab.clearAccount();
    Q_EMIT undoChanged();
    Q_EMIT timersChanged();
    Q_EMIT tasksChanged();
    Q_EMIT remindersChanged();
}

void PanelModel::reset() {
    // Sets the field directly because setSignedIn() would clear only after a signed-in state; here
    // the clearing must happen in any case, and once. Task and reminder pushes are removed after
    // it, hence the second round of signals.
    if (panel::assign(_signedIn, false)) Q_EMIT sessionChanged();
    _timerTab.clearPushed();
    clearAccountState();
    _taskTab.clearPushed();
    _reminderTab.clearPushed();
    Q_EMIT timersChanged();
    Q_EMIT tasksChanged();
    Q_EMIT remindersChanged();
    _timerTab.updateTicker();
}

void PanelModel::reportHeights(double panel, double body, double chrome) {
    bool changed = false;
    const std::array<double, 3> measured{panel, body, chrome};
    for (size_t i = 0; i < measured.size(); ++i) {
        // Compared with the last accepted value, so slow drift still gets through: from 200, a
        // report of 200.4 is ignored and a following 200.6 is taken. Up to three changes produce
        // one signal.
        if (std::abs(_heights[i] - measured[i]) > 0.5) {
            _heights[i] = measured[i];
            changed = true;
        }
    }
    if (changed) Q_EMIT heightsChanged();
}

}  // namespace quillory::runner
