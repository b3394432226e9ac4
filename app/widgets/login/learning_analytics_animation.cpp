/*
 * Keeps the widget's settings and works out its preferred size from the scale.
 */
#include "widgets/login/learning_analytics_animation.h"

namespace quillory {

LearningAnalyticsAnimation::LearningAnalyticsAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent)
    : QWidget(parent), _startDelay(startDelay), _fontFamily(std::move(fontFamily)), _scale(scale) {}

LearningAnalyticsAnimation::~LearningAnalyticsAnimation() = default;

// A scale of 0.5 gives 150 by 110; fractions are cut off.
QSize LearningAnalyticsAnimation::sizeHint() const { return QSize(int(300 * _scale), int(220 * _scale)); }

}  // namespace quillory
