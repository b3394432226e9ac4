/*
 * Pins down which minimal views a focus phase offers, how stored text becomes a view, and when the
 * store reads or writes its preference. The fixture tests share one process-wide store, so it is
 * reset and given a preference file around a test. Text that does not parse exactly falls back to
 * the hourglass. Once a load or a set has happened, a further load leaves the view alone until
 * logout.
 */
#include "features/focus/focus_minimal_view.h"

#include <gtest/gtest.h>

#include "app_context.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

class FocusMinimalViewStoreTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The singleton may still hold a view and a loaded flag from an earlier test, so it is
        // reset before it receives this test's preferences.
        store().onLogout();
        // No context here: the test hands the store its preferences.
        store().useStore(this, preferences());
    }
    void TearDown() override {
        // Released with the same owner pointer that SetUp passed.
        store().stopUsing(this);
        store().onLogout();
        AppTest::TearDown();
    }
    static FocusMinimalViewStore &store() { return FocusMinimalViewStore::instance(); }
};

TEST(FocusMinimalView, PhasesOfferTheirViewsInOrder) {
    EXPECT_EQ(availableIn(FocusPhase::focus),
              (QList<FocusMinimalView>{FocusMinimalView::hourglass, FocusMinimalView::timer}));
    EXPECT_EQ(availableIn(FocusPhase::shortBreak), QList<FocusMinimalView>{FocusMinimalView::timer});
    EXPECT_EQ(availableIn(FocusPhase::longBreak), QList<FocusMinimalView>{FocusMinimalView::timer});
    EXPECT_TRUE(focusOnly(FocusMinimalView::hourglass));
    EXPECT_FALSE(focusOnly(FocusMinimalView::timer));
    EXPECT_EQ(tryParseFocusMinimalView(QStringLiteral("timer")), FocusMinimalView::timer);
    // Matching is exact in case, and empty or absent text gives no view instead of a default.
    EXPECT_EQ(tryParseFocusMinimalView(QStringLiteral("Timer")), std::nullopt);
    EXPECT_EQ(tryParseFocusMinimalView(QString()), std::nullopt);
    EXPECT_EQ(tryParseFocusMinimalView(std::nullopt), std::nullopt);
}

TEST_F(FocusMinimalViewStoreTest, TheFirstLoadReadsTheStoredDefault) {
    const struct {
        const char *name;
        QVariant stored;
        FocusMinimalView expected;
    } cases[] = {
        {"timer", QStringLiteral("timer"), FocusMinimalView::timer},
        {"wrong case", QStringLiteral("Timer"), FocusMinimalView::hourglass},
        {"empty", QString(), FocusMinimalView::hourglass},
        {"a number", 3, FocusMinimalView::hourglass},
        {"missing", QVariant(), FocusMinimalView::hourglass},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Logout clears the loaded flag; without it the load below would read nothing from the
        // second case on.
        store().onLogout();
        auto &prefs = preferences();
        prefs.remove(FocusMinimalViewStore::kKey);
        // The null variant of the "missing" case matches neither type, so its key stays removed,
        // while the null QString of "empty" is still stored as text.
        if (c.stored.typeId() == QMetaType::QString) prefs.setString(FocusMinimalViewStore::kKey, c.stored.toString());
        if (c.stored.typeId() == QMetaType::Int) prefs.setInt(FocusMinimalViewStore::kKey, c.stored.toInt());
        await(store().load());
        EXPECT_EQ(store().view(), c.expected);
        EXPECT_TRUE(store().loaded());
        // Only the first load reads.
        prefs.setString(FocusMinimalViewStore::kKey, QStringLiteral("timer"));
        await(store().load());
        EXPECT_EQ(store().view(), c.expected);
    }
}

TEST_F(FocusMinimalViewStoreTest, ASetBeforeTheLoadIsFinalAndLogoutReadsAgain) {
    preferences().setString(FocusMinimalViewStore::kKey, QStringLiteral("hourglass"));
    int told = 0;
    QObject::connect(&store(), &FocusMinimalViewStore::viewChanged, [&] { ++told; });
    // The task is kept and awaited later, so the next two checks see the state that set() leaves
    // at its first suspension.
    auto pending = store().set(FocusMinimalView::timer);
    EXPECT_EQ(store().view(), FocusMinimalView::timer) << "listeners hear before the write";
    EXPECT_EQ(told, 1);
    await(std::move(pending));
    await(store().load());
    EXPECT_EQ(store().view(), FocusMinimalView::timer);
    EXPECT_EQ(preferences().getString(FocusMinimalViewStore::kKey), "timer");

    // The logout wipe resets the default; the next load reads what is stored.
    EXPECT_TRUE(await(context().sessionCleanup().wipe()));
    EXPECT_EQ(store().view(), FocusMinimalView::hourglass);
    EXPECT_FALSE(store().loaded());
    preferences().setString(FocusMinimalViewStore::kKey, QStringLiteral("timer"));
    await(store().load());
    EXPECT_EQ(store().view(), FocusMinimalView::timer);
}

}  // namespace
}  // namespace quillory::test
