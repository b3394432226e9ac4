#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Online flag and the callbacks run when the connection returns.
class ConnectionProvider : public QObject {
    Q_OBJECT
public:
    explicit ConnectionProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
