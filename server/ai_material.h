#pragma once

#include <set>
#include <string>
#include <vector>

// What the AI card jobs make their cards of: the text of a PDF's pages or of
// typed text, cut into sentences, each sentence a card with its longest word
// blanked. Deterministic and made from the material alone; no model.
namespace qserver::ai_material {

struct Page {
    int number = 1;
    std::string text;
};

struct Document {
    bool readable = true;  // false: not a PDF, or one that cannot be opened
    int pageCount = 0;
    std::vector<Page> pages;
};

// The pages' text of a PDF in memory.
Document fromPdf(const std::string &bytes);
// Typed text: one page.
Document fromText(const std::string &text);

std::size_t wordCount(const Document &document);

struct Card {
    std::string front;
    std::string back;
};

struct Made {
    std::vector<Card> cards;
    // "" when there are cards; else "NO_CARDS", "NO_CARDS_AT_LEVEL" or
    // "ALL_IN_DECK".
    std::string code;
};

// Sentences of 6 to 40 words in order, at most `cardCount`, whose longest
// word has at least `level` + 2 letters; fronts in `inDeck` are left out.
Made makeCards(const Document &document, int cardCount, int level, const std::set<std::string> &inDeck);

// Whether bytes are of their kind by their first bytes.
bool looksLikeImage(const std::string &bytes);
bool looksLikeAudio(const std::string &bytes);

}  // namespace qserver::ai_material
