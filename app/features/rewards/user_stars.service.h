#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <functional>
#include <optional>

namespace quillory {

class Preferences;

// The star total of one app context and who listens to it: absent until the
// server or a local prediction gave one, and again after a logout. The
// rewards module owns it, so a new context starts with no total. The last
// value is kept in the preference `user_stars`; listeners hear only changes.
class StarTotal {
public:
    static constexpr const char *kPrefKey = "user_stars";
    using Listener = std::function<void(std::optional<int>)>;

    explicit StarTotal(Preferences &prefs) : _prefs(prefs) {}
    StarTotal(const StarTotal &) = delete;
    StarTotal &operator=(const StarTotal &) = delete;

    std::optional<int> total() const { return _total; }
    // A negative total is ignored.
    QCoro::Task<void> setServer(int stars);
    // Adds stars not yet confirmed by the server to the total (the current
    // one, else the cached one, else 0) and stores the sum; n <= 0 does nothing.
    void addPredicted(int n);
    // Empties the total (the logout); the cached count stays.
    void reset();
    // The cached count, or absent when nothing was ever stored.
    std::optional<int> cached() const;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void set(std::optional<int> total);
    void save(int stars);

    Preferences &_prefs;
    std::optional<int> _total;
    QMap<int, Listener> _listeners;
    int _nextId = 1;
};

// The calls the app makes by name: thin forwards to the total of the newest
// app context alive.
class UserStars {
public:
    static constexpr const char *kPrefKey = StarTotal::kPrefKey;
    using Listener = StarTotal::Listener;

    // The newest app context alive sets the total (an empty getter: none).
    static void serve(std::function<StarTotal &()> state);

    static std::optional<int> total();
    static QCoro::Task<void> setServer(int stars);
    static void addPredicted(int n);
    static void reset();
    static std::optional<int> cached();
    static int addListener(Listener listener);
    // Also when no context is left: its listeners went with it.
    static void removeListener(int id);
};

}  // namespace quillory
