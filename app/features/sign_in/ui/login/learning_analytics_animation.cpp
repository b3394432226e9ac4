/*
 * Draws waves that morph into a turning ring, with four labelled chips that grow out of the centre
 * and then drift. titleCompleted() starts the chain: the waves loop, the morph follows, and its
 * completion stops the waves, starts the turning and, after a pause, the tags, whose completion
 * starts the drift. tagTopLeft() and chipSize() supply the geometry paintTag() draws with, and
 * horizontalOverflow() repeats the same offsets, so a change to one has to be carried into the
 * others.
 */
#include "features/sign_in/ui/login/learning_analytics_animation.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/look.h"
#include "features/sign_in/ui/login/wave_to_pie.painter.h"
#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"
#include "ui/soft_paint.h"

namespace quillory {

namespace {
// Each tag appears over 60 % of the tags phase, one after another, the last
// one finishing exactly as the phase ends.
constexpr qreal kTagSpan = 0.6;
// The three gaps between four starts share the remaining 0.4, about 0.133 each, so the last tag
// runs from 0.4 to 1.
constexpr qreal kTagStep = (1 - kTagSpan) / 3;

const std::array<QColor, 4> kChartColors{QColor(0xFF9F7DFF), QColor(0xFF00BCD4), QColor(0xFFFF9800),
                                         QColor(0xFF4CAF50)};
}  // namespace

// Labels are held as member pointers, so the text is looked up at each use instead of being frozen
// in this static table.
const std::array<LearningAnalyticsAnimation::Tag, 4> &LearningAnalyticsAnimation::tags() {
    static const std::array<Tag, 4> all{{
        {LoginIcon::Moon, LoginIcon::Sun, &SignInTexts::dayNightAnalysis, QColor(0xFF9F7DFF), {-100, -50}},
        {LoginIcon::Picture, std::nullopt, &SignInTexts::visualMemory, QColor(0xFF00BCD4), {100, -50}},
        {LoginIcon::BoldLetter, std::nullopt, &SignInTexts::textFormatting, QColor(0xFFFF9800), {-100, 60}},
        {LoginIcon::GraduationCap, std::nullopt, &SignInTexts::subjectAnalysis, QColor(0xFFE91E63), {100, 60}},
    }};
    return all;
}

qreal LearningAnalyticsAnimation::tagAppearance(int index, qreal tagsPhase) {
    const qreal start = kTagStep * index;
    // The last tag ends exactly at 1; rounding must not keep it short of it.
    const qreal end = index >= 3 ? 1.0 : start + kTagSpan;
    // Exactly 1 matters here: tagTopLeft() adds the drift only when the appearance has reached it.
    if (tagsPhase >= end - 1e-9) return 1;
    return std::clamp<qreal>((tagsPhase - start) / (end - start), 0, 1);
}

LearningAnalyticsAnimation::LearningAnalyticsAnimation(std::chrono::milliseconds startDelay, QString fontFamily,
                                                       qreal scale, AnimationClock pace, QWidget *parent)
    : LoginFeatureModule(startDelay, std::move(fontFamily), scale,
                         Header{500, 700, 4 * scale, 20 * scale, LoginIcon::Sparkle}, pace, parent) {
    _wave = makeController(2000);
    _morph = makeController(1200);
    _rotate = makeController(8000);
    _tags = makeController(800);
    _float = makeController(2500);
    whenCompleted(_morph, [this] {
        // The ring has formed: the waves stop and the chart turns from now on.
        _wave->stop();
        loop(_rotate);
        after(300, [this] { _tags->forward(); });
    });
    whenCompleted(_tags, [this] { loop(_float, true); });
}

LearningAnalyticsAnimation::~LearningAnalyticsAnimation() = default;

QSize LearningAnalyticsAnimation::sizeHint() const {
    return LoginFeatureModule::sizeHint();
}

QString LearningAnalyticsAnimation::titleText() const {
    return texts().personalizedInsights();
}

QString LearningAnalyticsAnimation::subtitleText() const {
    return texts().learnHowYouLearn();
}

QSizeF LearningAnalyticsAnimation::areaSize() const {
    return {300 * scale(), 160 * scale()};
}

void LearningAnalyticsAnimation::titleCompleted() {
    loop(_wave);
    after(1500, [this] { _morph->forward(); });
}

qreal LearningAnalyticsAnimation::morphValue() const {
    return curved(Curves::easeInOutCubic(), _morph);
}

// The curve bends the whole phase before tagAppearance() divides it: halfway through the run it
// gives 0.875, where the first three tags are complete and the last is at about 0.79.
qreal LearningAnalyticsAnimation::tagsValue() const {
    return curved(Curves::easeOutCubic(), _tags);
}

// A tag starts at the chart's centre less a fixed (40, 15) and moves out with its appearance. At
// scale 1 tag 0 goes from (110, 65) to (10, 15), before drift.
QPointF LearningAnalyticsAnimation::tagTopLeft(int index) const {
    const qreal s = scale();
    const qreal p = tagAppearance(index, tagsValue());
    const Tag &tag = tags()[size_t(std::clamp(index, 0, 3))];
    qreal w = 0, h = 0;
    if (p >= 1) {
        // Neighbouring tags are 0.33 of a turn apart, so they do not move in step. Float values 0
        // and 1 land on the same point of the ellipse.
        const qreal phi = (0.33 * index + _float->value()) * 2 * std::numbers::pi;
        w = 2 * s * std::cos(phi);
        h = 4 * s * std::sin(phi);
    }
    return {150 * s + tag.target.x() * s * p + w - 40 * s, 80 * s + tag.target.y() * s * p + h - 15 * s};
}

void LearningAnalyticsAnimation::paintArea(QPainter &painter, const QRectF &area) const {
    const qreal s = scale();
    painter.translate(area.topLeft());
    {
        painter.save();
        // The chart is 100 high and begins at 30, which puts its middle at 80, the centre
        // tagTopLeft() measures from.
        painter.translate(0, 30 * s);
        WaveToPiePainter(_wave->value(), morphValue(), _rotate->value(), kChartColors, s)
            .paint(painter, QSizeF(300 * s, 100 * s));
        painter.restore();
    }
    for (int i = 0; i < 4; ++i) paintTag(painter, i);
}

// Size before the zoom. The font and icon sizes must match those in paintTag(), which places the
// contents by the same sums. The index goes straight into the array, so it has to be 0 to 3.
QSizeF LearningAnalyticsAnimation::chipSize(int index) const {
    const qreal s = scale();
    const Tag &tag = tags()[size_t(index)];
    const QFontMetricsF metrics(moduleFont(11 * s, QFont::Medium), this);
    const qreal iconSize = tag.secondIcon ? 14 * s : 16 * s;
    const qreal iconsWidth = tag.secondIcon ? 2 * iconSize + 2 * s : iconSize;
    const qreal textWidth = std::ceil(metrics.horizontalAdvance((texts().*tag.label)()));
    const qreal contentHeight = std::max(iconSize, std::ceil(metrics.height()));
    return {10 * s + iconsWidth + 6 * s + textWidth + 10 * s, 6 * s + contentHeight + 6 * s};
}

qreal LearningAnalyticsAnimation::horizontalOverflow() const {
    // The chips sit at fixed places from the left, so long labels run past
    // the right edge; room for their drift and shadow comes on top.
    const qreal s = scale();
    qreal overflow = 0;
    for (int i = 0; i < 4; ++i) {
        // At scale 1 the right-hand chips start at 210, so one wider than 90 runs over, while the
        // left-hand ones start at 10 and have 290.
        const qreal left = 150 * s + tags()[size_t(i)].target.x() * s - 40 * s;
        overflow = std::max({overflow, left + chipSize(i).width() - 300 * s, -left});
    }
    // The 2 is the sideways reach of the drift in tagTopLeft(), and three sigmas take in nearly
    // all of a Gaussian blur.
    return overflow + 2 * s + 3 * soft::sigmaForBlurRadius(8 * s);
}

void LearningAnalyticsAnimation::paintTag(QPainter &painter, int index) const {
    const qreal p = tagAppearance(index, tagsValue());
    if (p <= 0) return;
    const qreal s = scale();
    const Tag &tag = tags()[size_t(index)];
    const QString label = (texts().*tag.label)();
    const QFont labelFont = moduleFont(11 * s, QFont::Medium);
    const QFontMetricsF metrics(labelFont, this);

    const qreal iconSize = tag.secondIcon ? 14 * s : 16 * s;
    const qreal iconsWidth = tag.secondIcon ? 2 * iconSize + 2 * s : iconSize;
    const qreal textWidth = std::ceil(metrics.horizontalAdvance(label));
    const QSizeF chip = chipSize(index);
    const QRectF box(tagTopLeft(index), chip);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    painter.save();
    // Multiplied rather than set, so an opacity already on the painter still counts.
    painter.setOpacity(painter.opacity() * p);
    const qreal zoom = 0.5 + 0.5 * p;
    // The zoom runs from 0.5 to 1 around the chip's centre; without the paired moves it would
    // scale about the area's corner and shift the chip.
    painter.translate(box.center());
    painter.scale(zoom, zoom);
    painter.translate(-box.center());

    const qreal radius = std::min(20 * s, chip.height() / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    soft::drawBlurredFill(painter, outline.translated(0, 2 * s), Theme::alpha(tag.color, 0.2),
                          soft::sigmaForBlurRadius(8 * s));
    painter.fillPath(outline, Theme::alpha(tag.color, 0.15));
    painter.setPen(QPen(Theme::alpha(tag.color, 0.4), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // Icons, then the label, in the text direction.
    const qreal inner = box.left() + 10 * s;
    const qreal innerRight = box.right() - 10 * s;
    const qreal iconsX = rtl ? innerRight - iconsWidth : inner;
    const qreal iconTop = box.center().y() - iconSize / 2;
    if (tag.secondIcon) {
        const QRectF first(rtl ? iconsX + iconSize + 2 * s : iconsX, iconTop, iconSize, iconSize);
        const QRectF second(rtl ? iconsX : iconsX + iconSize + 2 * s, iconTop, iconSize, iconSize);
        paintLoginIcon(painter, tag.icon, first, tag.color);
        paintLoginIcon(painter, *tag.secondIcon, second, Theme::alpha(tag.color, 0.7));
    } else {
        paintLoginIcon(painter, tag.icon, QRectF(iconsX, iconTop, iconSize, iconSize), tag.color);
    }
    // The chip's width is the sum of these parts, so in right-to-left layouts the text ends 6 ×
    // scale before the icons.
    const qreal textX = rtl ? inner : inner + iconsWidth + 6 * s;
    painter.setFont(labelFont);
    painter.setPen(Theme::alpha(Qt::white, 0.9));
    painter.drawText(QRectF(textX, box.top(), textWidth, chip.height()), Qt::AlignCenter | Qt::TextDontClip, label);
    painter.restore();
}

}  // namespace quillory
