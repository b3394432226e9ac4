#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;

namespace qserver {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

std::string asText(const Value &value);  // "" for null
std::int64_t asInt(const Value &value);  // 0 for null
bool isNull(const Value &value);

// The service's own SQLite file. Opening it applies the schema migrations in
// order; all statements take parameters, never spliced text. One connection,
// serialised by a lock, so a transaction sees no other thread's writes.
class Store {
public:
    explicit Store(const std::filesystem::path &file);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    int schemaVersion();
    static int latestSchemaVersion();

    void exec(const std::string &sql, const std::vector<Value> &params = {});
    std::vector<Row> query(const std::string &sql, const std::vector<Value> &params = {});
    std::optional<Row> queryOne(const std::string &sql, const std::vector<Value> &params = {});
    // Rows changed by the last statement of this connection.
    std::int64_t changes();

    // Runs `work` inside BEGIN IMMEDIATE … COMMIT; rolls back when it throws.
    template <class F>
    auto transaction(F &&work) {
        std::lock_guard lock(_mutex);
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                exec("COMMIT");
            } else {
                auto result = work();
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
    }

private:
    void migrate();

    sqlite3 *_db = nullptr;
    std::recursive_mutex _mutex;
};

}  // namespace qserver
