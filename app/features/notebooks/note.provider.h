#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Notebooks: notes, folders and study guides.
class NoteProvider : public QObject {
    Q_OBJECT
public:
    explicit NoteProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
