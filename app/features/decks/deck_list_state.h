#pragma once

#include <QObject>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace quillory {

// What the phone deck list shows; the data handlers write it and call
// rebuild(), the list view redraws on changed().
class DeckListState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit DeckListState(QObject *parent = nullptr) : QObject(parent) {}

    Json boxes = Json::array();          // valid decks in the list's order
    Json archivedBoxes = Json::array();  // as the server sent them
    QStringList categories;              // "Archive", "All", then subjects
    bool isLoading = true;
    bool isFirstSync = false;
    bool isSyncing = false;  // this list drives the sync banner
    int boxesToSyncCount = 0;
    qint64 syncedCardsCount = 0;

    void rebuild() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
