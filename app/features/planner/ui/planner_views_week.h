#pragma once

#include <QMap>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/focus/focus_stats.h"
#include "features/planner/ui/planner_ctx.h"
#include "features/planner/ui/planner_views_day.h"

class QGridLayout;

namespace quillory {

// One day of the week board: its events and tasks, at most seven.
class PlannerWeekBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 7;
    PlannerWeekBox(const PlannerCtx &ctx, const QString &day, const PlannerDay &content,
                   const QList<CalendarEvent> &events, bool expanded, std::function<void(bool)> expand,
                   const PlannerQuickAddMaker &quickAdd, QWidget *parent = nullptr);
    int shownItems() const { return _shown; }
    int more() const { return _more; }

private:
    int _shown = 0;
    int _more = 0;
};

// The seven day boxes in rows of four (two below 900 wide).
class PlannerWeekBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    PlannerWeekBoard(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                     const QMap<QString, QList<CalendarEvent>> &events, PlannerQuickAddMaker quickAdd = {},
                     std::shared_ptr<std::optional<QString>> expanded = {}, QWidget *parent = nullptr);
    int columns() const { return _columns; }
    std::optional<QString> expandedDay() const { return *_expanded; }
    void setContext(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                    const QMap<QString, QList<CalendarEvent>> &events);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _place(int columns);

    PlannerCtx _ctx;
    QMap<QString, PlannerDay> _tasks;
    QMap<QString, QList<CalendarEvent>> _events;
    PlannerQuickAddMaker _quickAdd;
    // Shared with the host, so a rebuilt board keeps its open day box.
    std::shared_ptr<std::optional<QString>> _expanded;
    int _columns = 0;
    QGridLayout *_grid = nullptr;
    QWidget *_boxes = nullptr;
    QList<PlannerWeekBox *> _dayBoxes;
};

// The week's counts, goal days and focus by label.
class PlannerWeekSummary : public QWidget {
    Q_OBJECT
public:
    PlannerWeekSummary(const PlannerCtx &ctx, const PlannerRangeSummary &summary,
                       const QList<FocusStatsLabel> &focusByLabel, QWidget *parent = nullptr);

private:
    static int _goalDays(const PlannerCtx &ctx);
};

// The phone's week: one card per day, one of them open, then the summary.
class PlannerWeekCards : public QWidget {
    Q_OBJECT
public:
    PlannerWeekCards(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                     const QMap<QString, QList<CalendarEvent>> &events, const PlannerRangeSummary &summary,
                     const QList<FocusStatsLabel> &focusByLabel, QWidget *parent = nullptr);
    const QString &openDay() const { return _open; }
    void openCard(const QString &day);
    // The one-line titles of a closed card.
    static QString closedTitles(const PlannerCtx &ctx, const PlannerDay &content, const QList<CalendarEvent> &events);

private:
    void _rebuild();

    PlannerCtx _ctx;
    QMap<QString, PlannerDay> _tasks;
    QMap<QString, QList<CalendarEvent>> _events;
    PlannerRangeSummary _summary;
    QList<FocusStatsLabel> _focus;
    QString _open;
    QWidget *_content = nullptr;
};

}  // namespace quillory
