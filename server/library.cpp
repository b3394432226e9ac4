/*
 * Fills the library tables from a JSON catalogue nested as language, category, subject, deck and
 * card. replace walks the tree and passes the outer names down, because each row carries them as
 * plain columns; cards are tied to their deck by box_ugid. Shape errors go through bad, whose
 * exception abandons the walk. The built-in catalogue takes the same path, so it meets the same
 * checks.
 */
#include "library.h"

#include <stdexcept>

#include "crypto.h"
#include "store.h"

namespace qserver::library {

// The explicit extern gives external linkage; a const at namespace scope would otherwise be
// private to this translation unit.
extern const char *const kBuiltInCatalogue;

namespace {

// Being noreturn, it lets callers go on after a check as if the check held.
[[noreturn]] void bad(const std::string &why) {
    throw std::runtime_error("library: " + why);
}

// A missing or null list reads as empty, so an optional level can be left out; any other type
// throws. The result refers into `object` or to the static `empty`, so `object` has to outlive the
// loop over it.
const nlohmann::json &arrayOf(const nlohmann::json &object, const char *key) {
    static const nlohmann::json empty = nlohmann::json::array();
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return empty;
    if (!it->is_array()) bad(std::string(key) + " must be a list");
    return *it;
}

// A missing, non-text or empty name throws, so the caller gets a usable one.
std::string nameOf(const nlohmann::json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        bad(std::string("each entry needs a text ") + key);
    return it->get<std::string>();
}

// A card side as the decks keep it: text as it is, an object as its JSON text.
std::string sideOf(const nlohmann::json &card, const char *key) {
    // "Hi" is stored as Hi, {"text":"Hi"} as that JSON text, and a missing or null side as an
    // empty string.
    const auto it = card.find(key);
    if (it == card.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void insertDeck(Store &store, const std::string &language, const std::string &category, const std::string &subject,
                const nlohmann::json &deck) {
    if (!deck.is_object()) bad("a deck must be an object");
    std::string ugid = deck.value("box_ugid", std::string());
    // The id is settled before the first insert because the card rows below repeat it.
    if (ugid.empty()) ugid = crypto::randomHex(12);
    const auto downloads = deck.find("download_number");
    const auto status = deck.find("download_status");
    const auto note = deck.find("library_note_from_admin");
    // A count that is missing or not an integer becomes 0, while such a note or status is stored
    // as null, which keeps "not given" apart from a real 0.
    store.exec(
        "INSERT INTO library_decks (box_ugid, language, category, subject, box_title, box_theme, download_number, "
        "note, download_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ugid, language, category, subject, deck.value("box_title", std::string()),
         deck.value("box_theme", std::string()),
         downloads != deck.end() && downloads->is_number_integer() ? downloads->get<std::int64_t>() : std::int64_t{0},
         note != deck.end() && note->is_string() ? Value(note->get<std::string>()) : Value(nullptr),
         status != deck.end() && status->is_number_integer() ? Value(status->get<std::int64_t>()) : Value(nullptr)});
    const auto count = deck.find("card_count");
    // card_count wins over a `cards` list, which is then not read. A count of 2 makes "Card
    // 1"/"Answer 1" and "Card 2"/"Answer 2"; 0 makes a deck without cards.
    if (count != deck.end()) {
        if (!count->is_number_integer() || count->get<std::int64_t>() < 0) bad("card_count must be a whole number");
        for (std::int64_t i = 1; i <= count->get<std::int64_t>(); ++i) {
            const nlohmann::json top = {{"text", "Card " + std::to_string(i)}};
            const nlohmann::json bottom = {{"text", "Answer " + std::to_string(i)}};
            store.exec("INSERT INTO library_cards (box_ugid, card_top, card_bottom) VALUES (?, ?, ?)",
                       {ugid, top.dump(), bottom.dump()});
        }
        return;
    }
    for (const auto &card : arrayOf(deck, "cards")) {
        if (!card.is_object()) bad("a card must be an object");
        store.exec("INSERT INTO library_cards (box_ugid, card_top, card_bottom) VALUES (?, ?, ?)",
                   {ugid, sideOf(card, "card_top"), sideOf(card, "card_bottom")});
    }
}

}  // namespace

const std::string &builtInCatalogue() {
    // The string is built on the first call and shared by later ones, so the returned reference
    // stays valid.
    static const std::string text = kBuiltInCatalogue;
    return text;
}

void replace(Store &store, const nlohmann::json &catalogue) {
    // Checked before the transaction begins, so a catalogue that is no list never reaches the
    // deletes.
    if (!catalogue.is_array()) bad("the catalogue must be a list of languages");
    store.transaction([&] {
        // The old rows go first so that none mix with the new ones, and cards go before the decks
        // they name.
        store.exec("DELETE FROM library_cards");
        store.exec("DELETE FROM library_decks");
        store.exec("DELETE FROM library_subjects");
        store.exec("DELETE FROM library_categories");
        for (const auto &language : catalogue) {
            if (!language.is_object()) bad("a language must be an object");
            // A language gets no row of its own: its code is only stored with its categories, so a
            // language without categories leaves nothing behind.
            const std::string code = nameOf(language, "language");
            for (const auto &category : arrayOf(language, "categories")) {
                if (!category.is_object()) bad("a category must be an object");
                const std::string categoryName = nameOf(category, "name");
                store.exec("INSERT INTO library_categories (language, name) VALUES (?, ?)", {code, categoryName});
                for (const auto &subject : arrayOf(category, "subjects")) {
                    if (!subject.is_object()) bad("a subject must be an object");
                    const std::string subjectName = nameOf(subject, "name");
                    store.exec("INSERT INTO library_subjects (language, category, name) VALUES (?, ?, ?)",
                               {code, categoryName, subjectName});
                    for (const auto &deck : arrayOf(subject, "decks"))
                        insertDeck(store, code, categoryName, subjectName, deck);
                }
            }
        }
    });
}

void loadBuiltInIfEmpty(Store &store) {
    // Subjects and decks are inserted only below a category, so counting categories is enough to
    // tell an empty library. COUNT(*) gives a row even for an empty table, so there is a result to
    // read.
    if (asInt(store.queryOne("SELECT COUNT(*) FROM library_categories")->at(0)) > 0) return;
    // The false argument turns off parse exceptions; broken JSON comes back as a discarded value,
    // tested next.
    const auto catalogue = nlohmann::json::parse(builtInCatalogue(), nullptr, false);
    if (catalogue.is_discarded()) bad("the built-in catalogue is not valid JSON");
    replace(store, catalogue);
}

}  // namespace qserver::library
