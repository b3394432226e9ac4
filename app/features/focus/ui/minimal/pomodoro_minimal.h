#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "features/focus/focus_minimal_view.h"
#include "features/focus/focus_timer.model.h"
#include "ui/frame_ticker.h"
#include "utils/clock_fwd.h"

namespace quillory {

class AnimationController;
class Core;
class AppLifecycle;
class FocusProvider;
class IdleGate;

// A boolean listeners watch (the minimal-view flag a face and its host share).
class BoolNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool value() const { return _value; }
    void setValue(bool value) {
        if (value == _value) return;
        _value = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool _value = false;
};

// What the hourglass painter needs for one frame.
struct HgFrame {
    double progress = 0;
    double tMs = 0;
    bool flowing = false;
    double flowStartMs = 0;
    double flowStopMs = 0;
    bool noAnimation = false;
    bool papercraft = false;
    std::optional<double> flip;
};

// How many views can be swiped, and which one shows.
struct MinimalPageDots {
    int count = 2;
    int index = 0;
    bool operator==(const MinimalPageDots &) const = default;
};

// What the controller paces itself by, handed by its host.
struct MinimalSeams {
    Clock &clock;  // the decoration timer
    IdleGate &idle;
    AppLifecycle &lifecycle;
    FocusMinimalViewStore &store;
    // Monotonic microseconds for the frame ticker; empty means the real one.
    FrameTicker::MonotonicUs frameTime = {};
    // Whether the hourglass art is loaded; empty means HourglassArt's own.
    std::function<bool()> artLoaded = {};
};
// The app's clock, gates and store.
MinimalSeams minimalSeamsOf(Core &context);

// Drives the minimal view of one pomodoro: the fades of its layers, the local
// animation clock, the flip and flow of the hourglass, which view shows, and
// the pacing of repaints (display rate only while sand moves or the glass
// turns, a 33/66 ms decoration timer otherwise, nothing at rest, hidden or
// with animations off).
class PomodoroMinimalController : public QObject {
    Q_OBJECT
public:
    enum class Cause { view, minimal, swipe, phase };

    static constexpr double kFlipSeconds = 2.4;

    PomodoroMinimalController(FocusProvider &focus, BoolNotifier &minimal, QString timerId, MinimalSeams seams,
                              QObject *parent = nullptr);
    ~PomodoroMinimalController() override;

    void setEnvironment(bool papercraft, bool noAnimation, bool enabled);
    HgFrame hourglassFrame() const;
    bool swipe(bool forward);
    void choose(FocusMinimalView view);
    void dispose();

    bool active() const;
    QList<FocusMinimalView> views() const;
    FocusMinimalView chosenView() const;
    FocusMinimalView shownView() const;
    bool showsHourglass() const;

    AnimationController *backdrop() const { return _backdrop; }
    AnimationController *hourglass() const { return _hourglass; }
    AnimationController *digits() const { return _digits; }
    AnimationController *ring() const { return _ring; }
    AnimationController *breakMix() const { return _breakMix; }
    AnimationController *dots() const { return _dots; }
    MinimalPageDots pageDots() const { return _pageDots; }
    double decoClock() const { return _decoClock; }

    bool paper() const { return _papercraft; }
    bool noAnimation() const { return _noAnimation; }
    std::optional<FocusTimer> timer() const { return _timer; }
    qint64 nowMs() const { return _nowMs(); }
    FocusProvider *provider() const { return _focus; }
    bool disposed() const { return _disposed; }
    // What paces the repaints now: the frame ticker, or the decoration timer
    // and its period (0 when it is stopped).
    bool framesRunning() const;
    int decoPeriodMs() const { return _deco ? _decoMs : 0; }

Q_SIGNALS:
    void pageDotsChanged(MinimalPageDots dots);
    void decoClockChanged(double seconds);
    // The hourglass should be painted again: a frame, a new art or mask.
    void hourglassRepaint();

private:
    void _animate(AnimationController *controller, int ms, double target);
    void _retarget(Cause cause);
    void _syncPacing();
    void _startDeco();
    void _stopDeco();
    void _armDeco();
    void _onTick(qint64 elapsedUs);
    void _onClock();
    void _onFocus();
    void _onView();
    bool _takeChosen();
    void _step();
    void _notifyFrame();
    void _holdArt();
    void _letArtGo();
    bool _hourglassShown() const;
    int _decoPeriodMs() const;
    qint64 _nowMs() const;
    void _dropFlip();
    bool _appShown() const;

    QPointer<FocusProvider> _focus;
    QPointer<BoolNotifier> _minimal;
    QString _timerId;
    MinimalSeams _seams;

    AnimationController *_backdrop, *_hourglass, *_digits, *_ring, *_breakMix, *_dots;
    FrameTicker *_ticker;
    ClockTimerId _deco = 0;
    int _decoMs = 0;
    MinimalPageDots _pageDots;
    double _decoClock = 1000.0;

    double _t = 1000;
    qint64 _lastElapsedUs = 0;
    double _lastDecoT = -1;
    qint64 _clockMs = 0;
    double _clockT = 1000;
    std::optional<FocusTimer> _timer;
    bool _noAnimation = false, _papercraft = false, _enabled = true;
    bool _wasActive = false, _holdsArt = false, _disposed = false;
    FocusMinimalView _chosenSeen = FocusMinimalView::hourglass;
    double _progress = 0;
    bool _flipPending = false;
    std::optional<double> _flipStart, _flip;
    bool _flowing = false, _justFlipped = false;
    double _flowStart = 0, _flowStop = -1'000'000'000;
    QHash<AnimationController *, double> _targets;
};

// The page dots: one per view that can be swiped, the shown one larger and
// brighter, in the text direction (the first view's dot on the right in a
// right-to-left language). Hidden from accessibility.
class ViewDots : public QWidget {
public:
    explicit ViewDots(PomodoroMinimalController *controller, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Centre of dot `i` in this widget, in the text direction.
    QPointF dotCentre(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _take(MinimalPageDots dots);

    QPointer<PomodoroMinimalController> _controller;
    AnimationController *_move;
    MinimalPageDots _from, _to;
};

// The screen behind the minimal view: a vertical gradient, two soft lights
// drifting back and forth and a glow breathing in the middle, in a focus
// and a break palette that cross-fade with the controller's break mix.
class MinimalBackdropPainter {
public:
    // `breakMix` 0..1 and `decoClock` (seconds) as the controller has them
    // now.
    MinimalBackdropPainter(double breakMix, double decoClock, bool papercraft, bool noAnimation)
        : _mix(breakMix), _clock(decoClock), _papercraft(papercraft), _noAnimation(noAnimation) {}
    explicit MinimalBackdropPainter(const PomodoroMinimalController &controller);

    void paint(QPainter &painter, const QSizeF &size) const;
    // The two layers `paint` draws at a break mix of 0 or 1: the fill, the
    // gradient and the lights; and the glow over them.
    void paintBase(QPainter &painter, const QSizeF &size) const;
    void paintGlow(QPainter &painter, const QSizeF &size) const;

    // One palette: gradient, the two lights and the central glow.
    struct Twin {
        std::vector<QColor> colors;
        std::vector<double> stops;
        QColor lightA, lightB;
        QColor core;
        double coreMid;
    };
    static const Twin &twin(bool breakPhase, bool papercraft);
    // Where a light (0: A, 1: B) sits at `t` seconds: a move by fractions of
    // its box and a scale; none: unmoved.
    struct Pose {
        double dx, dy, scale;
    };
    static Pose lightPose(int light, std::optional<double> t);
    // How far a light is along its drift (0..1, eased); the pose follows it.
    static double lightPhase(int light, double t);
    // The glow's scale and brightness at `t` seconds.
    static std::pair<double, double> glowAt(std::optional<double> t);
    // How far the glow is along its breath (0..1, eased); both follow it.
    static double glowPhase(double t);
    // The box of a light on a canvas.
    static QRectF lightBox(int light, const QSizeF &size);
    // What the glow covers at its largest.
    static QRectF glowBounds(const QSizeF &size);

private:
    void _twinBase(QPainter &p, const QSizeF &size, const Twin &palette, std::optional<double> t, double opacity) const;
    void _twinGlow(QPainter &p, const QSizeF &size, const Twin &palette, std::optional<double> t, double opacity) const;

    double _mix, _clock;
    bool _papercraft, _noAnimation;
};

// The backdrop of one scene as a picture, brought up to date as its clock
// runs: a layer of the gradient and the lights, drawn again when a light has
// moved a step of its drift, and the glow over it, drawn again in its own box
// at each step of its breath. A step changes the picture by a few colour
// levels at most, so it shows as the continuous motion did, at a fraction
// of the drawing. Size, colours or a break mix between phases draw it whole.
class MinimalBackdropCache {
public:
    struct Input {
        QSize size;
        double ratio = 1, mix = 0, clock = 0;
        bool papercraft = false, noAnimation = false;
    };
    // Steps of one sweep of a light's drift and of the glow's breath.
    static constexpr int kLightSteps = 32;
    static constexpr int kGlowSteps = 16;

    // Brings the picture up to `in`; gives the part that changed (logical
    // pixels), empty when none did.
    QRect update(const Input &in);
    const QImage &image() const { return _image; }
    void clear();
    int wholeDraws() const { return _wholeDraws; }
    int glowDraws() const { return _glowDraws; }

private:
    void _drawGlow(const MinimalBackdropPainter &painter, const QRect &box);

    Input _in;
    double _glowClock = 0;
    QImage _base, _image;
    int _wholeDraws = 0, _glowDraws = 0;
};

// The blurred light images of the backdrop at half scale, one per colour,
// valid for one canvas size; one for the process.
class MinimalLightCache {
public:
    static MinimalLightCache &instance();
    // The image and the box it is drawn into (the light's box grown by three
    // blurs each side).
    std::pair<QImage, QRectF> light(const QSizeF &size, const QRectF &box, const QColor &color, double blur);
    int imagesMade() const { return _made; }
    int size() const { return int(_images.size()); }

private:
    QSizeF _size;
    QHash<QRgb, QImage> _images;
    int _made = 0;
};

// The three strands of the timer view's ring, wobbling with four slow
// harmonics, each under two wider, fainter glow strokes.
class OrganicRingPainter {
public:
    OrganicRingPainter(double breakMix, double decoClock, bool papercraft, bool noAnimation, double size)
        : _mix(breakMix), _clock(decoClock), _papercraft(papercraft), _noAnimation(noAnimation), _size(size) {}
    OrganicRingPainter(const PomodoroMinimalController &controller, double size);

    void paint(QPainter &painter, const QSizeF &canvas) const;
    // The radius of a strand (radius offset q, phase factor c) at angle
    // `theta` and `t` seconds, in the reference diameter of 282.8.
    static double radiusAt(double q, double c, double theta, double t);
    // Focus to break by `mix`.
    static QColor colorAt(bool papercraft, double mix);

private:
    double _mix, _clock;
    bool _papercraft, _noAnimation;
    double _size;
};

// The full-bleed layers behind the face: the backdrop, the hourglass and the
// page dots 18 above the bottom. Takes no pointer input.
class PomodoroMinimalScene : public QWidget {
public:
    explicit PomodoroMinimalScene(PomodoroMinimalController *controller, QWidget *parent = nullptr);
    ViewDots *viewDots() const { return _dots; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _placeDots();
    void _onHourglassFrame();
    void _paintBackdrop(QPainter &p, const QRect &area);
    MinimalBackdropCache::Input _backdropInput() const;

    QPointer<PomodoroMinimalController> _controller;
    ViewDots *_dots;
    // The backdrop, blitted where a frame repaints.
    MinimalBackdropCache _backdrop;
    // What the last paint of the glass covered: its bitmaps and its moving
    // part (empty when nothing moved).
    QRectF _glassBox, _moving;
};

// The ring of the timer view on a square 1.2023 times `size` (the glow
// strokes use the margin), faded in with the controller's ring animation.
class OrganicRing : public QWidget {
public:
    OrganicRing(PomodoroMinimalController *controller, qreal size, QWidget *parent = nullptr);
    void setRingSize(qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the strands moved a quarter pixel or more since the last paint.
    bool _moved() const;

    QPointer<PomodoroMinimalController> _controller;
    qreal _size;
    // The strands as last drawn, at full opacity.
    QImage _drawn;
    double _paintedClock = -1;
    double _paintedMix = -1;
    bool _paintedPaper = false, _paintedStill = false;
};

}  // namespace quillory
