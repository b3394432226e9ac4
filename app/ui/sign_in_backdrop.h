#pragma once

class QPainter;
class QRect;

namespace quillory {

// The dark navy gradient behind the signed-out screens (splash, language
// choice, login, legal pages), top to bottom.
void paintSignInBackdrop(QPainter &painter, const QRect &rect);

}  // namespace quillory
