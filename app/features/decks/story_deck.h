#pragma once

#include <QString>

namespace quillory {

// Whether stories exist for a deck's subject: one of the language subjects,
// whatever its letter case and surrounding blanks.
bool isStoryDeck(const QString &boxTheme);

}  // namespace quillory
