/*
 * Plays a short cheer over its parent: confetti, a haptic pulse and a chip that fades, rises and
 * grows. The overlay's play() hands settings to the confetti view and content to the chip, then
 * restarts one show animation whose value places the chip on every tick. The confetti runs on its
 * own frame timer and ends by itself once emission is over and the last particle has left. When
 * the show completes, the overlay clears the current celebration and hides the chip. With reduced
 * motion the confetti, rise and scaling are left out, but the fade and haptics stay.
 */
#include "features/focus/ui/focus_celebration.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

#include "l10n/texts/focus_texts.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace {
constexpr int kShowMs = 1900;
constexpr int kFrameMs = 16;

QList<QColor> colorsOf(std::initializer_list<const char *> names) {
    QList<QColor> out;
    for (const char *n : names) out << QColor(QString::fromLatin1(n));
    return out;
}
}  // namespace

QString focusCheerName(FocusCheer cheer) {
    switch (cheer) {
        case FocusCheer::round:
            return QStringLiteral("round");
        case FocusCheer::cycle:
            return QStringLiteral("cycle");
        case FocusCheer::goal:
            return QStringLiteral("goal");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new cheer is not handled.
    return QStringLiteral("round");
}

QString FocusCelebration::toString() const {
    return QStringLiteral("FocusCelebration(%1, +%2)").arg(focusCheerName(cheer)).arg(stars);
}

ConfettiSettings ConfettiSettings::of(FocusCheer cheer, bool paper) {
    ConfettiSettings s;
    switch (cheer) {
        case FocusCheer::round:
            s.particles = 8;
            s.frequency = 0.08;
            s.maxBlastForce = 16;
            break;
        case FocusCheer::cycle:
            s.particles = 26;
            s.frequency = 0.06;
            s.maxBlastForce = 26;
            break;
        case FocusCheer::goal:
            s.particles = 20;
            s.frequency = 0.06;
            s.maxBlastForce = 26;
            break;
    }
    s.minBlastForce = 8;
    // The goal has one set of colours for both themes; the other cheers choose by `paper`.
    if (cheer == FocusCheer::goal)
        s.colors = colorsOf({"#FBBF24", "#F59E0B", "#34D399", "#10B981", "#FDE68A"});
    else if (paper)
        s.colors = colorsOf({"#E4572E", "#F08A24", "#0E9F6E", "#2563EB", "#CD853F"});
    else
        s.colors = colorsOf({"#FF6B57", "#FFA24C", "#34D399", "#60A5FA", "#FBBF24", "#F472B6"});
    return s;
}

FocusConfettiView::FocusConfettiView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("focusConfetti"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _frames.setInterval(kFrameMs);
    connect(&_frames, &QTimer::timeout, this, [this] { _frame(); });
}

// Particles still in flight from an earlier play are kept, and the new burst joins them. Settings
// and emission time must be set before this call, since the first burst reads the settings at
// once.
void FocusConfettiView::play() {
    _emitting = true;
    _emissionClock.start();
    _frameClock.start();
    _emitBurst();  // the first burst at once
    _frames.start();
}

// Removes live particles immediately, unlike the natural end of an emission, which lets them fall
// out of view.
void FocusConfettiView::stop() {
    _emitting = false;
    _particles.clear();
    _frames.stop();
    update();
}

void FocusConfettiView::_emitBurst() {
    auto *rng = QRandomGenerator::global();
    const QPointF origin(width() / 2.0, 0);
    for (int i = 0; i < _settings.particles; ++i) {
        // A full circle of directions: with y growing downwards, about half of the particles start
        // upwards, above the top edge.
        const double angle = rng->generateDouble() * 2 * M_PI;
        const double force =
            _settings.minBlastForce + rng->generateDouble() * (_settings.maxBlastForce - _settings.minBlastForce);
        Particle p;
        p.pos = origin;
        p.velocity = QPointF(std::cos(angle) * force, std::sin(angle) * force);
        p.size = QSizeF(_settings.minimumSize.width() +
                            rng->generateDouble() * (_settings.maximumSize.width() - _settings.minimumSize.width()),
                        _settings.minimumSize.height() +
                            rng->generateDouble() * (_settings.maximumSize.height() - _settings.minimumSize.height()));
        // An empty colour list falls back to white, which also keeps the random index from being
        // drawn over an empty range.
        p.color = _settings.colors.isEmpty() ? QColor(Qt::white)
                                             : _settings.colors[int(rng->bounded(quint32(_settings.colors.size())))];
        p.angle = rng->generateDouble() * 360;
        // Between -12 and 12 degrees per frame, so pieces turn either way.
        p.spin = (rng->generateDouble() - 0.5) * 24;
        _particles << p;
    }
}

// Ends the emission first, then maybe adds a burst, then moves everything, new particles included.
// The emission end is read from a real clock, so steps made by hand do not bring it nearer.
void FocusConfettiView::step(double dt) {
    if (_emitting && _emissionClock.isValid() && _emissionClock.elapsed() >= _emissionMs) _emitting = false;
    // The chance grows with the frame's length to keep the burst rate even: a frequency of 0.08 at
    // dt = 3 gives 0.24.
    if (_emitting && QRandomGenerator::global()->generateDouble() < _settings.frequency * dt) _emitBurst();
    // Drag compounds over the frames covered: with drag 0.05, one frame keeps 0.95 of the speed
    // and two keep 0.9025.
    const double keep = std::pow(1.0 - _settings.drag, dt);
    // The large margin above lets particles thrown over the top edge fall back into view; past the
    // other sides 60 pixels are enough to hide a piece before it is dropped.
    const QRectF alive = QRectF(rect()).adjusted(-60, -400, 60, 60);
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (int i = int(_particles.size()) - 1; i >= 0; --i) {
        Particle &p = _particles[i];
        // Gravity 0.25 adds 1 pixel per frame to the fall. With drag 0.05 the speed settles near
        // 20, where the 5% lost equals the 1 gained.
        p.velocity = QPointF(p.velocity.x() * keep, p.velocity.y() * keep + _settings.gravity * 4 * dt);
        p.pos += p.velocity * dt;
        p.angle += p.spin * dt;
        if (!alive.contains(p.pos)) _particles.removeAt(i);
    }
    // Both conditions are needed: a gap between bursts can leave no particles while more may still
    // come.
    if (!_emitting && _particles.isEmpty()) _frames.stop();
    update();
}

void FocusConfettiView::_frame() {
    // A slow frame (a loaded machine) moves the particles by the time it took
    // but never emits more than one burst.
    const double dt = std::clamp(_frameClock.restart() / double(kFrameMs), 0.5, 3.0);
    step(dt);
}

void FocusConfettiView::paintEvent(QPaintEvent *) {
    if (_particles.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Particle &part : _particles) {
        p.save();
        p.translate(part.pos);
        p.rotate(part.angle);
        p.setBrush(part.color);
        p.drawRect(QRectF(-part.size.width() / 2, -part.size.height() / 2, part.size.width(), part.size.height()));
        p.restore();
    }
}

FocusCelebrationChip::FocusCelebrationChip(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// A round has no title, so without stars its label is empty and no accessibility event is sent.
// The resize comes last because sizeHint() reads the new content.
void FocusCelebrationChip::setContent(const FocusCelebration &c, const FocusPalette &palette) {
    _c = c;
    _palette = palette;
    const FocusTexts &l = focusTexts();
    _title = c.cheer == FocusCheer::goal    ? l.focusGoalReachedTitle()
             : c.cheer == FocusCheer::cycle ? l.focusCycleDoneTitle()
                                            : QString();
    QStringList parts;
    if (!_title.isEmpty()) parts << _title;
    if (c.stars > 0) parts << l.focusStarsEarned(c.stars);
    _label = parts.join(QStringLiteral(". "));
    setObjectName(QStringLiteral("focus-cheer-") + focusCheerName(c.cheer));
    setAccessibleName(_label);
    if (!_label.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    resize(sizeHint());
    update();
}

void FocusCelebrationChip::setMotion(qreal opacity, qreal scale) {
    _opacity = opacity;
    _scale = scale;
    update();
}

// The heights must match the rows paintEvent() draws. A goal with stars needs 24 padding + 44
// trophy + 24 title + 32 stars = 124, and the extra 8 leaves 4 pixels for the glow on each side.
QSize FocusCelebrationChip::sizeHint() const {
    const bool big = _c.cheer != FocusCheer::round;
    int h = 24;
    if (_c.cheer == FocusCheer::goal) h += 44;
    if (_c.cheer == FocusCheer::cycle) h += 40;
    if (!_title.isEmpty()) h += 24;
    if (_c.stars >= 1) h += big ? 32 : 28;
    if (_title.isEmpty() && _c.stars < 1 && _c.cheer == FocusCheer::round) h = 24;
    const int w = big ? 300 : 160;
    return QSize(w + 8, h + 8);
}

void FocusCelebrationChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(std::clamp(_opacity, 0.0, 1.0));
    // Moves the origin to the middle and back, so the chip scales about its centre and not its top
    // left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(_scale, _scale);
    p.translate(-width() / 2.0, -height() / 2.0);

    const bool big = _c.cheer != FocusCheer::round;
    const QColor accent = _c.cheer == FocusCheer::goal ? QColor(0x10, 0xB9, 0x81)
                          : _palette.paper             ? QColor(0xD9, 0x77, 0x06)
                                                       : QColor(0xFB, 0xBF, 0x24);
    const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Glow, then the card.
    for (int i = 3; i >= 1; --i) {
        // From a wide faint stroke (6 pixels at 0.08) to a narrow stronger one (2 pixels at 0.24).
        // The widest reaches 3 pixels outside the card, within its 4 pixel margin.
        p.setPen(QPen(focusAlpha(accent, 0.08 * (4 - i)), i * 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, 20, 20);
    }
    p.setPen(QPen(focusAlpha(accent, 0.6), 1.2));
    p.setBrush(_palette.paper ? QColor(255, 255, 255, 245) : QColor(0x0B, 0x2A, 0x6B, 245));
    p.drawRoundedRect(card, 20, 20);

    qreal y = card.top() + 12;
    QFont font = p.font();
    font.setFamilies({_palette.font});
    // Draws one centred row and moves `y` down by its height, so the calls below must stay in
    // visual order.
    const auto line = [&](const QString &text, int px, int weight, const QColor &color, qreal height) {
        QFont f = font;
        f.setPixelSize(px);
        f.setWeight(QFont::Weight(weight));
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRectF(card.left(), y, card.width(), height), Qt::AlignCenter, text);
        y += height;
    };
    if (_c.cheer == FocusCheer::goal) line(QString::fromUtf8("\U0001F3C6"), 34, 400, Qt::black, 44);
    if (_c.cheer == FocusCheer::cycle) line(QString::fromUtf8("\U0001F389"), 30, 400, Qt::black, 40);
    if (!_title.isEmpty()) line(_title, 16, QFont::ExtraBold, _palette.text(), 24);
    if (_c.stars >= 1) {
        // Always left to right: "+N" then the star.
        QFont f = font;
        f.setPixelSize(big ? 22 : 18);
        f.setWeight(QFont::ExtraBold);
        const QString number = QStringLiteral("+") + QString::number(_c.stars);
        const qreal numberWidth = QFontMetricsF(f).horizontalAdvance(number);
        const qreal starSize = big ? 24 : 20;
        const qreal rowH = big ? 32 : 28;
        // Centres number, 4 pixel gap and star as one group, so the star's place follows the width
        // of the number.
        const qreal x0 = card.center().x() - (numberWidth + 4 + starSize) / 2;
        p.setFont(f);
        p.setPen(_palette.paper ? QColor(0x4E, 0x34, 0x2E) : QColor(Qt::white));
        p.drawText(QRectF(x0, y, numberWidth + 2, rowH), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextForceLeftToRight,
                   number);
        QFont s = font;
        s.setPixelSize(int(starSize));
        p.setFont(s);
        p.setPen(accent);
        p.drawText(QRectF(x0 + numberWidth + 4, y, starSize + 4, rowH), Qt::AlignCenter, QString::fromUtf8("\u2605"));
    }
}

FocusCelebrationOverlay::FocusCelebrationOverlay(const FocusPalette &palette, QWidget *parent)
    : QWidget(parent),
      _palette(palette),
      _confetti(new FocusConfettiView(this)),
      _chip(new FocusCelebrationChip(this)) {
    setObjectName(QStringLiteral("focusCelebration"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    _confetti->setSettings(ConfettiSettings::of(FocusCheer::round, palette.paper));
}

// Takes effect at the next play(); a chip already showing keeps the palette it was given.
void FocusCelebrationOverlay::setPalette(const FocusPalette &palette) {
    _palette = palette;
}

// Built on first use and then reused, so the handlers are connected once however many cheers are
// played.
AnimationController *FocusCelebrationOverlay::_ensureShow() {
    if (_show) return _show;
    _show = new AnimationController(kShowMs, this);
    connect(_show, &AnimationController::valueChanged, this, [this] { _layoutChip(); });
    connect(_show, &AnimationController::statusChanged, this, [this](AnimationController::Status s) {
        if (s != AnimationController::Status::Completed) return;
        _current.reset();
        _chip->hide();
    });
    return _show;
}

// Does nothing without a parent to lie over. A call during a running show replaces it and starts
// again from 0. `_current` is set early because _layoutChip() returns at once without it.
void FocusCelebrationOverlay::play(const FocusCelebration &celebration) {
    if (!parentWidget()) return;
    const bool reduced = MotionPrefs::reduceMotion();
    _current = celebration;
    _confetti->setSettings(ConfettiSettings::of(celebration.cheer, _palette.paper));
    _confetti->setEmissionMs(celebration.cheer == FocusCheer::round   ? 350
                             : celebration.cheer == FocusCheer::cycle ? 1200
                                                                      : 900);
    if (!reduced) _confetti->play();
    _chip->setContent(celebration, _palette);
    _chip->show();
    _chip->raise();
    AnimationController *show = _ensureShow();
    // Rewinds and lays out before starting, so the chip does not flash at the place and opacity
    // where the last show ended.
    show->setValue(0);
    _layoutChip();
    show->forward();
    if (celebration.cheer == FocusCheer::round)
        Haptics::mediumImpact();
    else
        Haptics::heavyImpact();
}

// Fades in over the first 12% of the show, holds, then fades out over the last quarter: 0.06 gives
// 0.5 and 0.9 gives 0.4.
qreal FocusCelebrationOverlay::chipOpacity(qreal v) {
    qreal o = 1;
    if (v < 0.12)
        o = v / 0.12;
    else if (v > 0.75)
        o = (1 - v) / 0.25;
    return std::clamp(o, 0.0, 1.0);
}

// Pixels above the starting place, up to 140; easing out makes most of the climb happen early.
qreal FocusCelebrationOverlay::chipRise(qreal v, bool reduced) {
    if (reduced) return 0;
    return 140 * Curves::easeOut().valueForProgress(std::clamp(v, 0.0, 1.0));
}

// Grows from 0.85 to full size over the same 12% as the fade-in; 0.06 gives 0.925.
qreal FocusCelebrationOverlay::chipScale(qreal v, bool reduced) {
    if (reduced) return 1;
    return 0.85 + 0.15 * std::min(1.0, v / 0.12);
}

void FocusCelebrationOverlay::resizeEvent(QResizeEvent *) {
    _confetti->setGeometry(rect());
    _layoutChip();
}

void FocusCelebrationOverlay::_layoutChip() {
    if (!_current) return;
    const qreal v = _show ? _show->value() : 0;
    const bool reduced = MotionPrefs::reduceMotion();
    const QSize s = _chip->sizeHint();
    // The chip starts centred at 42.5% of the height, a little above the middle. In a 400 pixel
    // overlay that is 170, and the full rise takes it to 30.
    const qreal cy = height() / 2.0 - 0.15 * height() / 2.0 - chipRise(v, reduced);
    _chip->setGeometry(int((width() - s.width()) / 2.0), int(cy - s.height() / 2.0), s.width(), s.height());
    _chip->setMotion(chipOpacity(v), chipScale(v, reduced));
}

}  // namespace quillory
