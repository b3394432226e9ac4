#pragma once

#include <QObject>

namespace quillory {

// Cloud files and folders with the offline mirror.
class CloudFilesProvider : public QObject {
    Q_OBJECT
public:
    // Stands on no piece of the core yet.
    explicit CloudFilesProvider(QObject *parent = nullptr);

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
