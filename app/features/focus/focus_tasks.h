#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace quillory {

// A todo as the focus side sees it.
struct FocusTask {
    QString todoUgid;
    QString title;
    std::optional<QString> labelUgid;
    bool completed = false;
    bool operator==(const FocusTask &) const = default;
};

// What the focus controller reads todos from; `changed` whenever they do.
class FocusTaskSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None for an unknown todo.
    virtual std::optional<FocusTask> task(const QString &todoUgid) const = 0;
    // Starts loading; the change notice tells when it is done.
    virtual void ensureLoaded() = 0;
    virtual bool isLoaded() const = 0;

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
