#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The daily goal and today's progress.
class DailyGoalService : public QObject {
    Q_OBJECT
public:
    explicit DailyGoalService(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
