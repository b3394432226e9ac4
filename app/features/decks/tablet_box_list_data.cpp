/*
 * Holds the decks, archived decks, folders and filters of the tablet panel and emits changed()
 * when what it shows may differ. Deck reads go through fetchBoxes(), which lets one run work at a
 * time and merges requests made meanwhile into a follow-up run. A run stores the server's list
 * locally, or reads the local rows when offline or after an error, then sorts and publishes it.
 * Folder changes go to the folder service and reload the affected lists. As the panel may be
 * deleted during a wait, coroutines hold a QPointer to it and check it before using members again.
 */
#include "features/decks/tablet_box_list_data.h"

#include <QDebug>
#include <QPointer>

#include "features/decks/box_sync.service.h"
#include "features/decks/deck_requests.h"
#include "features/decks/folder.service.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "utils/async.h"

namespace quillory {

namespace {

void logError(const char *what, const std::exception &e) {
    qDebug().noquote() << QStringLiteral("[TabletBoxListPanel] ") + QLatin1String(what) + QLatin1String(": ") +
                              QString::fromUtf8(e.what());
}

}  // namespace

// _removal is built from _seams.db after the parameter was moved away, so _seams must be declared
// before _removal in the class.
TabletBoxListData::TabletBoxListData(Seams seams, QObject *parent)
    : QObject(parent), _seams(std::move(seams)), _removal(_seams.db) {}

TabletBoxListData::Json TabletBoxListData::visibleBoxes() const {
    // The archive is returned unfiltered; the chosen folder applies only to the other categories,
    // where a deck must pass both the folder and the category test.
    if (isArchiveShown()) return _archivedBoxes;
    Json shown = Json::array();
    for (const Json &d : _boxes) {
        if (_selectedFolderUgid && deck::text(d, "folder_ugid") != *_selectedFolderUgid) continue;
        if (_selectedCategory != QLatin1String(kAll) && deck::text(d, "box_theme") != _selectedCategory) continue;
        shown.push_back(d);
    }
    return shown;
}

QCoro::Task<void> TabletBoxListData::fetchBoxes() {
    QPointer<TabletBoxListData> self = this;
    if (_fetching) {
        _followUp = true;
        // A caller that arrives during a run must not be content with that run, which may have
        // read the server before the caller's change. With run 1 going, _runsStarted is 1 and the
        // target 2; a third caller gets the same target, so run 2 serves both.
        const quint64 target = _runsStarted + 1;
        // Not qCoro: its wait never ends when the list goes first.
        while (self && _runsEnded < target)
            co_await waitForSignal(this, &TabletBoxListData::fetchEnded, nullptr, std::chrono::milliseconds(-1));
        co_return;
    }
    _fetching = true;
    for (;;) {
        ++_runsStarted;
        co_await fetchOnce();
        if (!self) co_return;
        ++_runsEnded;
        // The flags are settled before fetchEnded() is emitted. With a follow-up due, _fetching
        // stays true, so a slot that asks again joins the queue; otherwise it is already false and
        // the slot can start a run of its own.
        const bool again = _followUp;
        _followUp = false;
        if (!again) _fetching = false;
        Q_EMIT fetchEnded();
        if (!again) break;
    }
}

QCoro::Task<TabletBoxListData::Json> TabletBoxListData::localBoxes() {
    DeckStore db = _seams.db;
    // The shared pointer keeps the database open while the read is awaited, even if the panel and
    // its seams go.
    const std::shared_ptr<DatabaseService> store = _seams.store;
    try {
        co_return co_await db.getBoxes();
    } catch (const std::exception &e) {
        logError("Error reading local boxes", e);
    }
    co_return Json::array();
}

QCoro::Task<void> TabletBoxListData::fetchOnce() {
    QPointer<TabletBoxListData> self = this;
    DeckStore db = _seams.db;  // kept in this frame: the list may go meanwhile
    const std::shared_ptr<DatabaseService> store = _seams.store;
    // The loading state appears only when there are no decks to show; a refresh leaves the present
    // ones on screen.
    if (_boxes.empty() && !_isLoading) {
        _isLoading = true;
        Q_EMIT changed();
    }
    bool failed = false;
    // Starts from the decks on show, so a reply without `data` keeps them and merely sorts them
    // again.
    Json boxes = _boxes;
    QStringList categories;
    try {
        if (_seams.connection.isOnline()) {
            const Json reply = co_await deck_requests::deckListReply(_seams.api);
            if (!self) co_return;
            const auto data = reply.is_object() ? reply.find("data") : reply.end();
            if (reply.is_object() && data != reply.end()) {
                if (!data->is_array()) throw ApiException(QString::fromLatin1(api_messages::kInvalidResponse));
                const Json serverList = *data;
                // Only valid decks are shown and stored, but the removal below gets the unfiltered
                // serverList, so that a deck the server still lists in a bad form is not taken for
                // one it dropped.
                boxes = deck::validOnly(serverList);
                // The list brings no cards: a changed deck keeps its stored
                // stamp, or the next sync would skip its cards.
                const Json storedRows = co_await db.getBoxes();
                co_await db.saveBoxes(deck_sync::withoutCardsKeepingStamps(boxes, storedRows));
                // Only a good list may drop local decks the server no longer has.
                const Json localRows = co_await db.getBoxes();
                co_await deck_sync::removeDecksGoneFromServer(db, serverList, localRows);
            }
        } else {
            boxes = co_await db.getBoxes();
        }
        if (!self) co_return;
        // The order the user saved wins; without one the newest decks come first.
        const QStringList order = _seams.order.getOrder();
        if (!order.isEmpty())
            boxes = BoxOrderService::applyOrder(boxes, order);
        else
            deck::sortByTimeCreatedDescending(boxes);
        categories = deck::categoriesOf(boxes);
    } catch (const std::exception &e) {
        logError("Error fetching boxes", e);
        // The local read has to be awaited and a handler cannot do that, so the handler only
        // leaves this mark.
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // The local rows, newest first; a failing read leaves an empty list.
        boxes = co_await localBoxes();
        if (!self) co_return;
    } else {
        // After a failure the previous categories stay, although the decks themselves are replaced
        // by the local rows.
        _categories = categories;
    }
    _boxes = boxes;
    _isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> TabletBoxListData::fetchArchivedBoxes() {
    QPointer<TabletBoxListData> self = this;
    DeckStore db = _seams.db;
    const std::shared_ptr<DatabaseService> store = _seams.store;
    std::optional<Json> fromServer;
    // Being offline takes the same path as a failed request: the local archive is shown. An online
    // reply without `data` counts as neither, and the list already held stays.
    bool failed = !_seams.connection.isOnline();
    if (!failed) {
        try {
            const Json reply = co_await deck_requests::archivedReply();
            if (reply.is_object() && reply.contains("data")) fromServer = reply["data"];
        } catch (const std::exception &e) {
            logError("Error fetching archived boxes", e);
            failed = true;
        }
    }
    if (!self) co_return;
    if (failed) {
        const Json local = co_await db.getArchivedBoxes();
        if (!self) co_return;
        _archivedBoxes = local;
    } else if (fromServer) {
        _archivedBoxes = *fromServer;
    }
    Q_EMIT changed();
}

QCoro::Task<void> TabletBoxListData::loadFolders() {
    QPointer<TabletBoxListData> self = this;
    try {
        const std::shared_ptr<FolderService> service = _seams.folders;
        const std::shared_ptr<DatabaseService> store = _seams.store;
        QList<Folder> folders = co_await service->getFolders();
        if (!self) co_return;
        _folders = std::move(folders);
        Q_EMIT changed();
    } catch (const std::exception &e) {
        logError("Error loading folders", e);
    }
}

void TabletBoxListData::pickCategory(const QString &category) {
    _selectedCategory = category;
    // Emitted before the archive is fetched, so the panel switches at once to the archived decks
    // it already holds and is redrawn when the fetch ends.
    Q_EMIT changed();
    if (isArchiveShown()) detach(fetchArchivedBoxes(), this, "Decks panel: archive");
}

void TabletBoxListData::updateBox(const Json &deck) {
    if (!deck.is_object()) return;
    const QString id = deck::boxUgid(deck);
    if (id.isEmpty()) return;
    for (Json &d : _boxes) {
        if (deck::boxUgid(d) != id) continue;
        // An identical deck causes no redraw. A deck that is not in the list is ignored, not
        // added.
        if (d == deck) return;
        d = deck;
        Q_EMIT changed();
        return;
    }
}

void TabletBoxListData::pickFolder(std::optional<QString> folderUgid) {
    _selectedFolderUgid = std::move(folderUgid);
    Q_EMIT changed();
}

void TabletBoxListData::reorder(int oldIndex, int newIndex) {
    const int count = int(_boxes.size());
    // Both indexes count in the full _boxes, not in the filtered list. newIndex is a gap between
    // decks, so it may equal count, which means behind the last one.
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) return;
    // Removing the deck shifts the later gaps down by one. Moving A in A B C D from 0 to gap 3
    // gives newIndex 2: after the erase B C D remain, and the insert yields B C A D. From 0 to gap
    // 1 becomes 0 and changes nothing.
    if (oldIndex < newIndex) --newIndex;
    if (oldIndex == newIndex) return;
    Json moved = _boxes[size_t(oldIndex)];
    _boxes.erase(_boxes.begin() + oldIndex);
    _boxes.insert(_boxes.begin() + newIndex, moved);
    QStringList ids;
    for (const Json &d : _boxes) ids << deck::boxUgid(d);
    _seams.order.saveOrder(ids);
    Q_EMIT changed();
}

QCoro::Task<void> TabletBoxListData::deleteBox(QString boxUgid) {
    // Unlike the folder actions below, a failed request is not turned into a result here but
    // reaches the caller. The list on show is not changed either; the deck leaves it with a later
    // fetch.
    co_await _removal.deleteBox(boxUgid);
}

QCoro::Task<bool> TabletBoxListData::unarchive(QString boxUgid) {
    QPointer<TabletBoxListData> self = this;
    try {
        co_await _removal.unarchiveBox(boxUgid);
    } catch (const std::exception &e) {
        logError("Error unarchiving box", e);
        co_return false;
    }
    // The server has already restored the deck, so the answer is true even when the panel is gone
    // and nothing is left to reload.
    if (!self) co_return true;
    // Both reloads run detached: the caller gets its result without waiting for them, and the
    // lists change later.
    detach(fetchBoxes(), this, "Decks panel: list");
    detach(fetchArchivedBoxes(), this, "Decks panel: archive");
    co_return true;
}

QCoro::Task<bool> TabletBoxListData::moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid) {
    QPointer<TabletBoxListData> self = this;
    const std::shared_ptr<FolderService> service = _seams.folders;
    const std::shared_ptr<DatabaseService> store = _seams.store;
    try {
        const bool moved = co_await service->moveBoxToFolder(boxUgid, folderUgid);
        if (!moved || !self) co_return moved;
        // The move alters a deck's folder_ugid and may alter the folders' boxes_count, so both
        // lists are read again before true is returned.
        co_await fetchBoxes();
        if (self) co_await loadFolders();
        co_return true;
    } catch (const std::exception &e) {
        logError("Error moving box to folder", e);
    }
    co_return false;
}

QCoro::Task<std::optional<Folder>> TabletBoxListData::createFolder(QString name, QString color) {
    QPointer<TabletBoxListData> self = this;
    const std::shared_ptr<FolderService> service = _seams.folders;
    const std::shared_ptr<DatabaseService> store = _seams.store;
    try {
        const std::optional<Folder> made = co_await service->createFolder(name, color);
        // loadFolders() logs its own std::exception, so a failing reload does not hide the folder
        // that was made.
        if (made && self) co_await loadFolders();
        co_return made;
    } catch (const std::exception &e) {
        logError("Error creating folder", e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TabletBoxListData::updateFolder(QString folderUgid, QString name, QString color) {
    QPointer<TabletBoxListData> self = this;
    const std::shared_ptr<FolderService> service = _seams.folders;
    const std::shared_ptr<DatabaseService> store = _seams.store;
    try {
        const bool ok = co_await service->updateFolder(folderUgid, name, color);
        if (ok && self) co_await loadFolders();
        co_return ok;
    } catch (const std::exception &e) {
        logError("Error updating folder", e);
    }
    co_return false;
}

QCoro::Task<bool> TabletBoxListData::deleteFolder(QString folderUgid) {
    QPointer<TabletBoxListData> self = this;
    const std::shared_ptr<FolderService> service = _seams.folders;
    const std::shared_ptr<DatabaseService> store = _seams.store;
    try {
        const bool ok = co_await service->deleteFolder(folderUgid);
        if (ok && self) {
            // A filter on the deleted folder would leave the panel empty once its decks have left
            // it, so the filter is dropped before the reloads.
            if (_selectedFolderUgid == folderUgid) pickFolder(std::nullopt);
            co_await loadFolders();
            // The decks are read again because those of the deleted folder no longer belong to it;
            // the panel may have gone while the folders loaded, hence the new check.
            if (self) co_await fetchBoxes();
        }
        co_return ok;
    } catch (const std::exception &e) {
        logError("Error deleting folder", e);
    }
    co_return false;
}

double TabletBoxListData::progressOf(const Json &deck) {
    return deck::listProgress(deck);
}

}  // namespace quillory
