#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QPainter;

namespace quillory {

// The few glyphs the focus views draw themselves.
enum class FocusIcon { play, pause, stop, skipNext, add, more, settings, tune, insights, timer, edit, remove, back };

void paintFocusIcon(QPainter &painter, FocusIcon icon, const QRectF &box, const QColor &color);

// A round button painted by hand: a filled circle (or a gradient), an
// optional border and a centred icon; the label is its tooltip and its
// accessible name.
class FocusRoundButton : public QAbstractButton {
public:
    FocusRoundButton(int diameter, int iconSize, QWidget *parent = nullptr);

    void setLook(FocusIcon icon, const QColor &iconColor, const QColor &fill, const QColor &border = {},
                 const QColor &gradientEnd = {});
    void setLabel(const QString &label);
    FocusIcon icon() const { return _icon; }
    // A disabled button draws at 30 % opacity.
    void setActionEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _diameter, _iconSize;
    FocusIcon _icon = FocusIcon::play;
    QColor _iconColor, _fill, _border, _gradientEnd;
};

}  // namespace quillory
