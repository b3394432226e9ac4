/*
 * Feeds the deck list's state, first from the local store and then from the server. initializeData
 * shows the local rows and starts fetchBoxes in the background; fetchBoxes lets one merge run at a
 * time, and merge deletes dropped decks, downloads the cards of changed ones, saves the rows and
 * refreshes the state. The state can vanish at any co_await, so it is checked again after
 * suspensions, while each coroutine's `self` keeps the handlers alive until it ends.
 * checkIfFirstSync has to run before initializeData, which reads the flag it sets.
 */
#include "features/decks/data_handlers.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QSet>
#include <utility>

#include "features/decks/box_sync.service.h"
#include "features/decks/deck_requests.h"
#include "features/decks/sync_banner.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "services/preferences.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Falls back to English when no locale has been set, so the pointer is filled before it is
// dereferenced.
const DecksTexts &texts() {
    if (!DecksTexts::current()) DecksTexts::setCurrentLocale(QStringLiteral("en"));
    return *DecksTexts::current();
}

// Drops the stored count to fit the Task<void> that atMostAtOnce expects; downloadCards has
// already logged a failure.
QCoro::Task<void> fetchCardsOf(DeckStore &db, QString boxUgid) {
    co_await deck_sync::downloadCards(db, std::move(boxUgid));
}

}  // namespace

// `_order` is built from `_seams`, not from the moved-from parameter, which relies on `_seams`
// being declared before it.
DataHandlers::DataHandlers(DeckListState *state, Seams seams)
    : _state(state), _seams(std::move(seams)), _order(_seams.preferences) {}

QCoro::Task<void> DataHandlers::checkIfFirstSync() {
    if (mounted()) _state->isFirstSync = !_seams.preferences.getBool(QString::fromLatin1(kHasSyncedBefore));
    co_return;
}

QCoro::Task<void> DataHandlers::initializeData() {
    auto self = shared_from_this();
    co_await loadLocalBoxes();
    co_await loadLocalArchivedBoxes();
    const bool firstSync = mounted() && _state->isFirstSync;
    // Detached, so the caller gets control back with the local decks shown, however long the
    // server takes.
    detach(fetchBoxes(firstSync), this, "Decks: list merge");
}

QCoro::Task<void> DataHandlers::loadLocalBoxes() {
    auto self = shared_from_this();
    // On a failure the state stays as it was, `isLoading` included; the merge clears that flag
    // later.
    try {
        const Json rows = co_await _seams.db.getBoxes();
        if (!mounted()) co_return;
        const Json valid = deck::validOnly(rows);
        _state->categories = deck::categoriesOf(valid);
        _state->boxes = _order.arrange(valid);
        _state->isLoading = false;
        _state->rebuild();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] local load failed:" << e.what();
    }
}

QCoro::Task<void> DataHandlers::loadLocalArchivedBoxes() {
    auto self = shared_from_this();
    const Json rows = co_await _seams.db.getArchivedBoxes();
    if (mounted()) _state->archivedBoxes = rows;
}

QCoro::Task<void> DataHandlers::fetchBoxes(bool showSyncMessage) {
    auto self = shared_from_this();
    if (_merging) {
        // Joins the merge that starts when the running one ends.
        _followUp = true;
        _followUpShowsMessages = _followUpShowsMessages || showSyncMessage;
        // Waits for the next run, not the running one, which may have read the server's list
        // before this request came. During run 1 `_runsStarted` is 1, so the target is 2: the
        // signal after run 1 finds `_runsEnded` at 1 and the loop waits again. Further requests
        // during run 1 get the same target and share run 2.
        const quint64 target = _runsStarted + 1;
        while (_runsEnded < target) co_await qCoro(this, &DataHandlers::mergeEnded);
        co_return;
    }
    _merging = true;
    bool messages = showSyncMessage;
    for (;;) {
        ++_runsStarted;
        co_await merge(messages);
        // Raised before the signal, because the waiting requests compare this count when it wakes
        // them.
        ++_runsEnded;
        const bool again = _followUp;
        messages = _followUpShowsMessages;
        // Taken over and cleared before the signal goes out; clearing later would lose a request
        // made by whoever the signal wakes.
        _followUp = _followUpShowsMessages = false;
        // Stays true when another run follows, so a request arriving between the runs cannot start
        // a second loop beside this one.
        if (!again) _merging = false;
        Q_EMIT mergeEnded();
        if (!again) break;
    }
}

QCoro::Task<bool> DataHandlers::syncBoxCards(QString boxUgid, QString title) {
    auto self = shared_from_this();
    const std::optional<qint64> stored = co_await deck_sync::downloadCards(_seams.db, boxUgid);
    // Zero cards still count as stored; only the banner is skipped. With several downloads at
    // once, `syncedCardsCount` holds the number of the deck that finished last.
    if (stored && syncing()) {
        _state->syncedCardsCount = *stored;
        if (*stored > 0) _seams.banner.update(texts().homeSyncingCards(title, 0, int(*stored)));
    }
    co_return stored.has_value();
}

// Both references point into merge's frame, which waits for all downloads before it goes on.
QCoro::Task<void> DataHandlers::syncChangedDeck(const Json &changed, QSet<QString> &cardsMissing) {
    auto self = shared_from_this();
    const QString id = deck::boxUgid(changed);
    const bool stored = co_await syncBoxCards(id, deck::text(changed, "box_title"));
    if (!stored) cardsMissing.insert(id);
}

QCoro::Task<void> DataHandlers::merge(bool showSyncMessage) {
    auto self = shared_from_this();
    // Gone with its screen: the services behind the seams may be gone too.
    if (!mounted()) co_return;
    const DecksTexts &l = texts();
    // Read once, because setFirstSyncCompleted clears the flag and the state may be gone by the
    // time it is needed again.
    const bool firstSync = _state->isFirstSync;
    bool failed = false;
    QString failure;
    try {
        const bool online = _seams.connection.isOnline();
        // Offline, the local rows are shown first, and the server is still asked; if that throws,
        // the handler below ends the loading state.
        if (!online) co_await loadLocalBoxes();
        if (showSyncMessage && firstSync && mounted()) {
            _state->isSyncing = true;
            _seams.banner.show(l.syncFirstTime());
        }
        const Json serverDecks = co_await deck_requests::deckList(_seams.api);
        // The last point where a vanished list stops the merge; from here on the database writes
        // go through without it.
        if (!mounted()) co_return;

        const Json localRows = co_await _seams.db.getBoxes();
        // `localRows` still contains the removed decks, but their stamps are never looked up,
        // since the server does not list those ids.
        co_await deck_sync::removeDecksGoneFromServer(_seams.db, serverDecks, localRows);

        // Changed: no local row, or another stamp. Decks the validity rule
        // drops count too.
        const QHash<QString, Json> stamps = deck_sync::localStamps(localRows);
        Json changed = Json::array();
        for (const Json &d : serverDecks) {
            const auto it = stamps.constFind(deck::boxUgid(d));
            const Json stamp = d.is_object() ? d.value("last_update", Json()) : Json();
            // Compares JSON values, not texts: a stored "5" and a received 5 count as different,
            // while a stamp missing on both sides is null twice and equal.
            if (it == stamps.constEnd() || *it != stamp) changed.push_back(d);
        }
        const int count = int(changed.size());
        if (mounted()) _state->boxesToSyncCount = count;
        if (syncing() && count > 0) _seams.banner.update(l.syncPreparingBoxes(count));

        QSet<QString> cardsMissing;
        if (count > 0) {
            if (syncing()) _seams.banner.update(QStringLiteral("Syncing %1 boxes...").arg(count));
            // Named, not a temporary: g++ 12 destroys temporaries of a
            // co_await expression twice.
            const std::function<QCoro::Task<void>(int)> download = [self, &changed, &cardsMissing](int i) {
                return self->syncChangedDeck(changed[i], cardsMissing);
            };
            // Awaited in this scope because `download` refers to `changed` and `cardsMissing`.
            co_await deck_sync::atMostAtOnce(deck_sync::kMaxCardDownloads, count, download);
        }

        const Json valid = deck::validOnly(serverDecks);
        const QStringList categories = deck::categoriesOf(valid);
        // Saved after the cards: if the program stops in between, the old stamps remain and the
        // cards are fetched again. The other way round, new stamps would hide the missing cards.
        co_await _seams.db.saveBoxes(deck_sync::withStampsKept(valid, cardsMissing, stamps));
        const Json ordered = _order.arrange(valid);

        if (mounted()) {
            _state->boxes = ordered;
            _state->categories = categories;
            _state->isLoading = false;
            _state->rebuild();
            // Runs before the completion message so that the banner covers the archived decks too.
            // It catches its own errors, so they do not fail the merge.
            if (firstSync || showSyncMessage) co_await syncArchivedBoxes();
        }
        // `isSyncing` is set only for a first sync with messages, so a pass ends with either the
        // banner or the notification below, not both.
        if (syncing()) {
            _seams.banner.update(l.syncCompleted(), SyncBanner::Icon::CheckCircle);
            hideBannerLater(kCompletedBannerMs);
            _state->isSyncing = false;
            _state->rebuild();
        } else if (count > 0 && !firstSync && showSyncMessage && online && _seams.notify) {
            _seams.notify(l.syncUpdatedBoxes(count, count == 1 ? l.syncBoxLabel() : l.syncBoxesLabel()));
        }
        // Reached only when nothing threw, so a failed first sync counts as first again next time.
        // Single decks without cards do not prevent it; their old stamps bring them back.
        if (firstSync) co_await setFirstSyncCompleted();
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!failed) co_return;
    qDebug().noquote() << "[Boxes] merge failed:" << failure;
    if (!mounted()) co_return;
    // Read before the flag is cleared, or the error banner would never be shown.
    const bool bannerShown = _state->isSyncing;
    _state->isLoading = false;
    _state->isSyncing = false;
    _state->rebuild();
    if (bannerShown) {
        _seams.banner.update(l.syncError());
        hideBannerLater(kErrorBannerMs);
    }
}

QCoro::Task<void> DataHandlers::syncArchivedBoxes() {
    auto self = shared_from_this();
    try {
        if (syncing()) _seams.banner.update(texts().syncArchivedBoxes());
        const Json reply = co_await deck_requests::archivedReply();
        const auto data = reply.find("data");
        // A reply without "data" leaves the stored archive untouched, while one whose "data" is no
        // list throws and is logged below.
        if (data == reply.end() || !mounted()) co_return;
        if (!data->is_array()) throw ApiException(QString::fromLatin1(api_messages::kInvalidResponse));
        const Json archived = *data;
        co_await _seams.db.replaceArchivedBoxes(archived);
        // Cards of archived decks are downloaded only on the first sync; later passes replace just
        // the rows.
        if (mounted() && _state->isFirstSync && !archived.empty()) {
            const int n = int(archived.size());
            if (syncing()) _seams.banner.update(QStringLiteral("Syncing %1 archived boxes...").arg(n));
            DeckStore &db = _seams.db;
            const std::function<QCoro::Task<void>(int)> download = [&db, &archived](int i) {
                return fetchCardsOf(db, deck::boxUgid(archived[i]));
            };
            co_await deck_sync::atMostAtOnce(deck_sync::kMaxCardDownloads, n, download);
        }
        if (mounted()) {
            _state->archivedBoxes = archived;
            _state->rebuild();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] archived sync failed:" << e.what();
    }
}

QCoro::Task<void> DataHandlers::fetchArchivedBoxes() {
    auto self = shared_from_this();
    try {
        const Json rows = co_await _seams.db.getArchivedBoxes();
        if (!mounted()) co_return;
        _state->archivedBoxes = rows;
        _state->rebuild();
        // Offline, the local rows shown above are the result. Online, they are replaced once the
        // server's list has been stored, and a reply without a list leaves them in place.
        if (!_seams.connection.isOnline()) co_return;
        const Json reply = co_await deck_requests::archivedReply();
        const auto data = reply.find("data");
        if (data == reply.end() || !data->is_array() || !mounted()) co_return;
        const Json archived = *data;
        co_await _seams.db.replaceArchivedBoxes(archived);
        if (!mounted()) co_return;
        _state->archivedBoxes = archived;
        _state->rebuild();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] archived load failed:" << e.what();
    }
}

QCoro::Task<void> DataHandlers::setFirstSyncCompleted() {
    // Written even when the list has gone, so that the finished first sync is remembered.
    _seams.preferences.setBool(QString::fromLatin1(kHasSyncedBefore), true);
    if (mounted()) _state->isFirstSync = false;
    co_return;
}

void DataHandlers::hideBannerLater(qint64 ms) {
    // Whatever banner is shown then goes, whoever showed it.
    SyncBanner *banner = &_seams.banner;
    const auto pending = _delayedHides;
    // The callback needs its own timer id, which is known only after callLater returns, so both
    // share this holder. It captures no `this`, as it may run after the handlers have gone.
    const auto id = std::make_shared<Clock::TimerId>(0);
    *id = _seams.clock.callLater(ms, [banner, pending, id] {
        pending->remove(*id);
        banner->hide();
    });
    pending->insert(*id);
}

bool DataHandlers::cancelDelayedHides() {
    // The set is emptied in place, since callbacks share it, and the copy says what to cancel.
    // Timers that have fired removed their ids themselves, so the result tells only of hides still
    // to come.
    const QSet<quint64> pending = std::exchange(*_delayedHides, {});
    for (const quint64 id : pending) _seams.clock.cancel(id);
    return !pending.isEmpty();
}

}  // namespace quillory
