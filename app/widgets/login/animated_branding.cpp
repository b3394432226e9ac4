/*
 * Keeps the strip's settings and ties its height to the scale.
 */
#include "widgets/login/animated_branding.h"

namespace quillory {

AnimatedBranding::AnimatedBranding(QString fontFamily, std::chrono::milliseconds startDelay, qreal mottoRiseDistance,
                                   qreal scale, QWidget *parent)
    : QWidget(parent), _fontFamily(std::move(fontFamily)), _startDelay(startDelay), _mottoRise(mottoRiseDistance),
      _scale(scale) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same height as in sizeHint, so layouts can stretch only the width: a scale of 1.5 gives
    // 75.
    setFixedHeight(int(50 * scale));
}

AnimatedBranding::~AnimatedBranding() = default;

QSize AnimatedBranding::sizeHint() const { return QSize(int(300 * _scale), int(50 * _scale)); }

}  // namespace quillory
