/*
 * Decides by a fixed set of subject names whether a deck's theme is one of the languages.
 */
#include "features/decks/story_deck.h"

#include <QSet>

namespace quillory {

bool isStoryDeck(const QString &boxTheme) {
    // Built once, on the first call. Entries must be lower case and without outer blanks, or the
    // normalised lookup cannot match them: " French " is looked up as "french".
    static const QSet<QString> languages = {
        QStringLiteral("english"), QStringLiteral("french"),  QStringLiteral("german"),   QStringLiteral("chinese"),
        QStringLiteral("spanish"), QStringLiteral("arabic"),  QStringLiteral("japanese"), QStringLiteral("russian"),
        QStringLiteral("italian"), QStringLiteral("turkish"), QStringLiteral("dutch"),    QStringLiteral("swedish"),
        QStringLiteral("greek"),   QStringLiteral("korean"),  QStringLiteral("elvish"),   QStringLiteral("norsk")};
    return languages.contains(boxTheme.trimmed().toLower());
}

}  // namespace quillory
