#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

using Json = nlohmann::ordered_json;

// The home tiles; the order is each kind's index and the name its JSON id.
enum class HomeWidgetKind {
    places,
    todos,
    focusWeek,
    leaderboard,
    readyDecks,
    analytics,
    pomodoro,
    lastDeck,
    recentNotes,
    weeklyReview,
    goalIsland,
};
inline constexpr int kHomeWidgetKindCount = 11;

QString homeWidgetKindName(HomeWidgetKind kind);
std::optional<HomeWidgetKind> homeWidgetKindFromName(const QString &name);
// "HomeWidgetKind." and the name.
QString homeWidgetKindDebugText(HomeWidgetKind kind);

// One tile's place: a whole row when large, else half; a hidden slot keeps
// its place and size.
struct HomeSlot {
    HomeWidgetKind kind = HomeWidgetKind::places;
    bool large = false;
    bool on = true;

    HomeSlot copyWith(std::optional<bool> large = std::nullopt, std::optional<bool> on = std::nullopt) const;
    Json toJson() const;
    bool operator==(const HomeSlot &other) const = default;
};

// The ordered arrangement; every layout read or edited holds each kind once.
class HomeLayout {
public:
    HomeLayout() = default;
    explicit HomeLayout(QList<HomeSlot> slotList) : _slotList(std::move(slotList)) {}

    static const HomeLayout &defaults();
    // Never fails: repairs, migrates earlier versions, or gives the default.
    static HomeLayout fromJson(const Json &value);
    // {"v": 3, "items": [{"id", "size", "on"}, …]}
    Json toJson() const;

    // The slots in order (not "slots": a Qt keyword).
    // In order ("slots" is a Qt keyword).
    const QList<HomeSlot> &slotList() const { return _slotList; }
    // The shown slots as screen rows of one or two.
    QList<QList<HomeSlot>> rows() const;
    // `to` counts places before the removal, as a drag-and-drop list does.
    HomeLayout move(int from, int to) const;
    HomeLayout replace(const HomeSlot &slot) const;
    std::optional<HomeSlot> slotOf(HomeWidgetKind kind) const;

    bool operator==(const HomeLayout &other) const { return _slotList == other._slotList; }

private:
    QList<HomeSlot> _slotList;
};

}  // namespace quillory
