#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace quillory {

class AppContext;

// The planner settings of one language.
struct PlannerSettings {
    int weekStart = 0;  // 0 = Sunday … 6 = Saturday
    bool operator==(const PlannerSettings &) const = default;
};

// The planner's data and settings.
class PlannerProvider : public QObject {
    Q_OBJECT
public:
    explicit PlannerProvider(AppContext &context, QObject *parent = nullptr);

    // Completes once the stored settings are read. No settings are stored
    // yet, so this is at once.
    QCoro::Task<void> ensureLoaded();
    // The settings in force for the language; without stored ones its week
    // starts on the default day (planner::defaultWeekStart).
    PlannerSettings settingsFor(const QString &languageCode, int localeFirstDay) const;

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
