/*
 * Stores decks, their cards and the cached library lists, converting between JSON and SQLite rows
 * in both directions. On the way in, boxRow and card_fields::fromList turn JSON into rows before
 * the database is opened, so malformed input throws with nothing written. The bulk writers then
 * run their statements in one transaction under withRecovery, whose lambda may run again and so
 * works from rows prepared outside it. On the way out, the column readers accept whatever type
 * SQLite has stored and fall back to a default. Column order ties the pieces together: the column
 * lists, the row builders and the numeric indices must change together.
 */
#include "services/stores/deck.store.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "services/database.service.h"
#include "services/stores/card_fields.h"
#include "services/stores/deck_rows.h"
#include "services/stores/store_support.h"

namespace quillory {

using nlohmann::ordered_json;
using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;
using namespace store_detail;

namespace {

// --- Value conversions for deck and card maps --------------------------------------

const ordered_json *field(const ordered_json &object, const char *key) {
    // find gives end() for a missing key, which becomes nullptr here; integerReading accepts that
    // as "no value". The pointer aims into object and is good only while object lives unchanged.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The value's text: a text as it is, anything else as its JSON.
QVariant textForm(const ordered_json &object, const char *key, const QVariant &missing) {
    const ordered_json *value = field(object, key);
    // A JSON null counts as missing. What that means is up to the caller: most texts of a deck
    // pass an empty default, while folder_ugid passes an invalid QVariant to store NULL.
    if (!value || value->is_null()) return missing;
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

using card_fields::integerFromText;
using card_fields::integerReading;
using card_fields::integralDouble;

// Missing, null and unreadable values all end as 0: "12" gives 12, 2.5 gives 0.
qint64 integerOf(const ordered_json &object, const char *key) {
    return integerReading(field(object, key)).value_or(0);
}

// Unlike textForm, a string is dumped too and keeps its quotes, so the column holds valid JSON
// that jsonOfColumn can parse again.
QString jsonTextOf(const ordered_json &object, const char *key, const char *fallback) {
    const ordered_json *value = field(object, key);
    if (!value || value->is_null()) return QString::fromLatin1(fallback);
    return QString::fromStdString(value->dump());
}

// A null passes and iterates as an empty list. The result is the argument itself, not a copy, so
// it must not outlive list.
const ordered_json &requireArray(const ordered_json &list, const char *what) {
    if (!list.is_array() && !list.is_null()) throw std::invalid_argument(std::string(what) + " must be a JSON list");
    return list;
}

const ordered_json &requireObject(const ordered_json &item, const char *what) {
    if (!item.is_object()) throw std::invalid_argument(std::string(what) + " must be a JSON object");
    return item;
}

// Serves both box and archived_box. boxRow returns its values in this order, and updateBox picks
// them by number.
const QStringList kBoxColumns = {
    QStringLiteral("id"),
    QStringLiteral("box_ugid"),
    QStringLiteral("ugid"),
    QStringLiteral("box_title"),
    QStringLiteral("box_theme"),
    QStringLiteral("box_image"),
    QStringLiteral("time_created"),
    QStringLiteral("time_last_finish"),
    QStringLiteral("last_update"),
    QStringLiteral("test_positions"),
    QStringLiteral("test_time_interval"),
    QStringLiteral("position_one_cards_count"),
    QStringLiteral("total_cards_count"),
    QStringLiteral("sections"),
    QStringLiteral("box_status"),
    QStringLiteral("folder_ugid"),
};

QVariantList boxRow(const ordered_json &deck) {
    requireObject(deck, "a deck");
    const QString empty = QStringLiteral("");
    // Without a usable id SQLite assigns one; a shared 0 would make decks of
    // one save replace each other.
    const std::optional<qint64> id = integerReading(field(deck, "id"));
    // One value for each entry of kBoxColumns, in the same order. updateBox relies on the
    // positions, for example row[1] for box_ugid and row[14] for box_status, so a value inserted
    // in the middle shifts its statement. The status is read from the key boxStatus but stored as
    // box_status.
    return {
        id ? QVariant(*id) : QVariant(),
        textForm(deck, "box_ugid", empty),
        textForm(deck, "ugid", empty),
        textForm(deck, "box_title", empty),
        textForm(deck, "box_theme", empty),
        textForm(deck, "box_image", empty),
        textForm(deck, "time_created", empty),
        textForm(deck, "time_last_finish", empty),
        textForm(deck, "last_update", empty),
        jsonTextOf(deck, "test_positions", "[]"),
        textForm(deck, "test_time_interval", empty),
        integerOf(deck, "position_one_cards_count"),
        integerOf(deck, "total_cards_count"),
        jsonTextOf(deck, "sections", "{}"),
        jsonTextOf(deck, "boxStatus", "{}"),
        textForm(deck, "folder_ugid", QVariant()),
    };
}

}  // namespace

// Compares two decks as they would be stored, not as JSON. Keys without a column make no
// difference, and a total_cards_count of 5 equals one of "5". The lists and objects compare as
// dumped text, so the order of keys inside sections counts. The object tests come first because
// boxRow throws on anything else.
bool deck_rows::sameRow(const ordered_json &a, const ordered_json &b) {
    return a.is_object() && b.is_object() && boxRow(a) == boxRow(b);
}

namespace {

QList<QVariantList> boxRows(const ordered_json &decks) {
    QList<QVariantList> rows;
    // All decks are converted before the caller writes, so one bad deck stops the whole save.
    for (const ordered_json &deck : requireArray(decks, "decks")) rows.append(boxRow(deck));
    return rows;
}

// insertCards binds by position, 1 to 11, in this order.
const QStringList kCardColumns = {
    QStringLiteral("card_ugid"),   QStringLiteral("box_ugid"),      QStringLiteral("card_top"),
    QStringLiteral("card_bottom"), QStringLiteral("card_position"), QStringLiteral("test_failed_counter"),
    QStringLiteral("last_seen"),   QStringLiteral("carry_temp"),    QStringLiteral("is_removed"),
    QStringLiteral("last_update"), QStringLiteral("card_color"),
};

// No colours are stored as NULL rather than as an empty list, the same rule card_fields::set
// applies. colorsOfColumn turns the NULL back into an empty array.
QVariant colorsColumn(const ordered_json *colors) {
    if (!colors || !colors->is_array() || colors->empty()) return {};
    return QString::fromStdString(colors->dump());
}

// One prepared statement for all: a deck sync writes thousands at once.
void insertCards(Connection &db, const std::string &boxUgid, const CardRows &cards, const std::string &now) {
    QStringList marks;
    // One placeholder for each column, so the statement follows the length of kCardColumns; the
    // binds below do not and must be extended by hand.
    for (qsizetype i = 0; i < kCardColumns.size(); ++i) marks.append(QStringLiteral("?"));
    Statement st = db.prepare(QStringLiteral("INSERT OR REPLACE INTO card (%1) VALUES (%2)")
                                  .arg(kCardColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                  .toStdString());
    for (const CardFields &card : cards) {
        st.bindText(1, card.ugid);
        // The deck comes from the argument, whatever box_ugid the card's JSON carried.
        st.bindText(2, boxUgid);
        st.bindText(3, card.top);
        st.bindText(4, card.bottom);
        st.bindInt(5, card.position);
        st.bindInt(6, card.failedCounter);
        // A card that was never given a last_seen takes the write time, the same text that goes
        // into last_update.
        st.bindText(7, card.lastSeen ? std::string_view(*card.lastSeen) : std::string_view(now));
        st.bindInt(8, card.carryTemp);
        st.bindInt(9, card.isRemoved);
        st.bindText(10, now);
        // Both branches must bind. A reset in SQLite keeps the earlier bindings, so without the
        // NULL a card with no colours could take those of the card before it.
        if (card.colors)
            st.bindText(11, *card.colors);
        else
            st.bindNull(11);
        st.run();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        st.reset();
    }
}

// Readers of stored values.
std::string textOfColumn(const Statement &st, int i) {
    return st.isNull(i) ? std::string() : st.columnText(i).toStdString();
}

// SQLite lets a column hold values of any storage class, so the type is taken from the value
// itself. The results follow the rules used for writing: 3.0 gives 3, the text "7" gives 7, and
// NULL or a blob gives 0.
qint64 integerOfColumn(const Statement &st, int i) {
    const QVariant value = st.column(i);
    switch (value.metaType().id()) {
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return integralDouble(value.toDouble()).value_or(0);
        case QMetaType::QString:
            return integerFromText(value.toString()).value_or(0);
        default:
            return 0;
    }
}

ordered_json jsonOfColumn(const Statement &st, int i, const ordered_json &fallback) {
    const QVariant value = st.column(i);
    switch (value.metaType().id()) {
        case QMetaType::QString: {
            // With exceptions switched off, broken JSON comes back as a discarded value and is
            // replaced by the fallback. Text that parses is returned whatever its type; its shape
            // is not checked against the fallback.
            ordered_json parsed = ordered_json::parse(value.toString().toStdString(), nullptr, false);
            return parsed.is_discarded() ? fallback : parsed;
        }
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QByteArray:
            return value.toByteArray().toStdString();
        default:
            return fallback;
    }
}

// This order differs from kBoxColumns: test_positions comes after the two counts. The indices in
// readBoxes follow this list.
const char *const kSelectBoxColumns =
    "id, box_ugid, ugid, box_title, box_theme, box_image, time_created, time_last_finish, last_update, "
    "test_time_interval, position_one_cards_count, total_cards_count, test_positions, sections, box_status, "
    "folder_ugid";

ordered_json readBoxes(Connection &db, const char *table) {
    // A table name cannot be a bound parameter in SQL, so it is put into the text. Callers pass
    // fixed names only.
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY time_created DESC")
                                  .arg(QLatin1String(kSelectBoxColumns), QLatin1String(table))
                                  .toStdString());
    ordered_json decks = ordered_json::array();
    while (st.step()) {
        ordered_json deck = ordered_json::object();
        deck["id"] = st.isNull(0) ? ordered_json() : ordered_json(st.columnInt(0));
        static const char *const textKeys[] = {"box_ugid",         "ugid",        "box_title",
                                               "box_theme",        "box_image",   "time_created",
                                               "time_last_finish", "last_update", "test_time_interval"};
        // Counts through the nine text columns, 1 to 9, so textKeys must keep the order of the
        // SELECT. The numbered reads go on from 10.
        int i = 1;
        for (const char *key : textKeys) deck[key] = textOfColumn(st, i++);
        deck["position_one_cards_count"] = integerOfColumn(st, 10);
        deck["total_cards_count"] = integerOfColumn(st, 11);
        deck["test_positions"] = jsonOfColumn(st, 12, ordered_json::array());
        deck["sections"] = jsonOfColumn(st, 13, ordered_json::object());
        deck["boxStatus"] = jsonOfColumn(st, 14, ordered_json::object());
        // NULL stays a JSON null instead of becoming an empty text, and boxRow writes it back as
        // NULL.
        deck["folder_ugid"] = st.isNull(15) ? ordered_json() : ordered_json(st.columnText(15).toStdString());
        decks.push_back(std::move(deck));
    }
    return decks;
}

ordered_json colorsOfColumn(const Statement &st, int i) {
    ordered_json colors = ordered_json::array();
    if (st.isNull(i)) return colors;
    const ordered_json parsed = ordered_json::parse(st.columnText(i).toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return colors;
    // All or nothing: a single item that is no string empties the result, so ["red", 3] reads as
    // no colours.
    for (const ordered_json &item : parsed)
        if (!item.is_string()) return colors;
    return parsed;
}

}  // namespace

QCoro::Task<ordered_json> DeckStore::getBoxes() {
    auto db = co_await _db.database();
    co_return readBoxes(*db, "box");
}

QCoro::Task<ordered_json> DeckStore::getArchivedBoxes() {
    try {
        auto db = co_await _db.database();
        co_return readBoxes(*db, "archived_box");
    } catch (const std::exception &e) {
        // After a failure the caller sees an empty list, the same as when nothing is archived;
        // only the log tells them apart. getBoxes lets its errors through.
        logLine(QStringLiteral("[DatabaseService] getArchivedBoxes failed: ") + errorText(e));
    }
    co_return ordered_json::array();
}

QCoro::Task<void> DeckStore::saveBoxes(ordered_json decks) {
    const QList<QVariantList> rows = boxRows(decks);
    // Off the UI thread: the commit waits for the disk.
    co_await _db.withRecovery(
        "saveBoxes",
        [&](Connection &db) {
            Transaction tx(db);
            // Decks that are not in the list stay in the table; this adds or replaces rows and
            // removes none by absence.
            insertRows(db, "INSERT OR REPLACE", "box", kBoxColumns, rows);
            tx.commit();
        },
        DatabaseService::Thread::Worker);
}

// Expects a whole deck. A key left out is not skipped: its default overwrites the stored value, so
// a deck without sections resets them to {}. A box_ugid that matches no row changes nothing.
QCoro::Task<void> DeckStore::updateBox(ordered_json deck) {
    const QVariantList row = boxRow(deck);
    auto db = co_await _db.database();
    // id, ugid, time_created and folder_ugid keep their stored values.
    db->execute(
        "UPDATE box SET box_title = ?, box_theme = ?, box_image = ?, time_last_finish = ?, last_update = ?, "
        "test_positions = ?, test_time_interval = ?, position_one_cards_count = ?, total_cards_count = ?, "
        "sections = ?, box_status = ? WHERE box_ugid = ?",
        {row[3], row[4], row[5], row[7], row[8], row[9], row[10], row[11], row[12], row[13], row[14], row[1]});
}

QCoro::Task<void> DeckStore::replaceArchivedBoxes(ordered_json decks) {
    const QList<QVariantList> rows = boxRows(decks);
    co_await _db.withRecovery("replaceArchivedBoxes", [&](Connection &db) {
        Transaction tx(db);
        // Delete and insert share the transaction, so the old list is given up only when the new
        // one is committed. A null or empty list clears the table.
        db.execute("DELETE FROM archived_box");
        insertRows(db, "INSERT OR REPLACE", "archived_box", kBoxColumns, rows);
        tx.commit();
    });
}

QCoro::Task<void> DeckStore::deleteBox(QString boxUgid) {
    co_await writeInTransaction(_db, [&](Connection &db) {
        // Cards and deck go in one transaction, so no cards are left behind without their deck.
        // archived_box is not touched.
        db.execute("DELETE FROM card WHERE box_ugid = ?", {boxUgid});
        db.execute("DELETE FROM box WHERE box_ugid = ?", {boxUgid});
    });
}

QCoro::Task<void> DeckStore::forgetStamps() {
    // getBoxes reads the NULL back as an empty last_update.
    co_await _db.withRecovery("forgetStamps", [](Connection &db) { db.execute("UPDATE box SET last_update = NULL"); });
}

namespace {

// One transaction: the deck's cards replaced, then (when given) its row.
// Off the UI thread: a deck of thousands of cards is written in one go.
QCoro::Task<void> replaceCards(DatabaseService &service, const QString &boxUgid, CardRows cards,
                               const QList<QVariantList> &deckRow) {
    // boxUgid and deckRow are references held across the suspension, so callers must await this
    // call directly: their own frames, and a temporary {} in the awaited expression, then live
    // until it ends. cards is taken by value because the lambda empties it.
    const std::string box = boxUgid.toStdString();
    // Taken once, outside the lambda, so all cards of one save carry the same time, even when the
    // write is tried again.
    const std::string now = nowText(service.clock()).toStdString();
    co_await service.withRecovery(
        "replaceCardsForBox",
        [&](Connection &db) {
            Transaction tx(db);
            // Deleting first is what drops cards missing from the new list. An empty list
            // therefore leaves the deck without cards.
            db.execute("DELETE FROM card WHERE box_ugid = ?", {boxUgid});
            insertCards(db, box, cards, now);
            if (!deckRow.isEmpty()) insertRows(db, "INSERT OR REPLACE", "box", kBoxColumns, deckRow);
            tx.commit();
            // Freed here too: thousands of cards take the UI thread a while
            // to free. Only once written, so a retry still has them.
            CardRows().swap(cards);
        },
        DatabaseService::Thread::Worker);
}

}  // namespace

QCoro::Task<void> DeckStore::replaceCardsForBox(QString boxUgid, ordered_json cards) {
    // A list that is not one fails here, before the store is touched.
    CardRows rows = card_fields::fromList(cards);
    // The empty last argument means no deck row, so the box table is left as it is.
    co_await replaceCards(_db, boxUgid, std::move(rows), {});
}

QCoro::Task<void> DeckStore::replaceCardsForBox(QString boxUgid, CardRows cards) {
    co_await replaceCards(_db, boxUgid, std::move(cards), {});
}

QCoro::Task<void> DeckStore::replaceCardsAndSaveBox(QString boxUgid, CardRows cards, ordered_json deck) {
    // A list holding one row. The row takes its box_ugid from deck, while the cards are stored
    // under boxUgid; nothing here compares the two, so the caller has to pass matching values.
    const QList<QVariantList> row{boxRow(deck)};
    co_await replaceCards(_db, boxUgid, std::move(cards), row);
}

QCoro::Task<void> DeckStore::saveCards(QString boxUgid, ordered_json cards) {
    const CardRows rows = card_fields::fromList(cards);
    const std::string box = boxUgid.toStdString();
    const std::string now = nowText(_db.clock()).toStdString();
    co_await _db.withRecovery("saveCards", [&](Connection &db) {
        Transaction tx(db);
        // No delete comes before this, so the deck's other cards stay. That is the difference from
        // replaceCardsForBox.
        insertCards(db, box, rows, now);
        tx.commit();
    });
}

QCoro::Task<ordered_json> DeckStore::getCardsForBox(QString boxUgid) {
    auto db = co_await _db.database();
    Statement st = db->prepare(
        "SELECT card_ugid, box_ugid, card_top, card_bottom, card_position, test_failed_counter, last_seen, "
        "carry_temp, is_removed, last_update, card_color FROM card WHERE box_ugid = ? ORDER BY card_position ASC");
    // Parameters count from 1, while the result columns read below count from 0.
    st.bind(1, boxUgid);
    ordered_json cards = ordered_json::array();
    while (st.step()) {
        ordered_json card = ordered_json::object();
        // These keys are the ones fieldNamed knows, so the result can be passed back to saveCards;
        // the extra box_ugid and last_update are ignored there and set anew.
        card["card_ugid"] = textOfColumn(st, 0);
        card["box_ugid"] = textOfColumn(st, 1);
        card["card_top"] = textOfColumn(st, 2);
        card["card_bottom"] = textOfColumn(st, 3);
        card["card_position"] = integerOfColumn(st, 4);
        card["test_failed_counter"] = integerOfColumn(st, 5);
        card["last_seen"] = textOfColumn(st, 6);
        card["carry_temp"] = integerOfColumn(st, 7);
        card["is_removed"] = integerOfColumn(st, 8);
        card["last_update"] = textOfColumn(st, 9);
        card["cardColor"] = colorsOfColumn(st, 10);
        cards.push_back(std::move(card));
    }
    co_return cards;
}

QCoro::Task<void> DeckStore::deleteCard(QString cardUgid) {
    auto db = co_await _db.database();
    db->execute("DELETE FROM card WHERE card_ugid = ?", {cardUgid});
}

QCoro::Task<void> DeckStore::updateCardColor(QString cardUgid, QStringList colors) {
    ordered_json list = ordered_json::array();
    for (const QString &color : colors) list.push_back(color.toStdString());
    // An empty list of colours stores NULL, which clears the card's colours.
    const QVariant column = colorsColumn(&list);
    auto db = co_await _db.database();
    db->execute("UPDATE card SET card_color = ?, last_update = ? WHERE card_ugid = ?",
                {column, nowText(_db.clock()), cardUgid});
}

QCoro::Task<void> DeckStore::updateCardContent(QString cardUgid, QString front, QString back) {
    auto db = co_await _db.database();
    // Both sides are written each time, so a caller changing one must pass the other's current
    // text as well.
    db->execute("UPDATE card SET card_top = ?, card_bottom = ?, last_update = ? WHERE card_ugid = ?",
                {front, back, nowText(_db.clock()), cardUgid});
}

QCoro::Task<qint64> DeckStore::countCardsWithPositionGreaterThanOne() {
    try {
        auto db = co_await _db.database();
        const QVariant count = db->scalar("SELECT COUNT(*) as count FROM card WHERE card_position > 1");
        co_return count.isValid() ? count.toLongLong() : 0;
    } catch (const std::exception &e) {
        // A failure is logged and then counts as 0, which the caller cannot tell from having no
        // such cards.
        logLine(QStringLiteral("[DatabaseService] counting cards failed: ") + errorText(e));
    }
    co_return 0;
}

QCoro::Task<void> DeckStore::saveSharedBoxes(QString languageCode, QString category, QString subject,
                                             ordered_json decks) {
    // A null list passes the check but dumps as the text null, which getSharedBoxes would reject
    // as no list. The statement below therefore stores [] in its place.
    const QString data = QString::fromStdString(requireArray(decks, "library decks").dump());
    auto db = co_await _db.database();
    db->execute(
        "INSERT OR REPLACE INTO shared_boxes (language_code, category, subject, box_data, last_update) "
        "VALUES (?, ?, ?, ?, ?)",
        {languageCode, category, subject, decks.is_null() ? QStringLiteral("[]") : data, nowText(_db.clock())});
}

QCoro::Task<std::optional<ordered_json>> DeckStore::getSharedBoxes(QString languageCode, QString category,
                                                                   QString subject) {
    auto db = co_await _db.database();
    const QVariant data =
        db->scalar("SELECT box_data FROM shared_boxes WHERE language_code = ? AND category = ? AND subject = ? LIMIT 1",
                   {languageCode, category, subject});
    // No row means the combination was never cached, while a cached empty list comes back as an
    // empty array. The caller can thus tell "not fetched yet" from "nothing there".
    if (!data.isValid()) co_return std::nullopt;
    ordered_json list = ordered_json::parse(data.toString().toStdString(), nullptr, false);
    // Unreadable cached data raises an error instead of passing for a missing entry.
    if (list.is_discarded() || !list.is_array())
        throw DatabaseException(sqlite::kError, QStringLiteral("cached library decks are not a JSON list"));
    co_return list;
}

}  // namespace quillory
