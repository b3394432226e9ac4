#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The current interface language and its text direction.
class LocaleProvider : public QObject {
    Q_OBJECT
public:
    explicit LocaleProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
