#pragma once

#include <QFont>
#include <QStringList>

#include "font_start.h"

namespace quillory {

// Registers the bundled font faces (Vazirmatn, Lexend Deca, Cinzel, Exo 2,
// Noto Sans Arabic and the handwritten face behind "Flower") once per process, and maps the family
// names the looks use onto them. A family whose files are missing is left to
// the system fonts. Given families, only their faces are registered now (a
// first frame needs one or two; decoding all of them costs more than the
// rest of the start); a later call without them adds the others. Gives the
// families registered so far.
QStringList registerAppFonts(const QStringList &onlyFamilies = {});

// startFontConfiguration and startFontDatabase: font_start.h; the first
// registration waits for what they started.

// The face for a text that is an emoji (a timer's mascot, a picker's tile):
// the colour emoji face first, at `px` pixels (not scaled with the user's
// text size). Symbols with a text glyph of their own in the system faces
// (✍, ☕) would otherwise come out in monochrome.
QFont emojiFont(int px);

// Where the bundled fonts are looked for, first match wins.
QStringList appFontDirectories();

}  // namespace quillory
