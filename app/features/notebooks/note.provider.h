#pragma once

#include <QObject>

namespace quillory {

class Core;

// Notebooks: notes, folders and study guides.
class NoteProvider : public QObject {
    Q_OBJECT
public:
    explicit NoteProvider(Core &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    Core &_context;
};

}  // namespace quillory
