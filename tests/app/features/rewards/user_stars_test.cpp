// The star total: server totals, local predictions, the logout, and who hears.
#include <gtest/gtest.h>

#include "app_context.h"
#include "features/rewards/rewards_module.h"
#include "features/rewards/user_stars.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Runs each test with a listener attached that records a missing total as -1, so an emptied total
// can be told from a real 0 in heard.
class UserStarsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        _listener = stars().addListener([this](std::optional<int> total) { heard.push_back(total.value_or(-1)); });
    }
    void TearDown() override {
        stars().removeListener(_listener);
        AppTest::TearDown();
    }
    StarTotal &stars() { return context().rewards().starTotal(); }
    std::optional<qint64> cachedPref() {
        const QString key = QLatin1String(StarTotal::kPrefKey);
        if (!preferences().contains(key)) return std::nullopt;
        return preferences().getInt(key);
    }
    std::vector<int> heard;

private:
    int _listener = 0;
};

TEST_F(UserStarsTest, ServerTotalsAndPredictions) {
    // A negative total is not taken over: nothing is cached, and neither it nor the zero and
    // negative predictions below reach the listener.
    await(stars().setServer(-1));
    EXPECT_FALSE(stars().total());
    EXPECT_FALSE(cachedPref());
    stars().addPredicted(0);
    stars().addPredicted(-5);
    EXPECT_TRUE(heard.empty());

    // Written past the service, so the prediction has to start from the cache: 120 + 5 gives 125,
    // which is also written back.
    preferences().setInt(QLatin1String(StarTotal::kPrefKey), 120);
    stars().addPredicted(5);
    EXPECT_EQ(stars().total(), 125);
    EXPECT_EQ(cachedPref(), 125);

    await(stars().setServer(300));
    stars().addPredicted(20);
    await(stars().setServer(310));
    await(stars().setServer(310));  // no change: nobody is told
    // 300 + 20 predicted gives 320; the server's 310 then replaces that figure instead of adding
    // to it.
    EXPECT_EQ(heard, (std::vector<int>{125, 300, 320, 310}));
    // Zero is a valid total and is cached, unlike the -1 above.
    await(stars().setServer(0));
    EXPECT_EQ(cachedPref(), 0);
}

TEST_F(UserStarsTest, WithoutACacheAPredictionStartsFromZero) {
    stars().addPredicted(5);
    EXPECT_EQ(stars().total(), 5);
}

TEST_F(UserStarsTest, TheLogoutEmptiesTheTotalAndItsListenersHearIt) {
    await(stars().setServer(42));
    stars().reset();
    EXPECT_FALSE(stars().total());
    EXPECT_EQ(cachedPref(), 42) << "the cache stays until the preferences are cleared";
    await(stars().setServer(43));
    // Cleared after the new total, so the single -1 expected below can only come from the wipe.
    heard.clear();
    await(context().sessionCleanup().wipe());
    EXPECT_FALSE(stars().total());
    EXPECT_EQ(heard, std::vector<int>{-1});
}

}  // namespace
}  // namespace quillory::test
