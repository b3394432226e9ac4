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
    // Inside another transaction it runs in a savepoint, so its own failure
    // undoes only its own writes.
    template <class F>
    auto transaction(F &&work) {
        std::lock_guard lock(_mutex);
        const bool nested = _depth > 0;
        exec(nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
        ++_depth;
        // Rolls back when `work` throws.
        struct Undo {
            Store &store;
            bool nested;
            bool armed = true;
            ~Undo() {
                if (armed) store.rollback(nested);
            }
        } undo{*this, nested};
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            undo.armed = false;
            commit(nested);
        } else {
            auto result = work();
            undo.armed = false;
            commit(nested);
            return result;
        }
    }

private:
    void migrate();
    void commit(bool nested);
    void rollback(bool nested) noexcept;

    sqlite3 *_db = nullptr;
    std::recursive_mutex _mutex;
    int _depth = 0;  // open transactions of the thread holding the lock
};

}  // namespace qserver
