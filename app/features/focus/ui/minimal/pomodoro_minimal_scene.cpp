/*
 * Paints the minimal view's layers (backdrop, hourglass, page dots, ring) from values the
 * controller holds. Controller signals reach the widgets, which work out how small an area has to
 * be repainted; the paint events then read the controller's current values again. The backdrop
 * goes through a cached picture that a value-only painter fills, and that painter takes its
 * blurred lights from a process-wide cache. The ring keeps its last drawing in the same spirit.
 * Layer fades are applied while blitting, so the cached pictures stay at full opacity and survive
 * a fade without being redrawn.
 */
#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "features/focus/ui/minimal/hourglass_painter.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "ui/animation_controller.h"
#include "ui/backdrop_blur.h"
#include "ui/ease.h"
#include "ui/pooled_paint.h"
#include "ui/soft_paint.h"
#include "utils/app_lifecycle.h"
#include "utils/idle_gate.h"

namespace quillory {

// MinimalSeams keeps references, so what they point to must outlive the controller that holds
// them. The two callbacks stay empty here, which selects the real frame time and the hourglass
// art's own loaded check.
MinimalSeams minimalSeamsOf(Core &context) {
    return MinimalSeams{context.clock(), IdleGate::instance(), AppLifecycle::instance(),
                        FocusMinimalViewStore::instance()};
}

namespace {
constexpr qreal kDotSlot = 14;
constexpr qreal kDotsAboveBottom = 18;

qreal dotsLerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}
}  // namespace

// ---- Page dots ----------------------------------------------------------------------

ViewDots::ViewDots(PomodoroMinimalController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _move(new AnimationController(200, this)) {
    setObjectName(QStringLiteral("minimalViewDots"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    _from = _to = controller->pageDots();
    _move->setValue(1);
    connect(_move, &AnimationController::valueChanged, this, [this] { update(); });
    connect(controller->dots(), &AnimationController::valueChanged, this, [this] { update(); });
    connect(controller, &PomodoroMinimalController::pageDotsChanged, this,
            [this](MinimalPageDots dots) { _take(dots); });
}

// A move starts from the last target, not from what is on screen: a second change halfway through
// a move jumps to the settled look of the earlier target and goes on from there. When the number
// of dots changes, old and new indices no longer name the same places, so the new row appears at
// once.
void ViewDots::_take(MinimalPageDots dots) {
    if (dots == _to) return;
    _from = _to;
    _to = dots;
    updateGeometry();
    if (!_controller || _controller->noAnimation() || dots.count != _from.count) {
        _move->setValue(1);
    } else {
        _move->setValue(0);
        _move->animateTo(1, 200, Curves::easeInOut());
    }
    update();
}

QSize ViewDots::sizeHint() const {
    // With no views the hint still keeps one slot, so the width never falls to 0. Two dots give 28
    // by 14.
    return QSize(int(std::ceil(kDotSlot * std::max(_to.count, 1))), int(kDotSlot));
}

// The row is centred in whatever width the widget has. With two dots in a width of 28, dot 0 sits
// at x 7 and dot 1 at 21; right to left swaps them, as dot 0 then takes slot 2 - 1 - 0 = 1.
QPointF ViewDots::dotCentre(int i) const {
    const qreal row = kDotSlot * _to.count;
    const qreal left = (width() - row) / 2;
    const qreal slot = layoutDirection() == Qt::RightToLeft ? _to.count - 1 - i : i;
    return {left + kDotSlot * slot + kDotSlot / 2, height() / 2.0};
}

void ViewDots::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(event);
}

void ViewDots::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal fade = _controller->dots()->value();
    if (fade <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor ink = Theme::paperOrDark(_controller->paper()).ink;
    const qreal t = _move->value();
    for (int i = 0; i < _to.count; ++i) {
        // A dot that is in neither role keeps its small, faint look for the whole move. Halfway
        // through, the dot being left and the one being reached both have a diameter of 6.5 and an
        // opacity of 0.565. A change back to the same index blends equal values and shows no
        // motion.
        const bool was = i == _from.index, is = i == _to.index;
        const qreal size = dotsLerp(was ? 7 : 6, is ? 7 : 6, t);
        const qreal opacity = dotsLerp(was ? 0.85 : 0.28, is ? 0.85 : 0.28, t);
        p.setOpacity(fade * opacity);
        p.setBrush(ink);
        p.drawEllipse(dotCentre(i), size / 2, size / 2);
    }
}

// ---- Scene ----------------------------------------------------------------------------

PomodoroMinimalScene::PomodoroMinimalScene(PomodoroMinimalController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _dots(new ViewDots(controller, this)) {
    setObjectName(QStringLiteral("pomodoroMinimalScene"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A fade or a colour mix touches every pixel of its layer, so these repaint the whole scene,
    // including the last step down to zero that has to wipe the layer away.
    for (AnimationController *a : {controller->backdrop(), controller->hourglass(), controller->breakMix()})
        connect(a, &AnimationController::valueChanged, this, [this] { update(); });
    // Only what moved a step is drawn again, and only its part repainted.
    connect(controller, &PomodoroMinimalController::decoClockChanged, this, [this] {
        if (!_controller || _controller->backdrop()->value() <= 0.001) return;
        // The cached picture is brought up to date here, ahead of the paint event, because its
        // return value is what limits the repaint. The paint event asks the cache again, which
        // then normally finds nothing to do and blits.
        const QRect changed = _backdrop.update(_backdropInput());
        if (!changed.isEmpty()) update(changed);
    });
    connect(controller, &PomodoroMinimalController::hourglassRepaint, this, [this] { _onHourglassFrame(); });
    // The dots widget made its own connection in its constructor, before this one. Qt calls slots
    // in connection order, so the dots already hold the new count when _placeDots reads their size
    // hint.
    connect(controller, &PomodoroMinimalController::pageDotsChanged, this, [this] { _placeDots(); });
}

void PomodoroMinimalScene::resizeEvent(QResizeEvent *) {
    _placeDots();
}

void PomodoroMinimalScene::_placeDots() {
    const QSize s = _dots->sizeHint();
    // In a scene of 400 by 800 with two dots this gives x 186, y 768 and a size of 28 by 14.
    _dots->setGeometry((width() - s.width()) / 2, height() - int(kDotsAboveBottom) - s.height(), s.width(), s.height());
}

// Chooses the smallest area that surely covers the next frame, from what the last paint recorded.
// An empty glass box means that no glass has been painted since it was last hidden, so there is
// nothing to go by and the whole scene is repainted. An empty moving part cannot bound motion that
// is about to begin, so the whole glass is taken instead.
void PomodoroMinimalScene::_onHourglassFrame() {
    if (!_controller || _controller->hourglass()->value() <= 0.001) return;
    if (_glassBox.isEmpty()) {
        update();
        return;
    }
    if (_moving.isEmpty() ||
        HourglassPainter::changesAll(QSizeF(size()), _controller->hourglassFrame(), devicePixelRatioF())) {
        update(_glassBox.toAlignedRect().adjusted(-1, -1, 1, 1));
        return;
    }
    // A grain moves a few pixels a frame: the part the last frame's stream and
    // grains covered, grown, holds where they were and where they go.
    constexpr int kMargin = 12;
    update(_moving.toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

MinimalBackdropCache::Input PomodoroMinimalScene::_backdropInput() const {
    return {size(),
            devicePixelRatioF(),
            _controller->breakMix()->value(),
            _controller->decoClock(),
            _controller->paper(),
            _controller->noAnimation()};
}

// Copies `area` from the cached picture pixel for pixel. If the cache redrew something while just
// a part of the scene is being painted, pixels outside that part are out of date, so a full
// repaint is asked for; in that one the area is the whole scene and no further request follows.
void PomodoroMinimalScene::_paintBackdrop(QPainter &p, const QRect &area) {
    // A new size, colour or mix comes with a repaint of the whole scene.
    if (!_backdrop.update(_backdropInput()).isEmpty() && area != rect()) update();
    const double ratio = devicePixelRatioF();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The source rectangle counts in image pixels: at a ratio of 2, an area at (10, 20) of 30 by
    // 40 is read from (20, 40) at 60 by 80.
    p.drawImage(QPointF(area.topLeft()), _backdrop.image(),
                QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    p.restore();
}

void PomodoroMinimalScene::paintEvent(QPaintEvent *event) {
    if (!_controller) return;
    const qreal backdrop = _controller->backdrop()->value();
    const qreal glass = _controller->hourglass()->value();
    // Frees the pictures while the backdrop is faded out. The next visible paint finds no image
    // and draws it whole.
    if (backdrop <= 0.001) _backdrop.clear();
    if (backdrop <= 0.001 && glass <= 0.001) {
        // Forgetting the boxes makes the first hourglass frame after a fade-in repaint the whole
        // scene rather than a stale part.
        _glassBox = _moving = QRectF();
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (backdrop > 0.001) {
        p.setOpacity(backdrop);
        _paintBackdrop(p, event->rect() & rect());
    }
    if (glass > 0.001) {
        p.setOpacity(glass);
        const HourglassPainter::Painted painted =
            HourglassPainter::paint(p, QRectF(rect()), _controller->hourglassFrame(), devicePixelRatioF());
        // Kept for _onHourglassFrame, which derives the next repaint area from these two boxes.
        _glassBox = painted.box;
        // A frame clipped short of what moved leaves the rest to the next one.
        _moving = painted.live ? painted.moving : QRectF();
    } else {
        _glassBox = _moving = QRectF();
    }
}

// ---- Backdrop -----------------------------------------------------------------------------

namespace {

constexpr double kScenePi = std::numbers::pi;

QColor sceneRgbA(int r, int g, int b, double a) {
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(a));
}

QColor sceneAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

double sceneLerp(double a, double b, double t) {
    return a + (b - a) * t;
}

struct SceneLight {
    double left, top, width, height;  // fractions of the canvas
    // Seconds for one sweep from `from` to `to`; the way back takes as long again, so a period of
    // 26 repeats after 52 seconds.
    double period;
    // Offsets are fractions of the light's own box, not of the canvas.
    MinimalBackdropPainter::Pose from, to;
};

const std::array<SceneLight, 2> &sceneLights() {
    static const std::array<SceneLight, 2> lights = {{
        {-0.06, -0.032, 1.12, 0.56, 26, {-0.06, -0.03, 1.0}, {0.07, 0.04, 1.08}},
        {0.108, 0.22, 0.98, 0.616, 34, {0.05, 0.03, 1.05}, {-0.07, -0.04, 0.95}},
    }};
    return lights;
}

// An ellipse filling `box` with a radial gradient stretched to its shape.
void sceneEllipse(QPainter &p, const QRectF &box, const QGradientStops &stops) {
    // Written as a negated test so that NaN is turned away along with zero and negative sizes; a
    // zero scale would leave a transform that cannot be inverted.
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    p.save();
    p.translate(box.center());
    p.scale(box.width() / 2, box.height() / 2);
    QRadialGradient g(QPointF(0, 0), 1);
    g.setStops(stops);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();
}

}  // namespace

// The palettes are built once and live as long as the process, so the reference may be kept.
// Colours and stops are paired by index and _twinBase loops over the colours, so each palette
// needs as many stops as colours.
const MinimalBackdropPainter::Twin &MinimalBackdropPainter::twin(bool breakPhase, bool papercraft) {
    // Drawing constants of the art, not screen colours.
    static const Twin focusPaper{
        {QColor::fromRgba(0xFFF6F1E9), QColor::fromRgba(0xFFF4F0EA), QColor::fromRgba(0xFFF1EEE9)},
        {0, 0.55, 1},
        sceneRgbA(59, 130, 246, 0.11),
        sceneRgbA(14, 165, 233, 0.08),
        sceneRgbA(96, 165, 250, 0.12),
        0.04};
    static const Twin focusDark{
        {QColor::fromRgba(0xFF021944), QColor::fromRgba(0xFF04245A), QColor::fromRgba(0xFF052B64)},
        {0, 0.55, 1},
        sceneRgbA(96, 156, 245, 0.24),
        sceneRgbA(56, 170, 240, 0.15),
        sceneRgbA(140, 184, 250, 0.17),
        0.055};
    static const Twin breakPaper{{QColor::fromRgba(0xFFEEF5EE), QColor::fromRgba(0xFFE6F2EA)},
                                 {0, 1},
                                 sceneRgbA(16, 185, 129, 0.16),
                                 sceneRgbA(20, 184, 166, 0.12),
                                 sceneRgbA(16, 185, 129, 0.14),
                                 0.045};
    static const Twin breakDark{
        {QColor::fromRgba(0xFF011D36), QColor::fromRgba(0xFF022F3D), QColor::fromRgba(0xFF033640)},
        {0, 0.55, 1},
        sceneRgbA(52, 211, 153, 0.24),
        sceneRgbA(45, 212, 191, 0.16),
        sceneRgbA(110, 231, 183, 0.18),
        0.06};
    if (breakPhase) return papercraft ? breakPaper : breakDark;
    return papercraft ? focusPaper : focusDark;
}

// A back-and-forth sweep: even periods run forward and odd ones backward, which meets without a
// jump at each turn. For light 0 at 32.5 seconds, t / 26 is 1.25, so k is 1, f is 0.25 and the
// result is the easing of 0.75. Using floor keeps f within 0..1 for negative times too.
double MinimalBackdropPainter::lightPhase(int light, double t) {
    const SceneLight &l = sceneLights()[light == 0 ? 0 : 1];
    const double p = t / l.period;
    const double k = std::floor(p);
    const double f = p - k;
    return easeInOutStandard(std::fmod(k, 2.0) == 0 ? f : 1 - f);
}

MinimalBackdropPainter::Pose MinimalBackdropPainter::lightPose(int light, std::optional<double> t) {
    if (!t) return {0, 0, 1};
    const SceneLight &l = sceneLights()[light == 0 ? 0 : 1];
    const double b = lightPhase(light, *t);
    return {sceneLerp(l.from.dx, l.to.dx, b), sceneLerp(l.from.dy, l.to.dy, b), sceneLerp(l.from.scale, l.to.scale, b)};
}

// One breath lasts six seconds, three up and three down: 1.5 seconds gives the easing of 0.5 on
// the way up, 4.5 seconds the mirrored value on the way down. fmod keeps the sign of its input,
// hence the correction for negative times.
double MinimalBackdropPainter::glowPhase(double t) {
    double m = std::fmod(t / 6, 1.0);
    if (m < 0) m += 1;
    return m < 0.5 ? easeInOutStandard(m / 0.5) : 1 - easeInOutStandard((m - 0.5) / 0.5);
}

std::pair<double, double> MinimalBackdropPainter::glowAt(std::optional<double> t) {
    if (!t) return {1, 1};
    const double g = glowPhase(*t);
    // The largest scale, 1.05, is repeated in glowBounds; the two have to change together. With no
    // time given the glow rests at scale 1 and full brightness instead of at an end of its breath.
    return {sceneLerp(0.94, 1.05, g), sceneLerp(0.6, 1, g)};
}

// The box may reach past the canvas. On 390 by 844, light 0 starts at about (-23.4, -27) and is
// 436.8 wide and 472.6 high.
QRectF MinimalBackdropPainter::lightBox(int light, const QSizeF &size) {
    const SceneLight &l = sceneLights()[light == 0 ? 0 : 1];
    const double w = size.width(), h = size.height();
    return {l.left * w, l.top * h, l.width * w, l.height * h};
}

MinimalBackdropPainter::MinimalBackdropPainter(const PomodoroMinimalController &c)
    : MinimalBackdropPainter(c.breakMix()->value(), c.decoClock(), c.paper(), c.noAnimation()) {}

namespace {
// Measures given for a canvas of 390 by 844 and stretched separately along each axis: a canvas of
// 780 by 844 gives a box at (80, 160) of 620 by 480.
QRectF sceneGlowBox(const QSizeF &size) {
    const double w = size.width(), h = size.height();
    return {40 * w / 390, 160 * h / 844, 310 * w / 390, 480 * h / 844};
}
}  // namespace

// The cache restores and redraws nothing beyond this box when the glow breathes, so it has to hold
// the glow at its widest; a smaller one would leave a rim of the previous glow. On 390 by 844 it
// runs from 31.25 to 358.75 across and from 147 to 653 down.
QRectF MinimalBackdropPainter::glowBounds(const QSizeF &size) {
    const QRectF glow = sceneGlowBox(size);
    const QSizeF radii(glow.width() / 2 * 1.05, glow.height() / 2 * 1.05);
    return QRectF(glow.center() - QPointF(radii.width(), radii.height()), 2 * radii).adjusted(-1, -1, 1, 1);
}

void MinimalBackdropPainter::paint(QPainter &p, const QSizeF &size) const {
    if (!(size.width() > 0) || !(size.height() > 0)) return;
    const double mix = std::clamp(_mix, 0.0, 1.0);
    const std::optional<double> t = _noAnimation ? std::nullopt : std::optional<double>(_clock);
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(_papercraft ? 0xFFF5F0E8 : 0xFF031C47));
    // Focus goes down first and break over it. At a mix of 0.25 they have opacities 0.75 and 0.25,
    // so the flat fill beneath still weighs 0.25 * 0.75 = 0.1875 under the gradients, which is why
    // it is needed. At 0 or 1 one phase is skipped and the result is that of paintBase followed by
    // paintGlow.
    for (const bool breakPhase : {false, true}) {
        const double opacity = breakPhase ? mix : 1 - mix;
        if (!(opacity > 0)) continue;
        _twinBase(p, size, twin(breakPhase, _papercraft), t, opacity);
        _twinGlow(p, size, twin(breakPhase, _papercraft), t, opacity);
    }
    p.restore();
}

void MinimalBackdropPainter::paintBase(QPainter &p, const QSizeF &size) const {
    if (!(size.width() > 0) || !(size.height() > 0)) return;
    const std::optional<double> t = _noAnimation ? std::nullopt : std::optional<double>(_clock);
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(_papercraft ? 0xFFF5F0E8 : 0xFF031C47));
    // One palette is picked here, with no blending, so this suits a mix of exactly 0 or 1; the
    // cache calls it for those alone.
    _twinBase(p, size, twin(_mix >= 0.5, _papercraft), t, 1);
    p.restore();
}

void MinimalBackdropPainter::paintGlow(QPainter &p, const QSizeF &size) const {
    if (!(size.width() > 0) || !(size.height() > 0)) return;
    const std::optional<double> t = _noAnimation ? std::nullopt : std::optional<double>(_clock);
    p.save();
    _twinGlow(p, size, twin(_mix >= 0.5, _papercraft), t, 1);
    p.restore();
}

void MinimalBackdropPainter::_twinBase(QPainter &p, const QSizeF &size, const Twin &palette, std::optional<double> t,
                                       double opacity) const {
    const double w = size.width(), h = size.height();
    const double base = p.opacity();
    QLinearGradient fill(0, 0, 0, h);
    for (size_t i = 0; i < palette.colors.size(); ++i) fill.setColorAt(palette.stops[i], palette.colors[i]);
    p.setOpacity(base * opacity);
    p.fillRect(QRectF(0, 0, w, h), fill);

    // The blur follows the tighter axis: 28 at 390 by 844, still 28 at 780 by 844, and 14 when
    // both sides are halved.
    const double u = std::min(w / 390, h / 844);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < 2; ++i) {
        const QRectF box = lightBox(i, size);
        const auto [image, drawn] =
            MinimalLightCache::instance().light(size, box, i == 0 ? palette.lightA : palette.lightB, 28 * u);
        // The drift moves and scales the finished image, so no blur is computed again as time
        // passes. The shift is measured on the light's box without its blur margin, the scale
        // applies to the padded image about its centre. On a canvas 390 wide, light 0 at the end
        // of its sweep has moved about 30.6 to the right and is 1.08 times as large.
        const Pose pose = lightPose(i, t);
        const QPointF centre = drawn.center() + QPointF(pose.dx * box.width(), pose.dy * box.height());
        const QSizeF scaled = drawn.size() * pose.scale;
        p.drawImage(QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), image,
                    QRectF(image.rect()));
    }
    p.setOpacity(base);
}

void MinimalBackdropPainter::_twinGlow(QPainter &p, const QSizeF &size, const Twin &palette, std::optional<double> t,
                                       double opacity) const {
    const double base = p.opacity();
    const auto [scale, brightness] = glowAt(t);
    const QRectF glow = sceneGlowBox(size);
    const QSizeF radii(glow.width() / 2 * scale, glow.height() / 2 * scale);
    p.setOpacity(base * opacity * brightness);
    // The alpha falls in two slopes: in the dark focus palette from 0.17 at the centre to 0.055 at
    // 0.55 of the radius, then to 0 at the rim.
    sceneEllipse(
        p,
        QRectF(glow.center() - QPointF(radii.width(), radii.height()), QSizeF(2 * radii.width(), 2 * radii.height())),
        {{0, palette.core}, {0.55, sceneAlpha(palette.core, palette.coreMid)}, {1, sceneAlpha(palette.core, 0)}});
    p.setOpacity(base);
}

// ---- Backdrop cache -------------------------------------------------------------------

void MinimalBackdropCache::clear() {
    _image = QImage();
    _base = QImage();
}

// Ends in one of four ways: nothing to do, the glow redrawn in its box, both layers drawn anew,
// or, for a mix between the phases, one flat picture without layers.
QRect MinimalBackdropCache::update(const Input &in) {
    const QRect all(QPoint(0, 0), in.size);
    if (in.size.isEmpty()) {
        clear();
        return {};
    }
    const bool layered = in.mix == 0 || in.mix == 1;
    const MinimalBackdropPainter painter(in.mix, in.clock, in.papercraft, in.noAnimation);
    // The clock is left out on purpose: time passing is judged in steps below, while a difference
    // in any of these redraws everything.
    const bool same = !_image.isNull() && in.size == _in.size && in.ratio == _in.ratio && in.mix == _in.mix &&
                      in.papercraft == _in.papercraft && in.noAnimation == _in.noAnimation;
    if (same) {
        if (in.noAnimation) return {};
        // The comparison is with the clock of the last whole draw, not of the last call, so drift
        // too small to show in one call adds up until it reaches 1/32 of a sweep.
        const double lightStep = 1.0 / kLightSteps;
        bool lights = false;
        for (int i = 0; i < 2; ++i)
            lights = lights || std::abs(MinimalBackdropPainter::lightPhase(i, in.clock) -
                                        MinimalBackdropPainter::lightPhase(i, _in.clock)) >= lightStep;
        // The glow has its own reference clock, as it is redrawn between whole draws. Last drawn
        // at a phase of 0.40, it is due again at 0.4625 or above, or at 0.3375 or below.
        const bool glow = std::abs(MinimalBackdropPainter::glowPhase(in.clock) -
                                   MinimalBackdropPainter::glowPhase(_glowClock)) >= 1.0 / kGlowSteps;
        if (!lights && !glow) return {};
        if (!lights && layered) {
            const QRect box = MinimalBackdropPainter::glowBounds(QSizeF(in.size)).toAlignedRect() & all;
            // _in.clock stays as it is: the base layer still shows the lights at that time, and
            // moving it on would lose their accumulated drift.
            _glowClock = in.clock;
            _drawGlow(painter, box);
            return box;
        }
    }
    // Rounded up so that a fractional size is covered: 101 at a ratio of 1.25 is 126.25 and takes
    // 127 pixels.
    const QSize pixels(int(std::ceil(in.size.width() * in.ratio)), int(std::ceil(in.size.height() * in.ratio)));
    const auto fresh = [&](QImage &image) {
        if (image.size() != pixels) {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(in.ratio);
        }
        image.fill(Qt::transparent);
    };
    // Stored before any drawing, because _drawGlow takes the ratio and the size from _in.
    _in = in;
    _glowClock = in.clock;
    ++_wholeDraws;
    fresh(_image);
    if (!layered) {
        // The base layer has no use between the phases. Reaching 0 or 1 changes the mix, which
        // forces a whole draw, so it is built again before the glow needs it.
        _base = QImage();
        paintOnAPooledThread([&] {
            QPainter q(&_image);
            q.setRenderHint(QPainter::Antialiasing);
            painter.paint(q, QSizeF(in.size));
        });
        return all;
    }
    fresh(_base);
    // The callback uses this function's locals by reference and _drawGlow reads the base layer
    // right after, so the drawing has to be finished when this call returns.
    paintOnAPooledThread([&] {
        QPainter q(&_base);
        q.setRenderHint(QPainter::Antialiasing);
        painter.paintBase(q, QSizeF(in.size));
    });
    _drawGlow(painter, all);
    return all;
}

// Needs a base layer of the same pixel size and format as the picture. The box is widened to whole
// pixels: at a ratio of 1.5, a left edge of 31 and a right edge of 359 become pixels 46 up to 539.
void MinimalBackdropCache::_drawGlow(const MinimalBackdropPainter &painter, const QRect &box) {
    ++_glowDraws;
    // The layer under the glow's box, then the glow over it.
    const QRect pixels =
        QRectF(QPointF(box.topLeft()) * _in.ratio, QSizeF(box.size()) * _in.ratio).toAlignedRect() & _image.rect();
    // Rows are overwritten, not blended, at four bytes a pixel. This removes the old glow; without
    // it each step would lay another translucent glow over the last and the middle would grow ever
    // stronger.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        std::memcpy(_image.scanLine(y) + pixels.left() * 4, _base.constScanLine(y) + pixels.left() * 4,
                    size_t(pixels.width()) * 4);
    paintOnAPooledThread([&] {
        QPainter q(&_image);
        q.setRenderHint(QPainter::Antialiasing);
        // Outside the copied pixels the old glow is still in place, so drawing there would lay it
        // down twice. The painter works in logical units, hence the division by the ratio.
        if (pixels != _image.rect())
            q.setClipRect(QRectF(QPointF(pixels.topLeft()) / _in.ratio, QSizeF(pixels.size()) / _in.ratio));
        painter.paintGlow(q, QSizeF(_in.size));
    });
}

MinimalLightCache &MinimalLightCache::instance() {
    static MinimalLightCache cache;
    return cache;
}

std::pair<QImage, QRectF> MinimalLightCache::light(const QSizeF &size, const QRectF &box, const QColor &color,
                                                   double blur) {
    // Box and blur both follow from the canvas size, and the images are keyed by colour alone, so
    // another size makes all of them useless. For the same reason two lights with different boxes
    // must not share a colour and alpha.
    if (size != _size) {
        _images.clear();
        _size = size;
    }
    // With a blur of 28 the margin is 84 on each side; light 0 on 390 by 844 then becomes an image
    // of 303 by 321 at half scale.
    const double pad = 3 * blur;
    const QRectF drawn = box.adjusted(-pad, -pad, pad, pad);
    auto it = _images.find(color.rgba());
    if (it == _images.end()) {
        // At half scale: the blur hides the lost detail.
        QImage image(std::max(1, int(std::ceil(drawn.width() * 0.5))),
                     std::max(1, int(std::ceil(drawn.height() * 0.5))), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter q(&image);
            q.setRenderHint(QPainter::Antialiasing);
            // Lets the ellipse be given in full-size units; the blur radius, applied to the pixels
            // afterwards, has to be halved by hand.
            q.scale(0.5, 0.5);
            sceneEllipse(q, QRectF(pad, pad, box.width(), box.height()), {{0, color}, {1, sceneAlpha(color, 0)}});
        }
        // The transparent margin keeps the blurred edge from repeating.
        it = _images.insert(color.rgba(), blurImage(image, blur * 0.5));
        ++_made;
    }
    return {*it, drawn};
}

// ---- Ring -------------------------------------------------------------------------------

namespace {

struct RingStrand {
    double offset, phase, opacity, width;
};
struct RingHarmonic {
    // Number of waves round the circle. It has to be whole, or the radius would not meet itself
    // where the loop closes.
    int order;
    double amplitude, period;
};
// Offsets and widths are in units of the reference diameter. With all harmonics at their peak, the
// outer strand and its widest glow reach about 151.5 from the centre, 1.07 times the base radius,
// which the widget's margin has to hold.
constexpr std::array<RingStrand, 3> kRingStrands = {{{0, 0, 0.6, 1.3}, {0.7, 0.3, 0.3, 1.1}, {-0.6, 0.6, 0.2, 1.0}}};
constexpr std::array<RingHarmonic, 4> kRingHarmonics = {
    {{2, 0.016, 23}, {3, 0.011, 17}, {4, 0.007, 13}, {5, 0.0045, 11}}};
// Factors on a strand's width and opacity, widest first so that the thin line ends on top. The
// first strand's outer glow is 1.3 * 6 = 7.8 wide at an opacity of 0.6 * 0.09 = 0.054.
constexpr std::array<std::pair<double, double>, 3> kRingStrokes = {{{6.0, 0.09}, {2.6, 0.18}, {1.0, 1.0}}};
constexpr double kRingBase = 141.4;
constexpr double kRingReference = 282.8;

}  // namespace

// The harmonics multiply, which keeps the radius within about 4 percent of its base. As `c` is
// multiplied by the order, it turns the whole shape without altering it: 0.6 turns a strand by
// 0.222 radians. The periods share no factor, so the combined motion repeats only after 55913
// seconds.
double OrganicRingPainter::radiusAt(double q, double c, double theta, double t) {
    double r = kRingBase + q;
    for (const RingHarmonic &h : kRingHarmonics)
        r *= 1 +
             h.amplitude * std::sin(h.order * theta + 0.37 * c * h.order + 2 * kScenePi * t / h.period + 1.3 * h.order);
    return r;
}

QColor OrganicRingPainter::colorAt(bool papercraft, double mix) {
    const QColor a = QColor::fromRgba(papercraft ? 0xFF2563EB : 0xFF8CB8FA);
    const QColor b = QColor::fromRgba(papercraft ? 0xFF109669 : 0xFF7EEAC0);
    const double m = std::clamp(mix, 0.0, 1.0);
    return QColor::fromRgbF(float(sceneLerp(a.redF(), b.redF(), m)), float(sceneLerp(a.greenF(), b.greenF(), m)),
                            float(sceneLerp(a.blueF(), b.blueF(), m)));
}

OrganicRingPainter::OrganicRingPainter(const PomodoroMinimalController &c, double size)
    : OrganicRingPainter(c.breakMix()->value(), c.decoClock(), c.paper(), c.noAnimation(), size) {}

void OrganicRingPainter::paint(QPainter &p, const QSizeF &canvas) const {
    if (!(canvas.width() > 0) || !(canvas.height() > 0) || !(_size > 0)) return;
    // With animations off the clock is ignored and the strands hold the shape of one fixed moment.
    const double t = _noAnimation ? 40 : _clock;
    const QColor color = colorAt(_papercraft, _mix);
    const double k = _size / kRingReference;
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    p.save();
    // A translucent anti-aliased fill is costly in the raster engine (its
    // blends go span by span through the drawing thread pool, tens of times
    // an opaque one): each stroke is filled opaque on a layer and laid down
    // with its opacity. The strokes are outlines of their own, far cheaper
    // than the general stroker's for these smooth loops.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (canvas * dpr).toSize();
    // Reused by every stroke and every later paint on the thread, so it holds old pixels, or
    // undefined ones when new; each stroke clears its own box before drawing.
    static thread_local QImage layer;
    if (layer.size() != pixels) layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    const QRectF whole(QPointF(), canvas);
    const qreal opacity = p.opacity();
    QColor ink = color;
    ink.setAlphaF(1);
    const auto stroke = [&](const QList<QPointF> &loop, qreal width, qreal alpha) {
        if (alpha <= 0) return;
        const QPainterPath band = soft::loopOutline(loop, width);
        const QRect box = band.boundingRect().adjusted(-1, -1, 1, 1).intersected(whole).toAlignedRect();
        if (box.isEmpty()) return;
        {
            // This painter ends with its block, before the layer is read as an image below.
            QPainter q(&layer);
            // Source mode writes the transparent pixels. Blended in the normal mode they would
            // change nothing, and the previous stroke would show through.
            q.setCompositionMode(QPainter::CompositionMode_Source);
            q.fillRect(box, Qt::transparent);
            q.setCompositionMode(QPainter::CompositionMode_SourceOver);
            q.setRenderHint(QPainter::Antialiasing);
            q.fillPath(band, ink);
        }
        p.setOpacity(opacity * alpha);
        p.drawImage(QRectF(box), layer, QRectF(QPointF(box.topLeft()) * dpr, QSizeF(box.size()) * dpr));
    };
    // The points stop one step short of a full turn, so the first is not repeated at the end. The
    // list is overwritten for each strand.
    QList<QPointF> loop(160);
    for (const RingStrand &strand : kRingStrands) {
        for (int j = 0; j < 160; ++j) {
            const double theta = 2 * kScenePi * j / 160;
            const double r = radiusAt(strand.offset, strand.phase, theta, t) * k;
            loop[j] = centre + QPointF(r * std::cos(theta), r * std::sin(theta));
        }
        for (const auto &[widthFactor, opacityFactor] : kRingStrokes)
            stroke(loop, strand.width * widthFactor * k, std::round(strand.opacity * opacityFactor * 1000) / 1000);
    }
    p.restore();
}

OrganicRing::OrganicRing(PomodoroMinimalController *controller, qreal size, QWidget *parent)
    : QWidget(parent), _controller(controller), _size(size) {
    setObjectName(QStringLiteral("organicRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!controller) return;
    // Without a threshold, unlike the two below: the step that takes the ring to zero also has to
    // repaint, or its last faint image would stay.
    connect(controller->ring(), &AnimationController::valueChanged, this, [this] { update(); });
    connect(controller, &PomodoroMinimalController::decoClockChanged, this, [this] {
        if (_controller && _controller->ring()->value() > 0.001 && _moved()) update();
    });
    connect(controller->breakMix(), &AnimationController::valueChanged, this, [this] {
        if (_controller && _controller->ring()->value() > 0.001) update();
    });
}

// Callers check the controller first. Each strand is sampled at 40 of its 160 points, and the
// shift is scaled to the widget's size: at a diameter of 282.8 a change of 0.25 units counts, at
// 141.4 it takes 0.5. A negative painted clock means there is no drawing to compare with.
bool OrganicRing::_moved() const {
    if (_paintedClock < 0 || _controller->breakMix()->value() != _paintedMix || _controller->paper() != _paintedPaper ||
        _controller->noAnimation() != _paintedStill)
        return true;
    if (_controller->noAnimation()) return false;
    const double now = _controller->decoClock();
    const double k = _size / kRingReference;
    for (const RingStrand &strand : kRingStrands)
        for (int j = 0; j < 160; j += 4) {
            const double theta = 2 * kScenePi * j / 160;
            const double r0 = OrganicRingPainter::radiusAt(strand.offset, strand.phase, theta, _paintedClock);
            if (std::abs(OrganicRingPainter::radiusAt(strand.offset, strand.phase, theta, now) - r0) * k >= 0.25)
                return true;
        }
    return false;
}

void OrganicRing::setRingSize(qreal size) {
    _size = size;
    // The widget may keep its pixel size when the ring's changes, so the stored drawing has to be
    // marked as outdated here.
    _paintedClock = -1;
    update();
}

void OrganicRing::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal o = _controller->ring()->value();
    if (o <= 0.001) return;
    // Drawn again only when it moved; a repaint from beneath (the backdrop's
    // glow) blits the last drawing.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (_drawn.size() != pixels || _drawn.devicePixelRatio() != ratio || _moved()) {
        if (_drawn.size() != pixels) _drawn = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _drawn.setDevicePixelRatio(ratio);
        _drawn.fill(Qt::transparent);
        QPainter q(&_drawn);
        OrganicRingPainter(*_controller, _size).paint(q, size());
        // Recorded when the strands are drawn, not at each blit, so motion below a quarter pixel
        // adds up until _moved notices it.
        _paintedClock = _controller->decoClock();
        _paintedMix = _controller->breakMix()->value();
        _paintedPaper = _controller->paper();
        _paintedStill = _controller->noAnimation();
    }
    QPainter p(this);
    p.setOpacity(o);
    p.drawImage(QPointF(0, 0), _drawn);
}

}  // namespace quillory
