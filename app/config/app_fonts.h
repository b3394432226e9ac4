#pragma once

#include <QFont>
#include <QStringList>

namespace quillory {

// Registers the bundled font faces (Vazirmatn, Lexend Deca, Cinzel, Exo 2,
// Noto Sans Arabic and the handwritten face behind "Flower") once per process, and maps the family
// names the looks use onto them. A family whose files are missing is left to
// the system fonts. Given families, only their faces are registered now (a
// first frame needs one or two; decoding all of them costs more than the
// rest of the start); a later call without them adds the others. Gives the
// families registered so far.
QStringList registerAppFonts(const QStringList &onlyFamilies = {});

// Starts reading the system's font configuration on a worker thread: for a
// program's first lines, before the application object. Reading it is most
// of the cost of the first text drawn, and the start has other work for the
// UI thread meanwhile; the first registration waits for it to end.
void startFontConfiguration();
// Then, once the application object exists, the font list is built from it on
// the same kind of worker: the first registration waits for that too.
void startFontDatabase();

// The face for a text that is an emoji (a timer's mascot, a picker's tile):
// the colour emoji face first, at `px` pixels (not scaled with the user's
// text size). Symbols with a text glyph of their own in the system faces
// (✍, ☕) would otherwise come out in monochrome.
QFont emojiFont(int px);

// Where the bundled fonts are looked for, first match wins.
QStringList appFontDirectories();

}  // namespace quillory
