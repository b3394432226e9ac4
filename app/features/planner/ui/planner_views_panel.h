/*
 * Declares the planner's side column and its parts: list chips, the review box, the undated tasks
 * and the panel that stacks them. The two panels keep copies of their inputs and rebuild one
 * _content widget from them, PlannerUndatedPanel on provider changes and PlannerSidePanel when its
 * height crosses a limit. Choices and taps are reported through callbacks.
 */
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_stats.h"
#include "features/planner/ui/planner_ctx.h"

class QVBoxLayout;

namespace quillory {

class TodoProvider;

using PlannerChooseList = std::function<void(const std::optional<QString> &listUgid)>;

// A list chip of the side panel.
class PlannerListPill : public QAbstractButton {
    Q_OBJECT
public:
    PlannerListPill(const TodoPalette &palette, const TodoList &list, bool selected, std::function<void()> tap,
                    QWidget *parent = nullptr);
    bool selected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    bool _selected;
};

// The weekly review entry; locked until the review opens.
class PlannerReviewBox : public QWidget {
    Q_OBJECT
public:
    PlannerReviewBox(const PlannerCtx &ctx, std::function<void()> openReview, std::function<void()> plan,
                     QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
};

// The undated tasks of one list, to be dragged onto days.
class PlannerUndatedPanel : public QWidget {
    Q_OBJECT
public:
    PlannerUndatedPanel(const PlannerCtx &ctx, TodoProvider &todos, std::optional<QString> listUgid,
                        PlannerChooseList chooseList, std::function<void()> openLists, std::function<void()> close,
                        bool fill, QWidget *parent = nullptr);
    // Empty when no list was asked for or the asked one is no longer in the provider.
    std::optional<QString> shownList() const { return _shown; }
    QStringList taskIds() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _rebuild();

    PlannerCtx _ctx;
    // Not owned; null once the provider is destroyed, which _rebuild checks.
    QPointer<TodoProvider> _todos;
    // What the caller asked for; _shown is what the last rebuild could make of it.
    std::optional<QString> _listUgid;
    std::optional<QString> _shown;
    PlannerChooseList _chooseList;
    std::function<void()> _openLists;
    std::function<void()> _close;
    // True gives the tiles a scroll area of their own, false lets the panel grow with them.
    bool _fill;
    QWidget *_content = nullptr;
};

// 270 wide: the week's summary, the review box and the undated tasks.
class PlannerSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    // In pixels of height; below this the whole column scrolls as one.
    static constexpr int kShortBelow = 680;
    PlannerSidePanel(const PlannerCtx &ctx, TodoProvider &todos, const PlannerRangeSummary &summary,
                     const QList<FocusStatsLabel> &focusByLabel, std::optional<QString> listUgid,
                     PlannerChooseList chooseList, std::function<void()> openLists, std::function<void()> close,
                     std::function<void()> openReview, std::function<void()> plan, QWidget *parent = nullptr);
    // Also false before the first resize, when no mode has been chosen yet.
    bool isShort() const { return _short.value_or(false); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();

    PlannerCtx _ctx;
    QPointer<TodoProvider> _todos;
    // Copies from construction: a rebuild shows the same figures again.
    PlannerRangeSummary _summary;
    QList<FocusStatsLabel> _focus;
    std::optional<QString> _listUgid;
    PlannerChooseList _chooseList;
    std::function<void()> _openLists, _close, _openReview, _plan;
    // Empty until the first resize, which is how that resize is told from later ones.
    std::optional<bool> _short;
    // The scroll area or the bare content widget, depending on the mode; null until the first
    // build.
    QWidget *_content = nullptr;
};

}  // namespace quillory
