/*
 * Turns presses, drags and taps from the arbiter into an offset, a turn and a fade, and paints the
 * card from those values. A release either commits, which flies the card off sideways, or springs
 * it back to rest. Both run on channels that one timer samples in tick, and horizontal motion goes
 * through setX, which reports progress and plays the haptic click. refreshLayers then chooses
 * between the live faces and the motion layer, which draws pictures of them. Once a commit has
 * begun, further presses, turns and swipes are refused.
 */
#include "features/study/ui/swipe_card.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/look.h"
#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace swipe {

const QColor kKnow(0x51, 0xCF, 0x66);
const QColor kDontKnow(0xFF, 0x6B, 0x6B);
constexpr double kFlipMs = 300;
constexpr double kFadeMs = 120;
constexpr double kRadius = 24;

// Starts at slope 3 and ends at slope 0; flyOutDuration and the drift in commit rely on that 3.
// Halfway gives 1 - 0.125 = 0.875. The clamp keeps a late tick from running past the end.
double easeOutCubic(double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace swipe

// Draws the card while it moves, above the resting faces and below the
// overlay; it takes no pointer events.
class SwipeMotionLayer : public QWidget {
public:
    explicit SwipeMotionLayer(SwipeCard *card) : QWidget(card), _card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        _card->paintCard(p);
    }

private:
    SwipeCard *_card;
};

// A quarter of the width within 80 to 160: a card 400 wide commits beyond 100, one 200 wide beyond
// 80 rather than 50.
double SwipeCard::commitThreshold(double width) {
    return std::clamp(width * 0.25, 80.0, 160.0);
}

std::optional<bool> SwipeCard::decide(double width, double velocity, double offset) {
    // Judges where the card would be after 0.15 s at the release speed. At width 400, an offset of
    // 40 with velocity 500 projects to 115 and commits right, while an offset of 120 flung back at
    // -1000 projects to -30 and snaps back. Landing exactly on the threshold does not commit.
    const double projected = offset + velocity * kProjection;
    if (std::abs(projected) > commitThreshold(width)) return projected > 0;
    return std::nullopt;
}

// Vertical drag meets growing resistance and approaches 80 however far the pointer goes: a raw 80
// shows as about 28.4.
double SwipeCard::rubberBand(double raw) {
    if (raw == 0) return 0;
    const double sign = raw > 0 ? 1 : -1;
    return sign * kRubberLimit * (1 - 1 / (1 + kRubberStiffness * std::abs(raw) / kRubberLimit));
}

// The derivative of rubberBand, which turns pointer speed into card speed: 0.55 at rest, about
// 0.23 at a raw 80.
double SwipeCard::rubberBandSlope(double raw) {
    const double d = 1 + kRubberStiffness * std::abs(raw) / kRubberLimit;
    return kRubberStiffness / (d * d);
}

double SwipeCard::rubberBandInverse(double shown) {
    if (shown == 0) return 0;
    const double sign = shown > 0 ? 1 : -1;
    // The cap at 0.95 keeps 1 - b away from zero, since a shown offset of 80 has no finite raw
    // value. Offsets from 76 up therefore all map to the same raw distance, about 2764.
    const double b = std::clamp(std::abs(shown) / kRubberLimit, 0.0, 0.95);
    return sign * (1 / (1 - b) - 1) * kRubberLimit / kRubberStiffness;
}

int SwipeCard::flyOutDuration(double distance, double velocity) {
    if (velocity < 300) return 260;
    // The easing starts at three times its average speed, so this duration makes the card leave at
    // its release speed: 460 to go at 6000 per second gives 230 ms. The clamp gives up that match
    // for very fast or slow throws. Slow, still or backward releases have already returned 260, so
    // there is no division by zero.
    return int(std::lround(std::clamp(3 * distance / velocity * 1000, 160.0, 300.0)));
}

double SwipeCard::dragProgress(double width, double x) {
    if (width <= 0) return 0;
    return std::clamp(std::abs(x) / commitThreshold(width), 0.0, 1.0);
}

// Two limits keep a finger trembling at the threshold from clicking repeatedly: the click plays on
// reaching 1, and the next needs progress to drop below 0.85 first.
bool SwipeCard::nextHapticArmed(bool armed, double progress, bool *click) {
    if (click) *click = false;
    if (armed && progress >= 1) {
        if (click) *click = true;
        return false;
    }
    if (!armed && progress < 0.85) return true;
    return armed;
}

QTransform SwipeCard::perspectiveY(double angle, QPointF centre) {
    if (angle == 0) return {};
    // Rotation about the vertical axis, then depth divided by 1 + 0.0012 z.
    const QTransform turn(std::cos(angle), 0, -0.0012 * std::sin(angle), 0, 1, 0, 0, 0, 1);
    // The centre moves to the origin first because the depth divisor depends on the distance from
    // the axis. At 60 degrees, a point 200 to the right lands about 126 from the centre and one
    // 200 to the left about 83.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
           QTransform::fromTranslate(centre.x(), centre.y());
}

SwipeCard::SwipeCard(Config config, QWidget *parent) : QWidget(parent), _config(std::move(config)) {
    setObjectName(QStringLiteral("swipeCard"));
    // Must exist before attachFaces runs, because refreshLayers uses it without a null check.
    _motionLayer = new SwipeMotionLayer(this);
    _motionLayer->hide();
    _ticker.setInterval(16);
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &SwipeCard::tick);
    _clock.start();
    // The back is built on the press, so it is normally ready by the time a tap turns the card.
    _arbiter.onDown = [this](const DragArbiter::Point &) { mountBack(); };
    _arbiter.onTap = [this] { flip(); };
    _arbiter.onDragStart = [this](const DragArbiter::Point &at) { dragStart(at); };
    _arbiter.onDragUpdate = [this](const DragArbiter::Point &at) { dragUpdate(at); };
    _arbiter.onDragEnd = [this](QPointF v) { dragEnd(v); };
    _arbiter.onDragCancel = [this] { dragCancel(); };
    if (_config.controller) _config.controller->attach(this);
    attachFaces();
}

SwipeCard::~SwipeCard() {
    if (_config.controller) _config.controller->detach(this);
    // Cached faces outlive the card: they go back to the store unless the
    // next card has taken them already. Without a store they are the card's
    // and go with it.
    if (!_config.faceStore) return;
    // This has to happen in this body: the QWidget destructor that follows deletes whatever
    // children are still here.
    for (QWidget *face : {_front.data(), _back.data(), _next.data()}) {
        if (face && face->parentWidget() == this) {
            face->hide();
            face->setParent(_config.faceStore);
        }
    }
}

void SwipeCard::update(Config config) {
    if (config.controller != _config.controller) {
        if (_config.controller) _config.controller->detach(this);
        if (config.controller) config.controller->attach(this);
    }
    const bool wasEnabled = _config.enabled;
    const bool faceChanged =
        config.front != _front || config.next != _next || config.isPapercraft != _config.isPapercraft;
    // Stored before attachFaces, which reads the new faces and store from _config; the comparisons
    // above needed the old one.
    _config = std::move(config);
    if (faceChanged) attachFaces();
    if (wasEnabled && !_config.enabled && _dragging) {
        // Cleared before the cancel, so that if the arbiter calls dragCancel from it, that returns
        // early and the card snaps back once.
        _dragging = false;
        _arbiter.cancel();
        snapBack(0, 0);
    }
}

void SwipeCard::attachFaces() {
    // A face let go returns to the store; without one it stays the card's,
    // hidden, and goes with it.
    const auto release = [this](QWidget *face) {
        if (_config.faceStore)
            face->setParent(_config.faceStore);
        else
            face->hide();
    };
    if (_front != _config.front) {
        if (_front && _front->parentWidget() == this) release(_front);
        _front = _config.front;
        _frontPicture = {};
    }
    if (_next != _config.next) {
        // The old next face is often the new front. Going from front A, next B to front B, next C,
        // _front is already B here, and releasing B would take away the face about to be shown.
        if (_next && _next->parentWidget() == this && _next != _front) release(_next);
        _next = _config.next;
    }
    _peekPicture = {};
    for (QWidget *face : {_front.data(), _back.data(), _next.data()}) {
        // Takes the face over even if another card still holds it; that card's destructor sees the
        // changed parent and leaves it alone.
        if (face && face->parentWidget() != this) face->setParent(this);
        if (face) face->setGeometry(rect());
    }
    // The next face appears as a picture drawn by paintEvent, so the live widget stays hidden.
    if (_next) _next->hide();
    if (_config.overlay && _config.overlay->parentWidget() != this) _config.overlay->setParent(this);
    if (_config.overlay) {
        _config.overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        _config.overlay->setGeometry(rect());
    }
    refreshLayers();
}

void SwipeCard::mountBack() {
    if (!_config.enabled || _backMounted || !_config.back) return;
    // Set before the factory runs, so a nested call cannot build a second back; a null result is
    // not retried either.
    _backMounted = true;
    _back = _config.back();
    if (_back) {
        _back->setParent(this);
        _back->setGeometry(rect());
    }
    refreshLayers();
}

bool SwipeCard::isMoving() const {
    // Rest means exact values: x and y at 0, the turn at 0 or 1, the fade complete. Anything else
    // keeps the pictures up in place of the live faces.
    return _dragging || _x != 0 || _y != 0 || (_flip != 0 && _flip != 1) || _fade < 1;
}

double SwipeCard::progress() const {
    return dragProgress(width0(), _x);
}

// The resting faces are live widgets; while moving they are pictures.
void SwipeCard::refreshLayers() {
    const bool moving = isMoving();
    const bool showBack = _flip >= 0.5;
    if (_front) _front->setVisible(!moving && !showBack);
    if (_back) _back->setVisible(!moving && showBack);
    // A hidden layer means motion is just starting. Dropping the pictures here makes the next
    // paint capture the faces as they look now, and they are then reused until the motion ends.
    if (moving && _motionLayer->isHidden()) {
        _frontPicture = {};
        _backPicture = {};
    }
    _motionLayer->setVisible(moving);
    _motionLayer->raise();
    if (_config.overlay) {
        _config.overlay->show();
        _config.overlay->raise();
    }
    _motionLayer->update();
    // Qualified because update(Config) hides the QWidget overload. It repaints the peek, while the
    // line above repaints the moving card.
    QWidget::update();
}

QPixmap SwipeCard::faceOf(QWidget *face) {
    if (!face || size().isEmpty()) return {};
    // A hidden face may not have been laid out at this size yet, so geometry and layout are forced
    // before rendering.
    face->setGeometry(rect());
    if (QLayout *layout = face->layout()) layout->activate();
    // At the screen's pixel density, and clear outside the rounded face.
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    face->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void SwipeCard::holdAt(double x, double y) {
    _cx.active = _cy.active = false;
    _y = y;
    _rawY = rubberBandInverse(y);
    setX(x);
    refreshLayers();
}

void SwipeCard::mousePressEvent(QMouseEvent *event) {
    // Returning without ignoring leaves the event accepted, so a press on a card flying off stops
    // here; a disabled card passes its press on to the parent.
    if (_committed) return;
    if (!_config.enabled) {
        event->ignore();
        return;
    }
    _arbiter.handleMouse(event);
    event->accept();
}

void SwipeCard::mouseMoveEvent(QMouseEvent *event) {
    if (_config.enabled && !_committed) _arbiter.handleMouse(event);
}

void SwipeCard::mouseReleaseEvent(QMouseEvent *event) {
    if (_config.enabled && !_committed) _arbiter.handleMouse(event);
}

void SwipeCard::hideEvent(QHideEvent *) {
    // A hidden card may not receive the release that would end the gesture.
    if (_arbiter.isTracking()) _arbiter.cancel();
}

void SwipeCard::resizeEvent(QResizeEvent *) {
    for (QWidget *w : {_front.data(), _back.data(), _next.data(), _config.overlay.data(), _motionLayer})
        if (w) w->setGeometry(rect());
    // The pictures were taken at the old size; paints take new ones when needed.
    _frontPicture = _backPicture = _peekPicture = {};
}

void SwipeCard::dragStart(const DragArbiter::Point &at) {
    if (_committed) return;
    _cx.active = _cy.active = false;
    _dragging = true;
    // A card caught beyond the threshold starts unarmed, so picking it up does not click at once.
    _hapticArmed = progress() < 1;
    // The grabbed half sets the direction of the tilt. A card caught while still displaced keeps
    // its earlier half, as switching would make the tilt jump to the other side.
    if (std::abs(_x) < 1) _upperHalf = at.local.y() < height() / 2.0;
    _dragOrigin = at.global;
    _startX = _x;
    // Converting the shown offset back to a raw one lets the drag resume from where the card is,
    // without a vertical jump.
    _startRawY = _rawY = rubberBandInverse(_y);
    refreshLayers();
}

void SwipeCard::dragUpdate(const DragArbiter::Point &at) {
    if (!_dragging) return;
    const QPointF d = at.global - _dragOrigin;
    _rawY = _startRawY + d.y();
    // Set before setX, whose refresh then sees both coordinates. Horizontal movement follows the
    // pointer one to one.
    _y = rubberBand(_rawY);
    setX(_startX + d.x());
}

void SwipeCard::dragEnd(QPointF velocity) {
    if (!_dragging) return;
    _dragging = false;
    const double vx = velocity.x();
    // The pointer's speed is scaled to what the card shows: near rest, 1000 per second becomes
    // 550.
    const double vy = velocity.y() * rubberBandSlope(_rawY);
    if (const auto direction = decide(width0(), vx, _x))
        commit(*direction, vx, vy);
    else
        snapBack(vx, vy);
}

void SwipeCard::dragCancel() {
    if (!_dragging) return;
    _dragging = false;
    snapBack(0, 0);
}

void SwipeCard::snapBack(double vx, double vy) {
    _reduceMotion = MotionPrefs::reduceMotion();
    if (_reduceMotion) {
        _y = 0;
        _rawY = 0;
        setX(0);
        refreshLayers();
        return;
    }
    const auto spring = [](double from, double v) {
        // The value and done functions share one simulation, which lives as long as the channel
        // holds either of them.
        auto sim = std::make_shared<SpringSimulation>(snapSpring(), from, 0.0, v, snapTolerance(), true);
        return std::pair{[sim](double t) { return sim->x(t); }, [sim](double t) { return sim->isDone(t); }};
    };
    auto [xv, xd] = spring(_x, vx);
    _cx.value = xv;
    _cx.done = xd;
    _cx.onEnd = nullptr;
    auto [yv, yd] = spring(_y, vy);
    _cy.value = yv;
    _cy.done = yd;
    _cy.onEnd = nullptr;
    start(_cx);
    start(_cy);
}

void SwipeCard::commit(bool right, double vx, double vy) {
    // Set before onCommit is called, so a swipe or turn made from that callback is refused.
    _committed = true;
    _arbiter.cancel();
    const QPointF local = size().isEmpty() ? QPointF() : QPointF(right ? width() - 40 : 40, 0.4 * height());
    const QPointF starAt = size().isEmpty() ? QPointF() : QPointF(mapToGlobal(local));
    if (_config.onCommit) _config.onCommit(right, starAt);
    // 1.4 widths carries even the tilted card out of its own area: 560 for a card 400 wide, and
    // the same when there is no width yet.
    const double target = (right ? 1 : -1) * 1.4 * (width() > 0 ? width() : 400);
    _reduceMotion = MotionPrefs::reduceMotion();
    QPointer<SwipeCard> self(this);
    const auto completed = [self, right] {
        // Only a card still on screen reports its end.
        if (!self || self->_completed || !self->isVisible()) return;
        self->_completed = true;
        if (self->_config.onCompleted) self->_config.onCompleted(right);
    };
    if (_reduceMotion) {
        _cx.active = _cy.active = false;
        setX(target);
        refreshLayers();
        completed();
        return;
    }
    const double distance = std::abs(target - _x);
    // The speed is taken along the flight, so a release moving against it counts as negative and
    // gets the fixed 260 ms.
    const int duration = flyOutDuration(distance, right ? vx : -vx);
    // Dividing by 3000 combines milliseconds with the easing's starting slope of 3, so the
    // vertical motion also carries on at its release speed: 500 per second over 240 ms drifts 40.
    const double drift = std::clamp(vy * duration / 3000.0, -120.0, 120.0);
    const auto ease = [duration](double from, double to) {
        return [from, to, duration](double t) { return from + (to - from) * swipe::easeOutCubic(t * 1000 / duration); };
    };
    const auto over = [duration](double t) { return t * 1000 >= duration; };
    _cx.value = ease(_x, target);
    _cx.done = over;
    // Just the horizontal channel reports the end, as both finish together and the owner must hear
    // of it once.
    _cx.onEnd = completed;
    _cy.value = ease(_y, _y + drift);
    _cy.done = over;
    _cy.onEnd = nullptr;
    start(_cx);
    start(_cy);
}

void SwipeCard::swipe(bool right) {
    if (!_config.enabled || _committed || _dragging) return;
    _cx.active = _cy.active = false;
    // There is no grab point here, so the card tilts as if held by its upper half.
    _upperHalf = true;
    commit(right, 0, 0);
}

void SwipeCard::flip() {
    if (_committed || !_config.enabled) return;
    _flipped = !_flipped;
    if (_flipped) mountBack();
    if (_config.onFlip) _config.onFlip(_flipped);
    _reduceMotion = MotionPrefs::reduceMotion();
    if (_reduceMotion) {
        // With reduced motion the turn jumps to its end and the new face fades in over 120 ms
        // instead.
        _cflip.active = false;
        _flip = _flipped ? 1 : 0;
        _cfade.value = [](double t) { return std::min(1.0, t * 1000 / swipe::kFadeMs); };
        _cfade.done = [](double t) { return t * 1000 >= swipe::kFadeMs; };
        _fade = 0;
        start(_cfade);
        return;
    }
    // Starts from the current value, so a second tap in mid-turn reverses from there without a
    // jump, still taking the full 300 ms.
    const double from = _flip, to = _flipped ? 1 : 0;
    _cflip.value = [from, to](double t) { return from + (to - from) * swipe::easeOutCubic(t * 1000 / swipe::kFlipMs); };
    _cflip.done = [](double t) { return t * 1000 >= swipe::kFlipMs; };
    start(_cflip);
}

void SwipeCard::setX(double x) {
    _x = x;
    const double p = progress();
    if (_config.progress) _config.progress(p);
    // Springs and fly-outs also pass through here but must not click, which is why dragEnd clears
    // _dragging first.
    if (_dragging) {
        bool click = false;
        _hapticArmed = nextHapticArmed(_hapticArmed, p, &click);
        if (click) {
            ++_clicks;
            Haptics::selectionClick();
        }
    }
    refreshLayers();
}

void SwipeCard::start(Channel &channel) {
    channel.active = true;
    channel.startMs = _clock.elapsed();
    if (!_ticker.isActive()) _ticker.start();
    refreshLayers();
}

void SwipeCard::tick() {
    QPointer<SwipeCard> self(this);
    const qint64 now = _clock.elapsed();
    // End callbacks may delete the card or start new motion, so copies are collected and run after
    // the values are written and the timer is settled.
    std::vector<std::function<void()>> ended;
    bool any = false;
    // Horizontal motion is held back and applied by setX once the other channels have written
    // theirs, so progress is reported and the layers refresh from a complete frame.
    double newX = _x;
    for (auto [channel, value] :
         {std::pair{&_cx, &newX}, std::pair{&_cy, &_y}, std::pair{&_cflip, &_flip}, std::pair{&_cfade, &_fade}}) {
        if (!channel->active) continue;
        const double t = double(now - channel->startMs) / 1000.0;
        *value = channel->value(t);
        if (channel->done(t)) {
            channel->active = false;
            if (channel->onEnd) ended.push_back(channel->onEnd);
        } else {
            any = true;
        }
    }
    if (!any) _ticker.stop();
    setX(newX);
    for (const auto &end : ended) {
        // An earlier callback, or the progress report in setX, may have destroyed the card.
        if (!self) return;
        end();
    }
}

void SwipeCard::paintEvent(QPaintEvent *) {
    // The peek: the next card rising to full size as this one leaves.
    const double p = progress();
    if (!_next || p <= 0) return;
    if (_peekPicture.isNull()) _peekPicture = faceOf(_next);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(width() / 2.0, height() / 2.0);
    // At half progress the next card sits 5 lower at scale 0.97; at full progress it is in place
    // at full size. Being painted on this widget itself, it lies beneath the motion layer.
    painter.translate(0, (1 - p) * 10);
    painter.translate(c);
    const double s = 0.94 + 0.06 * p;
    painter.scale(s, s);
    painter.translate(-c);
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(box.adjusted(2, 4, -2, 2), swipe::kRadius, swipe::kRadius);
    painter.drawPixmap(QPointF(0, 0), _peekPicture);
}

void SwipeCard::paintCard(QPainter &p) {
    const double w = width0();
    const QPointF c(width() / 2.0, height() / 2.0);
    const double prog = progress();
    const bool showBack = _flip >= 0.5;
    // Past the halfway point the back takes over with pi subtracted, so it is not mirrored: a flip
    // value of 0.75 draws the back at -45 degrees, and 1 draws it flat.
    const double faceAngle = _flip * std::numbers::pi - (showBack ? std::numbers::pi : 0);
    // Half a width to the right gives 0.11 radians, or the opposite when the card was grabbed by
    // its lower half.
    const double tilt = (w > 0 ? _x / w : 0) * kTilt * (_upperHalf ? 1 : -1);
    p.setRenderHint(QPainter::Antialiasing);
    // Low filter quality while moving: no smooth transform.
    QTransform outer;
    outer.translate(_x, _y);
    // These calls apply to points in reverse order: the card is rotated about its centre first and
    // moved by the drag offset last.
    outer.translate(c.x(), c.y());
    outer.rotateRadians(tilt);
    outer.translate(-c.x(), -c.y());
    p.setTransform(outer);

    // The shadow deepens with the drag and narrows as the card turns.
    {
        p.save();
        // The floor of 0.02 keeps the shadow from collapsing to nothing when the card is edge-on.
        const double sx = std::clamp(std::abs(std::cos(faceAngle)), 0.02, 1.0);
        p.translate(c);
        p.scale(sx, 1);
        p.translate(-c);
        const double elevation = 3 * prog;
        const QColor base = _config.isPapercraft ? QColor(0x5D, 0x40, 0x37) : QColor(0, 0, 0);
        p.setPen(Qt::NoPen);
        // Four translucent layers from widest to narrowest add up to a soft edge. At full progress
        // they grow by 11, 9, 7 and 5, each with alpha 0.11.
        for (int i = 4; i >= 1; --i) {
            QColor shade = base;
            shade.setAlphaF(0.05 + 0.02 * elevation);
            p.setBrush(shade);
            const double grow = i * 2.0 + elevation;
            p.drawRoundedRect(QRectF(rect()).adjusted(-grow / 2, grow / 2, grow / 2, grow), swipe::kRadius + grow,
                              swipe::kRadius + grow);
        }
        if (!_config.isPapercraft) {
            p.setBrush(QColor(0x4E, 0xCD, 0xC4, 18));
            p.drawRoundedRect(QRectF(rect()).adjusted(-3, -3, 3, 3), swipe::kRadius + 3, swipe::kRadius + 3);
        }
        p.restore();
    }

    // The faces, turned about the vertical axis.
    {
        p.save();
        // The left factor applies first, so the card turns about its own axis before it is tilted
        // and moved.
        p.setTransform(perspectiveY(faceAngle, c) * outer);
        p.setOpacity(_fade);
        QWidget *face = showBack ? _back.data() : _front.data();
        QPixmap &picture = showBack ? _backPicture : _frontPicture;
        if (face && picture.isNull()) picture = faceOf(face);
        if (!picture.isNull()) p.drawPixmap(QPointF(0, 0), picture);
        p.restore();
    }
    if (prog > 0) paintFeedback(p, prog, _x > 0);
}

void SwipeCard::paintFeedback(QPainter &p, double prog, bool right) {
    const QColor colour = right ? swipe::kKnow : swipe::kDontKnow;
    QColor tint = colour;
    tint.setAlphaF(0.22 * prog);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), swipe::kRadius, swipe::kRadius);
    p.fillPath(clip, tint);

    const QString text =
        right ? currentText(&StudyTexts::hintIKnow, "I know") : currentText(&StudyTexts::hintIDontKnow, "I don't know");
    QFont font = quillory::font(26, QFont::Black,
                                _config.isPapercraft ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    font.setFamilies({font.family(), QStringLiteral("NotoSansArabic")});
    QFontMetricsF metrics(font);
    const double maxWidth = 0.6 * width();
    double textWidth = metrics.horizontalAdvance(text);
    // Long translations shrink to fit 60% of the width: on a card 300 wide, text of 212 plus 28
    // padding makes 240 against 180, a factor of 0.75.
    const double fit = textWidth + 28 > maxWidth ? maxWidth / (textWidth + 28) : 1.0;
    const QSizeF badge((textWidth + 28) * fit, (metrics.height() + 12) * fit);
    // The badge sits on the side opposite the drag, the part of the card that leaves last.
    const QPointF alignment(right ? -0.8 : 0.8, -0.86);
    const QPointF centre(
        width() / 2.0 + alignment.x() * (width() - badge.width()) / 2.0 + badge.width() / 2.0 - badge.width() / 2.0,
        height() / 2.0 + alignment.y() * (height() - badge.height()) / 2.0);
    p.save();
    p.translate(centre);
    p.rotate((right ? -0.2 : 0.2) * 180 / std::numbers::pi);
    // The fit is part of the painter's scale, so the box and text below use unshrunk measurements.
    const double s = (0.9 + 0.1 * prog) * fit;
    p.scale(s, s);
    const QRectF box(-(textWidth + 28) / 2, -(metrics.height() + 12) / 2, textWidth + 28, metrics.height() + 12);
    QColor fill = colour;
    fill.setAlphaF(0.15 * prog);
    QColor ink = colour;
    ink.setAlphaF(prog);
    p.setBrush(fill);
    p.setPen(QPen(ink, 3));
    p.drawRoundedRect(box, 10, 10);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

}  // namespace quillory
