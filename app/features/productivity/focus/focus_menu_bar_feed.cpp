/*
 * Connects the focus timers to the menu bar in both directions. Binding installs a callback that
 * turns menu bar actions into calls on the provider, then pushes the current state once. A push
 * rebuilds the whole timer list from the cache and the label list from the sorted labels, and
 * hands both over; clearing hands over an empty timer list. Once disposed, the provider drops
 * incoming actions and sends no more timers, but it can still clear the menu bar.
 */
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/focus_alerts.h"
#include "features/productivity/focus/focus_engine.h"
#include "services/menu_bar.service.h"
#include "services/menu_bar_timer.h"
#include "utils/async.h"

namespace quillory {

// ---- The controller's side ------------------------------------------------

void FocusProvider::bindMenuBar(MenuBarService &service) {
    // The first service bound stays bound; a later call returns before it can replace the service
    // or its callback.
    if (_menuBar) return;
    _menuBar = &service;
    // The callback captures a QPointer instead of a bare this, so an action that arrives after the
    // provider is destroyed finds null and is dropped.
    QPointer<FocusProvider> self = this;
    service.setOnTimerAction([self](MenuBarTimerAction action, QString id) {
        if (!self || self->_disposed) return;
        switch (action) {
            case MenuBarTimerAction::pause:
                detach(self->pause(id), self.data(), "[Focus] menu bar pause");
                break;
            case MenuBarTimerAction::resume:
                detach(self->resume(id), self.data(), "[Focus] menu bar resume");
                break;
            case MenuBarTimerAction::stop:
                detach(self->stop(id), self.data(), "[Focus] menu bar stop");
                break;
            case MenuBarTimerAction::start:
                detach(self->start(id), self.data(), "[Focus] menu bar start");
                break;
            case MenuBarTimerAction::skip:
                detach(self->skip(id), self.data(), "[Focus] menu bar skip");
                break;
        }
    });
    service.ensureHandler();
    // Pushed once at the end, so timers already in the cache reach the menu bar without waiting
    // for a later change.
    _pushMenuBar();
}

QString FocusProvider::_menuLabel(const FocusTimer &timer) const {
    QString out = focusTimerTitle(timer);
    const QString dot = QStringLiteral(" \u00b7 ");
    if (timer.kind == FocusKind::pomodoro) out += dot + _alertTexts.phaseName(timer.phase);
    if (const auto label = labelById(timer.runLabelUgid)) out += dot + label->name;
    return out;
}

QList<MenuBarTimer> FocusProvider::menuBarTimers() const {
    QList<MenuBarTimer> out;
    // The clock itself, not the views' last tick, which stands still while
    // no view is attached.
    const qint64 now = _systemNowMs();
    for (const FocusTimer &t : _cache.timers) {
        MenuBarTimer m;
        const bool stopwatch = t.kind == FocusKind::stopwatch;
        const bool pomodoro = t.kind == FocusKind::pomodoro;
        m.id = t.timerUgid;
        m.label = _menuLabel(t);
        m.mode = stopwatch ? MenuBarTimerMode::stopwatch : MenuBarTimerMode::countdown;
        m.running = t.state == FocusState::running;
        // A running timer gets a fixed clock time: a stopwatch its start moved forward by the
        // paused time, the others their end. Started at 1,000,000 with 5,000 ms paused and 60 s
        // planned, the anchor is 1,005,000 for a stopwatch and 1,065,000 for a countdown.
        if (m.running && t.phaseStartedAtMs) {
            const qint64 base = *t.phaseStartedAtMs + t.phasePausedTotalMs;
            m.anchorEpochMs = stopwatch ? base : base + t.phasePlannedSeconds * 1000;
        }
        // A timer that stands still has no anchor and carries a fixed reading instead: elapsed
        // time for a stopwatch, remaining time for the rest.
        if (!m.running) m.frozenMs = stopwatch ? FocusEngine::elapsedMs(t, now) : FocusEngine::remainingMs(t, now);
        m.name = t.name;
        m.emoji = t.emoji.value_or(QString()).trimmed();
        m.color = t.color;
        m.kind = pomodoro ? MenuBarTimerKind::pomodoro
                          : (stopwatch ? MenuBarTimerKind::stopwatch : MenuBarTimerKind::countdown);
        m.state = t.state == FocusState::running  ? MenuBarTimerState::running
                  : t.state == FocusState::paused ? MenuBarTimerState::paused
                                                  : MenuBarTimerState::idle;
        if (stopwatch) {
            m.totalMs = 0;
        } else if (t.state == FocusState::idle) {
            // An idle timer takes its total from the configured length of its kind and phase; a
            // running or paused one uses the length planned for the phase under way.
            const qint64 seconds = !pomodoro                           ? t.focusSeconds
                                   : t.phase == FocusPhase::focus      ? t.focusSeconds
                                   : t.phase == FocusPhase::shortBreak ? t.shortBreakSeconds
                                                                       : t.longBreakSeconds;
            m.totalMs = seconds * 1000;
        } else {
            m.totalMs = t.phasePlannedSeconds * 1000;
        }
        if (pomodoro) {
            m.phase = _alertTexts.phaseName(t.phase);
            const qint64 rounds = std::max<qint64>(1, t.roundsBeforeLongBreak);
            // Wraps the running round count into 1..rounds. With 4 rounds, round 5 gives 1 and
            // round 0 gives 4; adding rounds before the second modulo keeps a negative remainder
            // out, and the minimum of 1 above prevents division by zero.
            m.round = ((t.round - 1) % rounds + rounds) % rounds + 1;
            m.rounds = t.roundsBeforeLongBreak;
            m.phaseKey = t.phase == FocusPhase::focus        ? QStringLiteral("focus")
                         : t.phase == FocusPhase::shortBreak ? QStringLiteral("shortBreak")
                                                             : QStringLiteral("longBreak");
        }
        m.focusMinutes = stopwatch ? 0 : t.focusSeconds / 60;
        if (const auto label = labelById(t.runLabelUgid)) {
            m.tagId = label->labelUgid;
            m.tagName = label->name;
            m.tagColor = label->color;
        }
        if (const auto known = task(t.runTodoUgid)) {
            m.taskId = known->todoUgid;
            m.taskTitle = known->title;
        }
        m.usedAtMs = t.clientUpdatedAtMs;
        out << m;
    }
    return out;
}

QList<MenuBarLabel> FocusProvider::menuBarLabels() const {
    QList<MenuBarLabel> out;
    for (const FocusLabel &l : _sortedLabels) {
        // Past the cap, the labels that sort last are the ones left out.
        if (out.size() >= kMaxLabels) break;
        out << MenuBarLabel{l.labelUgid, l.name, l.color};
    }
    return out;
}

void FocusProvider::_pushMenuBar() {
    // This hook runs even with no service bound or after disposal; those checks guard only the
    // service call below.
    if (_sideEffects.pushMenuBar) _sideEffects.pushMenuBar();
    if (_menuBar && !_disposed) _menuBar->setTimers(menuBarTimers(), menuBarLabels());
}

void FocusProvider::_clearMenuBar() {
    if (_sideEffects.clearMenuBar) _sideEffects.clearMenuBar();
    // Unlike the push, this does not test _disposed, so the timers can still be removed during
    // teardown.
    if (_menuBar) _menuBar->setTimers({});
}

}  // namespace quillory
