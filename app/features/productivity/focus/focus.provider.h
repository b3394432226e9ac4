#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The app-wide focus timer controller.
class FocusProvider : public QObject {
    Q_OBJECT
public:
    explicit FocusProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
