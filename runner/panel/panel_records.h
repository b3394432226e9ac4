#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "channels/menu_bar_messages.h"

namespace quillory::runner {

enum class PanelTab { timers, tasks, reminders };

QString tabName(PanelTab tab);
// Exact match of the three names only.
std::optional<PanelTab> tabFromName(const QString &name);

// The record behind an undo toast; each kind lives in one tab's slot.
struct PanelUndo {
    enum class Kind { taskCompleted, taskDeleted, timerDeleted, reminderDeleted };
    Kind kind = Kind::taskCompleted;
    QString id;
    QString text;

    static PanelTab tabOf(Kind kind);
    bool operator==(const PanelUndo &) const = default;
};

struct PanelTimerDraft {
    std::optional<QString> id;  // none: a new timer
    QString kind;
    QString name;
    int minutes = 25;
    QString customText;  // the typed length; blank: the preset counts

    bool operator==(const PanelTimerDraft &) const = default;
};

struct PanelFocusConfirm {
    QString taskId;
    QString timerId;
    bool operator==(const PanelFocusConfirm &) const = default;
};

struct PanelReminderDraft {
    std::optional<QString> id;
    QString text;
    QString freq = QStringLiteral("daily");
    int hour = 9;
    int minute = 0;
    int weekday = 1;
    int day = 1;
    bool operator==(const PanelReminderDraft &) const = default;
};

}  // namespace quillory::runner
