/*
 * Turns tabs into their names and back, and finds the tab that owns an undo kind. An unknown name
 * gives no tab instead of a default. Both switches break on their last case, so the return below
 * serves it and every path yields a value.
 */
#include "panel/panel_records.h"

namespace quillory::runner {

QString tabName(PanelTab tab) {
    switch (tab) {
        case PanelTab::tasks:
            return QStringLiteral("tasks");
        case PanelTab::reminders:
            return QStringLiteral("reminders");
        case PanelTab::timers:
            break;
    }
    return QStringLiteral("timers");
}

std::optional<PanelTab> tabFromName(const QString &name) {
    if (name == QLatin1String("timers")) return PanelTab::timers;
    if (name == QLatin1String("tasks")) return PanelTab::tasks;
    if (name == QLatin1String("reminders")) return PanelTab::reminders;
    return std::nullopt;
}

PanelTab PanelUndo::tabOf(Kind kind) {
    switch (kind) {
        case Kind::timerDeleted:
            return PanelTab::timers;
        case Kind::reminderDeleted:
            return PanelTab::reminders;
        case Kind::taskCompleted:
        case Kind::taskDeleted:
            break;
    }
    return PanelTab::tasks;
}

}  // namespace quillory::runner
