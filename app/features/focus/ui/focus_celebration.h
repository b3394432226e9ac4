#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "features/focus/ui/focus_style.h"

namespace quillory {

class AnimationController;

enum class FocusCheer { round, cycle, goal };
QString focusCheerName(FocusCheer cheer);

struct FocusCelebration {
    FocusCheer cheer = FocusCheer::round;
    int stars = 0;
    bool operator==(const FocusCelebration &) const = default;
    QString toString() const;
};

// The settings of one confetti burst.
struct ConfettiSettings {
    int particles = 8;
    double frequency = 0.08;  // chance per frame that a burst is emitted
    double maxBlastForce = 16;
    double minBlastForce = 8;
    double gravity = 0.25;
    double drag = 0.05;
    QSizeF minimumSize{20, 10};
    QSizeF maximumSize{30, 15};
    QList<QColor> colors;

    static ConfettiSettings of(FocusCheer cheer, bool paper);
};

// Confetti that bursts in all directions from the top centre while an
// emission runs; its 16 ms frame timer runs only while particles live.
class FocusConfettiView : public QWidget {
public:
    explicit FocusConfettiView(QWidget *parent = nullptr);

    void setSettings(const ConfettiSettings &settings) { _settings = settings; }
    const ConfettiSettings &settings() const { return _settings; }
    void setEmissionMs(int ms) { _emissionMs = ms; }
    int emissionMs() const { return _emissionMs; }
    void play();
    void stop();

    bool emitting() const { return _emitting; }
    int liveParticles() const { return int(_particles.size()); }
    bool frameTimerActive() const { return _frames.isActive(); }
    // One frame by hand (tests); `dtFrames` frames of 16 ms.
    void step(double dtFrames = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Particle {
        QPointF pos, velocity;
        QSizeF size;
        QColor color;
        double angle = 0, spin = 0;
    };
    void _emitBurst();
    void _frame();

    ConfettiSettings _settings;
    int _emissionMs = 600;
    bool _emitting = false;
    QElapsedTimer _emissionClock;
    QElapsedTimer _frameClock;
    QTimer _frames;
    QList<Particle> _particles;
};

class FocusCelebrationChip;

// Lies over the timer face and plays a cheer: confetti, a haptic pulse and
// a chip that rises with a title and the stars earned. Takes no pointers.
class FocusCelebrationOverlay : public QWidget {
public:
    FocusCelebrationOverlay(const FocusPalette &palette, QWidget *parent = nullptr);

    void play(const FocusCelebration &celebration);
    void setPalette(const FocusPalette &palette);
    std::optional<FocusCelebration> current() const { return _current; }
    FocusConfettiView *confetti() const { return _confetti; }
    AnimationController *show() const { return _show; }
    FocusCelebrationChip *chip() const { return _chip; }

    // The chip's motion at `v` of the show.
    static qreal chipOpacity(qreal v);
    static qreal chipRise(qreal v, bool reduced);
    static qreal chipScale(qreal v, bool reduced);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layoutChip();
    AnimationController *_ensureShow();

    FocusPalette _palette;
    AnimationController *_show = nullptr;
    FocusConfettiView *_confetti;
    FocusCelebrationChip *_chip;
    std::optional<FocusCelebration> _current;
};

// The chip of one celebration; drawn by hand so it can fade, rise and scale.
class FocusCelebrationChip : public QWidget {
public:
    explicit FocusCelebrationChip(QWidget *parent);
    void setContent(const FocusCelebration &c, const FocusPalette &palette);
    void setMotion(qreal opacity, qreal scale);
    QString title() const { return _title; }
    QString liveLabel() const { return _label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusCelebration _c;
    FocusPalette _palette;
    QString _title, _label;
    qreal _opacity = 0, _scale = 1;
};

}  // namespace quillory
