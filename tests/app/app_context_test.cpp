#include "app_context.h"

#include <stdexcept>

#include "features/productivity/focus/focus.provider.h"
#include "support/app_test.h"
#include "utils/value_notifier.h"

namespace quillory {
namespace {

class AppContextTest : public test::AppTest {};

QStringList owners(const AppContext &context) {
    QStringList out;
    for (const auto &c : context.onOnlineCallbacks()) out << c.owner;
    return out;
}

TEST_F(AppContextTest, OnlineCallbacksRegisterConnectionTodoFocusWhicheverIsReadFirst) {
    {
        AppContext context;
        context.focusProvider();  // a screen reads focus before anything read todo
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
        context.createAll();
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
    }
    {
        AppContext context;
        context.createAll();
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
    }
}

TEST_F(AppContextTest, BackOnlineRunsEachCallbackOnceGuardedAndRefreshesTheTabs) {
    AppContext context;
    context.createAll();
    int drained = 0, flushed = 0, mirrored = 0;
    context.onlineServices().drainTestAnswers = [&] { ++drained; };
    context.onlineServices().flushOutbox = [&]() -> QCoro::Task<void> {
        ++flushed;
        co_return;
    };
    context.onlineServices().syncMirror = [&] { ++mirrored; };
    QStringList ran;
    context.appendOnOnline(QStringLiteral("failing"), [&] {
        ran << QStringLiteral("failing");
        throw std::runtime_error("boom");
    });
    context.appendOnOnline(QStringLiteral("after"), [&] { ran << QStringLiteral("after"); });

    const int dash = dashboardRefreshTick().value(), decks = homeMainRefreshTick().value();
    context.runOnOnlineCallbacks();
    EXPECT_EQ(ran, (QStringList{"failing", "after"}));
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(mirrored, 1);  // after the outbox pass
    EXPECT_EQ(dashboardRefreshTick().value(), dash + 1);
    EXPECT_EQ(homeMainRefreshTick().value(), decks + 1);
}

}  // namespace
}  // namespace quillory
