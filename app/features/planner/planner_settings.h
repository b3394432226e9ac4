#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

class Preferences;

using Json = nlohmann::ordered_json;

// The planner's views, stored by name.
enum class PlannerView { day, week, month, lists };
QString plannerViewName(PlannerView view);
// The view of a stored name; none for anything else.
std::optional<PlannerView> _viewOf(const Json &value);

// One language's planner settings.
struct PlannerSettings {
    QString calendar = QStringLiteral("gregory");
    std::optional<QString> second;
    int weekStart = 0;  // 0 = Sunday … 6 = Saturday
    int islamicShift = 0;
    std::optional<PlannerView> view;
    std::optional<PlannerView> calendarView;  // never lists

    static PlannerSettings defaults(const QString &language, int fallbackWeekStart, const QStringList &supported);
    // Each missing or unusable value takes the default.
    static PlannerSettings fromJson(const Json &json, const PlannerSettings &defaults, const QStringList &supported);
    Json toJson() const;
    std::optional<QString> shownSecond() const;
    // `clearSecond` drops the second calendar; `calendar` and the views stay.
    PlannerSettings copyWith(std::optional<int> weekStart = std::nullopt,
                             std::optional<int> islamicShift = std::nullopt,
                             std::optional<QString> second = std::nullopt, bool clearSecond = false) const;
    bool operator==(const PlannerSettings &) const = default;
};

size_t qHash(const PlannerSettings &settings, size_t seed = 0) noexcept;

// "planner_settings": language → settings entry. Never throws.
class PlannerSettingsStore {
public:
    using PrefsSource = std::function<Preferences &()>;
    static constexpr const char *kKey = "planner_settings";

    explicit PlannerSettingsStore(PrefsSource prefs);

    QCoro::Task<Json> load() const;
    QCoro::Task<void> save(Json entries) const;
    QCoro::Task<void> clear() const;

private:
    PrefsSource _prefs;
};

struct PlannerPanelState {
    std::optional<QString> list;
    bool open = true;
};

// "planner_panel": whether the side panel is open and the list it shows.
class PlannerPanelStore {
public:
    using PrefsSource = PlannerSettingsStore::PrefsSource;
    static constexpr const char *kKey = "planner_panel";

    explicit PlannerPanelStore(PrefsSource prefs);

    QCoro::Task<PlannerPanelState> load() const;
    QCoro::Task<void> save(std::optional<QString> list, bool open) const;

private:
    PrefsSource _prefs;
};

}  // namespace quillory
