#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "services/api.service.h"
#include "services/stores/deck.store.h"

namespace quillory {

class DeckStore;

// Steps every deck-list sync shares.
namespace deck_sync {

// At most this many card lists are downloaded at once.
inline constexpr int kMaxCardDownloads = 4;

// Local decks the server no longer lists, removed with their cards. Only
// ever given a list the server answered successfully.
QCoro::Task<int> removeDecksGoneFromServer(DeckStore &store, Json serverDecks, Json localRows);
// The deck's cards from the server in place of the local ones: the number
// stored, or nothing when the download or the write failed (logged; the
// client has shown its own toast).
QCoro::Task<std::optional<qint64>> downloadCards(DeckStore &store, QString boxUgid);
// Runs work(0) … work(count - 1), at most `limit` at a time; completes when
// all have. `work` must not throw.
QCoro::Task<void> atMostAtOnce(int limit, int count, std::function<QCoro::Task<void>(int)> work);
// Each non-empty local id with its stored `last_update` value.
QHash<QString, Json> localStamps(const Json &rows);
// The rows to write: a deck whose cards could not be stored keeps its
// previous stamp ("" when it is new), so the next sync fetches them again.
Json withStampsKept(const Json &decks, const QSet<QString> &failed, const QHash<QString, Json> &stamps);
// The rows to write from a deck list alone, without cards: a deck whose
// stamp differs from the stored one keeps the stored stamp ("" when new),
// so the sync that fetches cards still sees it as changed.
Json withoutCardsKeepingStamps(const Json &decks, const Json &localRows);

}  // namespace deck_sync

// The decks part of the full sync after sign-in: every valid deck written,
// the cards of changed decks downloaded one deck after another, and local
// decks the server dropped removed.
class BoxSyncService {
public:
    using Progress = std::function<void(const QString &)>;

    // The deck list is asked of `api`, at the start of a pass.
    BoxSyncService(DeckStore store, ApiClient &api);

    // Progress texts are fixed English: "Syncing box i/n", then "Boxes
    // synced"; nothing when no deck changed.
    QCoro::Task<void> syncAll(Progress onProgress);
    // The changed valid decks; [] after any failure (logged). Their rows are
    // written with the stamps they had, until their cards are in.
    QCoro::Task<Json> syncFromServer();
    // True when the cards were stored; failures are swallowed.
    QCoro::Task<bool> syncCards(QString boxUgid);

private:
    DeckStore _db;
    ApiClient &_api;
};

}  // namespace quillory
