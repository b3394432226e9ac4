/*
 * Keeps the state behind a list of timers and labels: the pushed records, the open question or
 * editor, the requests in flight and the wake-up that moves the shown times. apply() replaces the
 * records and drops state tied to ids that are gone, while user actions change local state, emit
 * timersChanged and send a request through the model. A reply clears the in-flight mark and may
 * leave an error text, an undo record or a recent id; the records themselves change through
 * apply() and clearPushed(). The time texts read the model's _now, which the ticker moves forward.
 * Row state is held by id rather than by pointer, because a push replaces the whole list.
 */
#include "panel/timers/panel_timers.h"

#include <QPointer>
#include <QStringList>
#include <cmath>

#include "menu_bar_controller.h"
#include "panel/panel_model.h"
#include "panel/panel_support.h"
#include "utils/clock.h"

namespace quillory::runner {

using panel::assign;
using panel::kDot;
using Reply = PanelModel::Reply;

namespace {

// Kinds other than countdown get 25, including stopwatch, whose length the editor doesn't let the
// user change.
int defaultMinutes(const QString &kind) {
    return kind == QLatin1String("countdown") ? 10 : 25;
}

}  // namespace

PanelTimers::PanelTimers(PanelModel &model) : _model(model), _clock(model._clock) {}

// The pending wake-up captures this, and its QPointer watches only the model, so it has to be
// cancelled before the object goes.
PanelTimers::~PanelTimers() {
    stopTicker();
}

// The pointer leads into _timers and is good only until the next push or clearPushed(), so use it
// at once or copy the record.
const MenuBarTimer *PanelTimers::pushedTimer(const QString &id) const {
    for (const MenuBarTimer &t : _timers)
        if (t.id == id) return &t;
    return nullptr;
}

// Takes one push and reports whether anything changed, without emitting; the signal is left to the
// caller. The records are stored first, then state that refers to timers or labels missing from
// the push is dropped.
bool PanelTimers::apply(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
                        const QList<MenuBarLabel> &labels) {
    bool changed = assign(_timers, timers);
    changed |= assign(_focusLabels, labels);
    changed |= assign(_shownId, shownId);
    QSet<QString> ids;
    for (const MenuBarTimer &t : timers) ids.insert(t.id);
    // A timer that left the push loses its busy mark here. Its late reply then finds nothing to
    // remove and emits no signal.
    QSet<QString> busy;
    for (const QString &id : std::as_const(_busy))
        if (ids.contains(id)) busy.insert(id);
    changed |= assign(_busy, busy);
    // A draft for a new timer has no id, so it survives every push; a draft that edits a timer
    // goes with that timer.
    if (_timerDraft && _timerDraft->id && !ids.contains(*_timerDraft->id)) changed |= assign(_timerDraft, {});
    if (_confirmDeleteTimerId && !ids.contains(*_confirmDeleteTimerId)) changed |= assign(_confirmDeleteTimerId, {});
    // The question about deleting a label goes together with the picker when the picker's timer is
    // gone.
    if (_labelPickTimerId && !ids.contains(*_labelPickTimerId)) {
        _labelPickTimerId.reset();
        _confirmDeleteLabelId.reset();
        changed = true;
    }
    // The timer may still be there while the label was removed, so the label question is checked
    // against the new labels separately.
    if (_confirmDeleteLabelId) {
        bool found = false;
        for (const MenuBarLabel &l : labels) found |= l.id == *_confirmDeleteLabelId;
        if (!found) changed |= assign(_confirmDeleteLabelId, {});
    }
    return changed;
}

// Leaves the editor's draft alone, and clears the error line only when asked to. Like apply(), it
// returns the change instead of emitting it.
bool PanelTimers::closeQuestions(bool withError) {
    bool changed = assign(_confirmDeleteTimerId, std::optional<QString>());
    changed |= assign(_labelPickTimerId, std::optional<QString>());
    changed |= assign(_confirmDeleteLabelId, std::optional<QString>());
    if (withError) changed |= assign(_timerError, std::optional<QString>());
    return changed;
}

// Closes one layer per call, the label question before the picker. With both open, the first call
// leaves the picker up and the second closes it. False means that nothing was open; an error line
// by itself doesn't count.
bool PanelTimers::handleEscape() {
    if (_confirmDeleteLabelId) {
        setConfirmDeleteLabelId(std::nullopt);
    } else if (_labelPickTimerId) {
        _labelPickTimerId.reset();
        _confirmDeleteLabelId.reset();
        Q_EMIT _model.timersChanged();
    } else if (_confirmDeleteTimerId) {
        setConfirmDeleteTimerId(std::nullopt);
    } else if (_timerDraft) {
        _timerDraft.reset();
        _timerError.reset();
        Q_EMIT _model.timersChanged();
    } else {
        return false;
    }
    return true;
}

// Forgets what the user had open, and resets both in-flight flags so that a quick start or a save
// can be sent again. The busy rows stay, since they belong to the pushed timers and are freed by
// their replies, by apply() or by clearPushed().
void PanelTimers::clearAccount() {
    _timerError.reset();
    _timerDraft.reset();
    _savingTimerDraft = false;
    _confirmDeleteTimerId.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _quickBusy = false;
    _showAllIdle = false;
    _recentTimerId.reset();
}

void PanelTimers::clearPushed() {
    _timers.clear();
    _focusLabels.clear();
    _shownId.reset();
    _busy.clear();
}

// This setter and those below emit only on a real change, so setting the same value again causes
// no refresh. They don't close the other questions, unlike newTimer(), editTimer() and
// openLabelPicker().
void PanelTimers::setTimerDraft(const std::optional<PanelTimerDraft> &draft) {
    if (assign(_timerDraft, draft)) Q_EMIT _model.timersChanged();
}
void PanelTimers::setConfirmDeleteTimerId(const std::optional<QString> &id) {
    if (assign(_confirmDeleteTimerId, id)) Q_EMIT _model.timersChanged();
}
void PanelTimers::setLabelPickTimerId(const std::optional<QString> &id) {
    if (assign(_labelPickTimerId, id)) Q_EMIT _model.timersChanged();
}
void PanelTimers::setConfirmDeleteLabelId(const std::optional<QString> &id) {
    if (assign(_confirmDeleteLabelId, id)) Q_EMIT _model.timersChanged();
}
void PanelTimers::setShowAllIdle(bool all) {
    if (assign(_showAllIdle, all)) Q_EMIT _model.timersChanged();
}
void PanelTimers::setTimerError(const std::optional<QString> &text) {
    if (assign(_timerError, text)) Q_EMIT _model.timersChanged();
}

// The row questions one at a time: opening one closes the others.
void PanelTimers::clearRowQuestions() {
    // No signal from here: the callers set the draft next and then emit once for both changes.
    _confirmDeleteTimerId.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _timerError.reset();
}

// Running timers come first, then those neither running nor idle, then the idle ones. Within each
// group the pushed order is kept.
QList<MenuBarTimer> PanelTimers::sortedTimers() const {
    QList<MenuBarTimer> running, other, idle;
    for (const MenuBarTimer &t : _timers) (isRunning(t) ? running : isIdle(t) ? idle : other) << t;
    return running + other + idle;
}

// Shortens the idle part to five rows unless all are asked for. With 2 running and 8 idle timers,
// where the seventh idle one is the recent one, the list has 2 + 5 + 1 = 8 rows and
// moreTimersLabel() counts 2.
QList<MenuBarTimer> PanelTimers::listedTimers() const {
    const QList<MenuBarTimer> sorted = sortedTimers();
    if (_showAllIdle) return sorted;
    QList<MenuBarTimer> out;
    int idle = 0;
    for (const MenuBarTimer &t : sorted) {
        // The timer being edited and the recent one are tested before the counter moves, so they
        // stay visible without using up one of the five places. A new draft's empty id matches no
        // timer.
        if (!isIdle(t) || (_timerDraft && _timerDraft->id == t.id) || _recentTimerId == t.id) {
            out << t;
        } else if (++idle <= 5) {
            out << t;
        }
    }
    return out;
}

QString PanelTimers::moreTimersLabel() const {
    return panel::filled(_model.label(QStringLiteral("moreTasks")), QStringLiteral("count"),
                         QString::number(_timers.size() - listedTimers().size()));
}

// Paused timers count as active too; only idle ones are left out.
int PanelTimers::activeCount() const {
    int n = 0;
    for (const MenuBarTimer &t : _timers) n += !isIdle(t);
    return n;
}

// Uses the model's _now rather than reading the clock, so rows drawn together agree on the moment.
// The lower bound keeps a time that has run past its end from showing as negative.
QString PanelTimers::timeText(const MenuBarTimer &timer) const {
    return MenuBarController::format(std::max(0.0, timeAt(timer, double(_model._now))), countsDown(timer));
}

// Empty for a running timer that is not a pomodoro. A pomodoro shows its phase, followed by
// round/rounds such as 2/4 when there is at least one round in total.
std::optional<QString> PanelTimers::subtitle(const MenuBarTimer &timer) const {
    QStringList parts;
    if (timer.kind == MenuBarTimerKind::pomodoro && !timer.phase.isEmpty())
        parts << (timer.rounds >= 1
                      ? timer.phase + kDot + QString::number(timer.round) + u'/' + QString::number(timer.rounds)
                      : timer.phase);
    if (!isIdle(timer) && !isRunning(timer)) parts << _model.label(QStringLiteral("paused"));
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(kDot);
}

QString PanelTimers::status(const MenuBarTimer &timer) const {
    const QString kindText = _model.label(menuBarTimerKindName(timer.kind));
    const auto minutesText = [this](qint64 n) {
        return panel::filled(_model.label(QStringLiteral("minutes")), QStringLiteral("minutes"), QString::number(n));
    };
    if (isIdle(timer)) {
        // An idle pomodoro waiting at a phase other than focus shows that phase and its own length
        // instead of the focus length. The length is rounded to whole minutes: 270000 ms is 4.5
        // and shows as 5.
        if (timer.kind == MenuBarTimerKind::pomodoro && !timer.phaseKey.isEmpty() &&
            timer.phaseKey != QLatin1String("focus") && !timer.phase.isEmpty() && timer.totalMs > 0)
            return timer.phase + kDot + minutesText(qint64(std::round(double(timer.totalMs) / 60000.0)));
        if (timer.kind != MenuBarTimerKind::stopwatch && timer.focusMinutes > 0)
            return minutesText(timer.focusMinutes) + kDot + kindText;
        return kindText;
    }
    const std::optional<QString> sub = subtitle(timer);
    if (!sub) return kindText;
    // A pomodoro's subtitle stands without the kind; a paused timer of another kind gets the kind
    // added after it.
    if (timer.kind == MenuBarTimerKind::pomodoro) return *sub;
    return *sub + kDot + kindText;
}

void PanelTimers::stopTicker() {
    // Zero means that no wake-up is pending. The id is zeroed as it is handed over, so a second
    // call does nothing.
    if (_ticker) _clock.cancel(std::exchange(_ticker, 0));
}

// Plans a single wake-up that plans the next one itself. Call it again after a change to the
// timers, the visibility or the menu tracking, because those decide whether it should run.
void PanelTimers::updateTicker() {
    const MenuBarTimer *pick = nullptr;
    for (const MenuBarTimer &t : _timers) {
        if (!isRunning(t)) continue;
        // The first running timer sets the pace unless the shown timer is running too, in which
        // case that one wins and is not replaced again.
        if (!pick || (_shownId && t.id == *_shownId && pick->id != *_shownId)) pick = &t;
    }
    if (!(_model._visible && pick && !_model._menuTracking)) {
        stopTicker();
        return;
    }
    // A pending wake-up keeps its delay; the timer is picked afresh when it fires.
    if (_ticker) return;
    const double next = msToNextChange(*pick, double(_clock.nowMs()));
    // Rounding up and adding 10 ms puts the wake-up after the change, not just before it: 240.3 ms
    // becomes 251. With no finite next change it comes after 1010 ms.
    const qint64 delay = std::isfinite(next) ? qint64(std::ceil(next)) + 10 : 1010;
    QPointer<PanelModel> self = &_model;
    _ticker = _clock.callLater(delay, [self, this] {
        if (!self) return;
        // Must be zeroed before updateTicker(), which would otherwise take the fired wake-up for a
        // pending one and stop the chain.
        _ticker = 0;
        self->setNow(_clock.nowMs());
        updateTicker();
    });
}

void PanelTimers::timerAction(MenuBarActionKind action, const MenuBarTimer &timer) {
    _busy.insert(timer.id);
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    QPointer<PanelModel> self = &_model;
    // Copied because the reply can arrive after a push has replaced the record that the reference
    // points to.
    const QString id = timer.id;
    // Whatever it says, and after an account change too: the row is free again.
    _model.sendBare(MenuBarItemAction{action, id}, [self, this, id](Reply) {
        if (self && _busy.remove(id)) Q_EMIT self->timersChanged();
    });
}

// Allows one quick start at a time. An unknown kind returns before any state changes, and without
// minutes the request carries no length.
void PanelTimers::quickStart(const QString &kind, std::optional<int> minutes) {
    if (_quickBusy) return;
    const std::optional<MenuBarTimerKind> timerKind = menuBarTimerKindFromName(kind);
    if (!timerKind) return;
    MenuBarQuickTimer call{*timerKind, std::nullopt};
    if (minutes) call.minutes = *minutes;
    _quickBusy = true;
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    _model.sendGuarded(call, [this](Reply reply) {
        _quickBusy = false;
        if (panel::refused(reply)) _timerError = panel::messageOf(reply);
        Q_EMIT _model.timersChanged();
    });
}

void PanelTimers::openLabelPicker(const MenuBarTimer &timer) {
    _timerDraft.reset();
    _confirmDeleteTimerId.reset();
    _timerError.reset();
    _confirmDeleteLabelId.reset();
    _labelPickTimerId = timer.id;
    Q_EMIT _model.timersChanged();
}

// Closes the picker whether or not the choice differs. An empty tagId is treated as no label, so
// choosing none for an unlabelled timer sends nothing.
void PanelTimers::pickLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId) {
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    Q_EMIT _model.timersChanged();
    const std::optional<QString> current = timer.tagId.isEmpty() ? std::nullopt : std::optional(timer.tagId);
    if (labelId != current) setTimerLabel(timer, labelId);
}

void PanelTimers::setTimerLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId) {
    _busy.insert(timer.id);
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    QPointer<PanelModel> self = &_model;
    const QString id = timer.id;
    _model.sendBare(MenuBarTimerLabel{id, labelId}, [self, this, id](Reply) {
        if (self && _busy.remove(id)) Q_EMIT self->timersChanged();
    });
}

void PanelTimers::confirmDeleteLabel() {
    if (!_confirmDeleteLabelId) return;
    // Taking the id out closes the question before the request goes, so a second confirmation
    // stops at the check above.
    const QString id = *std::exchange(_confirmDeleteLabelId, std::nullopt);
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::labelDelete, id}, [this](Reply reply) {
        if (const auto text = _model.refusal(reply)) setTimerError(text);
    });
}

// An idle timer is deleted without a question; one that is running or paused has to be confirmed
// first.
void PanelTimers::requestDeleteTimer(const MenuBarTimer &timer) {
    if (isIdle(timer)) {
        deleteTimer(timer);
        return;
    }
    _timerDraft.reset();
    _labelPickTimerId.reset();
    _confirmDeleteLabelId.reset();
    _timerError.reset();
    _confirmDeleteTimerId = timer.id;
    Q_EMIT _model.timersChanged();
}

void PanelTimers::confirmDeleteTimer() {
    const std::optional<QString> id = _confirmDeleteTimerId;
    // The timer may have left the list since the question was opened; then the question is just
    // closed and nothing is sent.
    const MenuBarTimer *timer = id ? pushedTimer(*id) : nullptr;
    if (!timer) {
        setConfirmDeleteTimerId(std::nullopt);
        return;
    }
    // Passes a copy, so deleteTimer() doesn't depend on an entry of _timers while it emits
    // signals.
    deleteTimer(MenuBarTimer(*timer));
}

void PanelTimers::deleteTimer(const MenuBarTimer &timer) {
    const QString id = timer.id;
    if (_confirmDeleteTimerId == id) _confirmDeleteTimerId.reset();
    if (_timerDraft && _timerDraft->id == id) _timerDraft.reset();
    _busy.insert(id);
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    QPointer<PanelModel> self = &_model;
    const qint64 gen = _model._accountGen;
    _model.sendBare(MenuBarItemAction{MenuBarActionKind::timerDelete, id}, [self, this, gen, id](Reply reply) {
        if (!self) return;
        // The busy mark is cleared before the account check, so the row is freed even after an
        // account change. The error and the undo offer belong to the account that asked and are
        // skipped if the generation has moved on.
        if (_busy.remove(id)) Q_EMIT self->timersChanged();
        if (self->_accountGen != gen) return;
        if (const auto text = self->refusal(reply))
            setTimerError(text);
        else
            self->showUndo({PanelUndo::Kind::timerDeleted, id, self->label(QStringLiteral("timerDeleted"))});
    });
}

void PanelTimers::undoTimer() {
    const std::optional<PanelUndo> record = _model.popUndo(PanelTab::timers);
    if (!record) return;
    setTimerError(std::nullopt);
    const QString id = record->id;
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::timerRestore, id}, [this, id](Reply reply) {
        if (const auto text = _model.refusal(reply)) {
            setTimerError(text);
        } else {
            // Marks the restored timer as recent, so listedTimers() shows it even when it falls
            // beyond the five idle rows.
            _recentTimerId = id;
            Q_EMIT _model.timersChanged();
        }
    });
}

// ---------------------------------------------------------------- the timer editor

QList<int> PanelTimers::presets(const QString &kind) {
    // editTimer() also uses these lists to tell a preset length from a custom one. Kinds without
    // presets get an empty list.
    if (kind == QLatin1String("pomodoro")) return {15, 25, 45, 60};
    if (kind == QLatin1String("countdown")) return {5, 10, 15, 30, 60};
    return {};
}

// Accepts whole minutes from 1 to 1440, written in ASCII, Arabic-Indic or Persian digits. Outer
// spaces are ignored, while a sign, a decimal point or an inner space rejects the text.
std::optional<int> PanelTimers::parseMinutes(const QString &text) {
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
    // The digit limit is checked before the conversion, so the number can't overflow. It counts
    // leading zeros: 0045 gives 45, but 00045 is rejected.
    if (digits.isEmpty() || digits.size() > 4) return std::nullopt;
    const int value = digits.toInt();
    if (value < 1 || value > 1440) return std::nullopt;
    return value;
}

void PanelTimers::newTimer() {
    clearRowQuestions();
    // An unsaved draft for a new timer is kept with what was typed; a draft that edits an existing
    // timer is replaced.
    if (!(_timerDraft && !_timerDraft->id))
        _timerDraft = PanelTimerDraft{std::nullopt, QStringLiteral("pomodoro"), QString(), 25, QString()};
    Q_EMIT _model.timersChanged();
}

void PanelTimers::editTimer(const MenuBarTimer &timer) {
    clearRowQuestions();
    const QString kind = menuBarTimerKindName(timer.kind);
    // A missing length falls back to the kind's default. The upper bound keeps the 64-bit value
    // within int.
    const int minutes =
        timer.focusMinutes < 1 ? defaultMinutes(kind) : int(std::min<qint64>(timer.focusMinutes, 1 << 30));
    // A pomodoro of 25 minutes matches a preset and leaves the custom text empty; one of 40 puts
    // 40 there.
    const QString custom = presets(kind).contains(minutes) ? QString() : QString::number(minutes);
    _timerDraft = PanelTimerDraft{timer.id, kind, timer.name, minutes, custom};
    Q_EMIT _model.timersChanged();
}

void PanelTimers::closeTimerDraft() {
    const bool changed = _timerDraft.has_value() || _timerError.has_value();
    _timerDraft.reset();
    _timerError.reset();
    if (changed) Q_EMIT _model.timersChanged();
}

// The kind can be changed only while the timer is new. Typed minutes survive the change, but a
// preset choice doesn't: 45 for a pomodoro becomes 10 for a countdown.
void PanelTimers::setTimerDraftKind(const QString &kind) {
    if (!_timerDraft || _timerDraft->id || _timerDraft->kind == kind) return;
    _timerDraft->kind = kind;
    if (panel::blankText(_timerDraft->customText)) _timerDraft->minutes = defaultMinutes(kind);
    Q_EMIT _model.timersChanged();
}

// A new timer's length is open except for a stopwatch. An existing timer must also still be in the
// list and idle.
bool PanelTimers::timerDraftLengthEditable() const {
    if (!_timerDraft || _timerDraft->kind == QLatin1String("stopwatch")) return false;
    if (!_timerDraft->id) return true;
    const MenuBarTimer *timer = pushedTimer(*_timerDraft->id);
    return timer && isIdle(*timer);
}

bool PanelTimers::timerDraftMinutesInvalid() const {
    if (!_timerDraft || panel::blankText(_timerDraft->customText)) return false;
    return !parseMinutes(_timerDraft->customText);
}

// Typed text takes precedence over the preset. Text that doesn't parse gives no value rather than
// falling back to the preset, which is what makes the draft invalid.
std::optional<int> PanelTimers::timerDraftMinutes() const {
    if (!_timerDraft) return std::nullopt;
    if (!panel::blankText(_timerDraft->customText)) return parseMinutes(_timerDraft->customText);
    return _timerDraft->minutes;
}

bool PanelTimers::timerDraftValid() const {
    if (!_timerDraft) return false;
    // With the length locked, bad minutes text doesn't block saving, because saveTimerDraft() then
    // sends no length.
    if (!timerDraftLengthEditable()) return true;
    return timerDraftMinutes().has_value();
}

void PanelTimers::saveTimerDraft(bool start) {
    if (!_timerDraft || !timerDraftValid() || _savingTimerDraft) return;
    const PanelTimerDraft draft = *_timerDraft;
    const QString name = panel::trimmedText(draft.name);
    // Zero: no length is sent (an editable length is at least 1).
    const int length = timerDraftLengthEditable() ? timerDraftMinutes().value_or(0) : 0;
    QVariantMap arguments;
    MenuBarActionKind action;
    if (draft.id) {
        const MenuBarTimer *timer = pushedTimer(*draft.id);
        MenuBarTimerUpdate update{*draft.id, std::nullopt, std::nullopt};
        // An update carries only what differs from the pushed timer, and a blank name means no
        // rename. Changing 25 to 30 minutes under the same name sends the minutes alone.
        if (timer && !name.isEmpty() && name != timer->name) update.name = name;
        if (timer && length > 0 && length != timer->focusMinutes) update.minutes = length;
        // With the timer gone or nothing changed, the editor closes without a request.
        if (!timer || (!update.name && !update.minutes)) {
            _timerDraft.reset();
            _timerError.reset();
            Q_EMIT _model.timersChanged();
            return;
        }
        arguments = update.toMap();
        action = update.action;
    } else {
        const std::optional<MenuBarTimerKind> kind = menuBarTimerKindFromName(draft.kind);
        if (!kind) return;
        // A new timer's name may be empty. Only creation passes on start; an update ignores it.
        MenuBarTimerCreate create{*kind, name, std::nullopt, start};
        if (length > 0) create.minutes = length;
        arguments = create.toMap();
        action = create.action;
    }
    _savingTimerDraft = true;
    _timerError.reset();
    Q_EMIT _model.timersChanged();
    // Remembers which draft was sent, since the user may open another one before the reply comes.
    const std::optional<QString> savedId = draft.id;
    _model.sendGuarded(action, arguments, [this, savedId](Reply reply) {
        _savingTimerDraft = false;
        if (const auto text = _model.refusal(reply)) {
            _timerError = text;
        } else {
            if (!savedId && reply)
                if (const auto id = MenuBarActionReply::fromMap(*reply).id) _recentTimerId = *id;
            // Closes the editor only if it still targets the saved timer; two empty ids match,
            // which covers a new one. After a refusal the draft stays open beside the error.
            if (_timerDraft && _timerDraft->id == savedId) _timerDraft.reset();
        }
        Q_EMIT _model.timersChanged();
    });
}

}  // namespace quillory::runner
