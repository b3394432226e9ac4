// Text actions on a selection: one card, several cards, a translation or an
// explanation, and saving the cards into a deck. The content is a plain
// deterministic stand-in made from the text, and says so.
#include <httplib.h>

#include <cctype>
#include <string>
#include <vector>

#include "decks.h"
#include "quota.h"
#include "request_body.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

// Named: the unity build joins route files.
namespace text_action_routes {

// In characters or in cards, these bound what one request may bring or produce. The save route's
// refusal spells out the number 30 in its message, so kMaxSavedCards and that text have to change
// together.
constexpr std::size_t kMaxTextLength = 30000;
constexpr std::size_t kMaxSavedCards = 30;
constexpr std::size_t kMaxSideLength = 5000;
constexpr std::size_t kMaxGenerated = 5;

// Strips spaces, tabs and line ends from both ends; a text of nothing else gives "". For "  a b\n"
// the first kept index is 2 and the last is 4, so substr(2, 3) gives "a b".
std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Any ASCII letter, or any other script's character (every non-ASCII byte).
bool hasLetters(const std::string &text) {
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative, failing
    // the comparison and being invalid input to isalpha.
    for (unsigned char c : text)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

// The text to work on; a text with nothing to say about gives 422.
std::string textOf(Call &call) {
    const std::string text = trimmed(call.requireString("text", kMaxTextLength));
    // This check also carries the routes below: a text with a letter yields at least one sentence
    // from sentencesOf, so their calls to front() and back() have an element to read.
    if (!hasLetters(text)) throw ApiError(422, "The text has nothing to work with");
    return text;
}

// Cuts after . ! ? or a newline, but only when a space, a newline or the end of the text follows.
// "Hi. 3.5 is big! 42." gives "Hi." and "3.5 is big!": the point in 3.5 is followed by a digit,
// and "42." is dropped for having no letters.
std::vector<std::string> sentencesOf(const std::string &text) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A single line break inside a sentence becomes a space, so "a\nb" stays one piece, "a b",
        // while "a\n\nb" is cut in two.
        current.push_back(c == '\n' || c == '\r' || c == '\t' ? ' ' : c);
        const bool end = c == '.' || c == '!' || c == '?' || c == '\n';
        const bool boundary = i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n';
        if (end && boundary) {
            if (const std::string s = trimmed(current); hasLetters(s)) out.push_back(s);
            current.clear();
        }
    }
    // Keeps a last sentence that has no closing mark.
    if (const std::string s = trimmed(current); hasLetters(s)) out.push_back(s);
    return out;
}

// Lenient on purpose of optional settings: a missing, non-string or empty value gives the fallback
// instead of an error, unlike side() below.
std::string field(const nlohmann::json &body, const char *key, const std::string &fallback) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

nlohmann::json cardFor(const std::string &sentence, const nlohmann::json &body) {
    const std::string theme = field(body, "theme", "");
    const bool minimal = field(body, "mode", "normal") == "minimal";
    std::string back = "[stand-in answer, " + field(body, "locale", "en") + (theme.empty() ? "" : ", " + theme) + "] ";
    back += minimal ? "in short: " + sentence : "what this says: " + sentence;
    return {{"front", sentence}, {"back", back}};
}

// Takes one unit from the account's AI quota and turns a refusal into an exception, which ends the
// route before it builds an answer. The routes call it after textOf, so a request with an unusable
// text is turned away without a charge.
void charge(Call &call) {
    if (const auto refusal = chargeAi(call.services, call.account().ugid, 1)) throw quotaError(*refusal);
}

// 404 for a deck nobody has, 403 for another account's.
std::string ownDeck(Call &call) {
    const std::string boxUgid = call.requireString("boxUgid");
    // Looks the deck up by its id alone and compares the owner afterwards; filtering by account in
    // the query would make the 403 case look like the 404 one.
    const auto owner = call.services.store->queryOne("SELECT account_ugid FROM decks WHERE box_ugid = ?", {boxUgid});
    if (!owner) throw ApiError(404, "Box not found!");
    if (asText((*owner)[0]) != call.account().ugid) throw ApiError(403, "This box belongs to another account");
    return boxUgid;
}

std::string side(const nlohmann::json &card, const char *key) {
    const auto it = card.find(key);
    if (it == card.end() || !it->is_string()) throw ApiError(400, std::string("Missing or invalid field: ") + key);
    // Trimming comes before both checks, so a side of blanks counts as missing and surrounding
    // blanks don't count towards the limit.
    const std::string text = trimmed(it->get<std::string>());
    if (text.empty()) throw ApiError(400, std::string("Missing or invalid field: ") + key);
    if (request::characterCount(text) > kMaxSideLength) throw ApiError(400, std::string("Too long: ") + key);
    return text;
}

}  // namespace text_action_routes

void addTextActionRoutes(Router &router) {
    using namespace text_action_routes;
    router.post("/v1/text-actions/card", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string text = textOf(call);
        charge(call);
        return {{"data", {{"card", cardFor(sentencesOf(text).front(), call.object())}}}};
    });

    router.post("/v1/text-actions/cards", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string text = textOf(call);
        // One charge covers the whole request, whether it yields one card or five.
        charge(call);
        nlohmann::json cards = nlohmann::json::array();
        for (const std::string &sentence : sentencesOf(text)) {
            // Tested before the push, so a text of eight sentences gives cards for the first five.
            if (cards.size() == kMaxGenerated) break;
            cards.push_back(cardFor(sentence, call.object()));
        }
        return {{"data", {{"cards", cards}}}};
    });

    router.post("/v1/text-actions/translate", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string text = textOf(call);
        const std::string target = field(call.object(), "targetLanguage", "en");
        charge(call);
        return {{"data", {{"translation", "[stand-in translation into " + target + "] " + text}}}};
    });

    router.post("/v1/text-actions/explain", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string text = textOf(call);
        const nlohmann::json &body = call.object();
        const bool long_ = field(body, "length", "short") == "long";
        charge(call);
        // The count and the opening come from the same list. With a single sentence, front() and
        // back() are the same element, so the example repeats the explanation's sentence.
        const std::vector<std::string> sentences = sentencesOf(text);
        std::string explanation = "[stand-in explanation, " + field(body, "locale", "en") + "] ";
        explanation += long_ ? "The text makes " + std::to_string(sentences.size()) +
                                   (sentences.size() == 1 ? " point" : " points") + ". It begins: " + sentences.front()
                             : "It says: " + sentences.front();
        return {{"data",
                 {{"explanation", explanation}, {"example", "[stand-in example] For instance: " + sentences.back()}}}};
    });

    router.post("/v1/text-actions/save", Access::Account, [](Call &call) -> nlohmann::json {
        // Ownership is settled before the cards are looked at, so a request for another account's
        // deck gets 403 even if its cards are malformed.
        const std::string boxUgid = ownDeck(call);
        const auto it = call.object().find("cards");
        if (it == call.object().end() || !it->is_array() || it->empty())
            throw ApiError(400, "Missing or invalid field: cards");
        if (it->size() > kMaxSavedCards) throw ApiError(400, "At most 30 cards at once");
        // All cards are checked and trimmed here, before the transaction opens, so one bad card
        // refuses the batch with nothing inserted.
        std::vector<std::pair<std::string, std::string>> sides;
        for (const auto &card : *it) {
            if (!card.is_object()) throw ApiError(400, "Missing or invalid field: cards");
            sides.emplace_back(side(card, "front"), side(card, "back"));
        }
        Store &store = *call.services.store;
        // The inserts and the single touch of the deck share one transaction.
        store.transaction([&] {
            for (const auto &[front, back] : sides)
                decks::insertCard(store, boxUgid,
                                  {{"card_top", front},
                                   {"card_bottom", back},
                                   {"card_position", 1},
                                   {"cardColor", nlohmann::json::array()}});
            decks::touch(call.services, boxUgid);
        });
        return {{"message", "Cards saved successfully"}, {"data", {{"saved", sides.size()}}}};
    });
}

}  // namespace qserver
