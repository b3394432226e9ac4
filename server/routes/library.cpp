// The library of ready-made decks: its tree per language, a subject's decks,
// one deck's details, and copying a deck into the account's own.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "crypto.h"
#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// One path segment of 1 to 200 characters without a slash. The parentheses make it a capture
// group, so handlers find their values in matches by position, counted from 1.
const std::string kLibrarySegment = "([^/]{1,200})";

// Replies whose objects keep their order (the tree's categories).
void replyLibrary(Call &call, const nlohmann::ordered_json &reply) {
    // The handlers return plain json, which would sort the keys, so the text is sent from here and
    // they return null afterwards.
    call.replyRaw(reply.dump(), "application/json");
}

// Counted from the card rows on each call, not kept as a number on the deck. COUNT gives a row
// even for an unknown deck, so the result can be read without a check.
std::int64_t libraryCardCount(Store &store, const std::string &boxUgid) {
    return asInt(store.queryOne("SELECT COUNT(*) FROM library_cards WHERE box_ugid = ?", {boxUgid})->at(0));
}

}  // namespace

void addLibraryRoutes(Router &router) {
    router.get(
        "/v1/box/shared/library/category/list/" + kLibrarySegment, Access::Account, [](Call &call) -> nlohmann::json {
            Store &store = *call.services.store;
            const std::string code = call.request.matches[1].str();
            // Categories go in first, which fixes their order and leaves an empty array for one
            // without subjects. The second query then appends each subject to its category in seq
            // order.
            nlohmann::ordered_json tree = nlohmann::ordered_json::object();
            for (const auto &row :
                 store.query("SELECT name FROM library_categories WHERE language = ? ORDER BY seq", {code}))
                tree[asText(row[0])] = nlohmann::ordered_json::array();
            for (const auto &row :
                 store.query("SELECT category, name FROM library_subjects WHERE language = ? ORDER BY seq", {code}))
                tree[asText(row[0])].push_back(asText(row[1]));
            replyLibrary(call, {{"status", 200}, {"data", tree}});
            return nullptr;
        });

    // The last segment is the row limit. Six digits at most keep stoll from overflowing.
    router.get(
        "/v1/box/shared/list/" + kLibrarySegment + "/" + kLibrarySegment + "/" + kLibrarySegment + "/([0-9]{1,6})",
        Access::Account, [](Call &call) -> nlohmann::json {
            Store &store = *call.services.store;
            const auto &m = call.request.matches;
            // An unknown language, category or subject isn't an error; the array stays empty and
            // the reply is still 200.
            nlohmann::ordered_json decks = nlohmann::ordered_json::array();
            for (const auto &row :
                 store.query("SELECT box_ugid, box_title, box_theme, download_number FROM library_decks "
                             "WHERE language = ? AND category = ? AND subject = ? ORDER BY seq LIMIT ?",
                             {m[1].str(), m[2].str(), m[3].str(), std::int64_t{std::stoll(m[4].str())}})) {
                // Kept for the count below, which runs one more query for each listed deck.
                const std::string ugid = asText(row[0]);
                decks.push_back({{"box_ugid", ugid},
                                 {"box_title", asText(row[1])},
                                 {"box_theme", asText(row[2])},
                                 {"cards_number", libraryCardCount(store, ugid)},
                                 {"download_number", asInt(row[3])}});
            }
            replyLibrary(call, {{"status", 200}, {"data", decks}});
            return nullptr;
        });

    router.get(
        "/v1/box/shared/library/item/info/" + kLibrarySegment, Access::Account, [](Call &call) -> nlohmann::json {
            Store &store = *call.services.store;
            const std::string ugid = call.request.matches[1].str();
            const auto deck = store.queryOne(
                "SELECT box_title, box_theme, download_number, note FROM library_decks WHERE box_ugid = ?", {ugid});
            if (!deck) throw ApiError(404, "Library box not found");
            // The download number goes out as a string here, while the deck list above sends it as
            // a number.
            nlohmann::ordered_json info = {{"box_ugid", ugid},
                                           {"box_title", asText((*deck)[0])},
                                           {"box_theme", asText((*deck)[1])},
                                           {"download_number_in_library", std::to_string(asInt((*deck)[2]))}};
            // Without a note the key is left out rather than sent as null.
            if (!isNull((*deck)[3])) info["library_note_from_admin"] = asText((*deck)[3]);
            nlohmann::ordered_json lastTen = nlohmann::ordered_json::array();
            // The inner query takes the ten highest seq values and the outer one turns them back
            // into rising order: of cards 1 to 25 it gives 16 to 25. A deck with fewer than ten
            // gives all of its cards.
            const auto rows = store.query(
                "SELECT card_top, card_bottom FROM (SELECT seq, card_top, card_bottom FROM library_cards "
                "WHERE box_ugid = ? ORDER BY seq DESC LIMIT 10) ORDER BY seq",
                {ugid});
            for (const auto &row : rows)
                lastTen.push_back({{"card_top", asText(row[0])}, {"card_bottom", asText(row[1])}});
            // The info object is wrapped in an array of one, and totalCards counts the whole deck,
            // not just the sample. The key spellings are part of the reply.
            replyLibrary(call, {{"status", 200},
                                {"data",
                                 {{"libraryBoxItemInfo", nlohmann::ordered_json::array({info})},
                                  {"cardsNumberandSampleCArds",
                                   {{"totalCards", libraryCardCount(store, ugid)}, {"lastTenCards", lastTen}}}}}});
            return nullptr;
        });

    // A repeat of an add (same Idempotency-Key: a resent request whose reply
    // was lost) gets the first reply and makes no second deck.
    router.post(
        "/v1/box/shared/library/download", Access::Account, idempotent([](Call &call) -> nlohmann::json {
            Services &s = call.services;
            Store &store = *s.store;
            const std::string source = call.requireString("boxUgid");
            // Read before the transaction, so an unknown deck or a refused copy ends the request
            // without a write.
            const auto deck = store.queryOne(
                "SELECT box_title, box_theme, download_status FROM library_decks WHERE box_ugid = ?", {source});
            if (!deck) throw ApiError(404, "Library box not found");
            // A status given in the catalogue stands for a refused copy.
            if (!isNull((*deck)[2])) return {{"status", asInt((*deck)[2])}, {"message", "Box could not be added"}};
            // Made outside the transaction because the reply needs it after the copy is done.
            const std::string boxUgid = crypto::randomHex(12);
            const auto pause = std::chrono::milliseconds(s.options.libraryCopyPauseMs);
            // The deck, its cards and the download count are written in one transaction, so a copy
            // that fails midway leaves neither a partial deck nor a raised count.
            store.transaction([&] {
                // The deck gets ids of its own, and the library theme fills both box_theme and
                // box_image. s.now() is in seconds, hence the factor of 1000 for stamp_ms.
                store.exec(
                    "INSERT INTO decks (box_ugid, account_ugid, ugid, box_title, box_theme, box_image, time_created, "
                    "stamp_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {boxUgid, call.account().ugid, crypto::randomHex(12), asText((*deck)[0]), asText((*deck)[1]),
                     asText((*deck)[1]), isoUtc(s.now()), s.now() * 1000});
                // Loads all the cards before the first insert and copies them in library order.
                // Each one gets position 1, so card_position doesn't record that order.
                const auto cards = store.query(
                    "SELECT card_top, card_bottom FROM library_cards WHERE box_ugid = ? ORDER BY seq", {source});
                for (std::size_t i = 0; i < cards.size(); ++i) {
                    // A test kills the service here to see the copy is whole or absent.
                    if (pause.count() > 0 && i == cards.size() / 2) {
                        // Reached only with a pause above zero, once per copy: for 7 cards i is 3,
                        // so three are already inserted. The flush gets the line out before the
                        // sleep, which holds the transaction open.
                        std::fprintf(stderr, "library: copy of %s paused after %zu cards\n", source.c_str(), i);
                        std::fflush(stderr);
                        std::this_thread::sleep_for(pause);
                    }
                    // Each card gets a fresh id and its own text, so the copy shares no row with
                    // the library.
                    store.exec(
                        "INSERT INTO deck_cards (card_ugid, box_ugid, card_top, card_bottom, card_position) "
                        "VALUES (?, ?, ?, ?, 1)",
                        {crypto::randomHex(12), boxUgid, asText(cards[i][0]), asText(cards[i][1])});
                }
                // Adds to the stored value in SQL, so no count read earlier can be written back
                // over a newer one.
                store.exec("UPDATE library_decks SET download_number = download_number + 1 WHERE box_ugid = ?",
                           {source});
            });
            return {{"status", 200}, {"message", "Box added successfully"}, {"data", {{"box_ugid", boxUgid}}}};
        }));
}

}  // namespace qserver
