#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quillory {

// The small line icons of the deck screen's pill and settings sheets, drawn
// into a square box in one colour.
namespace DeckGlyphs {

enum class Glyph { HourglassEmpty, CheckCircle, Timer, Lock, Edit, Settings, Flame, Rocket, Play };

void draw(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color);

}  // namespace DeckGlyphs
}  // namespace quillory
