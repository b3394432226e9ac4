#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "features/todo/todo.model.h"

namespace quillory {

class Preferences;

// The surfaces that each remember a chosen list; their names are the keys
// of the stored selection.
enum class TodoSurface { page, home, panel };
QString todoSurfaceName(TodoSurface surface);

// What the local cache yields or is given.
struct TodoSnapshot {
    QList<TodoItem> items;
    QSet<QString> pendingDeletes;
    QSet<QString> sentDeletes;
    QList<TodoList> lists;
    QSet<QString> pendingListDeletes;
    bool listsSynced = false;
    QMap<QString, QString> selection;  // surface name → list id
};

// The todo cache: two entries of the preference store. Never throws.
class TodoRepository {
public:
    using PrefsSource = std::function<Preferences &()>;
    static PrefsSource of(Preferences &prefs);
    // A store the source keeps alive.
    static PrefsSource of(std::shared_ptr<Preferences> prefs);

    static constexpr const char *kCacheKey = "todo_cache_v1";
    static constexpr const char *kSelectionKey = "todo_list_selection_v1";
    // Where an unreadable cache is kept, so its unsent edits can still be
    // recovered by hand after the next save replaces the entry.
    static constexpr const char *kUnreadableKey = "todo_cache_v1_unreadable";

    explicit TodoRepository(PrefsSource prefs);
    explicit TodoRepository(Preferences &prefs) : TodoRepository(of(prefs)) {}

    TodoSnapshot load() const;
    void save(const TodoSnapshot &snapshot, const std::function<bool()> &stillCurrent) const;
    void saveSelection(const QMap<QString, QString> &selection, const std::function<bool()> &stillCurrent) const;
    void clear() const;

    // The cache entry's JSON text for a snapshot.
    static QString encode(const TodoSnapshot &snapshot);

private:
    QMap<QString, QString> _readSelection(Preferences &store) const;
    PrefsSource _prefs;
};

}  // namespace quillory
