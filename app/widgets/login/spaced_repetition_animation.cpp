/*
 * Keeps the widget's settings and scales its preferred size.
 */
#include "widgets/login/spaced_repetition_animation.h"

namespace quillory {

SpacedRepetitionAnimation::SpacedRepetitionAnimation(std::chrono::milliseconds startDelay, QString fontFamily, qreal scale, QWidget *parent)
    : QWidget(parent), _startDelay(startDelay), _fontFamily(std::move(fontFamily)), _scale(scale) {}

SpacedRepetitionAnimation::~SpacedRepetitionAnimation() = default;

// A scale of 2 gives 600 by 440; fractions are cut off.
QSize SpacedRepetitionAnimation::sizeHint() const { return QSize(int(300 * _scale), int(220 * _scale)); }

}  // namespace quillory
