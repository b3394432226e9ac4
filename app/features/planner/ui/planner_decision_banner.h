#pragma once

#include <QWidget>
#include <functional>

#include "features/todo/ui/todo_palette.h"

class QLabel;
class QAbstractButton;

namespace quillory {

// The week's decision with a flag badge, its caption and a hide button.
class PlannerDecisionBanner : public QWidget {
public:
    static constexpr int kMaxWidth = 720;

    PlannerDecisionBanner(const TodoPalette &palette, const QString &decision, std::function<void()> onHide,
                          QWidget *parent = nullptr);
    QLabel *decisionLabel() const { return _text; }
    QAbstractButton *hideButton() const { return _hide; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    QLabel *_text = nullptr;
    QAbstractButton *_hide = nullptr;
};

// The compact button that opens the plan for next week.
class PlanNextWeekButton : public QWidget {
public:
    PlanNextWeekButton(const TodoPalette &palette, std::function<void()> onPress, bool compact = true,
                       QWidget *parent = nullptr);
};

}  // namespace quillory
