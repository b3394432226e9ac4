#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace quillory {

class AppContext;

// One todo item as the todo list holds it.
struct TodoItem {
    QString todoUgid;
    QString title;
    std::optional<QString> labelUgid;  // its focus label
    bool completed = false;
    bool operator==(const TodoItem &) const = default;
};

// Todo items and lists.
class TodoProvider : public QObject {
    Q_OBJECT
public:
    explicit TodoProvider(AppContext &context, QObject *parent = nullptr);

    // Whether the local cache has been read.
    bool isLoaded() const { return _loaded; }
    // Reads the local list once; later calls find it loaded.
    void ensureLoaded();
    // One sync pass; before loading, loads the cache instead.
    void syncNow(bool force = false);

    const QList<TodoItem> &items() const { return _items; }
    // The first item with the id, or none.
    std::optional<TodoItem> byId(const QString &todoUgid) const;
    // Installs the list as read or merged; the list counts as loaded.
    void setItems(QList<TodoItem> items);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
    bool _loaded = false;
    QList<TodoItem> _items;
};

}  // namespace quillory
