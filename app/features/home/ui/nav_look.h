#pragma once

#include <QColor>

// What the bottom menu and the navigation rail share of the themed looks:
// their palette and the arithmetic of their transitions.
namespace quillory::NavLook {

inline const QColor kPaperPrimary = QColor::fromRgba(0xFFD9B204);
inline const QColor kPaperBrown = QColor::fromRgba(0xFF5D4037);
inline const QColor kPaper = QColor::fromRgba(0xFFFFF8E1);
inline const QColor kAnimePurple = QColor::fromRgba(0xFF9370DB);
inline const QColor kAnimeBlueGlow = QColor::fromRgba(0xFF4FA3FF);
inline const QColor kFantasyPink = QColor::fromRgba(0xFFFF7EB3);
inline const QColor kFantasyYellow = QColor::fromRgba(0xFFFFE66D);
inline const QColor kLavender = QColor::fromRgba(0xFFB9A4FF);

inline qreal lerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}
inline QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                            float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
}
inline QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(qBound<qreal>(0, alpha, 1)));
    return c;
}

}  // namespace quillory::NavLook
