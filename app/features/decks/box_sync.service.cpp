/*
 * Brings the local decks in line with the server's list: decks the server dropped are deleted, new
 * or differing rows are saved, and cards are fetched where the `last_update` stamp differs. A
 * stamp takes the server's value only together with stored cards, so a failed or interrupted
 * download still looks like a change on the next pass. syncAll drives this: syncFromServer writes
 * the rows with their old stamps and returns the changed decks, then download stores the cards and
 * row of each in turn. The deck_sync helpers also serve the deck list's own merge.
 */
#include "features/decks/box_sync.service.h"

#include <QDebug>
#include <algorithm>
#include <memory>
#include <vector>

#include "features/decks/deck_requests.h"
#include "models/deck.model.h"
#include "services/stores/deck_rows.h"

namespace quillory {

namespace deck_sync {

// Callers pass the server's raw list, not the valid decks, so a deck that is listed but fails the
// validity rule keeps its local copy. Local rows without an id are left alone as well.
QCoro::Task<int> removeDecksGoneFromServer(DeckStore &db, Json serverDecks, Json localRows) {
    QSet<QString> listed;
    for (const Json &d : serverDecks) {
        const QString id = deck::boxUgid(d);
        if (!id.isEmpty()) listed.insert(id);
    }
    int removed = 0;
    for (const Json &row : localRows) {
        const QString id = deck::boxUgid(row);
        if (id.isEmpty() || listed.contains(id)) continue;
        co_await db.deleteBox(id);  // cards first, then the row
        ++removed;
    }
    co_return removed;
}

namespace {

// The cards of the deck from the server; with `deck`, its row is written in
// the same transaction (the server's stamp goes in with the cards).
QCoro::Task<std::optional<qint64>> download(DeckStore &db, QString boxUgid, std::optional<Json> deck) {
    try {
        std::optional<CardRows> cards = co_await deck_requests::cardsOf(boxUgid);
        if (!cards) {
            qDebug().noquote() << "[BoxSync] no card list for" << boxUgid;
            co_return std::nullopt;
        }
        // Counted before the list is moved away. An empty list still replaces the local cards and
        // gives 0, which differs from nullopt, the result when there was no list or something
        // threw.
        const qint64 count = qint64(cards->size());
        if (deck)
            co_await db.replaceCardsAndSaveBox(boxUgid, std::move(*cards), std::move(*deck));
        else
            co_await db.replaceCardsForBox(boxUgid, std::move(*cards));
        co_return count;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[BoxSync] cards of" << boxUgid << "failed:" << e.what();
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<qint64>> downloadCards(DeckStore &db, QString boxUgid) {
    co_return co_await download(db, std::move(boxUgid), std::nullopt);
}

namespace {

QCoro::Task<void> drain(std::shared_ptr<int> next, int count, std::function<QCoro::Task<void>(int)> work) {
    while (*next < count) {
        // Nothing suspends between the check and the increment, so workers on one thread cannot
        // take the same index. With count 10 and four workers, 0 to 3 go out first and whichever
        // worker is free first takes 4.
        const int i = (*next)++;
        co_await work(i);
    }
}

}  // namespace

QCoro::Task<void> atMostAtOnce(int limit, int count, std::function<QCoro::Task<void>(int)> work) {
    auto next = std::make_shared<int>(0);
    std::vector<QCoro::Task<void>> workers;
    // A QCoro task runs on creation up to its first suspension, so all workers are under way
    // before the loop below waits for them. A count of zero creates none and completes at once.
    for (int w = 0; w < std::min(limit, count); ++w) workers.push_back(drain(next, count, work));
    for (auto &worker : workers) co_await std::move(worker);
}

QHash<QString, Json> localStamps(const Json &rows) {
    QHash<QString, Json> stamps;
    for (const Json &row : rows) {
        const QString id = deck::boxUgid(row);
        if (!id.isEmpty()) stamps.insert(id, row.value("last_update", Json()));
    }
    return stamps;
}

// Example: stored stamp "7", server stamp "9", cards failed: the row is written with "7", and the
// next comparison finds "7" against "9" and fetches again. A new deck gets "", which differs from
// "9" too.
Json withStampsKept(const Json &decks, const QSet<QString> &failed, const QHash<QString, Json> &stamps) {
    Json rows = decks;
    for (Json &row : rows) {
        const QString id = deck::boxUgid(row);
        if (failed.contains(id)) row["last_update"] = stamps.value(id, Json(""));
    }
    return rows;
}

Json withoutCardsKeepingStamps(const Json &decks, const Json &localRows) {
    const QHash<QString, Json> stamps = localStamps(localRows);
    QSet<QString> withoutCards;
    for (const Json &d : decks) {
        const QString id = deck::boxUgid(d);
        const auto it = stamps.constFind(id);
        // The stored value is wrapped in an object so that deck::text reads both sides by the same
        // rule.
        if (it == stamps.constEnd() || deck::text(Json{{"v", *it}}, "v") != deck::text(d, "last_update"))
            withoutCards.insert(id);
    }
    return withStampsKept(decks, withoutCards, stamps);
}

namespace {

// The rows but those the store already holds as they are.
Json unchangedLeftOut(const Json &rows, const Json &localRows) {
    // Points into `localRows`, which outlives the map. A deck without an entry is new and goes to
    // the output.
    QHash<QString, const Json *> local;
    for (const Json &row : localRows) local.insert(deck::boxUgid(row), &row);
    Json out = Json::array();
    for (const Json &row : rows) {
        const Json *stored = local.value(deck::boxUgid(row), nullptr);
        if (!stored || !deck_rows::sameRow(row, *stored)) out.push_back(row);
    }
    return out;
}

}  // namespace

}  // namespace deck_sync

BoxSyncService::BoxSyncService(DeckStore store, ApiClient &api) : _db(store), _api(api) {}

QCoro::Task<Json> BoxSyncService::syncFromServer() {
    try {
        // If this throws, nothing has been deleted or written yet.
        const Json serverDecks = co_await deck_requests::deckList(_api);
        const Json valid = deck::validOnly(serverDecks);
        const Json localRows = co_await _db.getBoxes();
        co_await deck_sync::removeDecksGoneFromServer(_db, serverDecks, localRows);
        // Stamps compare as texts here, a missing one counting as "".
        const QHash<QString, Json> stamps = deck_sync::localStamps(localRows);
        Json changed = Json::array();
        QSet<QString> pending;
        for (const Json &d : valid) {
            const QString id = deck::boxUgid(d);
            const auto it = stamps.constFind(id);
            if (it == stamps.constEnd() || deck::text(Json{{"v", *it}}, "v") != deck::text(d, "last_update")) {
                // The copy in `changed` keeps the server's stamp, which syncAll stores with the
                // cards; only the rows saved below carry the old one.
                changed.push_back(d);
                pending.insert(id);
            }
        }
        // Old stamps are put back before the comparison with the stored rows, so a deck whose
        // stamp alone changed can drop out here and cost no write.
        const Json rows = deck_sync::unchangedLeftOut(deck_sync::withStampsKept(valid, pending, stamps), localRows);
        // Each commit waits for the disk; a changed deck's new stamp goes in
        // with its cards.
        if (!rows.empty()) co_await _db.saveBoxes(rows);
        qDebug().noquote() << "[BoxSync] synced" << valid.size() << "boxes," << changed.size() << "changed";
        co_return changed;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[BoxSync] sync failed:" << e.what();
    }
    co_return Json::array();
}

QCoro::Task<bool> BoxSyncService::syncCards(QString boxUgid) {
    co_return (co_await deck_sync::downloadCards(_db, boxUgid)).has_value();
}

QCoro::Task<void> BoxSyncService::syncAll(Progress onProgress) {
    const Json changed = co_await syncFromServer();
    if (changed.empty()) {
        qDebug().noquote() << "[BoxSync] all boxes up-to-date, no card sync needed";
        co_return;
    }
    const int n = int(changed.size());
    // A deck whose cards fail is logged by download, and the loop goes on with the next.
    for (int i = 0; i < n; ++i) {
        if (onProgress) onProgress(QStringLiteral("Syncing box %1/%2").arg(i + 1).arg(n));
        // The row takes the server's stamp together with the cards, in one
        // transaction; a deck whose cards fail keeps its old stamp.
        co_await deck_sync::download(_db, deck::boxUgid(changed[i]), changed[i]);
    }
    if (onProgress) onProgress(QStringLiteral("Boxes synced"));
    qDebug().noquote() << "[BoxSync] synced cards for" << n << "changed boxes";
}

}  // namespace quillory
