#pragma once

#include <QWidget>

#include "features/focus/ui/focus_style.h"

namespace quillory {

class AnimationController;

// A tick when today's focus goal is reached and a chip with the streak of
// days; each pops in when it appears or its number changes, unless motion is
// reduced. Takes no space with neither.
class FocusGoalBadge : public QWidget {
public:
    static constexpr int kPopMs = 350;

    FocusGoalBadge(FocusPalette palette, QWidget *parent = nullptr);

    void setBadge(int streakDays, bool goalMet, const FocusPalette &palette);
    int streakDays() const { return _streak; }
    bool goalMet() const { return _met; }
    bool empty() const { return _streak < 1 && !_met; }
    QWidget *tick() const { return _tick; }
    QWidget *streakChip() const { return _chip; }
    // The pop-in scale of each part (1 at rest).
    qreal tickScale() const;
    qreal chipScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _relayout();

    FocusPalette _palette;
    int _streak = 0;
    bool _met = false;
    QWidget *_tick;
    QWidget *_chip;
    AnimationController *_tickPop;
    AnimationController *_chipPop;
};

}  // namespace quillory
