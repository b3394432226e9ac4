#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <functional>
#include <optional>

namespace quillory {

class Preferences;

// The star total of one app context and who listens to it: absent until the
// server or the cache gave one. The context owns it, so a new context starts
// with no total. The last server value is kept in the preference
// `user_stars`.
class StarTotal {
public:
    static constexpr const char *kPrefKey = "user_stars";
    using Listener = std::function<void(int)>;

    explicit StarTotal(Preferences &prefs) : _prefs(prefs) {}
    StarTotal(const StarTotal &) = delete;
    StarTotal &operator=(const StarTotal &) = delete;

    std::optional<int> total() const { return _total; }
    // A negative total is ignored.
    QCoro::Task<void> setServer(int stars);
    // Adds stars not yet confirmed by the server to the total (the current
    // one, else the cached one, else 0) and stores the sum; n <= 0 does nothing.
    void addPredicted(int n);
    // The cached count, or absent when nothing was ever stored.
    std::optional<int> cached() const;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void tell(int stars);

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
    static std::optional<int> cached();
    static int addListener(Listener listener);
    // Also when no context is left: its listeners went with it.
    static void removeListener(int id);
};

}  // namespace quillory
