#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <array>

class QPainter;

namespace quillory {

class AnimationController;
class Clock;
class IdleActivity;
class IdlePausableLoops;

// One floating element; replaced whole when it moves.
struct FloatingElementData {
    QPointF position;
    double size = 0;  // how far a plus's arms reach, or 1.25 × a ring's radius
    QColor color;
    QString type;  // "plus" or "circle"
};

// Draws the elements, each at up to 40 % of its own opacity.
class FloatingElementsPainter {
public:
    FloatingElementsPainter(const QList<FloatingElementData> &elements, const QList<qreal> &opacities)
        : _elements(elements), _opacities(opacities) {}
    void paint(QPainter &canvas, const QSizeF &size) const;
    bool shouldRepaint() const { return true; }

private:
    const QList<FloatingElementData> &_elements;
    const QList<qreal> &_opacities;
};

// Thirty small plus signs and rings fading in and out at random places over
// the fantasy theme's deck screen; pointer input passes through. The loops
// rest while the user is idle and nothing of them runs after the view goes.
class FloatingFantasyElements : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCount = 30;

    FloatingFantasyElements(Clock &clock, QString themeMode, QWidget *parent = nullptr, IdleActivity *gate = nullptr);
    ~FloatingFantasyElements() override;

    static QColor colorOf(const QString &themeMode);

    const QList<FloatingElementData> &elements() const { return _elements; }
    const QList<qreal> &opacities() const { return _opacities; }
    int runNumber(int index) const { return _runs[size_t(index)]; }
    int controllerDuration(int index) const;
    // Waits armed on the clock and not yet fired.
    int pendingWaits() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _getElementColor() const;
    QPointF _generateRandomPosition(const QSizeF &box);
    enum class Phase { Idle, Waiting, FadingIn, Holding, FadingOut };
    void createElements();
    void _startAnimations();
    void _startSingleAnimation(int index);
    void step(int index, int run);
    bool stillRunning(int index, int run) const;
    void onStatus(int index);
    FloatingElementData newElement(const QSizeF &box);
    QSizeF box() const;

    Clock &_clock;
    QString _themeMode;
    IdleActivity &_gate;
    QList<FloatingElementData> _elements;
    QList<AnimationController *> _controllers;
    QList<qreal> _opacities;
    std::array<int, kCount> _runs{};
    std::array<Phase, kCount> _phases{};
    std::array<int, kCount> _phaseRuns{};
    std::array<quint64, kCount> _waits{};  // the clock's pending wait per element
    IdlePausableLoops *_loops = nullptr;
    QRandomGenerator _random;
    bool _disposed = false;
};

}  // namespace quillory
