#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "features/decks/box_order.service.h"
#include "features/decks/deck_list_state.h"
#include "services/stores/deck.store.h"

namespace quillory {

class ApiClient;
class Clock;
class ConnectionProvider;
class Preferences;
class SyncBanner;

// The data operations of the phone deck list: the local load, the merge with
// the server and the archived decks. They write the list's state while it
// exists ("mounted") and never throw. Merges of one list never overlap: a
// request during a merge joins one follow-up merge, which shows messages
// when any of its requests asked for them.
//
// Created with std::make_shared: a merge holds its handlers until it ends,
// so the database writes it started finish after the list has gone.
class DataHandlers : public QObject, public std::enable_shared_from_this<DataHandlers> {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char *kHasSyncedBefore = "has_synced_before";
    static constexpr qint64 kCompletedBannerMs = 2000;
    static constexpr qint64 kErrorBannerMs = 3000;

    struct Seams {
        DeckStore db;
        Preferences &preferences;
        // The deck list is asked of it.
        ApiClient &api;
        ConnectionProvider &connection;
        SyncBanner &banner;
        Clock &clock;
        // The "updated" message of a refresh with messages (a toast of 3 s
        // with the sync icon where the list shows it).
        std::function<void(const QString &)> notify;
    };

    DataHandlers(DeckListState *state, Seams seams);

    QCoro::Task<void> checkIfFirstSync();
    // The two local loads, then a merge (with messages on a first sync) that
    // is not waited for.
    QCoro::Task<void> initializeData();
    QCoro::Task<void> loadLocalBoxes();
    QCoro::Task<void> loadLocalArchivedBoxes();
    // Completes when the merge this request belongs to has ended.
    QCoro::Task<void> fetchBoxes(bool showSyncMessage = false);
    QCoro::Task<void> syncArchivedBoxes();
    QCoro::Task<void> fetchArchivedBoxes();
    QCoro::Task<void> setFirstSyncCompleted();

    bool isMerging() const { return _merging; }

    // Drops the banner hides still to come and says whether there were any.
    // A list that goes hides its banner itself: a hide it left behind would
    // remove a banner that a later pass shows.
    bool cancelDelayedHides();

Q_SIGNALS:
    void mergeEnded();

private:
    QCoro::Task<void> merge(bool showSyncMessage);
    // True when the cards were stored.
    QCoro::Task<bool> syncBoxCards(QString boxUgid, QString title);
    // Notes a deck whose cards could not be stored.
    QCoro::Task<void> syncChangedDeck(const Json &changed, QSet<QString> &cardsMissing);
    bool mounted() const { return !_state.isNull(); }
    bool syncing() const { return mounted() && _state->isSyncing; }
    void hideBannerLater(qint64 ms);

    QPointer<DeckListState> _state;
    Seams _seams;
    BoxOrderService _order;
    bool _merging = false;
    bool _followUp = false;
    bool _followUpShowsMessages = false;
    quint64 _runsStarted = 0;
    quint64 _runsEnded = 0;
    // Shared with the timers, which may fire after the handlers have gone.
    std::shared_ptr<QSet<quint64>> _delayedHides = std::make_shared<QSet<quint64>>();
};

}  // namespace quillory
