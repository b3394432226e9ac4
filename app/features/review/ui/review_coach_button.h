#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

#include "features/todo/ui/todo_palette.h"

class QPainter;
class QRectF;

namespace quillory {

// A four-pointed sparkle filling `box`.
void paintSparkle(QPainter &painter, const QRectF &box, const QColor &color);

// The review's entry outside its screen (the reports, the planner's review
// box, the home tile): open with a press action, else locked with the hint
// that it opens in the week's last days.
class ReviewCoachButton : public QWidget {
    Q_OBJECT
public:
    ReviewCoachButton(const TodoPalette &palette, std::function<void()> press, qreal fontSize, QColor hintColor,
                      QWidget *parent = nullptr);
    bool locked() const { return !_press; }
    // Names the button itself, as its opener knows it.
    void setKey(const QString &key);
    QAbstractButton *button() const { return _button; }

private:
    std::function<void()> _press;
    QAbstractButton *_button = nullptr;
};

}  // namespace quillory
