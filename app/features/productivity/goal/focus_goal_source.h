#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// Focus minutes that feed the daily goal.
class FocusGoalSource : public QObject {
    Q_OBJECT
public:
    explicit FocusGoalSource(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
