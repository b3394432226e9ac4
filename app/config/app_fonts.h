#pragma once

#include <QStringList>

namespace quillory {

// Registers the bundled font faces (Vazirmatn, Lexend Deca, Cinzel, Exo 2,
// Noto Sans Arabic and the handwritten face behind "Flower") once per process, and maps the family
// names the looks use onto them. A family whose files are missing is left to
// the system fonts. Gives the families that were registered.
QStringList registerAppFonts();

// Where the bundled fonts are looked for, first match wins.
QStringList appFontDirectories();

}  // namespace quillory
