/*
 * Turns deck and card rows of the store into the app's JSON and carries a test through its life.
 * testCards opens a test by writing deck_tests and deck_test_cards, recordAnswer fills in the
 * answers, and finishTest moves the cards and closes it. The level shown for a deck is worked out
 * on reading from the open test, the stored level and the due time, in that order. Work of several
 * statements runs in one store transaction, and testCards calls find inside its own, so
 * transactions have to nest.
 */
#include "decks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "crypto.h"
#include "quota.h"
#include "services.h"
#include "store.h"

namespace qserver::decks {

namespace {

// isDue, levelOf and deckJson read these columns by number, so the order is fixed: 7 is
// time_last_finish, 8 the interval, 11 level, 12 due_at, 13 stamp_ms and 14 stamp_text. Add new
// columns at the end.
const char *const kDeckColumns =
    "id, box_ugid, ugid, box_title, box_theme, box_image, time_created, time_last_finish, test_time_interval, "
    "test_positions, folder_ugid, level, due_at, stamp_ms, stamp_text";

// Parses without exceptions and gives the fallback for text that is not JSON. Valid JSON of an
// unexpected type comes back as it is, so a caller that needs an array has to check.
nlohmann::json parsedOr(const std::string &text, nlohmann::json fallback) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? fallback : value;
}

// Only positions that hold live cards have an entry. The total also takes in cards at positions
// outside the six sections.
struct Counts {
    std::map<std::int64_t, std::int64_t> byPosition;
    std::int64_t total = 0;
};

// Live (not removed) cards per position of every deck the filter selects.
std::map<std::string, Counts> countCards(Store &store, const std::string &where, const std::vector<Value> &params) {
    std::map<std::string, Counts> counts;
    // The filter is pasted into the SQL, so it must be fixed text that names decks as d, with its
    // values in params. A deck without live cards yields no row, and callers then use an empty
    // Counts.
    for (const auto &row : store.query("SELECT c.box_ugid, c.card_position, COUNT(*) FROM deck_cards c JOIN decks d "
                                       "ON d.box_ugid = c.box_ugid WHERE c.is_removed = 0 AND " +
                                           where + " GROUP BY c.box_ugid, c.card_position",
                                       params)) {
        Counts &c = counts[asText(row[0])];
        c.byPosition[asInt(row[1])] += asInt(row[2]);
        c.total += asInt(row[2]);
    }
    return counts;
}

// Cards and answers of each open test among the decks the filter selects.
struct TestState {
    std::int64_t cards = 0;
    std::int64_t answered = 0;
};

// The LEFT JOIN keeps a test that has no cards, as 0 and 0. COUNT(c.answer) skips NULL, so three
// cards with one answered give {3, 1}. A deck missing from the map has no open test.
std::map<std::string, TestState> openTests(Store &store, const std::string &where, const std::vector<Value> &params) {
    std::map<std::string, TestState> out;
    for (const auto &row : store.query("SELECT t.box_ugid, COUNT(c.card_ugid), COUNT(c.answer) FROM deck_tests t "
                                       "JOIN decks d ON d.box_ugid = t.box_ugid LEFT JOIN deck_test_cards c ON "
                                       "c.box_ugid = t.box_ugid WHERE " +
                                           where + " GROUP BY t.box_ugid",
                                       params))
        out[asText(row[0])] = TestState{asInt(row[1]), asInt(row[2])};
    return out;
}

// A set due_at decides alone. Otherwise the deck is due once the interval has passed since the
// last finish, all in seconds: finished at 1000000 with 24 hours, it is due from 1086400 on, that
// second included. A finish time that cannot be read counts as never tested.
bool isDue(const Row &row, std::int64_t now) {
    if (!isNull(row[12])) return now >= asInt(row[12]);
    const auto finished = parseIsoTime(asText(row[7]));
    if (!finished) return true;  // never tested
    // The raw text is the fallback so that intervalHours can still read a leading number: "12h" is
    // not JSON, stays a string and gives 12.
    const double hours = intervalHours(parsedOr(asText(row[8]), asText(row[8])));
    return static_cast<double>(now) >= static_cast<double>(*finished) + hours * 3600.0;
}

// An open test outranks everything else: with 10 cards, 0 answered is Start, 3 is Continue and 10
// is Update. Only without a test do the stored level and the due time count.
std::string levelOf(const Row &row, const Counts &counts, const std::optional<TestState> &test, std::int64_t now) {
    if (test) {
        if (test->answered == 0) return kStart;
        return test->answered < test->cards ? kContinue : kUpdate;
    }
    // A stored level hides the due time until testCards or finishTest clears it. After that, a
    // deck with no live cards stays at Study however long ago it was tested.
    if (!isNull(row[11]) && !asText(row[11]).empty()) return asText(row[11]);
    return counts.total > 0 && isDue(row, now) ? kStart : kStudy;
}

nlohmann::json deckJson(const Row &row, const Counts &counts, const std::optional<TestState> &test, std::int64_t now) {
    // Positions without live cards are absent from the map and must show as 0.
    const auto count = [&](std::int64_t position) {
        const auto it = counts.byPosition.find(position);
        return it == counts.byPosition.end() ? std::int64_t{0} : it->second;
    };
    nlohmann::json sections = {{"section_one", count(1)}, {"section_2", count(2)}, {"section_3", count(3)},
                               {"section_4", count(4)},   {"section_5", count(5)}, {"section_6", count(6)}};
    // last_update shows stamp_text while it is set; touch clears that column, and from then on the
    // time is formatted from stamp_ms.
    return {{"id", asInt(row[0])},
            {"box_ugid", asText(row[1])},
            {"ugid", asText(row[2])},
            {"box_title", asText(row[3])},
            {"box_theme", asText(row[4])},
            {"box_image", asText(row[5])},
            {"time_created", asText(row[6])},
            {"time_last_finish", asText(row[7])},
            {"last_update", isNull(row[14]) ? isoUtcMillis(asInt(row[13])) : asText(row[14])},
            {"test_positions", parsedOr(asText(row[9]), nlohmann::json::array())},
            {"test_time_interval", parsedOr(asText(row[8]), asText(row[8]))},
            {"position_one_cards_count", count(1)},
            {"total_cards_count", counts.total},
            {"sections", sections},
            {"boxStatus", {{"mainButtonLevel", levelOf(row, counts, test, now)}}},
            {"folder_ugid", isNull(row[10]) ? nlohmann::json(nullptr) : nlohmann::json(asText(row[10]))}};
}

// Reads the columns by number in the order of kCardColumns.
nlohmann::json cardJson(const Row &row) {
    nlohmann::json colors = parsedOr(asText(row[9]), nlohmann::json::array());
    // Clients get an array in cardColor even when the stored text parses to something else.
    if (!colors.is_array()) colors = nlohmann::json::array();
    return {{"card_ugid", asText(row[0])},
            {"box_ugid", asText(row[1])},
            {"card_top", asText(row[2])},
            {"card_bottom", asText(row[3])},
            {"card_position", asInt(row[4])},
            {"test_failed_counter", asInt(row[5])},
            {"last_seen", isNull(row[6]) ? nlohmann::json(nullptr) : nlohmann::json(asText(row[6]))},
            {"carry_temp", asInt(row[7])},
            {"is_removed", asInt(row[8])},
            {"cardColor", colors}};
}

// testCards spells out the same list with a table prefix for its join, so a change here must be
// made there and in cardJson too.
const char *const kCardColumns =
    "card_ugid, box_ugid, card_top, card_bottom, card_position, test_failed_counter, last_seen, carry_temp, "
    "is_removed, card_color";

// A string is taken without its quotes and other values as their JSON text, so 5 becomes "5". A
// missing key and null both give empty text.
std::string textOf(const nlohmann::json &card, const char *key) {
    const auto it = card.find(key);
    if (it == card.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Accepts what loosely typed clients send: 2.9 gives 2, true gives 1, "3" gives 3. Text without a
// leading number, null, arrays and objects give 0.
std::int64_t intOf(const nlohmann::json &card, const char *key) {
    const auto it = card.find(key);
    if (it == card.end()) return 0;
    if (it->is_number()) return it->get<std::int64_t>();
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

}  // namespace

std::string isoUtcMillis(std::int64_t ms) {
    // Rounds down for times before 1970 too, so the milliseconds stay within 0 to 999: -1 gives
    // second -1 and 999 ms, where plain division would give second 0 and -1 ms.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    std::string text = isoUtc(seconds);  // ends in "Z"
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03lld", static_cast<long long>(ms - seconds * 1000));
    // Goes in just before the final "Z".
    text.insert(text.size() - 1, millis);
    return text;
}

std::optional<std::int64_t> parseIsoTime(const std::string &text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %*1[T ] takes one "T" or space without storing it, and %n is not counted, so a full match is
    // 6. used then points just past the seconds, at 19 for "2024-03-01T10:00:00.250+02:00".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
        return std::nullopt;
    std::size_t at = static_cast<std::size_t>(used);
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    }
    std::int64_t offset = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int oh = 0, om = 0;
        // The offset needs its colon: "+02:00" is read, while "+0200" makes the whole text fail.
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
        offset = (text[at] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    } else if (at < text.size() && text[at] != 'Z') {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC whatever the server's time zone. A zone ahead of UTC is
    // subtracted: 10:00 at +02:00 is 08:00 UTC.
    return static_cast<std::int64_t>(timegm(&tm)) - offset;
}

// Takes a number or a string that starts with one: "48" gives 48. Other types count as 0, and so
// end up as 24, as does 0.5.
double intervalHours(const nlohmann::json &value) {
    double hours = 0;
    if (value.is_number())
        hours = value.get<double>();
    else if (value.is_string())
        hours = std::strtod(value.get<std::string>().c_str(), nullptr);
    return hours < 1 ? 24 : hours;
}

// The counts, the open tests and the rows are read in one transaction: read
// apart, a test opened in between (it clears the deck's level) gave a deck
// with neither its level nor its test, which read as "Study".
nlohmann::json list(Services &services, const std::string &account, bool archived) {
    Store &store = *services.store;
    return store.transaction([&] {
        // The same two values fit all three queries, because each has its placeholders in the
        // order account, archived.
        const std::vector<Value> params = {account, std::int64_t{archived ? 1 : 0}};
        const auto counts = countCards(store, "d.account_ugid = ? AND d.archived = ?", params);
        const auto tests = openTests(store, "d.account_ugid = ? AND d.archived = ?", params);
        nlohmann::json out = nlohmann::json::array();
        // Read once, so that all decks of the list are judged at the same moment.
        const std::int64_t now = services.now();
        for (const auto &row : store.query(std::string("SELECT ") + kDeckColumns +
                                               " FROM decks WHERE account_ugid = ? AND archived = ? ORDER BY id",
                                           params)) {
            const auto it = counts.find(asText(row[1]));
            const auto test = tests.find(asText(row[1]));
            out.push_back(deckJson(row, it == counts.end() ? Counts{} : it->second,
                                   test == tests.end() ? std::nullopt : std::optional<TestState>(test->second), now));
        }
        return out;
    });
}

std::optional<nlohmann::json> find(Services &services, const std::string &account, const std::string &boxUgid) {
    Store &store = *services.store;
    return store.transaction([&]() -> std::optional<nlohmann::json> {
        // The account is checked here, before anything is counted; the queries after it can then
        // go by box_ugid alone.
        const auto row = store.queryOne(
            std::string("SELECT ") + kDeckColumns + " FROM decks WHERE account_ugid = ? AND box_ugid = ?",
            {account, boxUgid});
        if (!row) return std::nullopt;
        const auto counts = countCards(store, "d.box_ugid = ?", {boxUgid});
        const auto tests = openTests(store, "d.box_ugid = ?", {boxUgid});
        const auto it = counts.find(boxUgid);
        const auto test = tests.find(boxUgid);
        return deckJson(*row, it == counts.end() ? Counts{} : it->second,
                        test == tests.end() ? std::nullopt : std::optional<TestState>(test->second), services.now());
    });
}

// cards, studyCards, recordAnswer and finishTest take no account and work on the deck they are
// given, so ownership has to be settled before they are called.
bool owns(Store &store, const std::string &account, const std::string &boxUgid) {
    return store.queryOne("SELECT 1 FROM decks WHERE account_ugid = ? AND box_ugid = ?", {account, boxUgid})
        .has_value();
}

// Includes removed cards, marked by is_removed; callers that want live ones must filter, as
// testCards does.
nlohmann::json cards(Store &store, const std::string &boxUgid) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto &row : store.query(
             std::string("SELECT ") + kCardColumns + " FROM deck_cards WHERE box_ugid = ? ORDER BY seq", {boxUgid}))
        out.push_back(cardJson(row));
    return out;
}

nlohmann::json studyCards(Store &store, const std::string &boxUgid) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto &row :
         store.query(std::string("SELECT ") + kCardColumns +
                         " FROM deck_cards WHERE box_ugid = ? AND is_removed = 0 ORDER BY card_position, seq",
                     {boxUgid}))
        out.push_back(cardJson(row));
    return out;
}

nlohmann::json testCards(Services &services, const std::string &account, const std::string &boxUgid) {
    Store &store = *services.store;
    return store.transaction([&] {
        nlohmann::json out = nlohmann::json::array();
        // With a test open, nothing is written: a repeated call gives the cards still unanswered,
        // in the order fixed at opening. It is empty once all are answered, and a new test has to
        // wait for finishTest.
        if (store.queryOne("SELECT 1 FROM deck_tests WHERE box_ugid = ?", {boxUgid})) {
            for (const auto &row : store.query(
                     "SELECT c.card_ugid, c.box_ugid, c.card_top, c.card_bottom, c.card_position, "
                     "c.test_failed_counter, c.last_seen, c.carry_temp, c.is_removed, c.card_color FROM "
                     "deck_test_cards t JOIN deck_cards c ON c.card_ugid = t.card_ugid WHERE t.box_ugid = ? AND "
                     "t.answer IS NULL AND c.is_removed = 0 ORDER BY t.seq",
                     {boxUgid}))
                out.push_back(cardJson(row));
            return out;
        }
        const auto deck = find(services, account, boxUgid);
        if (!deck) return out;
        const std::string level = (*deck)["boxStatus"]["mainButtonLevel"];
        // No test is open at this point, so Continue can only come from the stored level. Start is
        // either stored or worked out from the due time.
        if (level != kStart && level != kContinue) return out;
        std::vector<std::int64_t> positions;
        for (const auto &p : (*deck)["test_positions"])
            if (p.is_number_integer()) positions.push_back(p.get<std::int64_t>());
        // Position 6 is left out by default, so cards that have reached the top are tested only
        // when the deck's own positions name it. Entries that are not integers were dropped above.
        if (positions.empty()) positions = {1, 2, 3, 4, 5};
        for (auto &card : cards(store, boxUgid)) {
            const bool inTest = std::find(positions.begin(), positions.end(),
                                          card["card_position"].get<std::int64_t>()) != positions.end();
            if (inTest && card["is_removed"] == 0) out.push_back(std::move(card));
        }
        // A test without cards is never opened: levelOf would show it as Start, with nothing to
        // answer.
        if (out.empty()) return out;
        // From here the test's own state gives the level.
        store.exec("INSERT INTO deck_tests (box_ugid, opened_at) VALUES (?, ?)", {boxUgid, services.now()});
        // Numbers the cards from 1 in the order returned now, which later calls repeat by sorting
        // on seq.
        std::int64_t seq = 0;
        for (const auto &card : out)
            store.exec("INSERT INTO deck_test_cards (box_ugid, card_ugid, seq) VALUES (?, ?, ?)",
                       {boxUgid, card["card_ugid"].get<std::string>(), ++seq});
        store.exec("UPDATE decks SET level = NULL WHERE box_ugid = ?", {boxUgid});
        touch(services, boxUgid);
        return out;
    });
}

bool recordAnswer(Services &services, const std::string &boxUgid, const std::string &cardUgid, bool know, bool night) {
    Store &store = *services.store;
    return store.transaction([&] {
        const auto row = store.queryOne("SELECT answer FROM deck_test_cards WHERE box_ugid = ? AND card_ugid = ?",
                                        {boxUgid, cardUgid});
        if (!row) return false;
        // Only a NULL answer is filled in, and only then does the deck's stamp move. A resent
        // answer still returns true, so a client that lost the first reply sees success.
        if (isNull((*row)[0])) {
            // finishTest compares with the exact text "dontknow" and takes any other answer as
            // known, so the two must change together.
            store.exec("UPDATE deck_test_cards SET answer = ?, is_night = ? WHERE box_ugid = ? AND card_ugid = ?",
                       {std::string(know ? "know" : "dontknow"), std::int64_t{night ? 1 : 0}, boxUgid, cardUgid});
            touch(services, boxUgid);
        }
        return true;
    });
}

nlohmann::json finishTest(Services &services, const std::string &boxUgid) {
    Store &store = *services.store;
    return store.transaction([&]() -> nlohmann::json {
        // The deck_tests row is what keeps a repeated finish from moving the cards twice: the
        // first call deletes it, and the next one ends here.
        if (!store.queryOne("SELECT 1 FROM deck_tests WHERE box_ugid = ?", {boxUgid}))
            return nlohmann::json::array(
                {{{"countCarryTempOne", 0}, {"countPositionOne", 0}, {"alreadyFinished", true}}});
        std::int64_t answered = 0, missed = 0;
        // One time for all cards and the deck. isDue later reads it back through parseIsoTime, so
        // the format must stay one that function accepts.
        const std::string seen = isoUtc(services.now());
        // Cards left unanswered are not selected and keep their position and last_seen.
        for (const auto &row :
             store.query("SELECT card_ugid, answer FROM deck_test_cards WHERE box_ugid = ? AND answer IS NOT NULL",
                         {boxUgid})) {
            ++answered;
            if (asText(row[1]) == "dontknow") {
                ++missed;
                store.exec(
                    "UPDATE deck_cards SET card_position = 1, test_failed_counter = test_failed_counter + 1, "
                    "last_seen = ? WHERE card_ugid = ?",
                    {seen, asText(row[0])});
            } else {
                // A known card goes from 2 to 3, and one at 6 stays there. Its failure counter is
                // not reset.
                store.exec(
                    "UPDATE deck_cards SET card_position = MIN(card_position + 1, 6), last_seen = ? WHERE "
                    "card_ugid = ?",
                    {seen, asText(row[0])});
            }
        }
        store.exec("DELETE FROM deck_tests WHERE box_ugid = ?", {boxUgid});
        // Clearing due_at and level hands the decision back to isDue, which now counts the
        // interval from this finish.
        store.exec("UPDATE decks SET time_last_finish = ?, due_at = NULL, level = NULL WHERE box_ugid = ?",
                   {seen, boxUgid});
        touch(services, boxUgid);
        return nlohmann::json::array(
            {{{"countCarryTempOne", answered}, {"countPositionOne", missed}}, {{"updateCount", 0}}});
    });
}

void touch(Services &services, const std::string &boxUgid) {
    // now() is in seconds and the stamp in milliseconds. Two changes in second 1700000000 give
    // 1700000000000 and then 1700000000001, so a client comparing last_update sees both.
    // stamp_text must be cleared, or deckJson would go on showing it.
    services.store->exec("UPDATE decks SET stamp_ms = MAX(?, stamp_ms + 1), stamp_text = NULL WHERE box_ugid = ?",
                         {services.now() * 1000, boxUgid});
}

void insertCard(Store &store, const std::string &boxUgid, const nlohmann::json &card) {
    // finishTest and testCards find cards by card_ugid alone, so an id supplied here must be
    // unique across decks, not just within this one.
    std::string ugid = textOf(card, "card_ugid");
    // A card without an id gets 12 random bytes, 24 hex characters.
    if (ugid.empty()) ugid = crypto::randomHex(12);
    const auto colors = card.find("cardColor");
    const auto lastSeen = card.find("last_seen");
    // A missing last_seen stays NULL, which cardJson shows as null. Colors are kept as JSON text,
    // and anything but an array is stored as NULL. A card without a position gets 0, which counts
    // in the deck's total but in none of its sections.
    store.exec(
        "INSERT INTO deck_cards (card_ugid, box_ugid, card_top, card_bottom, card_position, test_failed_counter, "
        "last_seen, carry_temp, is_removed, card_color) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ugid, boxUgid, textOf(card, "card_top"), textOf(card, "card_bottom"), intOf(card, "card_position"),
         intOf(card, "test_failed_counter"),
         lastSeen == card.end() || lastSeen->is_null() ? Value(nullptr) : Value(textOf(card, "last_seen")),
         intOf(card, "carry_temp"), intOf(card, "is_removed"),
         colors != card.end() && colors->is_array() ? Value(colors->dump()) : Value(nullptr)});
}

}  // namespace qserver::decks
