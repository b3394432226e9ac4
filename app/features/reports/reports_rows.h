#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_stats.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

// The todo a task row stands for, as the todo list has it now.
struct ReportsTodo {
    QString title;
    bool done = false;
    std::optional<QString> labelUgid;
};

// What the cards read besides the figures: the current timers and labels,
// the todo list, and the texts and colour of missing things.
struct ReportsLookup {
    QList<FocusTimer> timers;
    QList<FocusLabel> labels;
    std::function<std::optional<ReportsTodo>(const QString &)> todo;
    QString noLabel, deletedLabel, deletedTimer;
    QColor faint;

    const FocusTimer *timer(const QString &id) const;
    const FocusLabel *label(const std::optional<QString> &id) const;
};

// One row of a breakdown card or one slice of the donut.
struct ReportsShare {
    QString id;  // the label, timer or todo id; empty: no label
    QString name;
    QColor color;
    qint64 seconds = 0;
    QString emoji;
    bool done = false;
    bool exists = false;  // the label or timer is still there
};

// Six hexadecimal digits, with or without "#", as an opaque colour.
std::optional<QColor> reportsColor(const std::optional<QString> &text);
// The colours of rows that have none of their own.
QColor reportsFallbackColor(int position);
QColor reportsLabelColor(const ReportsLookup &lookup, const std::optional<QString> &labelUgid,
                         const std::optional<QString> &rowColor, int position);
QString reportsLabelName(const ReportsLookup &lookup, const std::optional<QString> &labelUgid,
                         const std::optional<QString> &rowName);
// A timer's name now, else as the statistics knew it, else "Deleted timer".
QString reportsTimerName(const ReportsLookup &lookup, const QString &timerUgid, const FocusStats *stats);

// The donut's slices: by timer under a label filter, else by live label.
QList<ReportsShare> reportsDonut(const FocusStats &stats, const ReportsLookup &lookup, bool labelFiltered);
// Existing labels with time, then the unlabelled time.
QList<ReportsShare> reportsLabelRows(const FocusStats &stats, const ReportsLookup &lookup);
// Current, not removed timers with time.
QList<ReportsShare> reportsTimerRows(const FocusStats &stats, const ReportsLookup &lookup);
// Tasks with time, by the todo's current title or the statistics' one;
// rows with neither are left out.
QList<ReportsShare> reportsTaskRows(const FocusStats &stats, const ReportsLookup &lookup);

// The session filter of the view: focus only, then the timer, then the
// label or the unlabelled scope.
bool reportsMatches(const FocusSession &session, const std::optional<QString> &timerFilter,
                    const std::optional<QString> &labelFilter, bool unlabelled);

}  // namespace quillory
