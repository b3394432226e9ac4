/*
 * Runs and paints the common part of a login feature module: a fade-in of the whole, a rising
 * title with its subtitle row, then the chain a subclass starts. The first show event queues the
 * start delay, begin() starts the fade, its completion starts the title, and the title's
 * completion calls titleCompleted(). Value ticks just request a repaint, and paintEvent() reads
 * the controllers' current values. layoutHeader() supplies the header geometry to the size hints,
 * areaRect() and painting alike, so a change there moves them together.
 */
#include "features/sign_in/ui/login/login_feature_module.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "utils/clock.h"

namespace quillory {

LoginFeatureModule::LoginFeatureModule(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale,
                                       Header header, AnimationClock pace, QWidget *parent)
    : QWidget(parent),
      _startDelay(startDelay),
      _fontFamily(std::move(fontFamily)),
      _scale(scale),
      _pace(pace),
      _stepClock(&pace.clock()),
      _still(MotionPrefs::reduceMotion()),
      _header(header) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The controllers are made in the body because makeController() reads _still and _pace, which
    // the initialiser list has set by then. titleCompleted() is pure virtual in this class, so it
    // must be reached through the signal once the subclass is built, not called from here.
    _fadeIn = makeController(header.fadeInMs);
    _title = makeController(header.titleMs);
    whenCompleted(_fadeIn, [this] { _title->forward(); });
    whenCompleted(_title, [this] { titleCompleted(); });
}

LoginFeatureModule::~LoginFeatureModule() {
    // Nothing may tick into a half-destroyed module: stop and drop every
    // controller and step first.
    for (AnimationController *c : std::as_const(_controllers)) {
        // Disconnecting before stop() means that a signal sent while stopping cannot run a
        // completion step or call update().
        disconnect(c, nullptr, this, nullptr);
        c->stop();
    }
    qDeleteAll(_controllers);
    _controllers.clear();
    // _stepClock turns null if the clock is destroyed before the module; there is then nothing to
    // cancel and the ids are just dropped.
    for (const Clock::TimerId id : std::as_const(_steps))
        if (_stepClock) _stepClock->cancel(id);
    _steps.clear();
}

int LoginFeatureModule::dilated(qint64 ms) const {
    if (_still) return 0;  // the picture as it ends, at once
    return _pace.scaled(ms);
}

AnimationController *LoginFeatureModule::makeController(int durationMs) {
    auto *c = new AnimationController(dilated(durationMs), this);
    connect(c, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    _controllers.append(c);
    return c;
}

void LoginFeatureModule::after(int delayMs, std::function<void()> step) {
    // The destructor cancels what is still to come, so `this` is alive here.
    auto id = std::make_shared<Clock::TimerId>(0);
    *id = _pace.clock().callLater(dilated(delayMs), [this, id, step = std::move(step)] {
        // The id goes before the step runs, so pendingStepCount() no longer counts it and the step
        // can queue a follow-up, as the nested call in showEvent() does.
        _steps.removeOne(*id);
        step();
    });
    _steps.append(*id);
}

void LoginFeatureModule::loop(AnimationController *controller, bool reverse) {
    if (!_still) controller->repeat(reverse);
}

// The connection stays in place after it fires, so `step` runs on each change to Completed. Having
// `this` as context object lets the destructor cut it with a single disconnect per controller.
void LoginFeatureModule::whenCompleted(AnimationController *controller, std::function<void()> step) {
    connect(controller, &AnimationController::statusChanged, this,
            [step = std::move(step)](AnimationController::Status status) {
                if (status == AnimationController::Status::Completed) step();
            });
}

qreal LoginFeatureModule::curved(const QEasingCurve &curve, const AnimationController *controller) {
    return curve.valueForProgress(controller->value());
}

qreal LoginFeatureModule::fadeInValue() const {
    return curved(Curves::easeOut(), _fadeIn);
}

qreal LoginFeatureModule::titleValue() const {
    return curved(Curves::easeOutCubic(), _title);
}

const SignInTexts &LoginFeatureModule::texts() {
    if (const SignInTexts *current = SignInTexts::current()) return *current;
    // The English fallback is looked up once, when first needed, and kept until the program ends,
    // so the returned reference stays valid.
    static const std::unique_ptr<SignInTexts> english = SignInTexts::lookup(QStringLiteral("en"));
    return *english;
}

QFont LoginFeatureModule::moduleFont(qreal pixelSize, QFont::Weight weight, qreal letterSpacing) const {
    QFont f(_fontFamily);
    // Point sizes keep the fractional pixel sizes that scales such as 1.4 give.
    f.setPointSizeF(pixelSize * 72.0 / std::max(1, logicalDpiY()));
    f.setWeight(weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

LoginFeatureModule::HeaderLayout LoginFeatureModule::layoutHeader(qreal width) const {
    const qreal s = _scale;
    HeaderLayout layout;
    const int wrap = Qt::AlignHCenter | Qt::TextWordWrap;
    const QFontMetricsF titleMetrics(moduleFont(16 * s, QFont::DemiBold, 0.5), this);
    // The height of 1e6 leaves the text free to wrap to as many lines as the width demands; only
    // the measured height is kept.
    const QRectF title = titleMetrics.boundingRect(QRectF(0, 0, width, 1e6), wrap, titleText());
    layout.title = QRectF(0, 0, width, std::ceil(title.height()));

    const qreal icon = 14 * s;
    const qreal gap = 6 * s;
    const QFontMetricsF subMetrics(moduleFont(12 * s, QFont::Light, 0.3), this);
    const qreal room = std::max<qreal>(1, width - icon - gap);
    QRectF text = subMetrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::AlignLeft | Qt::TextWordWrap, subtitleText());
    // Rounding up and adding 1 keeps the box from being a fraction narrower than the text, which
    // would make drawText() wrap a line that was measured as fitting. At scale 1 and width 300, a
    // text of 100.2 gets 102, the row is 14 + 6 + 102 = 122 wide and starts at x = 89.
    text.setWidth(std::min(room, std::ceil(text.width()) + 1));
    const qreal rowHeight = std::max(icon, std::ceil(text.height()));
    const qreal rowWidth = icon + gap + text.width();
    const qreal top = layout.title.bottom() + _header.titleGap;
    const qreal left = (width - rowWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With those numbers the icon starts at 89 and the text at 109; right to left, the text starts
    // at 89 and the icon at 197.
    const qreal iconX = rtl ? left + rowWidth - icon : left;
    const qreal textX = rtl ? left : left + icon + gap;
    layout.subtitleIcon = QRectF(iconX, top + (rowHeight - icon) / 2, icon, icon);
    layout.subtitleText = QRectF(textX, top + (rowHeight - text.height()) / 2, text.width(), text.height());
    layout.areaTop = top + rowHeight + _header.areaGap;
    return layout;
}

QRectF LoginFeatureModule::areaRect() const {
    const QSizeF area = areaSize();
    const qreal width = this->width() > 0 ? this->width() : sizeHint().width();
    return QRectF(QPointF((width - area.width()) / 2, layoutHeader(width).areaTop), area);
}

QSize LoginFeatureModule::sizeHint() const {
    const QSizeF area = areaSize();
    // The width is settled first because the header's height depends on where its texts wrap. An
    // area 255 wide without overflow gives 300 at scale 1.
    const qreal width = std::max(area.width() + 2 * std::max<qreal>(0, horizontalOverflow()), 300 * _scale);
    return QSize(int(std::ceil(width)), int(std::ceil(layoutHeader(width).areaTop + area.height())));
}

QSize LoginFeatureModule::minimumSizeHint() const {
    const QSizeF area = areaSize();
    return QSize(int(std::ceil(area.width())), int(std::ceil(layoutHeader(area.width()).areaTop + area.height())));
}

void LoginFeatureModule::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding and showing the module again must not queue a second start.
    if (_scheduled) return;
    _scheduled = true;
    // The first frame comes with this turn of the event loop; the delay
    // counts from there.
    after(0, [this] { after(int(_startDelay.count()), [this] { begin(); }); });
}

void LoginFeatureModule::begin() {
    _started = true;
    _fadeIn->forward();
}

void LoginFeatureModule::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::FontChange) {
        // Another language or font can change how the texts wrap and so the size hints; the layout
        // has to ask for them again.
        updateGeometry();
        update();
    }
}

void LoginFeatureModule::paintEvent(QPaintEvent *) {
    const qreal fade = fadeInValue();
    if (fade <= 0) return;
    const qreal s = _scale;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setLayoutDirection(layoutDirection());
    p.setOpacity(fade);
    const HeaderLayout layout = layoutHeader(width());

    const qreal v = titleValue();
    if (v > 0) {
        p.save();
        // setOpacity() replaces the painter's opacity instead of multiplying it, so the module's
        // fade has to be included each time.
        p.setOpacity(fade * std::clamp<qreal>(v, 0, 1));
        p.translate(0, 10 * s * (1 - v));
        p.setFont(moduleFont(16 * s, QFont::DemiBold, 0.5));
        p.setPen(Qt::white);
        p.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, titleText());
        p.restore();
    }
    // The subtitle waits until the title is 30 % in and ends together with it: v = 0.3 gives 0,
    // 0.65 gives 0.5 and 1 gives 1.
    const qreal sub = std::clamp<qreal>(v - 0.3, 0, 1) / 0.7;
    if (sub > 0) {
        p.save();
        p.setOpacity(fade * sub);
        QColor soft(255, 255, 255);
        soft.setAlphaF(0.7f);
        paintLoginIcon(p, _header.subtitleIcon, layout.subtitleIcon, soft);
        p.setFont(moduleFont(12 * s, QFont::Light, 0.3));
        p.setPen(soft);
        p.drawText(layout.subtitleText, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, subtitleText());
        p.restore();
    }

    const QSizeF area = areaSize();
    // paintArea() receives a painter whose opacity is the module's fade, and may translate it
    // freely because the state is restored afterwards.
    p.save();
    paintArea(p, QRectF(QPointF((width() - area.width()) / 2, layout.areaTop), area));
    p.restore();
}

}  // namespace quillory
