/*
 * Gives the library's labels as inline functions that ask currentText() for the wording at the
 * time of the call. Each passes a SharedTexts member together with the English text. Nothing is
 * stored here, so a caller that keeps the returned string has to ask again to get a new wording.
 */
#pragma once

#include <QString>

#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"

namespace quillory::library_texts {

// The name serves both as the function's name and as the SharedTexts member, so a label without a
// member of that name does not compile.
#define QUILLORY_LIBRARY_TEXT(name, english)             \
    inline QString name() {                              \
        return currentText(&SharedTexts::name, english); \
    }
// The macro is undefined after the list, which keeps it out of the files that include this header.
QUILLORY_LIBRARY_TEXT(navLibrary, "Library")
QUILLORY_LIBRARY_TEXT(libraryPrimaryLanguage, "What is your primary language?")
QUILLORY_LIBRARY_TEXT(libraryWhatToLearn, "What do you want to learn?")
QUILLORY_LIBRARY_TEXT(librarySelectLanguageFirst, "Select a language first")
QUILLORY_LIBRARY_TEXT(libraryNoCategories, "No categories available")
QUILLORY_LIBRARY_TEXT(librarySelectCategory, "Select a category")
QUILLORY_LIBRARY_TEXT(librarySelectCategoryFirst, "Select a category first")
QUILLORY_LIBRARY_TEXT(libraryNoSubjects, "No subjects available")
QUILLORY_LIBRARY_TEXT(libraryDecks, "Decks")
QUILLORY_LIBRARY_TEXT(libraryDecksAvailable, "decks available")
QUILLORY_LIBRARY_TEXT(librarySelectSubjectToViewDecks, "Select a subject to view decks")
QUILLORY_LIBRARY_TEXT(libraryNoDecksFound, "No decks found")
QUILLORY_LIBRARY_TEXT(boxUntitledBox, "Untitled Deck")
QUILLORY_LIBRARY_TEXT(commonClose, "Close")
QUILLORY_LIBRARY_TEXT(libraryCards, "cards")
QUILLORY_LIBRARY_TEXT(libraryDownloads, "downloads")
QUILLORY_LIBRARY_TEXT(librarySampleCards, "Preview Cards")
QUILLORY_LIBRARY_TEXT(libraryAddToHome, "Add to Home")
QUILLORY_LIBRARY_TEXT(libraryFailedToAdd, "Failed to add deck to home")
QUILLORY_LIBRARY_TEXT(libraryErrorAdding, "Error: Unable to add deck to home")
QUILLORY_LIBRARY_TEXT(libraryLoadingCategories, "Loading categories...")
#undef QUILLORY_LIBRARY_TEXT

inline QString librarySuccessfullyAdded(const QString &title) {
    // Written by hand because the macro makes functions without parameters; the title is the value
    // for the {0} mark.
    return currentText(&SharedTexts::librarySuccessfullyAdded, "Successfully added \"{0}\" to home", title);
}

}  // namespace quillory::library_texts
