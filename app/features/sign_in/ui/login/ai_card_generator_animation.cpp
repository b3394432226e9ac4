/*
 * Paints and times a small scene in which four source icons appear, particles flow, and a card
 * pops up, glows and keeps turning. The end of the title starts the sources, their completion
 * starts the particles and, after a delay, the card and glow, and the card's completion starts the
 * turning. Painting only reads the controllers' current values, so each frame follows from them
 * and the scale alone. The card is first drawn flat into an image and then projected in
 * perspective.
 */
#include "features/sign_in/ui/login/ai_card_generator_animation.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/look.h"
#include "features/sign_in/ui/login/particle_flow.painter.h"
#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"
#include "ui/soft_paint.h"

namespace quillory {

namespace {
// The two ends of the card's gradient, swapped between front and back; the light one also tints
// the glow.
const QColor kCardLight(0xFF9F7DFF);
const QColor kCardDeep(0xFF7B61FF);
}  // namespace

// Offsets are unscaled distances from the middle of the area. Each startDelay is a fraction of the
// sources phase, not a time: with the fade length of 0.55 used below, the last source starts at
// 0.45 and finishes exactly at 1. A larger delay would leave a source partly faded at the end.
const std::array<AiCardGeneratorAnimation::Source, 4> &AiCardGeneratorAnimation::sources() {
    static const std::array<Source, 4> all{{
        {LoginIcon::Microphone, QColor(0xFFE91E63), {-90, -45}, 0},
        {LoginIcon::PdfDocument, QColor(0xFFFF5722), {90, -45}, 0.15},
        {LoginIcon::Picture, QColor(0xFF4CAF50), {-90, 45}, 0.3},
        {LoginIcon::TextField, QColor(0xFF2196F3), {90, 45}, 0.45},
    }};
    return all;
}

// Gives 0 before the source's delay and 1 once its fade is over. For index 1 at phase 0.425 the
// result is (0.425 - 0.15) / 0.55 = 0.5. An index out of range is treated as the nearest valid
// one.
qreal AiCardGeneratorAnimation::sourceAppearance(int index, qreal sourcesPhase) {
    return std::clamp<qreal>((sourcesPhase - sources()[size_t(std::clamp(index, 0, 3))].startDelay) / 0.55, 0, 1);
}

bool AiCardGeneratorAnimation::cardShowsBack(qreal flip) {
    qreal turn = std::fmod(flip * 2 * std::numbers::pi, 2 * std::numbers::pi);
    // fmod keeps the sign of its input, so a negative angle is moved up into the range from 0 to a
    // full turn.
    if (turn < 0) turn += 2 * std::numbers::pi;
    return turn > std::numbers::pi / 2 && turn < 3 * std::numbers::pi / 2;
}

// At flip 1/12, which is 30 degrees, a point at x = 35 lands at 35 * 0.866 / 0.9825, about 30.9,
// while x = -35 lands at about -29.8, so one side looks nearer. The axis is x = 0, so the picture
// must be centred on the origin.
QTransform AiCardGeneratorAnimation::cardTurn(qreal flip) {
    const qreal a = flip * 2 * std::numbers::pi;
    // Rotation about the vertical axis followed by a perspective of 0.001 per
    // logical pixel of depth.
    return QTransform(std::cos(a), 0, -0.001 * std::sin(a), 0, 1, 0, 0, 0, 1);
}

AiCardGeneratorAnimation::AiCardGeneratorAnimation(std::chrono::milliseconds startDelay, QString fontFamily,
                                                   qreal scale, AnimationClock pace, QWidget *parent)
    : LoginFeatureModule(startDelay, std::move(fontFamily), scale,
                         Header{500, 700, 4 * scale, 20 * scale, LoginIcon::MagicWand}, pace, parent) {
    _sources = makeController(1200);
    _particles = makeController(2000);
    _card = makeController(800);
    _glow = makeController(1500);
    _flip = makeController(3000);
    // The stages are chained by completion rather than by fixed times, so changing one duration
    // keeps their order.
    whenCompleted(_sources, [this] {
        loop(_particles);
        after(800, [this] {
            _card->forward();
            loop(_glow, true);
        });
    });
    // Turning waits until the pop-up has ended, so the two movements do not overlap.
    whenCompleted(_card, [this] { loop(_flip); });
}

AiCardGeneratorAnimation::~AiCardGeneratorAnimation() = default;

QSize AiCardGeneratorAnimation::sizeHint() const {
    return LoginFeatureModule::sizeHint();
}

QString AiCardGeneratorAnimation::titleText() const {
    return texts().aiCardGenerator();
}

QString AiCardGeneratorAnimation::subtitleText() const {
    return texts().aiCardGeneratorSubtitle();
}

// The middle of this area, (150, 80) before scaling, is written out again in paintArea and
// paintSource; change them together.
QSizeF AiCardGeneratorAnimation::areaSize() const {
    return {300 * scale(), 160 * scale()};
}

// Starts the whole chain set up in the constructor; the later stages follow from this one.
void AiCardGeneratorAnimation::titleCompleted() {
    _sources->forward();
}

// The source delays are compared with this eased value, which rises quickly at first, so they are
// reached sooner than in linear time.
qreal AiCardGeneratorAnimation::sourcesValue() const {
    return curved(Curves::easeOutCubic(), _sources);
}

// The elastic curve overshoots 1 before settling, so the card is briefly larger than its final
// size.
qreal AiCardGeneratorAnimation::cardScaleAt(qreal progress) {
    return Curves::elasticOut().valueForProgress(progress);
}

qreal AiCardGeneratorAnimation::cardScale() const {
    return cardScaleAt(_card->value());
}

// Clamped because the overshooting scale would otherwise give an opacity above 1.
qreal AiCardGeneratorAnimation::cardOpacity() const {
    return std::clamp<qreal>(cardScale(), 0, 1);
}

void AiCardGeneratorAnimation::paintArea(QPainter &painter, const QRectF &area) const {
    const qreal s = scale();
    // From here on coordinates are local to the area, and the shift is still in the painter on
    // return. Particles are painted first and the card last, so the card covers what passes
    // beneath it.
    painter.translate(area.topLeft());
    std::array<QColor, 4> colors;
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = sources()[i].color;
    ParticleFlowPainter(_particles->value(), sourcesValue(), colors, s).paint(painter, area.size());
    for (int i = 0; i < 4; ++i) paintSource(painter, i);
    paintCard(painter, QPointF(150 * s, 80 * s));
}

void AiCardGeneratorAnimation::paintSource(QPainter &painter, int index) const {
    const qreal p = sourceAppearance(index, sourcesValue());
    if (p <= 0) return;
    const qreal s = scale();
    const qreal g = _glow->value();
    const Source &source = sources()[size_t(index)];
    const QPointF centre(150 * s + source.offset.x() * s, 80 * s + source.offset.y() * s);
    painter.save();
    // Multiplied into the current opacity, so a fade already set on the painter still applies.
    painter.setOpacity(painter.opacity() * p);
    // Grows from half to full size as the source appears, then pulses with the glow up to 1.1.
    // Multiplying the pulse by p keeps it small while the icon is still emerging.
    const qreal zoom = (0.5 + 0.5 * p) * (1 + 0.1 * g * p);
    painter.translate(centre);
    painter.scale(zoom, zoom);
    const qreal radius = 20 * s;
    soft::drawBlurredDisc(painter, QPointF(), radius + 2 * s, Theme::alpha(source.color, 0.3 * p),
                          soft::sigmaForBlurRadius((12 + 8 * g) * s));
    painter.setPen(QPen(Theme::alpha(source.color, 0.5), 2));
    painter.setBrush(Theme::alpha(source.color, 0.15));
    // The 2-wide pen is centred on the outline, so drawing it 1 inside puts the outer edge at the
    // radius.
    painter.drawEllipse(QPointF(), radius - 1, radius - 1);
    paintLoginIcon(painter, source.icon, QRectF(-10 * s, -10 * s, 20 * s, 20 * s), source.color);
    painter.restore();
}

void AiCardGeneratorAnimation::paintCard(QPainter &painter, QPointF centre) const {
    const qreal c = cardScale();
    const qreal opacity = cardOpacity();
    if (c <= 0 || opacity <= 0) return;
    const qreal s = scale();
    const qreal flip = _flip->value();
    const QTransform turn = cardTurn(flip);
    // Near flip 0.25 and 0.75 the cosine is almost 0, so the card has no visible width and the
    // transform is close to singular.
    if (std::abs(turn.m11()) < 1e-4) return;  // edge on
    const bool back = cardShowsBack(flip);
    const qreal g = _glow->value();

    // The card and its glow are drawn flat into a layer, which is then turned
    // in perspective as one picture.
    const QSizeF card(70 * s, 90 * s);
    // Leaves room for the glow's 2 * s spread, three sigmas of blur and 2 spare units. The blur
    // radius must match the one in paintFlatCard, or the glow could be cut off at the layer's
    // edge.
    const qreal margin = 2 * s + 3 * soft::sigmaForBlurRadius((16 + 10 * g) * s) + 2;
    const QSizeF layerSize(card.width() + 2 * margin, card.height() + 2 * margin);
    const QTransform world = painter.worldTransform();
    // The square root of the determinant is the painter's average zoom, unaffected by rotation.
    const qreal linear = std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Pixels per logical unit. With a device ratio of 2, no zoom and an overshoot of 1.2 this is
    // 2.4, so the enlarged card stays sharp; a card scale below 1 does not lower it.
    const qreal resolution = dpr * (linear > 0 ? linear : 1) * std::max<qreal>(1, c);
    QImage layer(int(std::ceil(layerSize.width() * resolution)), int(std::ceil(layerSize.height() * resolution)),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before anything is blended onto
    // it.
    layer.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the layer before the
        // layer is drawn.
        QPainter lp(&layer);
        lp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The image's painter needs the widget's direction set explicitly, as paintFlatCard reads
        // it to place the bars.
        lp.setLayoutDirection(layoutDirection());
        lp.scale(resolution, resolution);
        paintFlatCard(lp, QRectF(QPointF(margin, margin), card), back);
    }

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(centre);
    painter.scale(c, c);
    // Combined with the existing transform, so points are turned first, then scaled, then moved to
    // the centre.
    painter.setTransform(turn, true);
    // The back is laid out mirrored so that, turned, it reads the right way.
    if (back) painter.scale(-1, 1);
    // Centred on the origin so that the turn runs about the card's middle. The target is in
    // logical units, which undoes the layer's extra resolution.
    painter.drawImage(QRectF(QPointF(-layerSize.width() / 2, -layerSize.height() / 2), layerSize), layer);
    painter.restore();
}

void AiCardGeneratorAnimation::paintFlatCard(QPainter &painter, const QRectF &card, bool back) const {
    const qreal s = scale();
    const qreal g = _glow->value();
    const qreal radius = 8 * s;

    QPainterPath glow;
    const QRectF spread = card.adjusted(-2 * s, -2 * s, 2 * s, 2 * s);
    glow.addRoundedRect(spread, radius + 2 * s, radius + 2 * s);
    soft::drawBlurredFill(painter, glow, Theme::alpha(kCardLight, 0.4 + 0.2 * g),
                          soft::sigmaForBlurRadius((16 + 10 * g) * s));

    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, back ? kCardDeep : kCardLight);
    fill.setColorAt(1, back ? kCardLight : kCardDeep);
    QPainterPath body;
    body.addRoundedRect(card, radius, radius);
    painter.fillPath(body, fill);

    if (!back) {
        const QFont label = moduleFont(14 * s, QFont::Bold);
        // Measured for the layer's image, the device the label is drawn on.
        const QFontMetricsF metrics(label, painter.device());
        const qreal icon = 28 * s;
        // Icon, gap and label are centred as one block: at scale 1 with a text height of 17 it is
        // 28 + 4 + 17 = 49 tall and starts 24.5 above the middle.
        const qreal column = icon + 4 * s + metrics.height();
        const qreal top = card.center().y() - column / 2;
        paintLoginIcon(painter, LoginIcon::Sparkle, QRectF(card.center().x() - icon / 2, top, icon, icon),
                       Theme::alpha(Qt::white, 0.9));
        painter.setFont(label);
        painter.setPen(Theme::alpha(Qt::white, 0.9));
        painter.drawText(QRectF(card.left(), top + icon + 4 * s, card.width(), metrics.height()), Qt::AlignCenter,
                         QStringLiteral("AI"));
        return;
    }
    // Three bars standing for lines of text, from the start side.
    const std::array<std::pair<qreal, qreal>, 3> bars{{{45, 0.8}, {35, 0.6}, {40, 0.5}}};
    // Three bars 4 high with two gaps of 6 make 24 at scale 1; the step of 10 in the loop is one
    // bar plus one gap.
    const qreal height = 3 * 4 * s + 2 * 6 * s;
    qreal y = card.center().y() - height / 2;
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    painter.setPen(Qt::NoPen);
    for (const auto &[width, alpha] : bars) {
        const qreal w = width * s;
        // At scale 1 on the 70-wide card, the 45-wide bar spans 8 to 53 from the left edge, or 17
        // to 62 in a right-to-left layout.
        const qreal x = rtl ? card.right() - 8 * s - w : card.left() + 8 * s;
        painter.setBrush(Theme::alpha(Qt::white, alpha));
        painter.drawRoundedRect(QRectF(x, y, w, 4 * s), 2 * s, 2 * s);
        y += 10 * s;
    }
}

}  // namespace quillory
