/*
 * Keeps a star total in memory with a copy in the preferences, and tells listeners when it
 * changes. A number from the service replaces the total and a predicted gain is added to it; both
 * are stored after the listeners have run. The static calls of UserStars forward to the object
 * that the function given to serve() returns, so serve() must come first.
 */
#include "features/rewards/user_stars.service.h"

#include <QDebug>

#include "services/preferences.h"

namespace quillory {

std::optional<int> StarTotal::cached() const {
    const QString key = QLatin1String(kPrefKey);
    // Tells a stored 0 from no stored number.
    if (!_prefs.contains(key)) return std::nullopt;
    return int(_prefs.getInt(key));
}

QCoro::Task<void> StarTotal::setServer(int stars) {
    if (stars < 0) co_return;
    set(stars);
    save(stars);
    co_return;
}

void StarTotal::addPredicted(int n) {
    if (n <= 0) return;
    // Before a total is in memory, the stored one is the base: 40 stored and 3 gained give 43.
    const int sum = _total.value_or(cached().value_or(0)) + n;
    set(sum);
    save(sum);
}

// Clears memory only; cached() still reads the stored number.
void StarTotal::reset() {
    set(std::nullopt);
}

void StarTotal::save(int stars) {
    if (!_prefs.setInt(QLatin1String(kPrefKey), stars))
        qDebug().noquote() << "[UserStars] save failed: the preferences could not be written";
}

int StarTotal::addListener(Listener listener) {
    const int id = _nextId++;
    _listeners.insert(id, std::move(listener));
    return id;
}

void StarTotal::removeListener(int id) {
    _listeners.remove(id);
}

void StarTotal::set(std::optional<int> total) {
    if (_total == total) return;
    // Assigned before the calls, so a listener that asks for the total gets the new one.
    _total = total;
    const auto listeners = _listeners;  // a listener may unregister
    for (const auto &l : listeners) l(total);
}

namespace {
std::function<StarTotal &()> &servedTotal() {
    static std::function<StarTotal &()> total;
    return total;
}
StarTotal &state() {
    if (!servedTotal()) qFatal("UserStars: no app context is alive; the root view (or the test) must make one first");
    return servedTotal()();
}
}  // namespace

void UserStars::serve(std::function<StarTotal &()> state) {
    servedTotal() = std::move(state);
}

std::optional<int> UserStars::total() {
    return state().total();
}

QCoro::Task<void> UserStars::setServer(int stars) {
    return state().setServer(stars);
}

void UserStars::addPredicted(int n) {
    state().addPredicted(n);
}

void UserStars::reset() {
    state().reset();
}

std::optional<int> UserStars::cached() {
    return state().cached();
}

int UserStars::addListener(Listener listener) {
    return state().addListener(std::move(listener));
}

void UserStars::removeListener(int id) {
    // Unlike the other calls, this one does nothing when no total is served, instead of ending the
    // program through qFatal.
    if (servedTotal()) servedTotal()().removeListener(id);
}

}  // namespace quillory
