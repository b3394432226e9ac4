// Stories of a language deck: a deterministic stand-in story woven from the
// cards sent (their fronts marked as words, their backs as meanings) into a
// frame text of the locale, and the saved stories, each kept as sent.
#include <httplib.h>

#include <string>
#include <vector>

#include "crypto.h"
#include "decks.h"
#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

// Named: the unity build joins route files.
namespace story_routes {

// Compared with the array as sent, so cards later skipped for a blank front count too. The error
// text in generate spells the number out and must change with it.
constexpr std::size_t kMaxCards = 30;
// Comes to 6000 and is compared with std::string::size, which counts bytes, not characters.
constexpr std::size_t kMaxSide = 1500 * 4;  // UTF-8 bytes of 1500 UTF-16 units at most

// Template for one language. The sentence list must not be empty, because generate indexes it
// modulo its size, and each sentence needs one "{w}", because the filler branch cuts at that
// position without testing that it was found.
struct Frame {
    const char *title;                    // "{deck}" is the deck's title
    std::vector<const char *> sentences;  // "{w}" takes the next marked word
    // Each row is a word, then its meaning. Row 0 goes into the second-last sentence of a story
    // and row 1 into the last.
    const char *hard[2][2];               // two words of its own with meanings
};

// Picks the frame by the first two bytes of the locale, case-sensitively: "fr-CA" gives French,
// while "FR" or "pt" falls back to English. The frames are function statics, built once, so the
// returned reference stays valid after the call.
const Frame &frameOf(const std::string &locale) {
    static const Frame english = {
        "A stand-in story",
        {"Once, in a quiet town, someone kept thinking of {w}.", "Every morning the baker smiled and spoke of {w}.",
         "Later, a traveller wrote {w} on an old map.", "By evening the whole street remembered {w}.",
         "Nobody could forget {w} after that."},
        {{"serendipity", "a happy chance"}, {"ephemeral", "lasting a very short time"}}};
    static const Frame french = {
        "Une histoire de remplacement",
        {"Un matin, dans une petite ville, on parlait de {w}.", "Le boulanger souriait en pensant à {w}.",
         "Plus tard, une voyageuse nota {w} sur une vieille carte.", "Le soir, toute la rue se souvenait de {w}.",
         "Personne n'oublia plus jamais {w}."},
        {{"flâner", "to stroll without a goal"}, {"éphémère", "lasting a very short time"}}};
    static const Frame spanish = {
        "Una historia de prueba",
        {"Una mañana, en un pueblo tranquilo, alguien pensaba en {w}.", "El panadero sonreía al hablar de {w}.",
         "Más tarde, una viajera escribió {w} en un mapa viejo.", "Al anochecer toda la calle recordaba {w}.",
         "Nadie volvió a olvidar {w}."},
        {{"sobremesa", "time spent talking after a meal"}, {"efímero", "lasting a short time"}}};
    static const Frame german = {
        "Eine Platzhalter-Geschichte",
        {"Eines Morgens dachte in einer stillen Stadt jemand an {w}.", "Der Bäcker lächelte und sprach von {w}.",
         "Später schrieb eine Reisende {w} auf eine alte Karte.", "Am Abend erinnerte sich die ganze Straße an {w}.",
         "Niemand vergaß {w} danach."},
        {{"Fernweh", "longing for far places"}, {"vergänglich", "lasting a short time"}}};
    static const Frame arabic = {
        "قصة تجريبية",
        {"في صباح هادئ، كان أحدهم يفكر في {w}.", "ابتسم الخباز وتحدث عن {w}.", "لاحقاً كتبت مسافرة {w} على خريطة قديمة.",
         "في المساء تذكر الشارع كله {w}.", "لم ينسَ أحد {w} بعد ذلك."},
        {{"حنين", "longing"}, {"عابر", "passing, short-lived"}}};
    static const Frame persian = {
        "داستان آزمایشی",
        {"صبحی آرام، کسی به {w} فکر می‌کرد.", "نانوا لبخند زد و از {w} گفت.",
         "بعدها مسافری {w} را روی نقشه‌ای کهنه نوشت.",
         "شب، همه‌ی کوچه {w} را به یاد داشتند.",
         "از آن پس هیچ‌کس {w} را فراموش نکرد."},
        {{"دلتنگی", "longing"}, {"گذرا", "passing, short-lived"}}};
    // A locale shorter than two bytes is fine here: substr from 0 returns what there is, which
    // matches no code and ends at English.
    const std::string code = locale.substr(0, 2);
    if (code == "fr") return french;
    if (code == "es") return spanish;
    if (code == "de") return german;
    if (code == "ar") return arabic;
    if (code == "fa") return persian;
    return english;
}

// Returns the text unchanged when the pattern is absent. The inserted part is not searched again,
// so a card word that itself contains "{w}" stays as written.
std::string replaceFirst(std::string text, const std::string &what, const std::string &with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// Angle brackets would close the marks early: shown as look-alikes.
std::string unmarked(std::string text) {
    // Can grow longer than the input, since a one-byte bracket becomes three bytes; the size limit
    // is applied to the raw text before this.
    std::string out;
    // Going byte by byte does not break UTF-8, because no byte of a multi-byte character equals an
    // ASCII bracket or line break.
    for (char c : text) {
        if (c == '<')
            out += "\xE2\x80\xB9";
        else if (c == '>')
            out += "\xE2\x80\xBA";
        else if (c == '\n' || c == '\r')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A missing or null member gives an empty string, so a card without a back gets an empty meaning
// and one without a front is skipped. Another type or an overlong string ends the request with
// 400.
std::string textMember(const nlohmann::json &card, const char *key) {
    const auto it = card.find(key);
    if (it == card.end() || it->is_null()) return {};
    if (!it->is_string()) throw ApiError(400, std::string("Invalid card field: ") + key);
    if (it->get<std::string>().size() > kMaxSide) throw ApiError(400, std::string("Card field too long: ") + key);
    return it->get<std::string>();
}

// Checks the request, charges the quota, then builds the story: first one sentence per usable
// card, then fillers, then two sentences with the frame's own hard words. The words list is filled
// in the same pass, so it follows the order of the marks in the text.
nlohmann::json generate(Call &call) {
    const nlohmann::json &body = call.object();
    const std::string boxUgid = call.requireString("boxUgid");
    const auto deck = decks::find(call.services, call.account().ugid, boxUgid);
    if (!deck) throw ApiError(404, "Box not found!");
    const auto cards = body.find("cards");
    if (cards == body.end() || !cards->is_array()) throw ApiError(400, "Missing or invalid field: cards");
    if (cards->size() > kMaxCards) throw ApiError(400, "At most 30 cards make a story");
    const auto level = body.find("difficulty");
    // The order of the tests matters: the value is read only once it is known to be an integer.
    // 3.0 is refused, as it parses as a float.
    if (level == body.end() || !level->is_number_integer() || level->get<std::int64_t>() < 1 ||
        level->get<std::int64_t>() > 9)
        throw ApiError(400, "difficulty must be a whole number from 1 to 9");
    const int difficulty = int(level->get<std::int64_t>());
    const std::string locale = call.optionalString("locale", "en", 35);
    std::vector<std::pair<std::string, std::string>> fronts;
    for (const nlohmann::json &card : *cards) {
        if (!card.is_object()) throw ApiError(400, "Each card must be an object");
        const std::string front = unmarked(textMember(card, "front"));
        // Line breaks are already spaces here, so a front made only of them also counts as blank.
        // Such a card is dropped without its back being checked.
        if (front.find_first_not_of(' ') == std::string::npos) continue;
        fronts.emplace_back(front, unmarked(textMember(card, "back")));
    }
    // Charged after all checks of the body, so a malformed request costs nothing, and before any
    // text is built. A request whose cards were all blank is still charged and gets a story of
    // fillers and hard words.
    if (const auto refusal = chargeAi(call.services, call.account().ugid, 1)) throw quotaError(*refusal);

    const Frame &frame = frameOf(locale);
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    std::string story;
    // Longer at a higher difficulty: more of the frame's sentences around
    // the words.
    const std::size_t extra = std::size_t(difficulty / 2);
    // With 3 cards and difficulty 5, extra is 2 and the story has 7 sentences: 0 to 2 hold cards,
    // 3 and 4 are fillers, 5 and 6 hold hard words. Difficulty 1 gives no fillers, and no cards at
    // all still leaves the two hard words.
    const std::size_t sentences = std::max(fronts.size() + 2, fronts.size() + extra + 2);
    std::size_t next = 0;
    for (std::size_t i = 0; i < sentences; ++i) {
        // A story longer than the frame starts over: with five sentences, number 5 reuses sentence
        // 0.
        std::string sentence = frame.sentences[i % frame.sentences.size()];
        std::string word;
        // Cards go first, and the count leaves at least two sentences after them, so they never
        // take the places of the hard words.
        if (next < fronts.size()) {
            word = fronts[next].first;
            words.push_back({{"word", word}, {"meaning", fronts[next].second}, {"card", true}});
            ++next;
        } else if (i + 2 >= sentences) {
            // The last two sentences carry the story's own hard words.
            const auto &hard = frame.hard[i + 2 - sentences];
            // The index above is 0, then 1: with 7 sentences, i = 5 gives 5 + 2 - 7 = 0.
            word = hard[0];
            words.push_back({{"word", word}, {"meaning", hard[1]}, {"card", false}});
        } else {
            // A filler gets an ellipsis for its word, no mark and no entry in the words list. The
            // 3 is the length of "{w}".
            const auto at = sentence.find("{w}");
            sentence = sentence.substr(0, at) + "…" + sentence.substr(at + 3);
            story += (story.empty() ? "" : " ") + sentence;
            continue;
        }
        // Card words had their angle brackets replaced earlier, so the only tags in the story are
        // the ones added here.
        story += (story.empty() ? "" : " ") + replaceFirst(sentence, "{w}", "<w>" + word + "</w>");
    }
    nlohmann::ordered_json result = {{"story", story}, {"words", words}};
    if (difficulty > 1) result["title"] = std::string(frame.title) + " · " + deck->value("box_title", std::string());
    return {{"data", {{"result", result}}}};
}

}  // namespace story_routes

// Generating stores no bookmark; a client that wants to keep a story posts it to the bookmark
// route.
void addStoryRoutes(Router &router) {
    router.post("/v1/talkme/generate", Access::Account, story_routes::generate);
    router.post("/v1/talkme/bookmark", Access::Account, [](Call &call) -> nlohmann::json {
        call.object();
        const std::string boxUgid = call.requireString("boxUgid");
        // Checked before the insert, so a bookmark can only be filed under a deck of the caller's
        // own.
        if (!decks::owns(*call.services.store, call.account().ugid, boxUgid)) throw ApiError(404, "Box not found!");
        const std::string id = "bm_" + crypto::randomHex(12);
        // The body as sent, its members in their order.
        call.services.store->exec(
            "INSERT INTO story_bookmarks (ugid, account_ugid, box_ugid, body, created_ms) VALUES (?, ?, ?, ?, ?)",
            {id, call.account().ugid, boxUgid, call.bodyText, call.services.nowMs()});
        return {{"data", {{"bookmarkUgid", id}}}};
    });
    router.get("/v1/talkme/bookmarks/([^/]{1,255})", Access::Account, [](Call &call) -> nlohmann::json {
        // The account filter stands in for a deck check: an unknown or foreign deck gives an empty
        // list, not a 404. Rows saved in the same millisecond are ordered by rowid, newest first.
        const auto rows = call.services.store->query(
            "SELECT ugid, body FROM story_bookmarks WHERE account_ugid = ? AND box_ugid = ? "
            "ORDER BY created_ms DESC, rowid DESC",
            {call.account().ugid, call.request.matches[1].str()});
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Row &row : rows) {
            nlohmann::ordered_json entry = {{"bookmarkUgid", asText(row[0])}};
            // Parsing with exceptions off turns unreadable text into a discarded value, which is
            // not an object, so that bookmark is listed with its id alone. A bookmarkUgid inside
            // the saved body is passed over in favour of the row's own.
            const auto kept = nlohmann::ordered_json::parse(asText(row[1]), nullptr, false);
            if (kept.is_object())
                for (const auto &[key, value] : kept.items())
                    if (key != "bookmarkUgid") entry[key] = value;
            list.push_back(std::move(entry));
        }
        // Going through text converts the ordered list to the plain json type the handler returns.
        return {{"data", {{"bookmarks", nlohmann::json::parse(list.dump())}}}};
    });
    router.del("/v1/talkme/bookmark/([^/]{1,255})", Access::Account, [](Call &call) -> nlohmann::json {
        call.services.store->exec("DELETE FROM story_bookmarks WHERE ugid = ? AND account_ugid = ?",
                                  {call.request.matches[1].str(), call.account().ugid});
        // Reads the count of the statement just run, so nothing may be executed in between. A
        // bookmark of another account gets the same 404 as one that does not exist or was already
        // deleted.
        if (call.services.store->changes() == 0) throw ApiError(404, "Bookmark not found");
        return {{"data", {{"bookmarkUgid", call.request.matches[1].str()}}}};
    });
}

}  // namespace qserver
