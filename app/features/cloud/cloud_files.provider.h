#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Cloud files and folders with the offline mirror.
class CloudFilesProvider : public QObject {
    Q_OBJECT
public:
    explicit CloudFilesProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
