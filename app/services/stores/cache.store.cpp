/*
 * Stores the app version and the per-language library categories by replacement: each save hands
 * writeInTransaction one callback that deletes the old rows and inserts the new. Reads go straight
 * to the database, and category subjects travel as JSON text in one column.
 */
#include "services/stores/cache.store.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "services/stores/store_support.h"

namespace quillory {

using nlohmann::ordered_json;
using sqlite::Connection;
using sqlite::Statement;
using namespace store_detail;

// Clearing the table first keeps it to a single row, which is why getAppVersion can read with
// LIMIT 1 and no ordering.
QCoro::Task<void> CacheStore::saveAppVersion(QString version) {
    co_await _db.ensureAppVersionTableExists();
    const QString now = nowText(_db.clock());
    co_await writeInTransaction(_db, [&](Connection &db) {
        db.execute("DELETE FROM app_version");
        db.execute("INSERT INTO app_version (version, last_update) VALUES (?, ?)", {version, now});
    });
}

QCoro::Task<std::optional<QString>> CacheStore::getAppVersion() {
    co_await _db.ensureAppVersionTableExists();
    auto db = co_await _db.database();
    const QVariant version = db->scalar("SELECT version FROM app_version LIMIT 1");
    // Covers both an empty table and a NULL version, as scalar gives an invalid QVariant for
    // either.
    if (!version.isValid()) co_return std::nullopt;
    co_return version.toString();
}

QCoro::Task<void> CacheStore::saveLibraryCategories(QString languageCode, ordered_json categories) {
    if (!categories.is_object() && !categories.is_null())
        throw std::invalid_argument("library categories must be a JSON object");
    QList<QVariantList> rows;
    const QString now = nowText(_db.clock());
    // Rows are built before the transaction, so a value that fails to serialize throws before
    // anything is deleted. For "en", {"Science": ["Physics"]} becomes one row with category
    // Science and subjects ["Physics"]. JSON null yields no rows, which just clears the language.
    if (categories.is_object()) {
        for (auto it = categories.begin(); it != categories.end(); ++it)
            rows.append(
                {languageCode, QString::fromStdString(it.key()), QString::fromStdString(it.value().dump()), now});
    }
    co_await writeInTransaction(_db, [&](Connection &db) {
        db.execute("DELETE FROM library_categories WHERE language_code = ?", {languageCode});
        insertRows(db, "INSERT", "library_categories",
                   {QStringLiteral("language_code"), QStringLiteral("category_name"), QStringLiteral("subjects"),
                    QStringLiteral("last_update")},
                   rows);
    });
}

// Gives an empty object when the language has no rows. Ordering by id matters because ordered_json
// keeps keys as inserted.
QCoro::Task<ordered_json> CacheStore::getLibraryCategories(QString languageCode) {
    auto db = co_await _db.database();
    Statement st =
        db->prepare("SELECT category_name, subjects FROM library_categories WHERE language_code = ? ORDER BY id");
    st.bind(1, languageCode);
    ordered_json categories = ordered_json::object();
    while (st.step()) {
        // Parsing without exceptions marks bad text as discarded, so malformed JSON and non-lists
        // end in the same DatabaseException. One such row fails the whole read instead of giving a
        // partial result.
        ordered_json subjects = ordered_json::parse(st.columnText(1).toStdString(), nullptr, false);
        if (subjects.is_discarded() || !subjects.is_array())
            throw DatabaseException(sqlite::kError, QStringLiteral("subjects of a library category are not a list"));
        categories[st.columnText(0).toStdString()] = std::move(subjects);
    }
    co_return categories;
}

}  // namespace quillory
