/*
 * Plain value types for the panel: records that fromMap builds from maps, drafts with ready
 * default values, and the tab each undo record belongs to. They hold their data by value and
 * compare member by member through the defaulted operator==, so a field added to a struct joins
 * its comparison by itself.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace quillory::runner {

// A new tab needs an entry in both tabName and tabFromName: without them it is named "timers" and
// reads back as timers.
enum class PanelTab { timers, tasks, reminders };

QString tabName(PanelTab tab);
// Exact match of the three names only.
std::optional<PanelTab> tabFromName(const QString &name);

// The record behind an undo toast; each kind lives in one tab's slot.
struct PanelUndo {
    // A kind that tabOf does not list lands in the tasks tab.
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

struct PanelTask {
    QString id;
    QString title;
    qint64 priority = 0;
    std::optional<QString> dueDate;
    // Empty means no count was given; 0 is a real value.
    std::optional<qint64> dueDays;
    bool overdue = false;

    // Nothing without a text "id".
    static std::optional<PanelTask> fromMap(const QVariant &value);
    bool operator==(const PanelTask &) const = default;
};

struct PanelTaskList {
    QString id;
    QString name;
    qint64 count = 0;

    static std::optional<PanelTaskList> fromMap(const QVariant &value);
    bool operator==(const PanelTaskList &) const = default;
};

struct PanelFocusConfirm {
    QString taskId;
    QString timerId;
    bool operator==(const PanelFocusConfirm &) const = default;
};

// Weekdays count 1 = Monday … 7 = Sunday.
struct PanelReminder {
    QString id;
    QString text;
    QString freq = QStringLiteral("daily");
    qint64 hour = 9;
    qint64 minute = 0;
    std::optional<qint64> weekday;
    std::optional<qint64> day;
    bool enabled = true;

    static std::optional<PanelReminder> fromMap(const QVariant &value);
    bool operator==(const PanelReminder &) const = default;
};

struct PanelReminderDraft {
    std::optional<QString> id;
    QString text;
    QString freq = QStringLiteral("daily");
    int hour = 9;
    int minute = 0;
    // Unlike the record's optional weekday and day, the draft's two hold a value from the start.
    int weekday = 1;
    int day = 1;
    bool operator==(const PanelReminderDraft &) const = default;
};

struct PanelStudyReminder {
    bool enabled = false;
    int hour = 10;
    int minute = 30;
    bool operator==(const PanelStudyReminder &) const = default;
};

}  // namespace quillory::runner
