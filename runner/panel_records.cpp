/*
 * Turns loosely typed maps into the panel's records and translates between tabs and their names.
 * Each fromMap follows one path: the value is read as a map, an entry without a text id is refused
 * as a whole, and other missing members fall back to a default or stay empty. The functions keep
 * no state, so they can be called in any order.
 */
#include "panel_records.h"

#include "channels/channel_args.h"

namespace quillory::runner {

QString tabName(PanelTab tab) {
    switch (tab) {
        case PanelTab::tasks:
            return QStringLiteral("tasks");
        case PanelTab::reminders:
            return QStringLiteral("reminders");
        case PanelTab::timers:
            // No return here: timers shares the last line with any value outside the enum, so a
            // name comes back whatever is passed.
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

std::optional<PanelTask> PanelTask::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    PanelTask t;
    t.id = *id;
    t.title = args::text(m, QStringLiteral("title")).value_or(QString());
    t.priority = args::integer(m, QStringLiteral("priority")).value_or(0);
    // Both due members stay empty when absent, so "due in 0 days" can be told from "no due date".
    t.dueDate = args::text(m, QStringLiteral("dueDate"));
    t.dueDays = args::integer(m, QStringLiteral("dueDays"));
    t.overdue = args::boolean(m, QStringLiteral("overdue")).value_or(false);
    return t;
}

std::optional<PanelTaskList> PanelTaskList::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    // The braces fill by position: id, name and count must keep the order of the struct's members.
    return PanelTaskList{*id, args::text(m, QStringLiteral("name")).value_or(QString()),
                         args::integer(m, QStringLiteral("count")).value_or(0)};
}

std::optional<PanelReminder> PanelReminder::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    PanelReminder r;
    r.id = *id;
    r.text = args::text(m, QStringLiteral("text")).value_or(QString());
    // These fallbacks repeat the header's initial values, so change both together. A map with just
    // an id becomes a daily reminder at 9:00, enabled, with no weekday or day.
    r.freq = args::text(m, QStringLiteral("freq")).value_or(QStringLiteral("daily"));
    r.hour = args::integer(m, QStringLiteral("hour")).value_or(9);
    r.minute = args::integer(m, QStringLiteral("minute")).value_or(0);
    r.weekday = args::integer(m, QStringLiteral("weekday"));
    r.day = args::integer(m, QStringLiteral("day"));
    r.enabled = args::boolean(m, QStringLiteral("enabled")).value_or(true);
    return r;
}

}  // namespace quillory::runner
