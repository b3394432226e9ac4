#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The planner's data and settings.
class PlannerProvider : public QObject {
    Q_OBJECT
public:
    explicit PlannerProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
