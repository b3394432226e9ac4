/*
 * Keeps the widget's settings and derives its preferred size from the scale.
 */
#include "widgets/login/ai_card_generator_animation.h"

namespace quillory {

AiCardGeneratorAnimation::AiCardGeneratorAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent)
    : QWidget(parent), _startDelay(startDelay), _fontFamily(std::move(fontFamily)), _scale(scale) {}

AiCardGeneratorAnimation::~AiCardGeneratorAnimation() = default;

// A scale of 1.5 gives 450 by 330; fractions are cut off.
QSize AiCardGeneratorAnimation::sizeHint() const { return QSize(int(300 * _scale), int(220 * _scale)); }

}  // namespace quillory
