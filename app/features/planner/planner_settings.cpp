/*
 * Builds, checks and stores the planner's per-language settings and the state of its side panel.
 * Defaults come from a small language table, and fromJson lays stored values over them, dropping
 * what is out of range or unsupported, while toJson writes the form it reads back. The two stores
 * keep JSON text in the preferences under separate keys. They catch errors themselves: a failed
 * load gives an empty or default result, and a failed save is only logged.
 */
#include "features/planner/planner_settings.h"

#include <QDebug>
#include <QHashFunctions>
#include <chrono>

#include "features/common/day_keys.h"
#include "services/preferences.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Asked anew on each use, so no reference to the preferences is kept. An empty source throws,
// which is why the stores call this inside their try blocks.
Preferences &prefsOf(const PlannerSettingsStore::PrefsSource &source) {
    return source();
}

// Null when `object` is no object or lacks the key. A stored JSON null gives a real pointer to a
// null value, and fromJson relies on that difference for "second". The pointer is into `object`
// and lasts only as long as it does.
const Json *settingsMember(const Json &object, const char *key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Floats are refused, even 3.0. The bound is checked on the wide type before narrowing, so a huge
// stored number cannot wrap into a valid small int.
std::optional<int> smallInteger(const Json *value) {
    if (!value || !value->is_number_integer()) return std::nullopt;
    const auto n = value->get<long long>();
    if (n < -1000 || n > 1000) return std::nullopt;
    return int(n);
}

struct LanguageDefault {
    const char *language;
    const char *calendar;
    const char *second;
};
constexpr LanguageDefault kLanguageDefaults[] = {
    {"fa", "persian", "gregory"},
    {"ar", "gregory", "islamic-umalqura"},
    {"zh", "gregory", "chinese"},
    {"ko", "gregory", "dangi"},
};

// Reading from the store waits for the next turn of the loop, as a read from
// disk would.
QCoro::Task<void> nextTurn() {
    co_await sleepWhileAlive(nullptr, std::chrono::milliseconds(0));
}

}  // namespace

QString plannerViewName(PlannerView view) {
    switch (view) {
        case PlannerView::day:
            return QStringLiteral("day");
        case PlannerView::week:
            return QStringLiteral("week");
        case PlannerView::month:
            return QStringLiteral("month");
        case PlannerView::lists:
            return QStringLiteral("lists");
    }
    return QStringLiteral("day");
}

// Compares with plannerViewName so both directions share one set of names. The match is exact:
// "week" is found, "Week" is not. A new view must be added to this list too, or its stored name
// reads as none.
std::optional<PlannerView> _viewOf(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    const std::string name = value.get<std::string>();
    for (PlannerView v : {PlannerView::day, PlannerView::week, PlannerView::month, PlannerView::lists})
        if (plannerViewName(v).toStdString() == name) return v;
    return std::nullopt;
}

PlannerSettings PlannerSettings::defaults(const QString &language, int fallbackWeekStart,
                                          const QStringList &supported) {
    PlannerSettings s;
    for (const LanguageDefault &d : kLanguageDefaults) {
        // Only the bare code matches: "zh" finds its row, "zh-TW" does not and keeps gregory with
        // no second calendar.
        if (language != QLatin1String(d.language)) continue;
        const QString calendar = QString::fromLatin1(d.calendar);
        // The two calendars are checked separately. If "persian" is unsupported, "fa" gets gregory
        // as main and also as second, and shownSecond then hides the duplicate.
        s.calendar = supported.contains(calendar) ? calendar : QStringLiteral("gregory");
        const QString second = QString::fromLatin1(d.second);
        if (supported.contains(second)) s.second = second;
    }
    s.weekStart = days::defaultWeekStart(language, fallbackWeekStart);
    return s;
}

PlannerSettings PlannerSettings::fromJson(const Json &json, const PlannerSettings &defaults,
                                          const QStringList &supported) {
    PlannerSettings s = defaults;
    if (const Json *v = settingsMember(json, "calendar"); v && v->is_string()) {
        const QString id = QString::fromStdString(v->get<std::string>());
        if (supported.contains(id)) s.calendar = id;
    }
    if (const Json *v = settingsMember(json, "second")) {
        if (v->is_null()) {
            s.second.reset();  // a stored "none" beats the language's default
        } else if (v->is_string()) {
            const QString id = QString::fromStdString(v->get<std::string>());
            if (supported.contains(id)) s.second = id;
        }
    }
    if (const auto n = smallInteger(settingsMember(json, "weekStart")); n && *n >= 0 && *n <= 6) s.weekStart = *n;
    const auto shift = smallInteger(settingsMember(json, "islamicShift"));
    // Out of range falls back to 0, not to the default or the nearest bound: a stored 2 gives 0,
    // not 1.
    s.islamicShift = shift && *shift >= -1 && *shift <= 1 ? *shift : 0;
    const Json *view = settingsMember(json, "view");
    // The views do not inherit from `defaults`: a missing or unknown name leaves none.
    s.view = view ? _viewOf(*view) : std::nullopt;
    const Json *calendarView = settingsMember(json, "calendarView");
    s.calendarView = calendarView ? _viewOf(*calendarView) : std::nullopt;
    // The lists view is no calendar view, so a stored "lists" is dropped here to keep that rule.
    if (s.calendarView == PlannerView::lists) s.calendarView.reset();
    return s;
}

Json PlannerSettings::toJson() const {
    Json j = Json::object();
    j["calendar"] = calendar.toStdString();
    // None is written as an explicit null. Were the key left out, fromJson would bring back the
    // language's default second calendar.
    j["second"] = second ? Json(second->toStdString()) : Json(nullptr);
    j["weekStart"] = weekStart;
    j["islamicShift"] = islamicShift;
    j["view"] = view ? Json(plannerViewName(*view).toStdString()) : Json(nullptr);
    j["calendarView"] = calendarView ? Json(plannerViewName(*calendarView).toStdString()) : Json(nullptr);
    return j;
}

std::optional<QString> PlannerSettings::shownSecond() const {
    // An empty `second` never equals a calendar, so it falls through and is returned as none.
    if (second == calendar) return std::nullopt;
    return second;
}

// A missing argument means "keep", so dropping the second calendar needs its own flag, and the
// flag wins if both are given. Values are copied without a range check; fromJson is where ranges
// are enforced.
PlannerSettings PlannerSettings::copyWith(std::optional<int> weekStart_, std::optional<int> islamicShift_,
                                          std::optional<QString> second_, bool clearSecond) const {
    PlannerSettings out = *this;
    if (weekStart_) out.weekStart = *weekStart_;
    if (islamicShift_) out.islamicShift = *islamicShift_;
    if (clearSecond)
        out.second.reset();
    else if (second_)
        out.second = std::move(second_);
    return out;
}

size_t qHash(const PlannerSettings &s, size_t seed) noexcept {
    // Shifted by one so that none (0) differs from the first view (1). For the same reason
    // `second` is hashed with its has_value, which tells none from an empty string.
    const auto view = [](const std::optional<PlannerView> &v) { return v ? int(*v) + 1 : 0; };
    return qHashMulti(seed, s.calendar, s.second.value_or(QString()), s.second.has_value(), s.weekStart, s.islamicShift,
                      view(s.view), view(s.calendarView));
}

// ---- Stores -----------------------------------------------------------------

PlannerSettingsStore::PlannerSettingsStore(PrefsSource prefs) : _prefs(std::move(prefs)) {}

QCoro::Task<Json> PlannerSettingsStore::load() const {
    // Copied into the coroutine's frame because the store may be gone after the wait; nothing
    // below touches `this`.
    const PrefsSource source = _prefs;
    co_await nextTurn();
    try {
        Preferences &prefs = prefsOf(source);
        if (!prefs.contains(QLatin1String(kKey))) co_return Json::object();
        // Parsing without exceptions: broken text gives a discarded value, which is no object and
        // so loads as empty.
        const Json decoded = Json::parse(prefs.getString(QLatin1String(kKey)).toStdString(), nullptr, false);
        co_return decoded.is_object() ? decoded : Json::object();
    } catch (...) {
        co_return Json::object();
    }
}

// Nothing here suspends, so the write is done before the caller gets its task back.
QCoro::Task<void> PlannerSettingsStore::save(Json entries) const {
    QString error;
    try {
        // Invalid UTF-8 is replaced instead of throwing, so one bad string cannot keep all the
        // settings from being saved.
        const std::string text = entries.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (!prefsOf(_prefs).setString(QLatin1String(kKey), QString::fromStdString(text)))
            error = QStringLiteral("the preference file could not be written");
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!error.isEmpty()) qDebug().noquote() << QStringLiteral("[Planner] settings not saved: ") + error;
    co_return;
}

QCoro::Task<void> PlannerSettingsStore::clear() const {
    try {
        prefsOf(_prefs).remove(QLatin1String(kKey));
    } catch (...) {
    }
    co_return;
}

PlannerPanelStore::PlannerPanelStore(PrefsSource prefs) : _prefs(std::move(prefs)) {}

QCoro::Task<PlannerPanelState> PlannerPanelStore::load() const {
    const PrefsSource source = _prefs;
    co_await nextTurn();
    PlannerPanelState state;
    try {
        Preferences &prefs = prefsOf(source);
        const QString text =
            prefs.contains(QLatin1String(kKey)) ? prefs.getString(QLatin1String(kKey)) : QStringLiteral("{}");
        const Json decoded = Json::parse(text.toStdString(), nullptr, false);
        if (!decoded.is_object()) co_return state;
        if (const Json *list = settingsMember(decoded, "list");
            list && list->is_string() && !list->get<std::string>().empty())
            state.list = QString::fromStdString(list->get<std::string>());
        const Json *open = settingsMember(decoded, "open");
        // Only a stored `false` closes the panel; a missing key, null or another type leaves it
        // open.
        state.open = !(open && open->is_boolean() && !open->get<bool>());
    } catch (...) {
        // A fresh state, so a failure halfway does not return a list that was already read.
        co_return PlannerPanelState{};
    }
    co_return state;
}

QCoro::Task<void> PlannerPanelStore::save(std::optional<QString> list, bool open) const {
    QString error;
    try {
        Json j = Json::object();
        j["open"] = open;
        j["list"] = list ? Json(list->toStdString()) : Json(nullptr);
        if (!prefsOf(_prefs).setString(QLatin1String(kKey), QString::fromStdString(j.dump())))
            error = QStringLiteral("the preference file could not be written");
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!error.isEmpty()) qDebug().noquote() << QStringLiteral("[Planner] panel not saved: ") + error;
    co_return;
}

}  // namespace quillory
