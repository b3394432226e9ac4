#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;

namespace quillory {

// The session's icons, drawn in one colour into a square.
enum class SessionIcon {
    close,
    check,
    layers,
    volumeUp,
    stop,
    talkingHead,
    sparkle,
    edit,
    visibility,
    visibilityOff,
    image,
    arrowBack,
    arrowForward,
    arrowUp,
    checkCircle,
    cancel,
};

void paintSessionIcon(QPainter &p, SessionIcon icon, const QRectF &box, const QColor &color);

// A flat clickable area that paints itself through a function.
class PaintedButton : public QWidget {
    Q_OBJECT
public:
    explicit PaintedButton(std::function<void(QPainter &, const QRectF &, bool down)> paint, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void(QPainter &, const QRectF &, bool)> _paint;
    bool _down = false;
};

}  // namespace quillory
