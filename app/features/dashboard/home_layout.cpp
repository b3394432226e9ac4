/*
 * Reads, repairs, edits and writes the ordered list of home tiles. `fromJson` accepts stored data
 * of varying age and quality and fills it up to one slot per kind, which `toJson` then writes with
 * the current version number. The edits return new layouts and leave the original alone, and
 * `rows` derives the screen arrangement from the shown slots.
 */
#include "features/dashboard/home_layout.h"

#include <algorithm>
#include <array>

namespace quillory {

namespace {

using K = HomeWidgetKind;

// Indexed by the enum's value, so the order must match `HomeWidgetKind`. The texts are also the
// stored ids: changing one would make `fromJson` skip slots saved under the old text.
constexpr std::array<const char *, kHomeWidgetKindCount> kNames = {
    "places",   "todos",    "focusWeek",   "leaderboard",  "readyDecks", "analytics",
    "pomodoro", "lastDeck", "recentNotes", "weeklyReview", "goalIsland",
};

HomeLayout layoutOf(std::initializer_list<HomeSlot> list) {
    return HomeLayout(QList<HomeSlot>(list));
}

// Earlier defaults, recognised only to be replaced by today's.
const HomeLayout &earlierDefaultA() {
    // Compared as a whole in `fromJson`, so order, sizes and shown flags must all stay as they are
    // for a stored copy to match.
    static const HomeLayout layout = layoutOf({
        {K::places, true, true},
        {K::todos, false, true},
        {K::focusWeek, false, true},
        {K::leaderboard, true, true},
        {K::readyDecks, true, true},
        {K::analytics, true, true},
        {K::pomodoro, false, false},
        {K::lastDeck, false, false},
        {K::recentNotes, true, false},
        {K::weeklyReview, true, false},
        {K::goalIsland, true, true},
    });
    return layout;
}

const HomeLayout &earlierDefaultB() {
    // Differs from `earlierDefaultA` only in the place of `goalIsland`: fourth here, last there.
    static const HomeLayout layout = layoutOf({
        {K::places, true, true},
        {K::todos, false, true},
        {K::focusWeek, false, true},
        {K::goalIsland, true, true},
        {K::leaderboard, true, true},
        {K::readyDecks, true, true},
        {K::analytics, true, true},
        {K::pomodoro, false, false},
        {K::lastDeck, false, false},
        {K::recentNotes, true, false},
        {K::weeklyReview, true, false},
    });
    return layout;
}

// The pointer refers into `object`, so it is valid only while that value lives unchanged.
const Json *member(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing or non-boolean value is not false, so a slot with a damaged "on" stays shown.
bool isFalse(const Json *value) {
    return value && value->is_boolean() && !value->get<bool>();
}

std::optional<HomeWidgetKind> kindOf(const Json &item) {
    const Json *id = member(item, "id");
    if (!id || !id->is_string()) return std::nullopt;
    return homeWidgetKindFromName(QString::fromStdString(id->get<std::string>()));
}

bool isIdOf(const Json &item, const char *name) {
    const Json *id = member(item, "id");
    return id && id->is_string() && id->get<std::string>() == name;
}

}  // namespace

QString homeWidgetKindName(HomeWidgetKind kind) {
    return QString::fromLatin1(kNames[std::size_t(kind)]);
}

std::optional<HomeWidgetKind> homeWidgetKindFromName(const QString &name) {
    for (int i = 0; i < kHomeWidgetKindCount; ++i)
        if (name == QLatin1String(kNames[std::size_t(i)])) return HomeWidgetKind(i);
    return std::nullopt;
}

QString homeWidgetKindDebugText(HomeWidgetKind kind) {
    return QStringLiteral("HomeWidgetKind.") + homeWidgetKindName(kind);
}

HomeSlot HomeSlot::copyWith(std::optional<bool> large_, std::optional<bool> on_) const {
    return {kind, large_.value_or(large), on_.value_or(on)};
}

Json HomeSlot::toJson() const {
    Json out = Json::object();
    out["id"] = homeWidgetKindName(kind).toStdString();
    out["size"] = large ? "large" : "small";
    out["on"] = on;
    return out;
}

const HomeLayout &HomeLayout::defaults() {
    // Must list every kind: `fromJson` takes the slots a stored layout lacks from here, and
    // dereferences the `goalIsland` entry without a check.
    static const HomeLayout layout = layoutOf({
        {K::places, false, true},
        {K::goalIsland, true, true},
        {K::pomodoro, false, true},
        {K::todos, false, true},
        {K::focusWeek, true, true},
        {K::leaderboard, true, true},
        {K::analytics, true, true},
        {K::readyDecks, true, false},
        {K::lastDeck, false, false},
        {K::recentNotes, true, false},
        {K::weeklyReview, true, false},
    });
    return layout;
}

HomeLayout HomeLayout::fromJson(const Json &value) {
    if (!value.is_object()) return defaults();
    const Json *items = member(value, "items");
    if (!items || !items->is_array()) return defaults();
    const Json *v = member(value, "v");
    const bool vIsNumber = v && v->is_number();
    const double version = vIsNumber ? v->get<double>() : 0;

    bool hasIsland = false;
    // An island entry, even a hidden one, shows that the list already knows this kind, so it is
    // not migrated whatever its version.
    for (const Json &item : *items)
        if (item.is_object() && isIdOf(item, "goalIsland")) hasIsland = true;
    const bool legacy = !hasIsland && (!vIsNumber || version < 2);

    QList<HomeSlot> slotList;
    std::array<bool, kHomeWidgetKindCount> taken{};
    for (const Json &item : *items) {
        if (!item.is_object()) continue;
        std::optional<HomeWidgetKind> kind = kindOf(item);
        if (legacy && isIdOf(item, "dailyGoal")) {
            // A hidden `dailyGoal` does not pass its place on. The island is then added after the
            // listed slots, with its default size and shown.
            if (isFalse(member(item, "on"))) continue;
            kind = K::goalIsland;
        }
        // Unknown ids are skipped, and of repeated kinds the first entry wins.
        if (!kind || taken[std::size_t(*kind)]) continue;
        taken[std::size_t(*kind)] = true;
        const Json *size = member(item, "size");
        const bool large = size && size->is_string() && size->get<std::string>() == "large";
        slotList.append({*kind, large, !isFalse(member(item, "on"))});
    }
    // Without one usable entry, the step below would produce a page of hidden tiles, so the
    // default is given instead.
    if (slotList.isEmpty()) return defaults();
    if (legacy && !taken[std::size_t(K::goalIsland)]) {
        slotList.append(*defaults().slotOf(K::goalIsland));
        taken[std::size_t(K::goalIsland)] = true;
    }
    for (const HomeSlot &slot : defaults().slotList())
        if (!taken[std::size_t(slot.kind)]) slotList.append(slot.copyWith(std::nullopt, false));

    HomeLayout out(std::move(slotList));
    // From version 3 on, a layout equal to an earlier default is kept as it stands.
    if (vIsNumber && version >= 3) return out;
    // Compared after the repairs on purpose. A version 1 list of the first ten slots of
    // `earlierDefaultA` gets the island appended, large and shown, so it equals that default and
    // is replaced. Changing the island's size or shown flag in `defaults` would break this match.
    if (out == earlierDefaultA() || out == earlierDefaultB()) return defaults();
    return out;
}

Json HomeLayout::toJson() const {
    Json items = Json::array();
    for (const HomeSlot &slot : _slotList) items.push_back(slot.toJson());
    Json out = Json::object();
    // This number makes `fromJson` skip the replacement of earlier defaults when the layout is
    // read back.
    out["v"] = 3;
    out["items"] = std::move(items);
    return out;
}

QList<QList<HomeSlot>> HomeLayout::rows() const {
    QList<HomeSlot> shown;
    for (const HomeSlot &slot : _slotList)
        if (slot.on) shown.append(slot);
    QList<QList<HomeSlot>> out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Hidden slots are already gone, so two small tiles with a hidden one between them share a
        // row. Small, small, small, large gives rows of two, one and one; order is never changed
        // to fill a gap.
        if (!shown[i].large && i + 1 < shown.size() && !shown[i + 1].large) {
            out.append({shown[i], shown[i + 1]});
            ++i;
        } else {
            out.append({shown[i]});
        }
    }
    return out;
}

HomeLayout HomeLayout::move(int from, int to) const {
    QList<HomeSlot> slotList = _slotList;
    if (from < 0 || from >= slotList.size()) return *this;
    const HomeSlot slot = slotList.takeAt(from);
    // Taking the slot out shifts later places down by one. With A B C D E, moving 1 to 3 inserts B
    // at 2 and gives A C B D E; moving 1 to 2 changes nothing. Targets beyond either end are
    // clamped.
    const int at = std::clamp(to > from ? to - 1 : to, 0, int(slotList.size()));
    slotList.insert(at, slot);
    return HomeLayout(std::move(slotList));
}

HomeLayout HomeLayout::replace(const HomeSlot &slot) const {
    QList<HomeSlot> slotList = _slotList;
    // Keeps the slot's place in the order; a kind the layout lacks is not added.
    for (HomeSlot &s : slotList)
        if (s.kind == slot.kind) s = slot;
    return HomeLayout(std::move(slotList));
}

std::optional<HomeSlot> HomeLayout::slotOf(HomeWidgetKind kind) const {
    for (const HomeSlot &slot : _slotList)
        if (slot.kind == kind) return slot;
    return std::nullopt;
}

}  // namespace quillory
