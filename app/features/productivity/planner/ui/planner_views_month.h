#pragma once

#include <QMap>
#include <QWidget>
#include <functional>

#include "features/productivity/planner/planner_model.h"

namespace quillory {

class PlannerDayDrop;

// The month in the user's calendar as a grid of day cells; on the phone the
// selected day's list follows the grid.
class PlannerMonthView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 3;
    // The cell height of a layout at a text scale.
    static qreal cellHeight(PlannerLayout layout, qreal textScale);

    PlannerMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                     const QMap<QString, QList<CalendarEvent>> &events, const QString &selected,
                     std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);
    int rows() const { return int(_ctx.frame.rows.size()); }
    PlannerDayDrop *_cell(const QString &day);

private:
    PlannerCtx _ctx;
    QMap<QString, PlannerDay> _tasks;
    QMap<QString, QList<CalendarEvent>> _events;
    QString _selected;
    std::function<void(const QString &)> _onSelect;
};

}  // namespace quillory
