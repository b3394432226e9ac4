#pragma once

#include <QString>

namespace quillory {

class AppLocalizations;

// A text of the current interface language; `fallback` (UTF-8) while no
// catalogue is installed, as in tests of a lone screen.
QString currentText(QString (AppLocalizations::*getter)() const, const char *fallback);

// The current catalogue; English until one is installed.
const AppLocalizations &deckTexts();

}  // namespace quillory
