#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

namespace quillory {

class FocusProvider;

// The focus controller as the goal views see it: its clock in epoch
// milliseconds, which moves once a second while a timer runs and a screen
// keeps the ticker on.
class FocusGoalSource : public QObject {
    Q_OBJECT
public:
    explicit FocusGoalSource(FocusProvider &focus, QObject *parent = nullptr);

    // None before the controller has told the time.
    std::optional<qint64> clock() const;
    FocusProvider *focus() const { return _focus; }

Q_SIGNALS:
    void clockChanged(qint64 nowMs);

private:
    QPointer<FocusProvider> _focus;
};

}  // namespace quillory
