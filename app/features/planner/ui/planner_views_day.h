#pragma once

#include <QMap>
#include <QWidget>
#include <functional>

#include "features/planner/ui/planner_ctx.h"

namespace quillory {

// The quick-add field of a day (day, hint, autofocus, compact, close or
// none), made by whoever owns quick add; without one the views offer the
// add sheet instead.
using PlannerQuickAddMaker = std::function<QWidget *(const QString &day, const QString &hint, bool autofocus,
                                                     bool compact, std::function<void()> onClose, QWidget *parent)>;
// Asks for another day for a task and calls back with the chosen one; a
// dismissal calls nothing.
using PlannerPickDay = std::function<void(const TodoItem &task, std::function<void(const QString &day)> chosen)>;

// The full weekday name in the context's language.
QString _weekdayLong(const PlannerCtx &ctx, const QString &day);
// The add field of a day, or a button that opens the add sheet.
QWidget *plannerQuickAddFor(const PlannerCtx &ctx, const PlannerQuickAddMaker &quickAdd, const QString &day,
                            const QString &hint, bool autofocus, bool compact, std::function<void()> onClose,
                            QWidget *parent);

// The seven days of the shown day's week with their counts.
class PlannerWeekStrip : public QWidget {
    Q_OBJECT
public:
    PlannerWeekStrip(const PlannerCtx &ctx, const QString &shownDay, const QMap<QString, PlannerDay> &tasks,
                     QWidget *parent = nullptr);
    // "done/total" of a day, "" when it has none.
    static QString countText(const PlannerCtx &ctx, const QString &day, const PlannerDay &content);
};

// The open tasks of earlier days, offered to today.
class PlannerLeftovers : public QWidget {
    Q_OBJECT
public:
    PlannerLeftovers(const PlannerCtx &ctx, const QList<TodoItem> &leftovers, PlannerPickDay pickDay,
                     QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend struct PlannerLeftoversTestAccess;

    static void _anotherDay(const PlannerCtx &ctx, const PlannerPickDay &pickDay, const TodoItem &task);
    TodoPalette _palette;
};

class PlannerDayView : public QWidget {
    Q_OBJECT
public:
    PlannerDayView(const PlannerCtx &ctx, const QString &day, const QMap<QString, PlannerDay> &tasks,
                   const QMap<QString, QList<CalendarEvent>> &events, const QList<TodoItem> &leftovers,
                   qint64 focusSeconds, PlannerQuickAddMaker quickAdd = {}, PlannerPickDay pickDay = {},
                   QWidget *parent = nullptr);
};

}  // namespace quillory
