#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Todo items and lists.
class TodoProvider : public QObject {
    Q_OBJECT
public:
    explicit TodoProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
