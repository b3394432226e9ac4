#pragma once

#include <QBrush>
#include <QPushButton>

namespace quillory {

// A filled, rounded push button whose icon and text stay together in the
// middle, the icon on the start side of the layout direction. (Style-sheet
// push buttons split icon and text apart in right-to-left layouts.)
class PillButton : public QPushButton {
public:
    explicit PillButton(QWidget *parent = nullptr);

    void setFill(const QBrush &fill);
    void setInk(const QColor &ink);
    void setRadius(qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush _fill = QColor(0x7C, 0x4D, 0xFF);
    QColor _ink = Qt::white;
    qreal _radius = 12;
};

}  // namespace quillory
