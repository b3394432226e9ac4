#pragma once

#include <QObject>

namespace quillory {

class Core;

// Cloud files and folders with the offline mirror.
class CloudFilesProvider : public QObject {
    Q_OBJECT
public:
    explicit CloudFilesProvider(Core &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    Core &_context;
};

}  // namespace quillory
