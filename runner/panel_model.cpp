/*
 * Holds the state of a panel with three tabs (timers, tasks, reminders) and turns what the user
 * does into named requests. Data comes in through setTimers, setTasks and setReminders, which
 * replace the lists and close questions or editors whose item is gone. Requests go out through
 * send, and their replies set flags, error texts and undo records. Changes are announced by one
 * signal per area. Delayed work runs on the Clock, and its ids are kept so that it can be
 * cancelled. Replies are tied to _accountGen, so a late one can't touch the state of a later
 * session.
 */
#include "panel_model.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <cmath>

#include "channels/channel_args.h"
#include "menu_bar_controller.h"
#include "utils/clock.h"

namespace quillory::runner {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Both sides store UTF-16, so the units are copied as they are. The QString owns its copy and may
// outlive the ICU string.
QString panelText(const icu::UnicodeString &s) {
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::UnicodeString icuText(const QString &s) {
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

// White space and line breaks off both ends.
QString trimmedText(const QString &s) {
    return s.trimmed();
}

// Blank: nothing but spaces and tabs (a line break is not blank).
bool blankText(const QString &s) {
    for (const QChar c : s)
        if (c != u'\t' && c.category() != QChar::Separator_Space) return false;
    return true;
}

// Anything but a list gives an empty result, so a missing key reads as no items. Entries that
// aren't maps are dropped and the rest keep their order.
QVariantList mapsIn(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList) return {};
    QVariantList out;
    for (const QVariant &item : value.toList())
        if (item.typeId() == QMetaType::QVariantMap) out << item;
    return out;
}

// False only for a boolean false "ok".
bool refused(const PanelModel::Reply &reply) {
    // The lookup yields an optional, so the comparison holds only for a false that is present. No
    // reply at all, or a reply without "ok", counts as not refused.
    return reply && args::boolean(*reply, QStringLiteral("ok")) == false;
}

std::optional<QString> messageOf(const PanelModel::Reply &reply) {
    if (!reply) return std::nullopt;
    return args::text(*reply, QStringLiteral("message"));
}

// Stores the value and tells whether it differed. Callers signal on true, so pushing equal data
// again causes no repaint. The type is deduced from the field too, which lets a caller pass {} to
// clear an optional.
template <typename T>
bool assign(T &field, const T &value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Builds an ICU locale that keeps Western digits whatever the language: "pt-BR" becomes
// "pt_BR@numbers=latn".
icu::Locale icuLocale(const QString &lang) {
    return icu::Locale::createFromName((QString(lang).replace(u'-', u'_') + QStringLiteral("@numbers=latn")).toUtf8());
}

UDate udate(const QDateTime &at) {
    return UDate(at.toMSecsSinceEpoch());
}

QDateTime localMidnight(QDate day) {
    return QDateTime(day, QTime(0, 0));
}

// Takes a day only when it exists in the calendar and the text is exactly ten characters long, so
// "2024-02-30" gives null.
std::optional<QDate> posixDay(const QString &text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || text.size() != 10) return std::nullopt;
    return day;
}

}  // namespace

PanelModel::PanelModel(Clock &clock, QSettings &settings, QObject *parent)
    : QObject(parent), _clock(clock), _settings(settings), _labels(MenuBarController::defaultLabels()) {
    // Until send is replaced, a request is answered inside the call with no reply. Handlers can
    // thus run before sendBare returns, which is why callers set their busy flags before sending.
    send = [](const QString &, const QVariantMap &, ReplyHandler reply) {
        if (reply) reply(std::nullopt);
    };
    _now = _clock.nowMs();
    _datePickValue = localNow().date();
    // A missing or unknown saved name falls back to the timers tab.
    _tab = tabFromName(_settings.value(kTabKey).toString()).value_or(PanelTab::timers);
    const QVariant pinned = _settings.value(kPinnedKey);
    _pinned = pinned.isValid() && pinned.toBool();
    // Any menu of the application: the status-item menus and the rows' menus.
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

PanelModel::~PanelModel() {
    // The filter has to come off and the scheduled calls have to be cancelled while the members
    // they use still exist.
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
    stopTicker();
    // Completions still in their grace wait are dropped here, not sent. Hiding the panel is what
    // sends them early, through flushCompletes.
    for (Clock::TimerId id : std::as_const(_pendingCompletes)) _clock.cancel(id);
    for (Clock::TimerId id : std::as_const(_undoWork)) _clock.cancel(id);
    if (_addedNoticeWork) _clock.cancel(_addedNoticeWork);
    if (_studyWork) _clock.cancel(_studyWork);
}

bool PanelModel::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QMenu *>(watched))
        setMenuTracking(type == QEvent::Show);
    // False lets the event go on to its target; the filter just listens.
    return false;
}

// ---------------------------------------------------------------- core

void PanelModel::setLabels(const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang) {
    // Each part that differs sends its own signal, so one call may emit labelsChanged up to three
    // times.
    if (assign(_labels, labels)) Q_EMIT labelsChanged();
    if (assign(_rtl, rtl)) Q_EMIT labelsChanged();
    // A null or empty language keeps the current one, along with its cached formatters.
    if (!lang || lang->isEmpty()) return;
    if (assign(_lang, *lang)) {
        // The cache keys hold the pattern but not the language, so formatters made for the old
        // language would otherwise be found again.
        _formatters.clear();
        Q_EMIT labelsChanged();
    }
}

// Looks in the pushed labels first, then in the defaults, and at last returns the key itself, so a
// missing text shows up as its key.
QString PanelModel::label(const QString &key) const {
    if (const auto it = _labels.constFind(key); it != _labels.cend()) return *it;
    return MenuBarController::defaultLabels().value(key, key);
}

// Replaces the placeholder in braces: with the text "{minutes} min", placeholder "minutes" and
// value "25" the result is "25 min". The label is a copy, so the stored text stays as it was.
QString PanelModel::filled(const QString &key, const QString &placeholder, const QString &value) const {
    return label(key).replace(u'{' + placeholder + u'}', value);
}

void PanelModel::setSignedIn(bool signedIn) {
    // Read before the assignment overwrites it: the account state is cleared on the step from
    // signed in to signed out, not when a signed-out state is repeated.
    const bool was = _signedIn;
    if (assign(_signedIn, signedIn)) Q_EMIT sessionChanged();
    if (was && !signedIn) clearAccountState();
}

// Gives the text to show for a refused request, with a general error label if the reply has no
// message. Null means "not refused", and that includes no reply, so callers then take their
// success branch.
std::optional<QString> PanelModel::refusal(const Reply &reply) const {
    if (!refused(reply)) return std::nullopt;
    return messageOf(reply).value_or(label(QStringLiteral("taError")));
}

void PanelModel::sendBare(const QString &action, const QVariantMap &arguments, ReplyHandler handler) {
    if (send) send(action, arguments, std::move(handler));
}

// Runs the handler only if the model still exists and the account generation is the one at
// sending. That is what lets handlers capture plain this. A dropped reply can't reset its own
// flag, so clearAccountState must reset flags such as _savingDraft, _savingTimerDraft and
// _quickBusy.
void PanelModel::sendGuarded(const QString &action, const QVariantMap &arguments, ReplyHandler handler) {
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
    switch (tab) {
        case PanelTab::timers:
            return _timerUndo;
        case PanelTab::tasks:
            return _taskUndo;
        case PanelTab::reminders:
            return _reminderUndo;
    }
    return std::nullopt;
}

// Each tab has its own slot, so an undo offered on one tab survives while another tab is shown.
void PanelModel::setUndo(const std::optional<PanelUndo> &record, PanelTab tab) {
    std::optional<PanelUndo> &slot =
        tab == PanelTab::timers ? _timerUndo : (tab == PanelTab::tasks ? _taskUndo : _reminderUndo);
    if (assign(slot, record)) Q_EMIT undoChanged();
}

// Stops the expiry but leaves the record in its slot; the caller replaces or clears that itself.
void PanelModel::cancelUndo(PanelTab tab) {
    if (const auto it = _undoWork.find(int(tab)); it != _undoWork.end()) {
        _clock.cancel(*it);
        _undoWork.erase(it);
    }
}

// Offers an undo for kUndoMs. A second record on the same tab replaces the first, whose action can
// then no longer be undone from here.
void PanelModel::showUndo(const PanelUndo &record) {
    const PanelTab tab = PanelUndo::tabOf(record.kind);
    // The older expiry must go first, or it would fire later and clear the new record before its
    // time.
    cancelUndo(tab);
    setUndo(record, tab);
    QPointer<PanelModel> self = this;
    _undoWork.insert(int(tab), _clock.callLater(kUndoMs, [self, tab] {
        if (!self) return;
        // The id is spent once the call runs, so it is taken out before the slot is cleared.
        self->_undoWork.remove(int(tab));
        self->setUndo(std::nullopt, tab);
    }));
}

void PanelModel::takeUndo() {
    // Acts on the undo of the tab shown. The tasks slot can hold a completion or a deletion, and
    // undoTask handles both.
    const std::optional<PanelUndo> record = undo();
    if (!record) return;
    switch (record->kind) {
        case PanelUndo::Kind::taskCompleted:
        case PanelUndo::Kind::taskDeleted:
            undoTask();
            break;
        case PanelUndo::Kind::timerDeleted:
            undoTimer();
            break;
        case PanelUndo::Kind::reminderDeleted:
            undoReminder();
            break;
    }
}

void PanelModel::setTab(PanelTab tab) {
    const PanelTab old = _tab;
    // Set before closeLeftTab, so whoever hears its signals already sees the new tab.
    _tab = tab;
    _settings.setValue(kTabKey, tabName(tab));
    if (old == tab) return;
    closeLeftTab(old);
    Q_EMIT tabChanged();
    // undo() reads the slot of the current tab, so its answer may differ now although no record
    // changed.
    Q_EMIT undoChanged();
}

// Closes the questions and pickers of the tab being left. Timer and reminder drafts and the text
// of a new task stay, and are there again on return.
void PanelModel::closeLeftTab(PanelTab left) {
    switch (left) {
        case PanelTab::timers: {
            bool changed = assign(_confirmDeleteTimerId, std::optional<QString>());
            // The |= form runs each assignment; a short-circuiting || would skip the later ones
            // after the first change.
            changed |= assign(_labelPickTimerId, std::optional<QString>());
            changed |= assign(_confirmDeleteLabelId, std::optional<QString>());
            if (changed) Q_EMIT timersChanged();
            break;
        }
        case PanelTab::tasks: {
            // Leaving the tab saves the title being edited, while Escape throws it away. This call
            // sends its own signal.
            commitTaskEdit();
            bool changed = assign(_datePickTaskId, std::optional<QString>());
            changed |= assign(_focusConfirm, std::optional<PanelFocusConfirm>());
            if (changed) Q_EMIT tasksChanged();
            break;
        }
        case PanelTab::reminders:
            break;  // an open reminder editor stays
    }
}

void PanelModel::setPinned(bool pinned) {
    const bool changed = assign(_pinned, pinned);
    // The setting is written and the callback run even when the value is the same; the signal goes
    // out just on a change.
    _settings.setValue(kPinnedKey, pinned);
    if (changed) Q_EMIT pinnedChanged();
    onPinnedChanged(pinned);
}

void PanelModel::requestFocus() {
    ++_focusRequest;
    Q_EMIT focusRequested();
}

void PanelModel::selectTab(PanelTab tab) {
    if (!_signedIn) return;
    setTab(tab);
    // Focus is asked for even when tasks was already the current tab.
    if (tab == PanelTab::tasks) requestFocus();
}

// Starts a new item of the kind the current tab holds. On the tasks tab that means closing the row
// edits and focusing the entry field, as no separate draft is created.
void PanelModel::newItemForTab() {
    if (!_signedIn) return;
    switch (_tab) {
        case PanelTab::timers:
            newTimer();
            break;
        case PanelTab::tasks:
            commitTaskEdit();
            if (assign(_datePickTaskId, std::optional<QString>())) Q_EMIT tasksChanged();
            requestFocus();
            break;
        case PanelTab::reminders:
            // A reminder draft that is open, new or edited, is kept instead of being overwritten,
            // and at the maximum no new one opens.
            if (!_reminderDraft && _reminders.size() < _maxReminders) newReminder();
            break;
    }
}

// Closes one layer per call, innermost first, and returns true if it closed something. With a
// label question over an open picker, the first call closes the question, the second the picker.
// False means nothing was open on this tab and the key is free for the caller.
bool PanelModel::handleEscape() {
    switch (_tab) {
        case PanelTab::timers:
            if (_confirmDeleteLabelId) {
                setConfirmDeleteLabelId(std::nullopt);
            } else if (_labelPickTimerId) {
                _labelPickTimerId.reset();
                // The label question belongs to the picker, so the two are closed together.
                _confirmDeleteLabelId.reset();
                Q_EMIT timersChanged();
            } else if (_confirmDeleteTimerId) {
                setConfirmDeleteTimerId(std::nullopt);
            } else if (_timerDraft) {
                _timerDraft.reset();
                _timerError.reset();
                Q_EMIT timersChanged();
            } else {
                return false;
            }
            return true;
        case PanelTab::tasks:
            if (_focusConfirm) {
                _focusConfirm.reset();
            } else if (_datePickTaskId) {
                _datePickTaskId.reset();
            } else if (_editingTaskId) {
                // Escape drops the typed title without sending it; it must not go through
                // commitTaskEdit.
                _editingTaskId.reset();
                _editingTaskText.clear();
            } else if (!_taskDraft.isEmpty()) {
                _taskDraft.clear();
                _taskError.reset();
            } else {
                return false;
            }
            // One signal serves whichever branch above closed something; the case where nothing
            // was open has already returned.
            Q_EMIT tasksChanged();
            return true;
        case PanelTab::reminders:
            if (!_reminderDraft) return false;
            _reminderDraft.reset();
            _reminderError.reset();
            Q_EMIT remindersChanged();
            return true;
    }
    return false;
}

// The ticker rests while a menu is open, so the panel isn't updated underneath it. When the menu
// closes, a visible panel first catches up with the clock and then ticks on.
void PanelModel::setMenuTracking(bool tracking) {
    if (_menuTracking == tracking) return;
    _menuTracking = tracking;
    if (!tracking && _visible) setNow(_clock.nowMs());
    updateTicker();
}

void PanelModel::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Starts from "no menu open" on each show and hide, so a missed hide event of a menu can't
    // keep the ticker stopped.
    _menuTracking = false;
    if (visible) {
        setNow(_clock.nowMs());
    } else {
        // Completions in their grace wait are sent now, since the user can no longer take them
        // back by a second click. It comes before the edit is saved and the questions are closed.
        flushCompletes();
        commitTaskEdit();
        bool timers = assign(_confirmDeleteTimerId, std::optional<QString>());
        timers |= assign(_labelPickTimerId, std::optional<QString>());
        timers |= assign(_confirmDeleteLabelId, std::optional<QString>());
        // A timer error goes away with the panel. Drafts aren't touched, so a half-filled editor
        // is there when the panel opens again.
        timers |= assign(_timerError, std::optional<QString>());
        bool tasks = assign(_datePickTaskId, std::optional<QString>());
        tasks |= assign(_focusConfirm, std::optional<PanelFocusConfirm>());
        if (timers) Q_EMIT timersChanged();
        if (tasks) Q_EMIT tasksChanged();
    }
    updateTicker();
}

// Signals even if the time is equal, as the running clocks are repainted from this.
void PanelModel::setNow(qint64 ms) {
    _now = ms;
    Q_EMIT nowChanged();
}

void PanelModel::clearAccountState() {
    // Raised first: from here on, replies to requests of the old session fail the check in
    // sendGuarded.
    ++_accountGen;
    // Waiting completions are thrown away, not sent, as they belong to the session that has ended.
    for (Clock::TimerId id : std::as_const(_pendingCompletes)) _clock.cancel(id);
    _pendingCompletes.clear();
    _completing.clear();
    for (Clock::TimerId id : std::as_const(_undoWork)) _clock.cancel(id);
    _undoWork.clear();
    _timerUndo.reset();
    _taskUndo.reset();
    _reminderUndo.reset();
    // Zero stands for "nothing scheduled". The id must be zeroed as well as cancelled, because
    // setReminders ignores pushed study values while it is set.
    if (_studyWork) _clock.cancel(std::exchange(_studyWork, 0));
    if (_addedNoticeWork) _clock.cancel(std::exchange(_addedNoticeWork, 0));
    _addedNotice.reset();
    _lastAddedTaskId.reset();
    _taskDraft.clear();
    _taskError.reset();
    _editingTaskId.reset();
    _editingTaskText.clear();
    _datePickTaskId.reset();
    _focusConfirm.reset();
    _reminderDraft.reset();
    _reminderError.reset();
    _savingDraft = false;
    _timerError.reset();
    _timerDraft.reset();
    _savingTimerDraft = false;
    _confirmDeleteTimerId.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _quickBusy = false;
    // _busy isn't cleared here: those requests are sent bare, so their replies still free the rows
    // after an account change.
    _showAllIdle = false;
    _recentTimerId.reset();
    Q_EMIT undoChanged();
    Q_EMIT timersChanged();
    Q_EMIT tasksChanged();
    Q_EMIT remindersChanged();
}

void PanelModel::reset() {
    // Assigned directly, not through setSignedIn, because the clearing below has to happen even if
    // nobody was signed in.
    if (assign(_signedIn, false)) Q_EMIT sessionChanged();
    _timers.clear();
    _focusLabels.clear();
    _shownId.reset();
    _busy.clear();
    clearAccountState();
    _tasks.clear();
    _taskLists.clear();
    _taskListId.clear();
    _taskTotal = 0;
    _doneToday = 0;
    _doneTodayLabel.clear();
    _reminders.clear();
    _study = PanelStudyReminder{};
    _permission = QStringLiteral("notDetermined");
    // clearAccountState has signalled before the task and reminder lists were emptied, so views
    // must be told once more.
    Q_EMIT timersChanged();
    Q_EMIT tasksChanged();
    Q_EMIT remindersChanged();
    // With no timers left this stops the ticker.
    updateTicker();
}

// Stores a height only if it moved by more than 0.5, which keeps rounding noise from starting
// another layout round. Small drifts aren't lost: from 300.0, a report of 300.4 is ignored and
// keeps 300.0, so a later 300.6 differs by 0.6 and is taken.
void PanelModel::reportHeights(double panel, double body, double chrome) {
    bool changed = false;
    for (auto [field, value] : {std::pair{&_panelHeight, panel}, {&_bodyHeight, body}, {&_chromeHeight, chrome}}) {
        if (std::abs(*field - value) > 0.5) {
            *field = value;
            changed = true;
        }
    }
    if (changed) Q_EMIT heightsChanged();
}

QDateTime PanelModel::localNow() const {
    // Reads the clock itself, not _now, which stands still between ticks.
    return QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
}

// ---------------------------------------------------------------- timers

const MenuBarTimer *PanelModel::pushedTimer(const QString &id) const {
    // The pointer leads into _timers and is good just until the next setTimers replaces the list.
    // Callers that pass the timer on to code that signals copy it first.
    for (const MenuBarTimer &t : _timers)
        if (t.id == id) return &t;
    return nullptr;
}

// Takes a new timer list and drops whatever refers to a timer or label that isn't in it.
// timersChanged goes out once, and only if something differed.
void PanelModel::setTimers(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
                           const QList<MenuBarLabel> &labels) {
    bool changed = assign(_timers, timers);
    changed |= assign(_focusLabels, labels);
    changed |= assign(_shownId, shownId);
    QSet<QString> ids;
    for (const MenuBarTimer &t : timers) ids.insert(t.id);
    // A row whose timer has gone is no longer busy. The reply that comes later finds nothing to
    // remove and stays silent.
    QSet<QString> busy;
    for (const QString &id : std::as_const(_busy))
        if (ids.contains(id)) busy.insert(id);
    changed |= assign(_busy, busy);
    // A draft without an id is for a new timer and stays open; one for a listed timer closes when
    // that timer disappears.
    if (_timerDraft && _timerDraft->id && !ids.contains(*_timerDraft->id)) changed |= assign(_timerDraft, {});
    if (_confirmDeleteTimerId && !ids.contains(*_confirmDeleteTimerId)) changed |= assign(_confirmDeleteTimerId, {});
    if (_labelPickTimerId && !ids.contains(*_labelPickTimerId)) {
        _labelPickTimerId.reset();
        _confirmDeleteLabelId.reset();
        changed = true;
    }
    // The label being asked about may have been deleted elsewhere while its timer is still there,
    // so it is checked on its own.
    if (_confirmDeleteLabelId) {
        bool found = false;
        for (const MenuBarLabel &l : labels) found |= l.id == *_confirmDeleteLabelId;
        if (!found) changed |= assign(_confirmDeleteLabelId, {});
    }
    if (changed) Q_EMIT timersChanged();
    // The question about starting over is shown with the tasks, so losing its timer needs their
    // signal instead.
    if (_focusConfirm && !ids.contains(_focusConfirm->timerId)) {
        _focusConfirm.reset();
        Q_EMIT tasksChanged();
    }
    updateTicker();
}

void PanelModel::setTimerDraft(const std::optional<PanelTimerDraft> &draft) {
    if (assign(_timerDraft, draft)) Q_EMIT timersChanged();
}
void PanelModel::setConfirmDeleteTimerId(const std::optional<QString> &id) {
    if (assign(_confirmDeleteTimerId, id)) Q_EMIT timersChanged();
}
void PanelModel::setLabelPickTimerId(const std::optional<QString> &id) {
    if (assign(_labelPickTimerId, id)) Q_EMIT timersChanged();
}
void PanelModel::setConfirmDeleteLabelId(const std::optional<QString> &id) {
    if (assign(_confirmDeleteLabelId, id)) Q_EMIT timersChanged();
}
void PanelModel::setShowAllIdle(bool all) {
    if (assign(_showAllIdle, all)) Q_EMIT timersChanged();
}
void PanelModel::setTimerError(const std::optional<QString> &text) {
    if (assign(_timerError, text)) Q_EMIT timersChanged();
}

// Running timers come first, then paused ones, then idle ones, in pushed order within each group:
// idle A, running B, paused C gives B, C, A.
QList<MenuBarTimer> PanelModel::sortedTimers() const {
    QList<MenuBarTimer> running, other, idle;
    for (const MenuBarTimer &t : _timers) (isRunning(t) ? running : isIdle(t) ? idle : other) << t;
    return running + other + idle;
}

// Limits the list to five idle timers unless all are asked for. The one being edited and the one
// just created or restored are shown on top of that.
QList<MenuBarTimer> PanelModel::listedTimers() const {
    const QList<MenuBarTimer> sorted = sortedTimers();
    if (_showAllIdle) return sorted;
    QList<MenuBarTimer> out;
    int idle = 0;
    for (const MenuBarTimer &t : sorted) {
        // Tested before the counter, so these timers use up none of the five places. With eight
        // idle timers and one of them in the editor, six are listed.
        if (!isIdle(t) || (_timerDraft && _timerDraft->id == t.id) || _recentTimerId == t.id) {
            out << t;
        } else if (++idle <= 5) {
            out << t;
        }
    }
    return out;
}

// Counts what listedTimers left out: eight timers with six listed gives 2. The text is the one
// also used for tasks.
QString PanelModel::moreTimersLabel() const {
    return filled(QStringLiteral("moreTasks"), QStringLiteral("count"),
                  QString::number(_timers.size() - listedTimers().size()));
}

int PanelModel::activeCount() const {
    int n = 0;
    // Adds 1 for a timer that isn't idle, so paused ones count as active.
    for (const MenuBarTimer &t : _timers) n += !isIdle(t);
    return n;
}

QString PanelModel::timeText(const MenuBarTimer &timer) const {
    // Uses _now, so the rows show one common moment until the next setNow. A countdown past its
    // end is held at zero.
    return MenuBarController::format(std::max(0.0, timeAt(timer, double(_now))), countsDown(timer));
}

// Joins phase, round and pause mark, as in "Focus · 2/4 · Paused" for round 2 of 4. With fewer
// than one round the fraction is left out. Null means there is nothing to add, as for a running
// stopwatch.
std::optional<QString> PanelModel::subtitle(const MenuBarTimer &timer) const {
    QStringList parts;
    if (timer.kind == MenuBarTimerKind::pomodoro && !timer.phase.isEmpty())
        parts << (timer.rounds >= 1
                      ? timer.phase + kDot + QString::number(timer.round) + u'/' + QString::number(timer.rounds)
                      : timer.phase);
    if (!isIdle(timer) && !isRunning(timer)) parts << label(QStringLiteral("paused"));
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(kDot);
}

QString PanelModel::status(const MenuBarTimer &timer) const {
    const QString kindText = label(menuBarTimerKindName(timer.kind));
    const auto minutesText = [this](qint64 n) {
        return filled(QStringLiteral("minutes"), QStringLiteral("minutes"), QString::number(n));
    };
    if (isIdle(timer)) {
        // An idle pomodoro waiting at another phase than focus shows that phase and its length: a
        // totalMs of 300000 gives 5 minutes. The focus length further down would be misleading
        // there.
        if (timer.kind == MenuBarTimerKind::pomodoro && !timer.phaseKey.isEmpty() &&
            timer.phaseKey != QLatin1String("focus") && !timer.phase.isEmpty() && timer.totalMs > 0)
            return timer.phase + kDot + minutesText(qint64(std::round(timer.totalMs / 60000.0)));
        if (timer.kind != MenuBarTimerKind::stopwatch && timer.focusMinutes > 0)
            return minutesText(timer.focusMinutes) + kDot + kindText;
        return kindText;
    }
    const std::optional<QString> sub = subtitle(timer);
    if (!sub) return kindText;
    // A pomodoro's phase or pause mark stands alone; for the other kinds the name of the kind
    // follows it.
    if (timer.kind == MenuBarTimerKind::pomodoro) return *sub;
    return *sub + kDot + kindText;
}

void PanelModel::stopTicker() {
    if (_ticker) _clock.cancel(std::exchange(_ticker, 0));
}

// Keeps at most one call scheduled, timed for the next change of one running timer, instead of
// ticking at a fixed rate. It must run after any change to the timers, the visibility or an open
// menu.
void PanelModel::updateTicker() {
    const MenuBarTimer *pick = nullptr;
    for (const MenuBarTimer &t : _timers) {
        if (!isRunning(t)) continue;
        // Takes the first running timer, then swaps it for the one with _shownId if that runs too.
        // Once the shown one is picked, no other replaces it.
        if (!pick || (_shownId && t.id == *_shownId && pick->id != *_shownId)) pick = &t;
    }
    if (!(_visible && pick && !_menuTracking)) {
        stopTicker();
        return;
    }
    // A call already scheduled stands, even if the pick is now another timer; when it fires, the
    // choice is made afresh.
    if (_ticker) return;
    // Measured from the clock, not from _now, because the delay starts counting at this moment.
    const double next = msToNextChange(*pick, double(_clock.nowMs()));
    // Rounded up plus 10 ms, so the call lands past the change and not just before it: 412.3 gives
    // 413 + 10 = 423. Without a finite next change it looks again after 1010 ms.
    const qint64 delay = std::isfinite(next) ? qint64(std::ceil(next)) + 10 : 1010;
    QPointer<PanelModel> self = this;
    _ticker = _clock.callLater(delay, [self] {
        if (!self) return;
        // Must be zero before updateTicker runs, or that would take the spent call for a waiting
        // one and the clock would stop.
        self->_ticker = 0;
        self->setNow(self->_clock.nowMs());
        self->updateTicker();
    });
}

void PanelModel::timerAction(const QString &action, const MenuBarTimer &timer) {
    // Marked and signalled before sending, since the reply may come inside the call and would then
    // find no mark to remove.
    _busy.insert(timer.id);
    _timerError.reset();
    Q_EMIT timersChanged();
    QPointer<PanelModel> self = this;
    // Copied, as the reply may come after the list that holds the timer has been replaced.
    const QString id = timer.id;
    // Whatever it says, and after an account change too: the row is free again.
    sendBare(action, {{QStringLiteral("id"), id}}, [self, id](Reply) {
        if (self && self->_busy.remove(id)) Q_EMIT self->timersChanged();
    });
}

void PanelModel::quickStart(const QString &kind, std::optional<int> minutes) {
    // One quick start at a time; further clicks are ignored until the reply or an account change
    // frees the flag.
    if (_quickBusy) return;
    QVariantMap arguments{{QStringLiteral("kind"), kind}};
    if (minutes) arguments.insert(QStringLiteral("minutes"), *minutes);
    _quickBusy = true;
    _timerError.reset();
    Q_EMIT timersChanged();
    sendGuarded(QStringLiteral("timerQuick"), arguments, [this](Reply reply) {
        _quickBusy = false;
        // Shows the message of the reply and no general text, so a refusal without one leaves the
        // error line empty.
        if (refused(reply)) _timerError = messageOf(reply);
        Q_EMIT timersChanged();
    });
}

// Editor, label picker and delete question exclude each other, so opening one closes the rest. The
// fields change together before the single signal.
void PanelModel::openLabelPicker(const MenuBarTimer &timer) {
    _timerDraft.reset();
    _confirmDeleteTimerId.reset();
    _timerError.reset();
    _confirmDeleteLabelId.reset();
    _labelPickTimerId = timer.id;
    Q_EMIT timersChanged();
}

void PanelModel::pickLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId) {
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    Q_EMIT timersChanged();
    // No label is held as an empty tagId and compared as null. Picking the label the timer already
    // has just closes the picker and sends nothing.
    const std::optional<QString> current = timer.tagId.isEmpty() ? std::nullopt : std::optional(timer.tagId);
    if (labelId != current) setTimerLabel(timer, labelId);
}

void PanelModel::setTimerLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId) {
    _busy.insert(timer.id);
    _timerError.reset();
    Q_EMIT timersChanged();
    QPointer<PanelModel> self = this;
    const QString id = timer.id;
    sendBare(QStringLiteral("timerLabel"),
             {{QStringLiteral("id"), id}, {QStringLiteral("labelId"), labelId.value_or(QString())}}, [self, id](Reply) {
                 if (self && self->_busy.remove(id)) Q_EMIT self->timersChanged();
             });
}

void PanelModel::confirmDeleteLabel() {
    if (!_confirmDeleteLabelId) return;
    // Taken out of the field before the signal, so a repeated confirmation finds no question and
    // returns. The picker itself stays open.
    const QString id = *std::exchange(_confirmDeleteLabelId, std::nullopt);
    _timerError.reset();
    Q_EMIT timersChanged();
    sendGuarded(QStringLiteral("labelDelete"), {{QStringLiteral("id"), id}}, [this](Reply reply) {
        if (const auto text = refusal(reply)) setTimerError(text);
    });
}

void PanelModel::requestDeleteTimer(const MenuBarTimer &timer) {
    // An idle timer has no progress to lose, so it is deleted without asking; undo is still
    // offered afterwards.
    if (isIdle(timer)) {
        deleteTimer(timer);
        return;
    }
    _timerDraft.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _timerError.reset();
    _confirmDeleteTimerId = timer.id;
    Q_EMIT timersChanged();
}

void PanelModel::confirmDeleteTimer() {
    const std::optional<QString> id = _confirmDeleteTimerId;
    const MenuBarTimer *timer = id ? pushedTimer(*id) : nullptr;
    // The timer may have gone from the list since the question was asked. Then the question is
    // closed and nothing is sent.
    if (!timer) {
        setConfirmDeleteTimerId(std::nullopt);
        return;
    }
    // A copy, because the pointer leads into _timers and deleteTimer signals before it is done.
    deleteTimer(MenuBarTimer(*timer));
}

void PanelModel::deleteTimer(const MenuBarTimer &timer) {
    const QString id = timer.id;
    if (_confirmDeleteTimerId == id) _confirmDeleteTimerId.reset();
    if (_timerDraft && _timerDraft->id == id) _timerDraft.reset();
    _busy.insert(id);
    _timerError.reset();
    Q_EMIT timersChanged();
    QPointer<PanelModel> self = this;
    const qint64 gen = _accountGen;
    // Sent bare, because the row must be freed even after an account change. The generation is
    // checked by hand after that, so errors and undo reach only the session that asked.
    sendBare(QStringLiteral("timerDelete"), {{QStringLiteral("id"), id}}, [self, gen, id](Reply reply) {
        if (!self) return;
        if (self->_busy.remove(id)) Q_EMIT self->timersChanged();
        if (self->_accountGen != gen) return;
        if (const auto text = self->refusal(reply))
            self->setTimerError(text);
        else
            self->showUndo({PanelUndo::Kind::timerDeleted, id, self->label(QStringLiteral("timerDeleted"))});
    });
}

void PanelModel::undoTimer() {
    cancelUndo(PanelTab::timers);
    // Emptied before sending, so a second press does nothing and the restore goes out once.
    const std::optional<PanelUndo> record = std::exchange(_timerUndo, std::nullopt);
    if (!record) return;
    Q_EMIT undoChanged();
    setTimerError(std::nullopt);
    const QString id = record->id;
    sendGuarded(QStringLiteral("timerRestore"), {{QStringLiteral("id"), id}}, [this, id](Reply reply) {
        if (const auto text = refusal(reply)) {
            setTimerError(text);
        } else {
            // Keeps the restored timer in view: listedTimers shows the recent one even if it is
            // idle and beyond the first five.
            _recentTimerId = id;
            Q_EMIT timersChanged();
        }
    });
}

// ---------------------------------------------------------------- timer editor

QList<int> PanelModel::presets(const QString &kind) {
    // The lengths offered as buttons. Other kinds have none, so editTimer puts their minutes into
    // the custom text.
    if (kind == QLatin1String("pomodoro")) return {15, 25, 45, 60};
    if (kind == QLatin1String("countdown")) return {5, 10, 15, 30, 60};
    return {};
}

namespace {
int defaultMinutes(const QString &kind) {
    return kind == QLatin1String("countdown") ? 10 : 25;
}
}  // namespace

// Reads a typed length of 1 to 1440 minutes, which is up to one day. A sign, a decimal point or a
// space between digits gives null.
std::optional<int> PanelModel::parseMinutes(const QString &text) {
    const QString t = text.trimmed();
    QString digits;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits += c;
        else if (u >= 0x0660 && u <= 0x0669)
            digits += QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            digits += QChar(u'0' + (u - 0x06F0));
        else
            return std::nullopt;
    }
    // The limit of four digits applies before conversion, so the number can't overflow; it also
    // refuses "00025".
    if (digits.isEmpty() || digits.size() > 4) return std::nullopt;
    const int value = digits.toInt();
    if (value < 1 || value > 1440) return std::nullopt;
    return value;
}

void PanelModel::newTimer() {
    _confirmDeleteTimerId.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _timerError.reset();
    // A new-timer draft that is already open keeps what was typed. A draft that edits an existing
    // timer is replaced.
    if (!(_timerDraft && !_timerDraft->id))
        _timerDraft = PanelTimerDraft{std::nullopt, QStringLiteral("pomodoro"), QString(), 25, QString()};
    Q_EMIT timersChanged();
}

void PanelModel::editTimer(const MenuBarTimer &timer) {
    _confirmDeleteTimerId.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _timerError.reset();
    const QString kind = menuBarTimerKindName(timer.kind);
    // A timer without a length gets the default of its kind. The upper bound keeps the 64-bit
    // value within int.
    const int minutes =
        timer.focusMinutes < 1 ? defaultMinutes(kind) : int(std::min<qint64>(timer.focusMinutes, 1 << 30));
    // A preset length leaves the custom text empty so that its button is the choice: for a
    // pomodoro 25 gives no text, 40 gives "40".
    const QString custom = presets(kind).contains(minutes) ? QString() : QString::number(minutes);
    _timerDraft = PanelTimerDraft{timer.id, kind, timer.name, minutes, custom};
    Q_EMIT timersChanged();
}

void PanelModel::setTimerDraftKind(const QString &kind) {
    // The kind can be changed just while creating; for an existing timer this does nothing.
    if (!_timerDraft || _timerDraft->id || _timerDraft->kind == kind) return;
    _timerDraft->kind = kind;
    // A typed length survives the change of kind, a preset doesn't: 45 on a pomodoro becomes 10 on
    // a countdown.
    if (blankText(_timerDraft->customText)) _timerDraft->minutes = defaultMinutes(kind);
    Q_EMIT timersChanged();
}

// Whether the length may be changed: not for a stopwatch, and for an existing timer only while it
// is idle. If that timer is gone the answer is no.
bool PanelModel::timerDraftLengthEditable() const {
    if (!_timerDraft || _timerDraft->kind == QLatin1String("stopwatch")) return false;
    if (!_timerDraft->id) return true;
    const MenuBarTimer *timer = pushedTimer(*_timerDraft->id);
    return timer && isIdle(*timer);
}

bool PanelModel::timerDraftMinutesInvalid() const {
    // Blank text isn't an error; it means that the preset minutes apply.
    if (!_timerDraft || blankText(_timerDraft->customText)) return false;
    return !parseMinutes(_timerDraft->customText);
}

std::optional<int> PanelModel::timerDraftMinutes() const {
    if (!_timerDraft) return std::nullopt;
    // Typed text wins over the preset. If it can't be read the result is null and not the preset,
    // so the draft can't be saved with a length the user didn't mean.
    if (!blankText(_timerDraft->customText)) return parseMinutes(_timerDraft->customText);
    return _timerDraft->minutes;
}

bool PanelModel::timerDraftValid() const {
    if (!_timerDraft) return false;
    // A length that can't be edited isn't checked, so a running timer can still be renamed.
    if (!timerDraftLengthEditable()) return true;
    return timerDraftMinutes().has_value();
}

void PanelModel::saveTimerDraft(bool start) {
    if (!_timerDraft || !timerDraftValid() || _savingTimerDraft) return;
    // A copy, since the signals below may lead to the draft being changed or closed.
    const PanelTimerDraft draft = *_timerDraft;
    const QString name = trimmedText(draft.name);
    // Zero: no length is sent (an editable length is at least 1).
    const int length = timerDraftLengthEditable() ? timerDraftMinutes().value_or(0) : 0;
    QVariantMap arguments;
    QString action;
    if (draft.id) {
        const MenuBarTimer *timer = pushedTimer(*draft.id);
        // Just the fields that differ are sent. An emptied name counts as unchanged, so the timer
        // keeps its old one.
        if (timer && !name.isEmpty() && name != timer->name) arguments.insert(QStringLiteral("name"), name);
        if (timer && length > 0 && length != timer->focusMinutes) arguments.insert(QStringLiteral("minutes"), length);
        // With nothing to change, or the timer gone, the editor closes as if saved and no request
        // goes out.
        if (!timer || arguments.isEmpty()) {
            _timerDraft.reset();
            _timerError.reset();
            Q_EMIT timersChanged();
            return;
        }
        arguments.insert(QStringLiteral("id"), *draft.id);
        action = QStringLiteral("timerUpdate");
    } else {
        arguments = {
            {QStringLiteral("kind"), draft.kind}, {QStringLiteral("name"), name}, {QStringLiteral("start"), start}};
        if (length > 0) arguments.insert(QStringLiteral("minutes"), length);
        action = QStringLiteral("timerCreate");
    }
    _savingTimerDraft = true;
    _timerError.reset();
    Q_EMIT timersChanged();
    const std::optional<QString> savedId = draft.id;
    sendGuarded(action, arguments, [this, savedId](Reply reply) {
        _savingTimerDraft = false;
        if (const auto text = refusal(reply)) {
            _timerError = text;
        } else {
            // The new timer's id is remembered so that listedTimers shows it even beyond the five
            // idle places.
            if (!savedId && reply)
                if (const auto id = args::text(*reply, QStringLiteral("id"))) _recentTimerId = *id;
            // By now another draft may be open; it is closed only if it belongs to the same timer.
            // Two null ids match too, which is the case of a new timer.
            if (_timerDraft && _timerDraft->id == savedId) _timerDraft.reset();
        }
        Q_EMIT timersChanged();
    });
}

// ---------------------------------------------------------------- tasks

void PanelModel::setTasks(const QVariantMap &payload) {
    // Takes a pushed task list. Entries that fromMap refuses are left out, and row states whose
    // task is gone are cleared.
    QList<PanelTask> rows;
    for (const QVariant &item : mapsIn(payload.value(QStringLiteral("items"))))
        if (auto t = PanelTask::fromMap(item)) rows << *t;
    QList<PanelTaskList> lists;
    for (const QVariant &item : mapsIn(payload.value(QStringLiteral("lists"))))
        if (auto l = PanelTaskList::fromMap(item)) lists << *l;
    assign(_tasks, rows);
    assign(_taskLists, lists);
    assign(_taskListId, args::text(payload, QStringLiteral("listId")).value_or(QString()));
    // Without a total the number of rows is used, so moreTasksLabel counts none missing.
    _taskTotal = args::integer(payload, QStringLiteral("total")).value_or(rows.size());
    _doneToday = args::integer(payload, QStringLiteral("doneToday")).value_or(0);
    _doneTodayLabel = args::text(payload, QStringLiteral("doneTodayLabel")).value_or(QString());
    QSet<QString> ids;
    for (const PanelTask &t : rows) ids.insert(t.id);
    // A completion mark stays while its task is listed or its grace wait runs. Once sent, it goes
    // away with the row.
    for (auto it = _completing.begin(); it != _completing.end();)
        it = ids.contains(*it) || _pendingCompletes.contains(*it) ? std::next(it) : _completing.erase(it);
    if (_editingTaskId && !ids.contains(*_editingTaskId)) {
        _editingTaskId.reset();
        _editingTaskText.clear();
    }
    if (_datePickTaskId && !ids.contains(*_datePickTaskId)) _datePickTaskId.reset();
    if (_focusConfirm && !ids.contains(_focusConfirm->taskId)) _focusConfirm.reset();
    // Sent on each push, whether or not something differed.
    Q_EMIT tasksChanged();
}

void PanelModel::setTaskDraft(const QString &text) {
    if (assign(_taskDraft, text)) Q_EMIT tasksChanged();
}
void PanelModel::setEditingTaskText(const QString &text) {
    if (assign(_editingTaskText, text)) Q_EMIT tasksChanged();
}
void PanelModel::setDatePickValue(QDate day) {
    if (assign(_datePickValue, day)) Q_EMIT tasksChanged();
}
void PanelModel::setFocusConfirm(const std::optional<PanelFocusConfirm> &question) {
    if (assign(_focusConfirm, question)) Q_EMIT tasksChanged();
}
void PanelModel::setTaskError(const std::optional<QString> &text) {
    if (assign(_taskError, text)) Q_EMIT tasksChanged();
}

void PanelModel::selectTaskList(const QString &id) {
    if (id == _taskListId) return;
    // Saved before the list changes: the edit looks up its row in _tasks, and its request should
    // go out ahead of the change of list.
    commitTaskEdit();
    _datePickTaskId.reset();
    _taskError.reset();
    // Set without waiting for the reply, so the choice shows at once; the next push brings the
    // rows.
    _taskListId = id;
    Q_EMIT tasksChanged();
    sendBare(QStringLiteral("taskList"), {{QStringLiteral("id"), id}});
    requestFocus();
}

void PanelModel::addTask() {
    const QString text = trimmedText(_taskDraft);
    if (text.isEmpty()) return;
    _taskError.reset();
    // Emptied at once so that the next task can be typed while this one is on its way.
    _taskDraft.clear();
    Q_EMIT tasksChanged();
    sendGuarded(QStringLiteral("taskAdd"), {{QStringLiteral("title"), text}}, [this, text](Reply reply) {
        if (!reply) return;
        if (refused(reply)) {
            // The refused text comes back only into an empty field, so it can't overwrite what was
            // typed meanwhile.
            if (_taskDraft.isEmpty()) _taskDraft = text;
            _taskError = messageOf(reply);
            Q_EMIT tasksChanged();
            return;
        }
        const auto id = args::text(*reply, QStringLiteral("id"));
        if (!id) return;
        _lastAddedTaskId = *id;
        Q_EMIT tasksChanged();
        // A task that isn't among the current rows can't be seen by the user, so a short notice
        // with its title confirms it.
        bool shown = false;
        for (const PanelTask &t : std::as_const(_tasks)) shown |= t.id == *id;
        if (!shown) showAddedNotice(text);
    });
}

void PanelModel::showAddedNotice(const QString &title) {
    // Without this the timer of an earlier notice would take the new one away too soon.
    if (_addedNoticeWork) _clock.cancel(_addedNoticeWork);
    _addedNotice = title;
    Q_EMIT tasksChanged();
    QPointer<PanelModel> self = this;
    _addedNoticeWork = _clock.callLater(kAddedNoticeMs, [self] {
        if (!self) return;
        self->_addedNoticeWork = 0;
        self->_addedNotice.reset();
        Q_EMIT self->tasksChanged();
    });
}

// The first call marks the task and starts a grace wait of kCompleteGraceMs; a second call within
// it takes the mark back and nothing is sent. The wait holds its own copy of the task, so a push
// in between doesn't matter.
void PanelModel::toggleTask(const PanelTask &task) {
    if (const auto it = _pendingCompletes.find(task.id); it != _pendingCompletes.end()) {
        _clock.cancel(*it);
        _pendingCompletes.erase(it);
        _completing.remove(task.id);
        Q_EMIT tasksChanged();
        return;
    }
    _completing.insert(task.id);
    QPointer<PanelModel> self = this;
    _pendingCompletes.insert(task.id, _clock.callLater(kCompleteGraceMs, [self, task] {
        if (self) self->sendComplete(task);
    }));
    Q_EMIT tasksChanged();
}

void PanelModel::sendComplete(const PanelTask &task) {
    // Passing needs an entry in _pendingCompletes, and removing it ends the grace wait. A task can
    // therefore be sent once per wait, either by the timer or by flushCompletes.
    if (!_pendingCompletes.remove(task.id)) return;
    const QString id = task.id;
    sendGuarded(QStringLiteral("taskComplete"), {{QStringLiteral("id"), id}}, [this, id](Reply reply) {
        if (refused(reply)) {
            // A refused completion gives the row its normal look back.
            if (_completing.remove(id)) Q_EMIT tasksChanged();
            return;
        }
        showUndo({PanelUndo::Kind::taskCompleted, id, label(QStringLiteral("movedToArchive"))});
    });
}

void PanelModel::flushCompletes() {
    // Iterates over a copy, because sendComplete removes entries from _pendingCompletes during the
    // loop.
    const QHash<QString, Clock::TimerId> waiting = _pendingCompletes;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        _clock.cancel(it.value());
        const PanelTask *row = nullptr;
        for (const PanelTask &t : std::as_const(_tasks))
            if (t.id == it.key()) {
                row = &t;
                break;
            }
        // The row is copied, as sending may lead to a new list. A task that is no longer listed is
        // just forgotten.
        if (row)
            sendComplete(PanelTask(*row));
        else
            _pendingCompletes.remove(it.key());
    }
}

void PanelModel::undoTask() {
    cancelUndo(PanelTab::tasks);
    const std::optional<PanelUndo> record = std::exchange(_taskUndo, std::nullopt);
    if (!record) return;
    Q_EMIT undoChanged();
    // The mark goes at once, so if the row is still listed it looks open again without waiting for
    // a push.
    _completing.remove(record->id);
    Q_EMIT tasksChanged();
    sendBare(QStringLiteral("taskUndo"), {{QStringLiteral("id"), record->id}});
}

void PanelModel::beginTaskEdit(const PanelTask &task) {
    // Starting again on the row in edit must not reset the text typed so far.
    if (_editingTaskId == task.id) return;
    // Comes before the fields are filled, because it clears the text and the id of the previous
    // edit.
    commitTaskEdit();
    _datePickTaskId.reset();
    _taskError.reset();
    _editingTaskText = task.title;
    _editingTaskId = task.id;
    Q_EMIT tasksChanged();
}

// Ends the edit and sends the title if it changed. With an id it acts only if that row is the one
// being edited, so a late call for an earlier row can't end the present edit.
void PanelModel::commitTaskEdit(const std::optional<QString> &id) {
    if (!_editingTaskId) return;
    if (id && *id != *_editingTaskId) return;
    const QString text = trimmedText(_editingTaskText);
    // Cleared before the signal, so a call made again from a listener finds no edit and can't send
    // twice.
    const QString edited = *std::exchange(_editingTaskId, std::nullopt);
    _editingTaskText.clear();
    Q_EMIT tasksChanged();
    // An emptied title gives up the edit; the task keeps its old title.
    if (text.isEmpty()) return;
    for (const PanelTask &t : std::as_const(_tasks)) {
        if (t.id != edited) continue;
        if (text != t.title) updateTask(PanelTask(t), {{QStringLiteral("title"), text}});
        return;
    }
}

void PanelModel::updateTask(const PanelTask &task, QVariantMap fields) {
    fields.insert(QStringLiteral("id"), task.id);
    setTaskError(std::nullopt);
    sendGuarded(QStringLiteral("taskUpdate"), fields, [this](Reply reply) {
        if (const auto text = refusal(reply)) setTaskError(text);
    });
}

void PanelModel::openDatePicker(const PanelTask &task) {
    commitTaskEdit();
    // Opens on the task's due day, or on today if it has none or the date can't be read.
    const std::optional<QDate> due = task.dueDate ? posixDay(*task.dueDate) : std::nullopt;
    _datePickValue = due.value_or(localNow().date());
    _datePickTaskId = task.id;
    Q_EMIT tasksChanged();
}

void PanelModel::saveDatePick() {
    if (!_datePickTaskId) return;
    const QString id = *std::exchange(_datePickTaskId, std::nullopt);
    Q_EMIT tasksChanged();
    // The day is sent only if the task is still listed; otherwise the choice is dropped with the
    // picker.
    for (const PanelTask &t : std::as_const(_tasks)) {
        if (t.id != id) continue;
        updateTask(PanelTask(t), {{QStringLiteral("dueDate"), _datePickValue.toString(QStringLiteral("yyyy-MM-dd"))}});
        return;
    }
}

void PanelModel::deleteTask(const PanelTask &task) {
    const QString id = task.id;
    // A completion still waiting is cancelled, or it would be sent for a task that has been
    // deleted.
    if (const auto it = _pendingCompletes.find(id); it != _pendingCompletes.end()) {
        _clock.cancel(*it);
        _pendingCompletes.erase(it);
    }
    _completing.remove(id);
    if (_editingTaskId == id) {
        _editingTaskId.reset();
        _editingTaskText.clear();
    }
    if (_datePickTaskId == id) _datePickTaskId.reset();
    _taskError.reset();
    Q_EMIT tasksChanged();
    sendGuarded(QStringLiteral("taskDelete"), {{QStringLiteral("id"), id}}, [this, id](Reply reply) {
        if (const auto text = refusal(reply)) {
            setTaskError(text);
            return;
        }
        // With "inApp" true in the reply, no undo is offered here.
        if (reply && args::boolean(*reply, QStringLiteral("inApp")) == true) return;
        showUndo({PanelUndo::Kind::taskDeleted, id, label(QStringLiteral("taskDeleted"))});
    });
}

// Orders the timers offered for a task: running, paused, idle, and the latest used first within
// each group. The sort is stable, so timers with equal use times keep their pushed order.
QList<MenuBarTimer> PanelModel::focusPickTimers() const {
    QList<MenuBarTimer> out = _timers;
    const auto group = [](const MenuBarTimer &t) { return isRunning(t) ? 0 : isIdle(t) ? 2 : 1; };
    std::stable_sort(out.begin(), out.end(), [&](const MenuBarTimer &a, const MenuBarTimer &b) {
        if (group(a) != group(b)) return group(a) < group(b);
        return a.usedAtMs > b.usedAtMs;
    });
    return out;
}

QString PanelModel::focusPickTitle(const MenuBarTimer &timer) const {
    QString name = timer.name.isEmpty() ? label(menuBarTimerKindName(timer.kind)) : timer.name;
    if (!timer.emoji.isEmpty()) name = timer.emoji + u' ' + name;
    // An idle timer shows its name alone; a running one adds its time and a paused one the word
    // for paused.
    if (isIdle(timer)) return name;
    return name + kDot + (isRunning(timer) ? timeText(timer) : label(QStringLiteral("paused")));
}

void PanelModel::focusTask(const PanelTask &task, const MenuBarTimer &on) {
    // The timer already works on this task, so there is nothing to start; the panel just goes to
    // the timers.
    if (!isIdle(on) && on.taskId == task.id) {
        selectTab(PanelTab::timers);
        return;
    }
    // A running or paused timer would lose its present session, so the user is asked first. The
    // open edit and date picker make way for the question.
    if (!isIdle(on)) {
        commitTaskEdit();
        _datePickTaskId.reset();
        _taskError.reset();
        _focusConfirm = PanelFocusConfirm{task.id, on.id};
        Q_EMIT tasksChanged();
        return;
    }
    // An idle timer has nothing to lose and is started without a question.
    sendFocusTask(task.id, {{QStringLiteral("timer_id"), on.id}});
}

void PanelModel::sendFocusTask(const QString &taskId, QVariantMap arguments) {
    arguments.insert(QStringLiteral("id"), taskId);
    setTaskError(std::nullopt);
    sendGuarded(QStringLiteral("taskFocus"), arguments, [this](Reply reply) {
        if (const auto text = refusal(reply))
            setTaskError(text);
        else
            selectTab(PanelTab::timers);
    });
}

void PanelModel::confirmFocusTask() {
    if (!_focusConfirm) return;
    const PanelFocusConfirm question = *std::exchange(_focusConfirm, std::nullopt);
    Q_EMIT tasksChanged();
    // The timer may have gone between question and answer; then nothing is sent.
    if (!pushedTimer(question.timerId)) return;
    sendFocusTask(question.taskId, {{QStringLiteral("timer_id"), question.timerId}});
}

QString PanelModel::focusConfirmText(const PanelTask &task) const {
    // Stays empty if there is no question or its timer is gone; a timer without a name is called
    // by its kind.
    QString name;
    if (_focusConfirm)
        if (const MenuBarTimer *t = pushedTimer(_focusConfirm->timerId))
            name = t->name.isEmpty() ? label(menuBarTimerKindName(t->kind)) : t->name;
    return label(QStringLiteral("focusStartOverBody"))
        .replace(QStringLiteral("{timer}"), name)
        .replace(QStringLiteral("{task}"), task.title);
}

// Words for today and tomorrow, a short date for other days, overdue ones included. Null if the
// task has no due day or the date can't be read.
std::optional<QString> PanelModel::dueLabel(const PanelTask &task) const {
    if (!task.dueDays || !task.dueDate) return std::nullopt;
    if (*task.dueDays == 0) return label(QStringLiteral("today"));
    if (*task.dueDays == 1) return label(QStringLiteral("tomorrow"));
    const std::optional<QDate> day = posixDay(*task.dueDate);
    if (!day) return std::nullopt;
    // The year is added only when it isn't the current one: in US English "Mar 5" against "Mar 5,
    // 2027".
    const QString skeleton = day->year() == localNow().date().year() ? QStringLiteral("MMMd") : QStringLiteral("yMMMd");
    icu::UnicodeString out;
    // The cast is needed because looking up a formatter may add it to the cache.
    const_cast<PanelModel *>(this)->templateFormatter(skeleton).format(udate(localMidnight(*day)), out);
    return panelText(out);
}

QString PanelModel::moreTasksLabel() const {
    // Held at zero, so a total smaller than the number of rows can't give a negative count.
    return filled(QStringLiteral("moreTasks"), QStringLiteral("count"),
                  QString::number(std::max<qint64>(0, _taskTotal - _tasks.size())));
}

// Returns a date format for the skeleton, in the order the language uses, and caches it. The
// reference is good until setLabels clears the cache on a change of language, so don't keep it.
icu::DateFormat &PanelModel::templateFormatter(const QString &skeleton) {
    // The prefix keeps skeleton keys apart from the "time" key of timeFormatter.
    const QString key = QStringLiteral("t:") + skeleton;
    if (auto it = _formatters.constFind(key); it != _formatters.cend()) return **it;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(_lang);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString pattern =
        U_SUCCESS(status) ? generator->getBestPattern(icuText(skeleton), status) : icuText(skeleton);
    // ICU calls do nothing if they are handed a failed status, so it is reset before each new
    // attempt.
    status = U_ZERO_ERROR;
    std::shared_ptr<icu::DateFormat> format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        format = std::make_shared<icu::SimpleDateFormat>(icuText(skeleton), icu::Locale::getRoot(), status);
    }
    _formatters.insert(key, format);
    return *format;
}

icu::DateFormat &PanelModel::timeFormatter() {
    const QString key = QStringLiteral("time");
    if (auto it = _formatters.constFind(key); it != _formatters.cend()) return **it;
    std::shared_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale(_lang)));
    // If the locale offers no short time style, a plain 24-hour pattern takes its place, so a
    // format is there to return.
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString(u"HH:mm"), icu::Locale::getRoot(), status);
    }
    _formatters.insert(key, format);
    return *format;
}

// ---------------------------------------------------------------- reminders

void PanelModel::setReminders(const QVariantMap &payload) {
    const QVariant studyValue = payload.value(QStringLiteral("study"));
    bool changed = false;
    // While a change made here still waits to be sent, the pushed study values are ignored; they
    // are older and would flip the switch or time back under the user's hand.
    if (studyValue.typeId() == QMetaType::QVariantMap && !_studyWork) {
        const QVariantMap s = studyValue.toMap();
        const PanelStudyReminder pushed{args::boolean(s, QStringLiteral("enabled")).value_or(false),
                                        int(args::integer(s, QStringLiteral("hour")).value_or(10)),
                                        int(args::integer(s, QStringLiteral("minute")).value_or(30))};
        changed |= assign(_study, pushed);
    }
    QList<PanelReminder> rows;
    for (const QVariant &item : mapsIn(payload.value(QStringLiteral("items"))))
        if (auto r = PanelReminder::fromMap(item)) rows << *r;
    changed |= assign(_reminders, rows);
    changed |= assign(_permission,
                      args::text(payload, QStringLiteral("permission")).value_or(QStringLiteral("notDetermined")));
    changed |= assign(_maxReminders, args::integer(payload, QStringLiteral("max")).value_or(20));
    if (changed) Q_EMIT remindersChanged();
}

void PanelModel::setStudyEnabled(bool enabled) {
    if (assign(_study.enabled, enabled)) Q_EMIT remindersChanged();
    // Sent with no delay, even if the value is the same. It replaces a time change that is still
    // waiting, but that isn't lost, as sendStudy reads both switch and time when it fires.
    sendStudy(0);
}

void PanelModel::setReminderDraft(const std::optional<PanelReminderDraft> &draft) {
    if (assign(_reminderDraft, draft)) Q_EMIT remindersChanged();
}
void PanelModel::setReminderError(const std::optional<QString> &text) {
    if (assign(_reminderError, text)) Q_EMIT remindersChanged();
}

// Proposes the next full hour, held within today: at 14:35 it is 15:00, at 23:10 it is 23:00.
// Weekday and day of the month come from today, so a switch to weekly or monthly has a value
// ready. The day stops at 28, which each month has.
void PanelModel::newReminder() {
    const QDateTime now = localNow();
    const QDate today = now.date();
    const int hour = now.isValid() ? now.time().hour() : 8;
    _reminderError.reset();
    _reminderDraft = PanelReminderDraft{std::nullopt,
                                        QString(),
                                        QStringLiteral("daily"),
                                        std::min(hour + 1, 23),
                                        0,
                                        today.isValid() ? today.dayOfWeek() : 1,
                                        today.isValid() ? std::min(today.day(), 28) : 1};
    Q_EMIT remindersChanged();
}

// Fills the draft from the reminder. A weekday or day it doesn't have is taken from today, in case
// the frequency is changed in the editor.
void PanelModel::edit(const PanelReminder &reminder) {
    const QDate today = localNow().date();
    _reminderError.reset();
    _reminderDraft = PanelReminderDraft{reminder.id,
                                        reminder.text,
                                        reminder.freq,
                                        int(reminder.hour),
                                        int(reminder.minute),
                                        reminder.weekday ? int(*reminder.weekday) : today.dayOfWeek(),
                                        reminder.day ? int(*reminder.day) : std::min(today.day(), 28)};
    Q_EMIT remindersChanged();
}

bool PanelModel::draftTextValid() const {
    if (!_reminderDraft) return false;
    const QString text = trimmedText(_reminderDraft->text);
    // Counts code points and not UTF-16 units, so an emoji stored as a surrogate pair counts as
    // one of the 100.
    return !text.isEmpty() && text.toUcs4().size() <= 100;
}

void PanelModel::saveDraft() {
    if (!_reminderDraft || !draftTextValid() || _savingDraft) return;
    const PanelReminderDraft draft = *_reminderDraft;
    QVariantMap arguments{{QStringLiteral("text"), trimmedText(draft.text)},
                          {QStringLiteral("freq"), draft.freq},
                          {QStringLiteral("hour"), draft.hour},
                          {QStringLiteral("minute"), draft.minute}};
    if (draft.id) arguments.insert(QStringLiteral("id"), *draft.id);
    // Weekday and day are sent just with the frequency that uses them, although the draft holds
    // both.
    if (draft.freq == QLatin1String("weekly")) arguments.insert(QStringLiteral("weekday"), draft.weekday);
    if (draft.freq == QLatin1String("monthly")) arguments.insert(QStringLiteral("day"), draft.day);
    _savingDraft = true;
    _reminderError.reset();
    Q_EMIT remindersChanged();
    const std::optional<QString> savedId = draft.id;
    sendGuarded(QStringLiteral("reminderSave"), arguments, [this, savedId](Reply reply) {
        _savingDraft = false;
        if (refused(reply)) {
            _reminderError = messageOf(reply);
        } else if (_reminderDraft && _reminderDraft->id == savedId) {
            // Closed only if the draft still open is the one that was saved; one opened meanwhile
            // for another reminder stays. A refused save keeps the draft, so the text can be
            // corrected.
            _reminderDraft.reset();
        }
        Q_EMIT remindersChanged();
    });
}

// Sends the wish and leaves the listed reminder as it is; the row changes with the next push.
void PanelModel::toggleReminder(const PanelReminder &reminder, bool enabled) {
    setReminderError(std::nullopt);
    sendGuarded(QStringLiteral("reminderToggle"),
                {{QStringLiteral("id"), reminder.id}, {QStringLiteral("enabled"), enabled}}, [this](Reply reply) {
                    if (const auto text = refusal(reply)) setReminderError(text);
                });
}

void PanelModel::deleteReminder(const PanelReminder &reminder) {
    const QString id = reminder.id;
    // An open editor for this reminder closes at once, so it can't be saved after the deletion.
    if (_reminderDraft && _reminderDraft->id == id) setReminderDraft(std::nullopt);
    sendGuarded(QStringLiteral("reminderDelete"), {{QStringLiteral("id"), id}}, [this, id](Reply reply) {
        if (refused(reply)) return;
        showUndo({PanelUndo::Kind::reminderDeleted, id, label(QStringLiteral("reminderDeleted"))});
    });
}

void PanelModel::undoReminder() {
    cancelUndo(PanelTab::reminders);
    const std::optional<PanelUndo> record = std::exchange(_reminderUndo, std::nullopt);
    if (!record) return;
    Q_EMIT undoChanged();
    sendGuarded(QStringLiteral("reminderUndo"), {{QStringLiteral("id"), record->id}}, [this](Reply reply) {
        if (refused(reply)) setReminderError(messageOf(reply));
    });
}

// Shows the picked time at once but sends it after kStudyDebounceMs, so turning through several
// values ends in one request. An invalid pick keeps the old time.
void PanelModel::setStudyTime(const QDateTime &picked) {
    if (picked.isValid()) {
        const QTime time = picked.toLocalTime().time();
        PanelStudyReminder study = _study;
        study.hour = time.hour();
        study.minute = time.minute();
        if (assign(_study, study)) Q_EMIT remindersChanged();
    }
    sendStudy(kStudyDebounceMs);
}

void PanelModel::sendStudy(qint64 afterMs) {
    // A new call takes the place of the waiting one, which restarts the delay.
    if (_studyWork) _clock.cancel(_studyWork);
    QPointer<PanelModel> self = this;
    _studyWork = _clock.callLater(afterMs, [self] {
        if (!self) return;
        self->_studyWork = 0;
        // Read when the delay is over, not when it was scheduled, so the last switch position and
        // time are the ones sent.
        const PanelStudyReminder study = self->_study;
        self->setReminderError(std::nullopt);
        self->sendGuarded(QStringLiteral("studyReminderSet"),
                          {{QStringLiteral("enabled"), study.enabled},
                           {QStringLiteral("hour"), study.hour},
                           {QStringLiteral("minute"), study.minute}},
                          [raw = self.data()](Reply reply) {
                              // The raw pointer may be used here because sendGuarded has checked
                              // that the model exists before it runs the handler.
                              if (!refused(reply)) return;
                              // A refusal turns the switch off on screen, whatever was asked for,
                              // and shows the message of the reply.
                              raw->_study.enabled = false;
                              raw->_reminderError = messageOf(reply);
                              Q_EMIT raw->remindersChanged();
                          });
    });
}

QDateTime PanelModel::studyTime() const {
    return date(_clock.nowMs(), _study.hour, _study.minute);
}

// Gives today at the hour and minute in local time, or the present moment if that can't be formed.
QDateTime PanelModel::date(qint64 nowMs, int hour, int minute) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const QDateTime at(now.date(), QTime(hour, minute));
    return at.isValid() ? at : now;
}

QString PanelModel::timeText(int hour, int minute) const {
    icu::UnicodeString out;
    // ICU formats a moment and not a bare hour and minute, so today's date is put in; the short
    // time style doesn't show it.
    const_cast<PanelModel *>(this)->timeFormatter().format(udate(date(_clock.nowMs(), hour, minute)), out);
    return panelText(out);
}

QString PanelModel::summary(const PanelReminder &reminder) const {
    const QString time = timeText(int(reminder.hour), int(reminder.minute));
    QString text;
    if (reminder.freq == QLatin1String("weekly")) {
        // Falls back to weekday 1, Monday, if a weekly reminder has none; a monthly one falls back
        // to day 1.
        text = label(QStringLiteral("everyWeek"))
                   .replace(QStringLiteral("{weekday}"), weekdayName(int(reminder.weekday.value_or(1))));
    } else if (reminder.freq == QLatin1String("monthly")) {
        text = label(QStringLiteral("everyMonth"))
                   .replace(QStringLiteral("{day}"), QString::number(reminder.day.value_or(1)));
    } else {
        // Any frequency other than weekly or monthly reads as daily.
        text = label(QStringLiteral("everyDay"));
    }
    return text.replace(QStringLiteral("{time}"), time);
}

namespace {
// Maps days counted from Monday as 1 to ICU's order, where Sunday is 1: 7 gives 7 % 7 + 1 = 1,
// Sunday, and 1 gives 2, Monday. The double modulo keeps negative numbers in range too. On an ICU
// failure the number itself is returned as text.
QString weekdaySymbol(const QString &lang, int weekday, icu::DateFormatSymbols::DtWidthType width) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(lang), status);
    if (U_FAILURE(status)) return QString::number(weekday);
    int32_t count = 0;
    const icu::UnicodeString *names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, width);
    // ICU's list has an empty first entry, then Sunday … Saturday.
    const int index = ((weekday % 7) + 7) % 7 + 1;
    if (!names || index >= count) return QString::number(weekday);
    // The names belong to the local symbols object, so the text is copied out before that goes
    // away.
    return panelText(names[index]);
}
}  // namespace

QString PanelModel::weekdayName(int weekday) const {
    return weekdaySymbol(_lang, weekday, icu::DateFormatSymbols::WIDE);
}

QString PanelModel::shortWeekday(int weekday) const {
    return weekdaySymbol(_lang, weekday, icu::DateFormatSymbols::ABBREVIATED);
}

QList<int> PanelModel::weekdayOrder(Qt::DayOfWeek first) {
    QList<int> out;
    for (int i = 0; i < 7; ++i) {
        // Counts on from the first day and wraps after 7: a week starting on Sunday (7) gives 7,
        // 1, 2, 3, 4, 5, 6.
        const int n = (int(first) - 1 + i) % 7 + 1;
        out << n;
    }
    return out;
}

QList<int> PanelModel::weekdayOrder() const {
    // The first day of the week follows the system's region, not the language of the labels.
    return weekdayOrder(QLocale::system().firstDayOfWeek());
}

QString PanelModel::limitText() const {
    return filled(QStringLiteral("reminderLimit"), QStringLiteral("count"), QString::number(_maxReminders));
}

void PanelModel::openNotificationSettings() {
    onOpenNotificationSettings();
}

}  // namespace quillory::runner
