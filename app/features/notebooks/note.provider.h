#pragma once

#include <QObject>

namespace quillory {

// Notebooks: notes, folders and study guides.
class NoteProvider : public QObject {
    Q_OBJECT
public:
    // Stands on no piece of the core yet.
    explicit NoteProvider(QObject *parent = nullptr);

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
