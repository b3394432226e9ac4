/*
 * Fills the store from a JSON seed: the file is parsed whole, then the library and the calendar
 * feeds, which belong to no account, are put in place before the accounts are walked one by one.
 * Each account is first found or made by its e-mail, and its rows are then written inside one
 * store transaction by a function per kind of row. These functions check the shape of their entry,
 * fill in defaults and insert. Wrong input ends the run with an exception, and rows with an id of
 * their own, such as decks and notes, are checked for their owner before they are replaced.
 */
#include "seed.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "accounts.h"
#include "calendar_feeds.h"
#include "crypto.h"
#include "decks.h"
#include "file_store.h"
#include "library.h"
#include "note_guide.h"
#include "quota.h"
#include "routes/goal.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// Ends the run by throwing. Since it never returns, callers can go on after a check as if it had
// held, for instance reading a list straight after the array test.
[[noreturn]] void bad(const std::string &why) {
    throw std::runtime_error("seed: " + why);
}

// A value as the text the deck keeps: text as it is, anything else as JSON.
std::string textOf(const nlohmann::json &object, const char *key, const std::string &fallback = {}) {
    const auto it = object.find(key);
    // A missing key and a null both give the fallback, but an empty string counts as given:
    // "folder_color": "" stays empty and does not become the default colour.
    if (it == object.end() || it->is_null()) return fallback;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Lets callers loop over an optional list without testing for it. The result is a reference,
// either into `object`, which must outlive the loop, or to the static empty array, which is static
// so that the reference stays valid after the return.
const nlohmann::json &listOf(const nlohmann::json &object, const char *key) {
    static const nlohmann::json empty = nlohmann::json::array();
    const auto it = object.find(key);
    // Null counts as an empty list here; any other value that is not an array is refused, so a
    // single object in place of a list is not silently passed over.
    if (it == object.end() || it->is_null()) return empty;
    if (!it->is_array()) bad(std::string(key) + " must be a list");
    return *it;
}

// The account a development sign-in with this e-mail reaches, made when new.
std::string accountFor(Services &s, const std::string &email) {
    Store &store = *s.store;
    const std::string name = email.substr(0, email.find('@'));
    // Lookup and insert share a transaction, so that the subject found or made belongs to this
    // e-mail alone. A later run finds the same row and therefore hands the same identity on, which
    // is how a repeated seed reaches the same account.
    const std::string subject = store.transaction([&] {
        if (const auto row = store.queryOne("SELECT subject FROM idp_users WHERE email = ?", {email}))
            return asText((*row)[0]);
        const std::string fresh = crypto::randomHex(16);
        store.exec("INSERT INTO idp_users (subject, email, name) VALUES (?, ?, ?)", {fresh, email, name});
        return fresh;
    });
    return findOrCreateAccount(store, Identity{"google", subject, email, name}, s.now());
}

// Writes one deck folder. With a folder_ugid in the seed, a later run replaces the same row;
// without one, each run draws a fresh random id.
void seedFolder(Services &s, const std::string &account, const nlohmann::json &folder) {
    if (!folder.is_object()) bad("a folder must be an object");
    std::string ugid = textOf(folder, "folder_ugid");
    if (ugid.empty()) ugid = crypto::randomHex(12);
    // This has to come before the insert: INSERT OR REPLACE would otherwise move a folder with the
    // same id from its present owner to this account.
    const auto owner = s.store->queryOne("SELECT account_ugid FROM deck_folders WHERE folder_ugid = ?", {ugid});
    if (owner && asText((*owner)[0]) != account) bad("folder " + ugid + " belongs to another account");
    s.store->exec(
        "INSERT OR REPLACE INTO deck_folders (folder_ugid, account_ugid, folder_name, folder_color, time_created) "
        "VALUES (?, ?, ?, ?, ?)",
        {ugid, account, textOf(folder, "folder_name"), textOf(folder, "folder_color", "#6366f1"),
         textOf(folder, "time_created", isoUtc(s.now()))});
}

// Writes one folder of the cloud files. Unlike the deck folders, it is inserted plainly, so it
// replaces no row that exists already.
void seedCloudFolder(Services &s, const std::string &account, const nlohmann::json &folder) {
    if (!folder.is_object()) bad("a cloud folder must be an object");
    std::string ugid = textOf(folder, "folder_ugid");
    if (ugid.empty()) ugid = crypto::randomHex();
    // No parent is stored as SQL NULL, not as an empty text. Both branches are wrapped in Value
    // because the two sides of ?: need a common type.
    const Value parent = folder.contains("parent_folder_ugid") && !folder["parent_folder_ugid"].is_null()
                             ? Value(textOf(folder, "parent_folder_ugid"))
                             : Value(nullptr);
    s.store->exec(
        "INSERT INTO cloud_folders (ugid, account_ugid, name, color, parent_ugid, created_at) VALUES (?, ?, ?, ?, ?, "
        "?)",
        {ugid, account, textOf(folder, "folder_name"), textOf(folder, "folder_color", "#6366f1"), parent, s.now()});
}

// A file with its bytes: "content" as text, or "content_file" read from a
// path beside the seed file.
void seedCloudFile(Services &s, const std::string &account, const nlohmann::json &file, const std::string &baseDir) {
    if (!file.is_object()) bad("a cloud file must be an object");
    const std::string name = textOf(file, "original_filename", "file");
    std::string content = textOf(file, "content");
    // When both keys are given, content_file wins and the inline text is dropped.
    if (file.contains("content_file")) {
        // A relative name is joined to the seed's folder: "seeds" and "a.pdf" give "seeds/a.pdf".
        // By the rules of std::filesystem an absolute name replaces the folder altogether.
        const std::filesystem::path path = std::filesystem::path(baseDir) / textOf(file, "content_file");
        std::ifstream in(path, std::ios::binary);
        if (!in) bad("cannot read " + path.string());
        std::stringstream bytes;
        bytes << in.rdbuf();
        content = bytes.str();
    }
    // The bytes are stored first, because the id that put returns becomes the ugid of the row
    // below. The server's start-up clean-up removes stored files that neither a cloud file nor a
    // card image names, so the two must keep the same id.
    const std::string ugid = s.files->put(account, name, content, s.now());
    const Value folder =
        file.contains("folder_ugid") && !file["folder_ugid"].is_null() ? Value(textOf(file, "folder_ugid")) : nullptr;
    // Dumped whatever its type, unlike the values read with textOf: a string keeps its quotes and
    // the column holds JSON text. Without the key the column is NULL.
    const Value annotations = file.contains("annotations") ? Value(file["annotations"].dump()) : Value(nullptr);
    // The size is counted from the bytes just read, so a seed cannot give one that differs from
    // the content.
    s.store->exec(
        "INSERT INTO cloud_files (ugid, account_ugid, folder_ugid, name, size, source, mime_type, annotations, "
        "created_at, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ugid, account, folder, name, static_cast<std::int64_t>(content.size()), textOf(file, "source", "seed"),
         textOf(file, "mime_type", "application/octet-stream"), annotations, s.now(), s.nowMs()});
}

// Replaces a deck as a whole: the old deck and its cards are deleted and written anew, so cards
// that the seed no longer lists are gone afterwards. It relies on applySeed's transaction to keep
// the deletes and inserts together.
void seedDeck(Services &s, const std::string &account, const nlohmann::json &deck) {
    if (!deck.is_object()) bad("a deck must be an object");
    Store &store = *s.store;
    std::string boxUgid = textOf(deck, "box_ugid");
    if (boxUgid.empty()) boxUgid = crypto::randomHex(12);
    // The owner is checked before the deletes below, which go by box_ugid alone and would
    // otherwise remove another account's deck.
    const auto owner = store.queryOne("SELECT account_ugid FROM decks WHERE box_ugid = ?", {boxUgid});
    if (owner && asText((*owner)[0]) != account) bad("deck " + boxUgid + " belongs to another account");
    store.exec("DELETE FROM deck_cards WHERE box_ugid = ?", {boxUgid});
    store.exec("DELETE FROM decks WHERE box_ugid = ?", {boxUgid});

    const auto id = deck.find("id");
    // Without this check a fraction such as 1.5 would be cut to 1 by get<std::int64_t>() further
    // down. A missing or null id is accepted and bound as NULL.
    if (id != deck.end() && !id->is_null() && !id->is_number_integer()) bad("deck id must be a whole number");
    const auto interval = deck.find("test_time_interval");
    const auto positions = deck.find("test_positions");
    const auto folder = deck.find("folder_ugid");
    const auto stamp = deck.find("last_update");
    const auto balance = deck.find("balance_cards");
    // Defaults are chosen value by value. The interval and the positions are kept as JSON text, so
    // the number 24 is stored as "24" and missing positions as "[]". Only a JSON true archives the
    // deck, a 1 does not; a level that is not a string and a balance_cards that is not a whole
    // number become NULL. The deck's own ugid falls back to the box_ugid, and stamp_ms is the
    // current second in milliseconds.
    store.exec(
        "INSERT INTO decks (id, box_ugid, account_ugid, ugid, box_title, box_theme, box_image, time_created, "
        "time_last_finish, test_time_interval, test_positions, folder_ugid, archived, level, balance_cards, "
        "stamp_ms, stamp_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id == deck.end() || id->is_null() ? Value(nullptr) : Value(id->get<std::int64_t>()), boxUgid, account,
         textOf(deck, "ugid", boxUgid), textOf(deck, "box_title"), textOf(deck, "box_theme"), textOf(deck, "box_image"),
         textOf(deck, "time_created", isoUtc(s.now())), textOf(deck, "time_last_finish"),
         interval == deck.end() || interval->is_null() ? std::string("24") : interval->dump(),
         positions == deck.end() || positions->is_null() ? std::string("[]") : positions->dump(),
         folder == deck.end() || folder->is_null() ? Value(nullptr) : Value(textOf(deck, "folder_ugid")),
         std::int64_t{deck.contains("archived") && deck["archived"] == true ? 1 : 0},
         deck.contains("level") && deck["level"].is_string() ? Value(deck["level"].get<std::string>()) : Value(nullptr),
         balance != deck.end() && balance->is_number_integer() ? Value(balance->get<std::int64_t>()) : Value(nullptr),
         s.now() * 1000,
         stamp == deck.end() || stamp->is_null() ? Value(nullptr) : Value(textOf(deck, "last_update"))});

    // Listed cards go in first; cards made from card_count are added to them, not put in their
    // place.
    for (const auto &card : listOf(deck, "cards")) {
        if (!card.is_object()) bad("a card must be an object");
        decks::insertCard(store, boxUgid, card);
    }
    // A test already open: its cards in order, each an id or
    // {"card_ugid", "answer": "know" | "dontknow" | null}.
    const auto test = deck.find("open_test");
    // A missing or null open_test leaves the deck without an open test, while an empty list still
    // opens one, with no cards in it.
    if (test != deck.end() && !test->is_null()) {
        if (!test->is_array()) bad("open_test must be a list");
        store.exec("INSERT INTO deck_tests (box_ugid, opened_at) VALUES (?, ?)", {boxUgid, s.now()});
        // Raised before each use, so positions start at 1. ["c1", {"card_ugid": "c2", "answer":
        // "know"}] stores c1 at 1 with a NULL answer and c2 at 2 with "know".
        std::int64_t seq = 0;
        for (const auto &entry : *test) {
            const std::string card = entry.is_string() ? entry.get<std::string>() : textOf(entry, "card_ugid");
            if (card.empty()) bad("an open_test entry needs a card_ugid");
            // textOf turns a null or missing answer into an empty text, which is stored as NULL
            // below: the card is in the test but not answered yet. A plain string entry has no
            // place for an answer and ends up the same way.
            const std::string answer = entry.is_object() ? textOf(entry, "answer") : std::string();
            if (!answer.empty() && answer != "know" && answer != "dontknow")
                bad("an open_test answer is know, dontknow or null");
            store.exec("INSERT INTO deck_test_cards (box_ugid, card_ugid, seq, answer) VALUES (?, ?, ?, ?)",
                       {boxUgid, card, ++seq, answer.empty() ? Value(nullptr) : Value(answer)});
        }
    }
    const auto count = deck.find("card_count");
    if (count != deck.end()) {
        // Zero is allowed and adds no cards; a negative number or a fraction is refused.
        if (!count->is_number_integer() || count->get<std::int64_t>() < 0) bad("card_count must be a whole number");
        // Makes numbered cards with ids derived from the deck: for box "b1" and a count of 2 they
        // are "b1-card-1" and "b1-card-2". With a fixed box_ugid the ids are the same at every
        // run, so other seed entries can name them.
        for (std::int64_t i = 1; i <= count->get<std::int64_t>(); ++i) {
            const std::string n = std::to_string(i);
            // Each side is dumped to a string holding JSON, such as {"text":"Question 1"}, so the
            // card carries text here and not a nested object.
            decks::insertCard(store, boxUgid,
                              {{"card_ugid", boxUgid + "-card-" + n},
                               {"card_top", nlohmann::json({{"text", "Question " + n}}).dump()},
                               {"card_bottom", nlohmann::json({{"text", "Answer " + n}}).dump()},
                               {"card_position", 1}});
        }
    }
}

// A todo or todo list, live, stored as given and stamped with its own
// client stamp (0 without one).
void seedTodoRow(Services &s, const std::string &account, const char *table, const char *idKey,
                 const nlohmann::json &row) {
    if (!row.is_object()) bad(std::string("a ") + table + " row must be an object");
    // The id is required and not made up as for folders and decks, since the row's body is stored
    // unchanged and a generated id would not appear in it.
    const std::string id = textOf(row, idKey);
    if (id.empty()) bad(std::string("a ") + table + " row needs " + idKey);
    // Stamp and order are copied from the row into columns of their own. A value that is not a
    // whole number counts as 0, though the body still holds it as given.
    const auto stamp = row.find("client_updated_at_ms");
    const auto order = row.find("sort_order");
    // Table and column names cannot be bound as parameters, so they are joined into the statement.
    // Both must therefore be fixed names from the code, as the two calls in applySeed pass them,
    // and never text from the seed. An existing row is replaced, which also clears its deleted
    // mark.
    s.store->exec(std::string("INSERT OR REPLACE INTO ") + table + " (account_ugid, " + idKey +
                      ", body, sort_order, stamp_ms, deleted) VALUES (?, ?, ?, ?, ?, 0)",
                  {account, id, row.dump(),
                   order != row.end() && order->is_number_integer() ? order->get<std::int64_t>() : std::int64_t(0),
                   stamp != row.end() && stamp->is_number_integer() ? stamp->get<std::int64_t>() : std::int64_t(0)});
}

void seedSubscription(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("a calendar subscription must be an object");
    const std::string url = textOf(row, "url");
    // An existing subscription returns before the feed is read, so it keeps its colour and a feed
    // that can no longer be read does not stop a repeated seed.
    if (s.store->queryOne("SELECT 1 FROM calendar_subscriptions WHERE account_ugid = ? AND url = ?", {account, url}))
        return;
    // The feed is read at once, which is why applySeed holds the calendar feeds before it comes to
    // any account. A code that is not empty means the read failed and ends the run.
    const calendar_feeds::Read read = calendar_feeds::read(*s.store, url);
    if (!read.code.empty()) bad("calendar " + url + ": " + read.code);
    calendar_feeds::insert(*s.store, account, read, textOf(row, "color", "#8EA2CC"));
}

void seedDecision(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("a week decision must be an object");
    // OR IGNORE keeps a decision that is already there, so a repeated seed does not overwrite text
    // changed since.
    s.store->exec("INSERT OR IGNORE INTO week_decisions (account_ugid, week_start, text, hidden) VALUES (?, ?, ?, 0)",
                  {account, textOf(row, "week_start"), textOf(row, "text")});
}

// The home layout: an object, written with the members the app reads first
// in the order it writes them (a seed file's order is not kept).
void seedHomeLayout(Services &s, const std::string &account, const nlohmann::json &layout) {
    if (!layout.is_object()) bad("home_layout must be an object");
    // Copies an object with the keys in `first` leading, in that order, and the others after them
    // in the order nlohmann::json iterates, which is sorted by key. With "v" and "items" first,
    // {"a": 1, "items": [], "v": 2} comes out as v, items, a. Keys in `first` that the object
    // lacks are left out, not added as null.
    const auto ordered = [](const nlohmann::json &object, std::initializer_list<const char *> first) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const char *key : first)
            if (object.contains(key)) out[key] = object.at(key);
        // The second pass skips what the first has placed, so a leading key is not visited twice.
        for (const auto &[key, value] : object.items())
            if (!out.contains(key)) out[key] = value;
        return out;
    };
    nlohmann::ordered_json out = ordered(layout, {"v", "items"});
    if (out.contains("items") && out["items"].is_array()) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        // Reads from `layout` and not from `out`, because the helper takes a plain json. Items
        // that are not objects are carried over as they are.
        for (const auto &item : layout.at("items"))
            items.push_back(item.is_object() ? ordered(item, {"id", "size", "on"}) : nlohmann::ordered_json(item));
        // Assigning to a key that exists keeps its position, so "items" stays behind "v".
        out["items"] = items;
    }
    s.store->exec("INSERT OR REPLACE INTO home_layouts (account_ugid, layout, updated_ms) VALUES (?, ?, ?)",
                  {account, out.dump(), std::int64_t{s.nowMs()}});
}

// A note folder: {"folder_ugid"?, "folder_name", "folder_color"?}.
void seedNoteFolder(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("a note folder must be an object");
    std::string ugid = textOf(row, "folder_ugid");
    if (ugid.empty()) ugid = crypto::randomHex(12);
    // Same order as for deck folders: the owner is checked first, because the insert replaces a
    // row with this ugid whoever holds it.
    const auto owner = s.store->queryOne("SELECT account_ugid FROM note_folders WHERE ugid = ?", {ugid});
    if (owner && asText((*owner)[0]) != account) bad("note folder " + ugid + " belongs to another account");
    s.store->exec(
        "INSERT OR REPLACE INTO note_folders (ugid, account_ugid, name, color, created_at) VALUES (?, ?, ?, "
        "?, ?)",
        {ugid, account, textOf(row, "folder_name"), textOf(row, "folder_color", "#6366f1"), s.now()});
}

// A note as it stands: {"note_ugid"?, "title", "status"?, "note_theme"?,
// "guide_length"?, "output_language"?, "folder_ugid"?, "study_guide"?,
// "error_message"?}. A finished one without a guide gets the stand-in's.
void seedNote(Services &s, const std::string &account, const nlohmann::json &row) {
    // The status defaults to "complete", so an entry with nothing but a title becomes a finished
    // note with a built guide. A note that exists already is replaced, and both its times are set
    // to now.
    if (!row.is_object()) bad("a note must be an object");
    std::string ugid = textOf(row, "note_ugid");
    if (ugid.empty()) ugid = crypto::randomHex(12);
    const auto owner = s.store->queryOne("SELECT account_ugid FROM notes WHERE ugid = ?", {ugid});
    if (owner && asText((*owner)[0]) != account) bad("note " + ugid + " belongs to another account");
    const std::string title = textOf(row, "title");
    const std::string status = textOf(row, "status", "complete");
    const std::string length = textOf(row, "guide_length", "full_review");
    const std::string theme = textOf(row, "note_theme");
    std::string guide = textOf(row, "study_guide");
    // Only a finished note gets a guide built for it. With any other status a missing guide stays
    // empty and is stored as NULL, and a guide given in the seed is kept in either case.
    if (guide.empty() && (status == "complete" || status == "done"))
        guide = note_guide::build(title, length, theme, {});
    // Optional columns hold NULL for "not given", so an empty text in the seed is stored as NULL
    // too.
    const auto orNull = [](const std::string &t) { return t.empty() ? Value(nullptr) : Value(t); };
    s.store->exec(
        "INSERT OR REPLACE INTO notes (ugid, account_ugid, title, status, note_theme, output_language, guide_length, "
        "folder_ugid, study_guide, error_message, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ugid, account, title, status, orNull(theme), textOf(row, "output_language", "en"), length,
         orNull(textOf(row, "folder_ugid")), orNull(guide), orNull(textOf(row, "error_message")), s.now(), s.now()});
}

// A time of the seed: seconds since the epoch, an ISO 8601 UTC text
// ("2026-12-16T09:30:00Z"), or a number below zero counting seconds back
// from now (so a seed stays inside the usage windows).
std::int64_t seedTime(Services &s, const nlohmann::json &row, const char *what) {
    // `what` only names the kind of entry in the error messages. An entry without "at", or with
    // one that is neither a whole number nor a text, is refused.
    const auto at = row.find("at");
    std::int64_t when = 0;
    if (at != row.end() && at->is_number_integer()) {
        when = at->get<std::int64_t>();
        // With now at 1000000, an "at" of -3600 gives 996400, one hour ago. Zero is not below zero
        // and stays the epoch itself.
        if (when < 0) when += s.now();
    } else if (at != row.end() && at->is_string()) {
        std::tm parts{};
        const std::string text = at->get<std::string>();
        // All six numbers must be read, so a date without a time is refused. The closing Z is not
        // among them.
        if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                        &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
            bad(std::string(what) + " at must be seconds or yyyy-MM-ddTHH:mm:ssZ: " + text);
        // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11.
        parts.tm_year -= 1900;
        parts.tm_mon -= 1;
        // timegm takes the fields as UTC, where mktime would shift them by the time zone of the
        // machine.
        when = static_cast<std::int64_t>(timegm(&parts));
    } else {
        bad(std::string("an ") + what + " entry needs at");
    }
    return when;
}

// An AI use of `units` at its time.
void seedAiUsage(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("an ai_usage entry must be an object");
    const auto units = row.find("units");
    // Zero units are accepted; a negative number, a fraction or a missing value is refused before
    // the time is worked out.
    if (units == row.end() || !units->is_number_integer() || units->get<std::int64_t>() < 0)
        bad("ai_usage units must be a whole number");
    const std::int64_t when = seedTime(s, row, "ai_usage");
    s.store->exec("INSERT INTO ai_usage (account_ugid, at, units) VALUES (?, ?, ?)",
                  {account, when, units->get<std::int64_t>()});
}

// A week's review: its lines, and the coach's answer with its language.
void seedWeekReview(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("a week review must be an object");
    // A missing list is stored as "[]", but a null one is refused here, unlike in listOf.
    auto lines = [&](const char *key) {
        const auto it = row.find(key);
        if (it == row.end()) return nlohmann::json::array();
        if (!it->is_array()) bad(std::string("week review ") + key + " must be a list");
        return *it;
    };
    const auto feedback = row.find("feedback");
    // Only an object counts as an answer. Feedback, language and time are set together or all left
    // NULL, so a language given without feedback is dropped.
    const bool answered = feedback != row.end() && feedback->is_object();
    s.store->exec(
        "INSERT OR IGNORE INTO week_reviews (account_ugid, week_start, positives, negatives, feedback, "
        "feedback_lang, feedback_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {account, textOf(row, "week_start"), lines("positives").dump(), lines("negatives").dump(),
         answered ? Value(feedback->dump()) : Value(nullptr),
         answered ? Value(textOf(row, "feedback_lang", "en")) : Value(nullptr),
         answered ? Value(s.nowMs()) : Value(nullptr)});
    // The account's week_decisions are seeded before its reviews, and an existing decision is
    // kept, so for the same week the text given there wins over this one.
    if (row.contains("decision"))
        s.store->exec(
            "INSERT OR IGNORE INTO week_decisions (account_ugid, week_start, text, hidden) VALUES (?, ?, ?, 0)",
            {account, textOf(row, "week_start"), textOf(row, "decision")});
}

// A use of the review's coach or week plan ("kind": "coach" or "plan").
void seedReviewUsage(Services &s, const std::string &account, const nlohmann::json &row) {
    if (!row.is_object()) bad("a review_usage entry must be an object");
    const std::string kind = textOf(row, "kind");
    if (kind != "coach" && kind != "plan") bad("review_usage kind must be coach or plan");
    // seedTime works in seconds while the column holds milliseconds: an "at" of -60 with now at
    // 1000 is stored as 940000.
    s.store->exec("INSERT INTO review_usage (account_ugid, kind, at_ms) VALUES (?, ?, ?)",
                  {account, kind, seedTime(s, row, "review_usage") * 1000});
}

}  // namespace

// Applies the parts in the order they depend on each other: feeds before accounts, because
// subscriptions read them. Each account has its own transaction, so the accounts ahead of a faulty
// entry have already been written when the exception leaves.
void applySeed(Services &services, const nlohmann::json &seed, const std::string &baseDir) {
    if (!seed.is_object()) bad("the file must hold a JSON object");
    // The catalogue is replaced only when the seed has this key; otherwise the one already in the
    // store stays.
    if (const auto catalogue = seed.find("library"); catalogue != seed.end())
        library::replace(*services.store, *catalogue);
    for (const auto &feed : listOf(seed, "calendar_feeds")) {
        if (!feed.is_object()) bad("a calendar feed must be an object");
        const std::filesystem::path file = std::filesystem::path(baseDir) / textOf(feed, "file");
        calendar_feeds::hold(*services.store, textOf(feed, "url"), file.string());
    }
    for (const auto &entry : listOf(seed, "accounts")) {
        if (!entry.is_object()) bad("an account must be an object");
        std::string email = textOf(entry, "email");
        for (char &c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (email.find('@') == std::string::npos) bad("an account needs an e-mail address");
        // Called before the transaction below is opened, since it runs one of its own.
        const std::string account = accountFor(services, email);
        services.store->transaction([&] {
            const auto username = entry.find("username");
            // A missing or null username leaves the present one alone; an empty string is written
            // as given.
            if (username != entry.end() && !username->is_null()) {
                if (!username->is_string()) bad("username must be a text");
                services.store->exec("UPDATE accounts SET username = ? WHERE ugid = ?",
                                     {username->get<std::string>(), account});
            }
            // Folders go before the decks, cloud folders before the cloud files and note folders
            // before the notes, so that a folder_ugid can refer to a row written just before. Keep
            // this order when adding a kind of row.
            for (const auto &row : listOf(entry, "ai_usage")) seedAiUsage(services, account, row);
            for (const auto &folder : listOf(entry, "folders")) seedFolder(services, account, folder);
            for (const auto &deck : listOf(entry, "decks")) seedDeck(services, account, deck);
            for (const auto &folder : listOf(entry, "cloud_folders")) seedCloudFolder(services, account, folder);
            for (const auto &file : listOf(entry, "cloud_files")) seedCloudFile(services, account, file, baseDir);
            for (const auto &row : listOf(entry, "todos")) seedTodoRow(services, account, "todos", "todo_ugid", row);
            for (const auto &row : listOf(entry, "todo_lists"))
                seedTodoRow(services, account, "todo_lists", "list_ugid", row);
            for (const auto &row : listOf(entry, "calendar_subscriptions")) seedSubscription(services, account, row);
            for (const auto &row : listOf(entry, "week_decisions")) seedDecision(services, account, row);
            for (const auto &row : listOf(entry, "week_reviews")) seedWeekReview(services, account, row);
            // Uses are put in place once: a restart on the same store adds none.
            if (!services.store->queryOne("SELECT 1 FROM review_usage WHERE account_ugid = ?", {account}))
                for (const auto &row : listOf(entry, "review_usage")) seedReviewUsage(services, account, row);
            for (const auto &row : listOf(entry, "note_folders")) seedNoteFolder(services, account, row);
            for (const auto &row : listOf(entry, "notes")) seedNote(services, account, row);
            if (const auto layout = entry.find("home_layout"); layout != entry.end() && !layout->is_null())
                seedHomeLayout(services, account, *layout);
            const auto goal = entry.find("goal");
            const auto goalDays = entry.find("goal_days");
            // Either key alone is enough; the one that is missing is handed on as a JSON null.
            if (goal != entry.end() || goalDays != entry.end())
                seedGoal(services, account, goal != entry.end() ? *goal : nlohmann::json(),
                         goalDays != entry.end() ? *goalDays : nlohmann::json());
        });
    }
}

void applySeedFile(Services &services, const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) bad("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, broken JSON gives a discarded value, so the error can name the
    // file in the same form as the others.
    const auto seed = nlohmann::json::parse(text.str(), nullptr, false);
    if (seed.is_discarded()) bad(path + " is not valid JSON");
    // Paths inside the seed are relative to this folder: "/data/seed.json" gives "/data", while a
    // bare "seed.json" has an empty parent and becomes ".".
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    applySeed(services, seed, folder.empty() ? std::string(".") : folder.string());
}

}  // namespace qserver
