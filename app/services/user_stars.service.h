#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace quillory {

// The app-wide star total: absent until the server or the cache gave one.
// The last server value is kept in the preference `user_stars`.
class UserStars {
public:
    static constexpr const char *kPrefKey = "user_stars";
    using Listener = std::function<void(int)>;

    static std::optional<int> total();
    // A negative total is ignored.
    static QCoro::Task<void> setServer(int stars);
    // Adds stars not yet confirmed by the server to the total (the current
    // one, else the cached one, else 0) and stores the sum; n <= 0 does nothing.
    static void addPredicted(int n);
    // The cached count, or absent when nothing was ever stored.
    static std::optional<int> cached();
    static int addListener(Listener listener);
    static void removeListener(int id);
    // Forgets the total (the cached count stays).
    static void reset();
};

}  // namespace quillory
