#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace quillory {

class DatabaseService;

// Small caches kept across logouts: the last seen app version and the deck
// library's categories per language.
class CacheStore {
public:
    explicit CacheStore(DatabaseService &db) : _db(db) {}

    QCoro::Task<void> saveAppVersion(QString version);
    QCoro::Task<std::optional<QString>> getAppVersion();
    // `categories`: JSON object from category name to a list of subject names,
    // written in its order.
    QCoro::Task<void> saveLibraryCategories(QString languageCode, nlohmann::ordered_json categories);
    QCoro::Task<nlohmann::ordered_json> getLibraryCategories(QString languageCode);

private:
    DatabaseService &_db;
};

}  // namespace quillory
