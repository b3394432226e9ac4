/*
 * Turns a timer record into the names and the action the panel shows for it, with the model
 * supplying the labels. Nothing is stored, so a result holds only for the state passed in and has
 * to be asked for again after a push.
 */
#include "panel/timers/timer_entry.h"

#include "panel/panel_model.h"

namespace quillory::runner {

QString kindKey(const MenuBarTimer &timer) {
    switch (timer.kind) {
        case MenuBarTimerKind::pomodoro:
            return QStringLiteral("pomodoro");
        case MenuBarTimerKind::countdown:
            return QStringLiteral("countdown");
        // A stopwatch leaves the switch, so the last return also covers a value outside the enum;
        // `of` does the same with `paused`.
        case MenuBarTimerKind::stopwatch:
            break;
    }
    return QStringLiteral("stopwatch");
}

QString stateName(const MenuBarTimer &timer) {
    return menuBarTimerStateName(timer.state);
}

QString timerName(const PanelModel &model, const MenuBarTimer &timer) {
    return timer.name.isEmpty() ? model.label(kindKey(timer)) : timer.name;
}

TimerPrimary TimerPrimary::of(const PanelModel &model, const MenuBarTimer &timer) {
    switch (timer.state) {
        case MenuBarTimerState::running:
            return {model.label(QStringLiteral("pause")), QStringLiteral("pause.fill"), MenuBarActionKind::timerPause};
        case MenuBarTimerState::idle:
            return {model.label(QStringLiteral("start")), QStringLiteral("play.fill"), MenuBarActionKind::timerStart};
        case MenuBarTimerState::paused:
            break;
    }
    return {model.label(QStringLiteral("resume")), QStringLiteral("play.fill"), MenuBarActionKind::timerResume};
}

}  // namespace quillory::runner
