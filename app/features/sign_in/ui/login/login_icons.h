#pragma once

class QColor;
class QPainter;
class QRectF;

namespace quillory {

// The small glyphs of the login introduction, drawn as paths so that they
// take any size and colour.
enum class LoginIcon {
    Sparkle,
    MagicWand,
    Moon,
    Sun,
    Picture,
    BoldLetter,
    GraduationCap,
    Microphone,
    PdfDocument,
    TextField,
};

// Draws `icon` filling the square `box` in `color`.
void paintLoginIcon(QPainter &painter, LoginIcon icon, const QRectF &box, const QColor &color);

}  // namespace quillory
