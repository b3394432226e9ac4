#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The app-wide focus timer controller.
class FocusProvider : public QObject {
    Q_OBJECT
public:
    explicit FocusProvider(AppContext &context, QObject *parent = nullptr);

    // The connection is back: once loaded, syncs with force.
    void onOnline();

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
