/*
 * Keeps the star total of the state being served, mirrors it into the preferences and tells the
 * listeners. A server value replaces the total and a prediction adds to it; both store the number
 * before any listener runs.
 */
#include "core/user_stars.service.h"

#include "services/preferences.h"
#include "utils/served.h"

namespace quillory {

namespace {
Served<StarTotal> &servedTotals() {
    static Served<StarTotal> totals;
    return totals;
}
StarTotal &state() {
    return servedTotals().get("UserStars");
}
}  // namespace

void UserStars::serve(const void *owner, std::function<StarTotal &()> state) {
    servedTotals().serve(owner, std::move(state));
}

void UserStars::stopServing(const void *owner) {
    servedTotals().stop(owner);
}

std::optional<int> UserStars::total() {
    return state().total;
}

std::optional<int> UserStars::cached() {
    const QString key = QLatin1String(kPrefKey);
    // Tells a stored 0 from nothing stored.
    if (!Preferences::instance().contains(key)) return std::nullopt;
    return int(Preferences::instance().getInt(key));
}

QCoro::Task<void> UserStars::setServer(int stars) {
    if (stars < 0) co_return;
    Preferences::instance().setInt(QLatin1String(kPrefKey), stars);
    // An absent total differs from every number, so a first value of 0 is announced too.
    const bool changed = state().total != stars;
    state().total = stars;
    if (changed) {
        const auto listeners = state().listeners;  // a listener may unregister
        for (const auto &l : listeners) l(stars);
    }
    co_return;
}

void UserStars::addPredicted(int n) {
    if (n <= 0) return;
    // With no total yet and 7 cached, adding 2 gives 9.
    const int sum = state().total.value_or(cached().value_or(0)) + n;
    Preferences::instance().setInt(QLatin1String(kPrefKey), sum);
    state().total = sum;
    // A copy, so a listener removed during this round is still called in it.
    const auto listeners = state().listeners;
    for (const auto &l : listeners) l(sum);
}

int UserStars::addListener(Listener listener) {
    const int id = state().nextId++;
    state().listeners.insert(id, std::move(listener));
    return id;
}

void UserStars::removeListener(int id) {
    if (StarTotal *total = servedTotals().find()) total->listeners.remove(id);
}

}  // namespace quillory
