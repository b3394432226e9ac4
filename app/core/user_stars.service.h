#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <functional>
#include <optional>

namespace quillory {

// The star total of one app context and who listens to it. The context
// owns it, so a new context starts with no total.
struct StarTotal {
    std::optional<int> total;
    QMap<int, std::function<void(int)>> listeners;
    int nextId = 1;
};

// The app-wide star total: absent until the server or the cache gave one.
// The last server value is kept in the preference `user_stars`. The calls
// reach the total of the newest app context alive.
class UserStars {
public:
    static constexpr const char *kPrefKey = "user_stars";
    using Listener = std::function<void(int)>;

    // The context hands its total in for as long as it lives.
    static void serve(const void *owner, std::function<StarTotal &()> state);
    static void stopServing(const void *owner);

    static std::optional<int> total();
    // A negative total is ignored.
    static QCoro::Task<void> setServer(int stars);
    // Adds stars not yet confirmed by the server to the total (the current
    // one, else the cached one, else 0) and stores the sum; n <= 0 does nothing.
    static void addPredicted(int n);
    // The cached count, or absent when nothing was ever stored.
    static std::optional<int> cached();
    static int addListener(Listener listener);
    // Also when no context is left: its listeners went with it.
    static void removeListener(int id);
};

}  // namespace quillory
