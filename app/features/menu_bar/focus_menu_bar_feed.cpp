/*
 * Turns the focus controller's timers and labels into the menu bar's message types and wires the
 * two sides together. Once bound, a change signal makes the list builders read the whole
 * controller again and hand a fresh snapshot to the service. In the other direction a button press
 * arrives as an action with a timer id and becomes a call on the controller. The builders keep no
 * state; the one thing remembered is a dynamic property on the controller that marks it as bound.
 */
#include "features/menu_bar/focus_menu_bar_feed.h"

#include <QPointer>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_alerts.h"
#include "features/focus/focus_engine.h"
#include "features/menu_bar/menu_bar.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Marks a controller already bound, so that a second bind adds no listener.
constexpr const char *kBound = "quilloryMenuBarBound";

}  // namespace

// ---- The bar's side of the focus controller -------------------------------

void bindFocusToMenuBar(FocusProvider &focus, MenuBarService &service) {
    // The mark sits on the controller, so binding the same controller to a second service also
    // stops here.
    if (focus.property(kBound).toBool()) return;
    focus.setProperty(kBound, true);
    // The callbacks may outlive either object, so they hold guarded pointers that turn null when
    // it is destroyed.
    QPointer<FocusProvider> self = &focus;
    QPointer<MenuBarService> bar = &service;
    service.setOnTimerAction([self](MenuBarTimerAction action, QString id) {
        if (!self || self->disposed()) return;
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
    QObject::connect(&focus, &FocusProvider::menuBarChanged, &service, [self, bar] {
        if (self && bar && !self->disposed()) bar->setTimers(focusMenuBarTimers(*self), focusMenuBarLabels(*self));
    });
    QObject::connect(&focus, &FocusProvider::menuBarCleared, &service, [bar] {
        // Labels default to an empty list here, which gives the same payload as the service's
        // initial state.
        if (bar) bar->setTimers({});
    });
    service.ensureHandler();
    // Runs after both connections are made, so that signals raised by this refresh already reach
    // the bar.
    focus.refreshMenuBar();
}

QString focusMenuLabel(const FocusProvider &focus, const FocusTimer &timer) {
    QString out = focusTimerTitle(timer);
    const QString dot = QStringLiteral(" \u00b7 ");
    if (timer.kind == FocusKind::pomodoro) out += dot + focus.alertTexts().phaseName(timer.phase);
    if (const auto label = focus.labelById(timer.runLabelUgid)) out += dot + label->name;
    return out;
}

QList<MenuBarTimer> focusMenuBarTimers(const FocusProvider &focus) {
    QList<MenuBarTimer> out;
    // The clock itself, not the views' last tick, which stands still while
    // no view is attached.
    const qint64 now = focus.clockNowMs();
    for (const FocusTimer &t : focus.cache().timers) {
        MenuBarTimer m;
        const bool stopwatch = t.kind == FocusKind::stopwatch;
        const bool pomodoro = t.kind == FocusKind::pomodoro;
        m.id = t.timerUgid;
        m.label = focusMenuLabel(focus, t);
        m.mode = stopwatch ? MenuBarTimerMode::stopwatch : MenuBarTimerMode::countdown;
        m.running = t.state == FocusState::running;
        // A running timer is sent as a fixed moment, so its payload stays the same from one second
        // to the next. With a start at 1,000,000 ms, 5,000 ms paused and 1,500 s planned, a
        // stopwatch gets 1,005,000 and a countdown its end, 2,505,000.
        if (m.running && t.phaseStartedAtMs) {
            const qint64 base = *t.phaseStartedAtMs + t.phasePausedTotalMs;
            m.anchorEpochMs = stopwatch ? base : base + t.phasePlannedSeconds * 1000;
        }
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
            // An idle timer shows the configured length of its phase; outside pomodoro the phase
            // is ignored and the focus length counts.
            const qint64 seconds = !pomodoro                           ? t.focusSeconds
                                   : t.phase == FocusPhase::focus      ? t.focusSeconds
                                   : t.phase == FocusPhase::shortBreak ? t.shortBreakSeconds
                                                                       : t.longBreakSeconds;
            m.totalMs = seconds * 1000;
        } else {
            m.totalMs = t.phasePlannedSeconds * 1000;
        }
        if (pomodoro) {
            m.phase = focus.alertTexts().phaseName(t.phase);
            // At least 1, since the next line divides by it. With 4 rounds, round 5 wraps to 1;
            // round 0 gives 4, because adding the count again turns the negative remainder -1 into
            // 3.
            const qint64 rounds = std::max<qint64>(1, t.roundsBeforeLongBreak);
            m.round = ((t.round - 1) % rounds + rounds) % rounds + 1;
            m.rounds = t.roundsBeforeLongBreak;
            m.phaseKey = t.phase == FocusPhase::focus        ? QStringLiteral("focus")
                         : t.phase == FocusPhase::shortBreak ? QStringLiteral("shortBreak")
                                                             : QStringLiteral("longBreak");
        }
        // Taken from the focus length even while a pomodoro is on a break.
        m.focusMinutes = stopwatch ? 0 : t.focusSeconds / 60;
        if (const auto label = focus.labelById(t.runLabelUgid)) {
            m.tagId = label->labelUgid;
            m.tagName = label->name;
            m.tagColor = label->color;
        }
        if (const auto known = focus.task(t.runTodoUgid)) {
            m.taskId = known->todoUgid;
            m.taskTitle = known->title;
        }
        m.usedAtMs = t.clientUpdatedAtMs;
        out << m;
    }
    return out;
}

QList<MenuBarLabel> focusMenuBarLabels(const FocusProvider &focus) {
    QList<MenuBarLabel> out;
    for (const FocusLabel &l : focus.sortedLabels()) {
        // Checked before adding, so the list stops at exactly the limit and keeps the first labels
        // in sorted order.
        if (out.size() >= FocusProvider::kMaxLabels) break;
        out << MenuBarLabel{l.labelUgid, l.name, l.color};
    }
    return out;
}

}  // namespace quillory
