#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// Cached and sent todo JSON keeps its member order.
using Json = nlohmann::ordered_json;

// What `TodoItem::copyWith` replaces; a clear flag wins over a value.
struct TodoItemChanges {
    std::optional<QString> title{};
    std::optional<QString> notes{};
    std::optional<bool> isCompleted{};
    std::optional<qint64> completedAtMs{};
    std::optional<QString> dueDate{};
    std::optional<int> priority{};
    std::optional<qint64> sortOrder{};
    std::optional<qint64> clientUpdatedAtMs{};
    std::optional<QString> listUgid{};
    std::optional<QString> labelUgid{};
    std::optional<bool> isSkipped{};
    std::optional<QString> seriesUgid{};
    std::optional<QString> seriesRule{};
    std::optional<QString> seriesUntil{};
    std::optional<bool> dirty{};
    bool clearNotes = false;
    bool clearCompletedAt = false;
    bool clearDueDate = false;
    bool clearList = false;
    bool clearLabel = false;
};

// One todo. One reader for the cache and the server; `toWire` cleans and
// bounds what is sent, the cache keeps values as held.
struct TodoItem {
    static constexpr int kTitleCap = 500;
    static constexpr int kNotesCap = 5000;
    static constexpr qint64 kMaxSortOrder = 1'000'000;

    QString todoUgid;
    QString title;
    std::optional<QString> notes;
    bool isCompleted = false;
    std::optional<qint64> completedAtMs;
    std::optional<QString> dueDate;
    int priority = 0;
    qint64 sortOrder = 0;
    qint64 clientUpdatedAtMs = 0;
    std::optional<QString> listUgid;  // none: the default list
    std::optional<QString> labelUgid;
    bool isSkipped = false;
    std::optional<QString> seriesUgid;
    std::optional<QString> seriesRule;
    std::optional<QString> seriesUntil;
    bool dirty = false;

    static TodoItem fromJson(const Json &map);
    // The upsert row, or none when the item must not be sent.
    std::optional<Json> toWire() const;
    // All sixteen keys, values as held.
    Json toCache() const;
    TodoItem copyWith(const TodoItemChanges &c) const;

    // At most `n` UTF-16 units, never splitting a surrogate pair.
    static QString cap(const QString &text, int n);
    static bool isValidId(const std::optional<QString> &id);
    bool hasValidId() const { return isValidId(todoUgid); }
    QString toString() const;
    bool operator==(const TodoItem &) const = default;
};

// One user list. The default list (no id) is never stored or synced.
struct TodoList {
    static constexpr int kNameCap = 60;

    std::optional<QString> listUgid;
    QString name;
    QString icon = QStringLiteral("general:tasks");
    qint64 sortOrder = 0;
    qint64 clientUpdatedAtMs = 0;
    bool dirty = false;

    static TodoList fromJson(const Json &map);
    static TodoList defaultList() { return TodoList{}; }
    std::optional<Json> toWire() const;
    Json toCache() const;
    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> icon{};
        std::optional<qint64> sortOrder{};
        std::optional<qint64> clientUpdatedAtMs{};
    };
    TodoList copyWith(const Changes &c, bool dirty) const;

    static QString cleanName(const QString &text);
    static QString cleanIcon(const std::optional<QString> &icon);
    // Display order: by sort order, equal orders as given.
    static QList<TodoList> sorted(QList<TodoList> lists);
    QString toString() const;
    bool operator==(const TodoList &) const = default;
};

namespace todo_json {
// The lenient readers of todo rows.
bool boolOf(const Json *value);
std::optional<qint64> intOf(const Json *value);
std::optional<QString> textOf(const Json *value);
const Json *member(const Json &map, const char *key);
// A yyyy-mm-dd text that names a real day.
bool isDay(const std::optional<QString> &text);
}  // namespace todo_json

}  // namespace quillory
