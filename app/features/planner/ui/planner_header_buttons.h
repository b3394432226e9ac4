#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "features/todo/ui/todo_palette.h"

class QVariantAnimation;

namespace quillory {

// The glyphs of the planner header.
enum class PlannerIcon { checklist, tune, sidebar, insights };

void paintPlannerIcon(QPainter &painter, PlannerIcon icon, const QRectF &box, const QColor &color);

// A header button with an icon and a text that shortens with an ellipsis
// within the width its screen allows. A semantic label, when given, is all
// that accessibility reads of it.
class PlannerLabelButton : public QAbstractButton {
public:
    PlannerLabelButton(const TodoPalette &palette, PlannerIcon icon, QString text, std::function<void()> onTap,
                       std::optional<QString> semanticLabel = std::nullopt, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF _textBox() const;

    TodoPalette _palette;
    PlannerIcon _icon;
    QString _text;
    QFont _font;
};

// A 40 × 40 icon button of the header, drawn in the brand colour while what
// it stands for is shown.
class PlannerSquareButton : public QAbstractButton {
public:
    static constexpr int kChangeMs = 200;

    PlannerSquareButton(const TodoPalette &palette, PlannerIcon icon, QString tooltip, std::function<void()> onTap,
                        bool active = false, QWidget *parent = nullptr);

    bool active() const { return _active; }
    // Fades to the new look over 200 ms.
    void setActive(bool active);
    QColor fillColor() const;
    QColor outlineColor() const;
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    PlannerIcon _icon;
    bool _active;
    qreal _shown;  // 0 inactive … 1 active
    QVariantAnimation *_change;
};

}  // namespace quillory
