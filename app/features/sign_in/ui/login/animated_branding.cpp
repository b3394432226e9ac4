/*
 * Plays a one-time sequence on a strip: the logo fades in, slides right while the name is
 * uncovered, slides left while the name is wiped and the motto fades in, then the motto rises. The
 * first show queues the start, and each controller's completion sets the phase and hands the next
 * step to after(). Painting keeps no state of its own: layers() works out positions and opacities
 * from the phase and the four controllers' values, and paintEvent() draws the result.
 */
#include "features/sign_in/ui/login/animated_branding.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "config/app_themes.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace {

// The share of an interval [begin, end] of a controller's run, along a curve.
qreal interval(qreal t, qreal begin, qreal end, const QEasingCurve &curve) {
    // The clamp comes before the curve, so the curve sees 0 before `begin` and 1 after `end`. On
    // [0.1, 1.0], t = 0.55 enters the curve as 0.5. `begin` and `end` must differ.
    return curve.valueForProgress(qBound<qreal>(0, (t - begin) / (end - begin), 1));
}

const QPixmap &logo() {
    // Loaded on first use rather than at static initialisation, because a QPixmap needs the
    // application object to exist.
    static const QPixmap pixmap(QStringLiteral(":/logos/logo.png"));
    return pixmap;
}

}  // namespace

// With motion off every step lands at once: the name and motto stand as
// they end. Otherwise the controllers run it at the pace.
int AnimatedBranding::moving(int ms) const {
    // Durations are fixed when the constructor calls this, while after() asks for the preference
    // again at each wait.
    return MotionPrefs::reduceMotion() ? 0 : ms;
}

AnimatedBranding::AnimatedBranding(QString fontFamily, std::chrono::milliseconds startDelay, qreal mottoRiseDistance,
                                   qreal scale, AnimationClock pace, QWidget *parent)
    : QWidget(parent),
      _pace(pace),
      _fontFamily(std::move(fontFamily)),
      _startDelay(startDelay),
      _mottoRise(mottoRiseDistance),
      _scale(scale),
      _logoFadeController(new AnimationController(moving(700), _pace, this)),
      _logoSlideRightController(new AnimationController(moving(900), _pace, this)),
      _logoSlideLeftController(new AnimationController(moving(1000), _pace, this)),
      _mottoSlideUpController(new AnimationController(moving(800), _pace, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(50 * scale));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (AnimationController *c :
         {_logoFadeController, _logoSlideRightController, _logoSlideLeftController, _mottoSlideUpController})
        connect(c, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // Each step starts the next one a moment after it completes.
    const auto onComplete = [this](AnimationController *c, auto &&next) {
        // `next` is copied into the slot because the parameter is gone once the constructor
        // returns.
        connect(c, &AnimationController::statusChanged, this, [next](AnimationController::Status s) {
            if (s == AnimationController::Status::Completed) next();
        });
    };
    // The phase is set before after(), which may run the next step at once; in the opposite order
    // a step that completes immediately would have its later phase overwritten by this older one.
    onComplete(_logoFadeController, [this] {
        setPhase(1);
        after(300, &AnimatedBranding::slideRight);
    });
    onComplete(_logoSlideRightController, [this] {
        setPhase(2);
        after(500, &AnimatedBranding::slideLeft);
    });
    onComplete(_logoSlideLeftController, [this] {
        setPhase(3);
        after(400, &AnimatedBranding::rise);
    });
    onComplete(_mottoSlideUpController, [this] { setPhase(4); });
}

AnimatedBranding::~AnimatedBranding() = default;

QSize AnimatedBranding::sizeHint() const {
    return QSize(int(300 * _scale), int(50 * _scale));
}

void AnimatedBranding::setFontFamily(const QString &family) {
    if (family == _fontFamily) return;
    _fontFamily = family;
    update();
}

void AnimatedBranding::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden; the flag keeps the sequence to a single run.
    if (_started) return;
    _started = true;
    // The delay counts from the first frame; a removed strip starts nothing
    // (its timers die with it).
    QTimer::singleShot(0, this, [this] { after(qreal(_startDelay.count()), &AnimatedBranding::fadeIn); });
}

void AnimatedBranding::after(qreal ms, void (AnimatedBranding::*step)()) {
    if (ms <= 0 || MotionPrefs::reduceMotion()) {
        (this->*step)();
        return;
    }
    _pace.after(qint64(ms), this, [this, step] { (this->*step)(); });
}

void AnimatedBranding::fadeIn() {
    _logoFadeController->forward();
}
void AnimatedBranding::slideRight() {
    _logoSlideRightController->forward();
}
void AnimatedBranding::slideLeft() {
    _logoSlideLeftController->forward();
}
void AnimatedBranding::rise() {
    _mottoSlideUpController->forward();
}

// The phase is stored before the signal goes out, so a slot that calls phase() or layers() gets
// the new state.
void AnimatedBranding::setPhase(int phase) {
    _phase = phase;
    update();
    Q_EMIT phaseChanged(phase);
}

AnimatedBranding::Layers AnimatedBranding::layers() const {
    Layers l;
    const qreal fade = Curves::easeOut().valueForProgress(_logoFadeController->value());
    const qreal right = _logoSlideRightController->value();
    const qreal left = _logoSlideLeftController->value();
    const qreal slideRight = Curves::easeInOutCubic().valueForProgress(right);
    const qreal reveal = interval(right, 0.1, 1.0, Curves::easeOut());
    const qreal slideLeft = Curves::easeInOutCubic().valueForProgress(left);
    // The name is gone at 0.8 of the left slide and the motto starts to show at 0.3, so the two
    // overlap in between.
    const qreal erase = 1 - interval(left, 0.0, 0.8, Curves::easeIn());
    const qreal mottoFade = interval(left, 0.3, 1.0, Curves::easeOut());
    const qreal riseValue = Curves::easeInOutCubic().valueForProgress(_mottoSlideUpController->value());
    const qreal travel = 85 * _scale;

    l.nameShown = _phase == 1 || _phase == 2;
    l.nameReveal = qBound<qreal>(0, _phase == 1 ? reveal : _phase == 2 ? erase : 0, 1);
    if (_phase == 0) {
        l.logoX = 0;
        l.logoOpacity = fade;
    } else if (_phase == 1) {
        l.logoX = travel * slideRight;
        l.logoOpacity = fade;
    } else {
        // Starts where the right slide ended and crosses to the mirrored spot: at scale 1,
        // slideLeft values 0, 0.5 and 1 give 85, 0 and -85.
        l.logoX = travel - 2 * travel * slideLeft;
        // Over the last 30 % of the eased slide the logo fades out: 0.85 gives 0.5 and 1 gives 0,
        // so it is invisible at rest.
        l.logoOpacity = slideLeft > 0.7 ? 1 - (slideLeft - 0.7) / 0.3 : fade;
    }
    l.logoOpacity = qBound<qreal>(0, l.logoOpacity, 1);
    l.mottoShown = _phase >= 2;
    l.mottoOpacity = l.mottoShown ? qBound<qreal>(0, mottoFade, 1) : 0;
    l.mottoShift = _phase >= 3 ? _mottoRise * riseValue : 0;
    return l;
}

void AnimatedBranding::paintEvent(QPaintEvent *) {
    const Layers l = layers();
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF strip = rect();
    const QPointF centre = strip.center();
    const auto font = [this](QFont::Weight weight, qreal spacing) {
        return TextStyle{_fontFamily, 18 * _scale, weight, spacing, {}}.font();
    };

    if (l.nameShown && l.nameReveal > 0) {
        const QFont f = font(QFont::DemiBold, 0.8);
        const QString name = currentText(&SignInTexts::appName, "Quillory");
        const QFontMetricsF m(f);
        const qreal full = m.horizontalAdvance(name);
        const qreal shown = full * l.nameReveal;
        // The visible part, counted from the name's left edge, sits centred.
        const qreal left = centre.x() - shown / 2;
        p.save();
        // The whole name is drawn from `left` and the clip cuts it: a name 100 wide at reveal 0.4
        // shows 40, starting 20 left of the centre. Restoring the painter afterwards frees the
        // logo and motto from this clip.
        p.setClipRect(QRectF(left, 0, shown, strip.height()));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(left, 0, full + 1, strip.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   name);
        p.restore();
    }

    if (l.logoOpacity > 0) {
        const qreal side = 32 * _scale;
        p.save();
        p.setOpacity(l.logoOpacity);
        p.drawPixmap(QRectF(centre.x() + l.logoX - side / 2, centre.y() - side / 2, side, side), logo(),
                     QRectF(logo().rect()));
        p.restore();
    }

    if (l.mottoShown && l.mottoOpacity > 0) {
        p.save();
        p.setOpacity(l.mottoOpacity);
        p.setFont(font(QFont::Light, 1.5));
        p.setPen(Qt::white);
        p.drawText(strip.translated(0, -l.mottoShift), Qt::AlignCenter | Qt::TextSingleLine,
                   currentText(&SignInTexts::appMotto, "Learn Once"));
        p.restore();
    }
}

}  // namespace quillory
