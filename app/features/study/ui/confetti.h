#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

namespace quillory {

// Runs the confetti of one session: emitting for its duration, then letting
// what is in the air fall. Views draw the particles it moves.
class ConfettiController : public QObject {
    Q_OBJECT
public:
    struct Particle {
        QPointF position;
        QPointF velocity;
        QSizeF size;
        QColor color;
        qreal angle = 0;
        qreal spin = 0;
    };

    explicit ConfettiController(int durationMs, QObject *parent = nullptr);

    // Particles start anywhere along `emitter` (a line, in the view's
    // coordinates), bursting in every direction.
    void play(QRectF emitter, QList<QColor> colors, QRectF bounds);
    void stop();
    bool isPlaying() const { return _timer.isActive(); }
    const QList<Particle> &particles() const { return _particles; }
    int duration() const { return _durationMs; }

Q_SIGNALS:
    void ticked();
    void finished();

private:
    void step();
    void emitBurst();

    int _durationMs;
    QTimer _timer;
    QElapsedTimer _elapsed;
    QRectF _emitter;
    QRectF _bounds;
    QList<QColor> _colors;
    QList<Particle> _particles;
    QRandomGenerator _random;
};

// Draws a controller's particles over the whole of its parent, passing the
// pointer through.
class ConfettiView : public QWidget {
public:
    ConfettiView(ConfettiController *controller, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ConfettiController> _controller;
};

}  // namespace quillory
