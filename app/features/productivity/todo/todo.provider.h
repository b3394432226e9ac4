#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Todo items and lists.
class TodoProvider : public QObject {
    Q_OBJECT
public:
    explicit TodoProvider(AppContext &context, QObject *parent = nullptr);

    // Whether the local cache has been read.
    bool isLoaded() const { return _loaded; }
    // One sync pass; before loading, loads the cache instead.
    void syncNow(bool force = false);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
    bool _loaded = false;
};

}  // namespace quillory
