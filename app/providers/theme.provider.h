#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The current visual theme.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    explicit ThemeProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
