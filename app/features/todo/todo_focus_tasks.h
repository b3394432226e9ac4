#pragma once

#include <QPointer>

#include "features/focus/focus_tasks.h"

namespace quillory {

class TodoProvider;

// The todo list as the focus controller's task source.
class TodoFocusTasks : public FocusTaskSource {
    Q_OBJECT
public:
    explicit TodoFocusTasks(TodoProvider &todos, QObject *parent = nullptr);

    std::optional<FocusTask> task(const QString &todoUgid) const override;
    void ensureLoaded() override;
    bool isLoaded() const override;

private:
    QPointer<TodoProvider> _todos;
};

}  // namespace quillory
