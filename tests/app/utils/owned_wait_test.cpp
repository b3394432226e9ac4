#include "utils/owned_wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

#include "support/app_test.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

TEST(OwnedWaitTest, EndsWithTheTimeOrSoonAfterTheOwnerGoes) {
    // The owner stays: the whole time passes and the owner is reported alive.
    {
        QObject owner;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(test::await(sleepWhileAlive(&owner, 60ms)));
        EXPECT_GE(clock.elapsed(), 55);
    }
    // No owner: nothing to wait for.
    EXPECT_FALSE(test::await(sleepWhileAlive(nullptr, 10s)));

    // The owner goes mid-wait: the coroutine resumes on the next turn of the
    // loop, when the owner is gone for good, not after the ten seconds.
    auto owner = std::make_unique<QWidget>();
    std::optional<bool> alive;
    auto waiter = [&]() -> QCoro::Task<void> { alive = co_await sleepWhileAlive(owner.get(), 10s); };
    auto task = waiter();
    EXPECT_FALSE(alive.has_value());
    owner.reset();
    EXPECT_FALSE(alive.has_value()) << "not inside the destructor";
    ASSERT_TRUE(test::waitUntil([&] { return alive.has_value(); }, 1s));
    EXPECT_FALSE(*alive);
}

}  // namespace
}  // namespace quillory
