#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"

class QVBoxLayout;

namespace quillory {

class PomodoroClockIcon;

// One timer of the goal editor's single-choice list: a radio mark, the
// timer's emoji (the tomato clock without one) and its name.
class GoalTimerRow : public QAbstractButton {
public:
    GoalTimerRow(const FocusPalette &palette, const FocusTimer &timer, bool selected, std::function<void()> onTap,
                 QWidget *parent = nullptr);

    bool selected() const { return _selected; }
    // The trimmed emoji, empty when the clock icon stands in.
    const QString &emoji() const { return _emoji; }
    PomodoroClockIcon *clockIcon() const { return _clockIcon; }
    // The name as drawn, with the direction of its own text.
    QString shownName() const;
    Qt::LayoutDirection nameDirection() const;
    // Where the name's box begins and ends.
    QRect nameBox() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int _markX() const;
    int _iconX() const;

    FocusPalette _palette;
    QString _name;
    QString _emoji;
    bool _selected;
    QFont _font;
    PomodoroClockIcon *_clockIcon = nullptr;
};

// The rows of the goal editor's "One timer" choice, or "No timers yet. Make
// one first" without timers. Each row reports its timer id.
class GoalTimerRows : public QWidget {
public:
    explicit GoalTimerRows(const FocusPalette &palette, QWidget *parent = nullptr);

    void setTimers(const QList<FocusTimer> &timers, const std::optional<QString> &chosen,
                   std::function<void(const QString &)> onChoose);
    QList<GoalTimerRow *> rows() const;

private:
    FocusPalette _palette;
    QVBoxLayout *_column;
};

}  // namespace quillory
