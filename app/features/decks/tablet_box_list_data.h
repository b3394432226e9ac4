#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/decks/box_order.service.h"
#include "features/decks/deck_removal.service.h"
#include "models/folder.model.h"
#include "services/stores/deck.store.h"

namespace quillory {

class ApiClient;
class ConnectionProvider;
class FolderService;
class DatabaseService;

// What the wide deck list panel holds and does, without its views: the deck
// list with its order and categories, the archive, the folders, the picked
// category and folder, and every deck and folder action. Writes only from
// server replies; emits changed() after each change of what is shown.
class TabletBoxListData : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char *kArchive = "Archive";
    static constexpr const char *kAll = "All";

    struct Seams {
        DeckStore db;
        BoxOrderService order;
        // The deck list is asked of it.
        ApiClient &api;
        ConnectionProvider &connection;
        // Shared with the folder requests in flight, which may outlive the panel.
        std::shared_ptr<FolderService> folders;
        // Held by every task in flight: the store they write to outlives
        // the panel and its context until they end.
        std::shared_ptr<DatabaseService> store;
    };

    explicit TabletBoxListData(Seams seams, QObject *parent = nullptr);

    const Json &boxes() const { return _boxes; }
    const Json &archivedBoxes() const { return _archivedBoxes; }
    const QStringList &categories() const { return _categories; }
    const QList<Folder> &folders() const { return _folders; }
    bool isLoading() const { return _isLoading; }
    const QString &selectedCategory() const { return _selectedCategory; }
    const std::optional<QString> &selectedFolderUgid() const { return _selectedFolderUgid; }

    // The decks the list shows in the picked category and folder.
    Json visibleBoxes() const;
    bool isArchiveShown() const { return _selectedCategory == QLatin1String(kArchive); }
    // Only "All" without a folder can be reordered by drag.
    bool canReorder() const { return _selectedCategory == QLatin1String(kAll) && !_selectedFolderUgid; }

    // Fetches never overlap: a call during one joins a single follow-up
    // fetch and completes when that has ended.
    QCoro::Task<void> fetchBoxes();
    QCoro::Task<void> fetchArchivedBoxes();
    QCoro::Task<void> loadFolders();

    // A deck read again elsewhere (the deck screen's refresh after a test or
    // a study): its tile shows the same figures without another fetch.
    void updateBox(const Json &deck);
    void pickCategory(const QString &category);
    void pickFolder(std::optional<QString> folderUgid);
    // `newIndex` is the slot the deck lands before, counted before the move.
    void reorder(int oldIndex, int newIndex);

    // Server first; throws the request's failure. The local delete cannot
    // fail it once the server accepted.
    QCoro::Task<void> deleteBox(QString boxUgid);
    // True when the deck came back; a failure is the request's own toast.
    QCoro::Task<bool> unarchive(QString boxUgid);
    // True when the deck moved (the lists are reloaded first).
    QCoro::Task<bool> moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid);
    QCoro::Task<std::optional<Folder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    QCoro::Task<bool> deleteFolder(QString folderUgid);

    DeckRemovalService &removal() { return _removal; }
    static double progressOf(const Json &deck);

Q_SIGNALS:
    void changed();
    void fetchEnded();

private:
    QCoro::Task<void> fetchOnce();
    QCoro::Task<Json> localBoxes();

    Seams _seams;
    DeckRemovalService _removal;
    Json _boxes = Json::array();
    Json _archivedBoxes = Json::array();
    QStringList _categories{QString::fromLatin1(kArchive), QString::fromLatin1(kAll)};
    QList<Folder> _folders;
    bool _isLoading = true;
    QString _selectedCategory = QString::fromLatin1(kAll);
    std::optional<QString> _selectedFolderUgid;
    bool _fetching = false;
    bool _followUp = false;
    quint64 _runsStarted = 0;
    quint64 _runsEnded = 0;
};

}  // namespace quillory
