// The review screen and the week plan window against the stand-in service:
// one week request per load, the notes and decision as sent, the coach's
// answer kept, its refusal as a toast, and a plan that reaches the service
// through the todo sync and leaves it again with one undo.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/common/sync_errors.h"
#include "features/review/ui/review_screen.h"
#include "features/review/ui/week_plan_window.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Drives a real ReviewScreen inside a Navigator and judges it by what arrived at the service. A
// test takes logSize() before an action and reads the request log from there, or looks into the
// service's own store.
class ReviewScreenServerTest : public AppServerTest {
protected:
    // posts() reads this same path, so the tests' evidence depends on the log being written there.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // A static override, so TearDown has to clear it or it would carry over into later tests
        // in the same process.
        MotionPrefs::setOverride(true);
        useSessionOf("ada@example.com");
        nav = std::make_unique<Navigator>();
        nav->resize(900, 1000);
        new OverlayHost(nav.get());
        nav->show();
        // A blank page goes in first, so the review that open() pushes is not the bottom page.
        nav->push(new QWidget);
    }
    void TearDown() override {
        // The navigator goes first with its pages, then the work they started is settled, and only
        // then does the base fixture shut down.
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    ReviewScreen *open() {
        ReviewScreenArgs a;
        a.request = [](QString path, QString method, std::optional<Json> body) {
            return silentApiCall(std::move(path), std::move(method), std::move(body));
        };
        // The shown week is also the current one, Monday 25 May, with today on its Friday.
        a.weekStart = "2026-05-25";
        a.thisWeek = "2026-05-25";
        a.today = "2026-05-29";
        a.language = "en";
        a.palette = TodoPalette::of(_env.context().themeProvider(), _env.context().localeProvider());
        a.todo = &_env.context().todo();
        auto *screen = new ReviewScreen(a);
        nav->push(screen, "review");
        // EXPECT rather than ASSERT, since ASSERT_TRUE can't be used in a function that returns a
        // value. After a timeout the caller still gets the screen, without a bundle.
        EXPECT_TRUE(waitUntil([&] { return screen->bundle().has_value(); }));
        settleStartedWork();
        return screen;
    }
    std::vector<nlohmann::json> posts(const char *path, size_t from) const {
        std::vector<nlohmann::json> out;
        // Paths are compared whole, so a search for /v1/review/week leaves out the posts to
        // /v1/review/week/decision.
        for (const auto &e : requestLogEntries(requestLogPath(), from))
            if (e["method"] == "POST" && e["path"] == path) out.push_back(e);
        return out;
    }
    // The service's row of a todo: none, or whether it is deleted.
    std::optional<bool> serverDeleted(const QString &id) {
        const auto rows = server->services().store->query("SELECT deleted FROM todos WHERE todo_ugid = ?",
                                                          {qserver::Value(id.toStdString())});
        if (rows.empty()) return std::nullopt;
        return qserver::asInt(rows[0][0]) != 0;
    }
    std::unique_ptr<Navigator> nav;
};

TEST_F(ReviewScreenServerTest, NotesDecisionAndTheCoachReachTheService) {
    size_t from = logSize();
    ReviewScreen *screen = open();
    EXPECT_EQ(requestsSince(from).filter("GET /v1/review/week").size(), 1);

    from = logSize();
    screen->wentWell().first()->setText("  Calm mornings ");
    screen->toImprove().first()->setText("Phone");
    await(screen->saveAll());
    const auto saves = posts("/v1/review/week", from);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["body"]["positives"], nlohmann::json::array({"Calm mornings"}));
    EXPECT_EQ(saves[0]["body"]["negatives"], nlohmann::json::array({"Phone"}));

    screen->decisionField()->setText("One chapter a day");
    // The clock is manual: the delay passes at once, and the wait below covers only the request
    // itself.
    _env.clock().advance(ReviewScreen::kDecisionDelayMs);
    ASSERT_TRUE(waitUntil([&] { return !screen->decisionDirty(); }));
    const auto decisions = posts("/v1/review/week/decision", from);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0]["body"]["decision"], "One chapter a day");
    EXPECT_EQ(decisions[0]["body"]["start"], "2026-05-25");

    // The rule names the method, path and status. Clearing the list below lets the same ask
    // through with the notes unchanged.
    server->services().faults.set({*qserver::parseFaultRule("POST /v1/review/week/feedback 500")});
    await(screen->ask());
    EXPECT_EQ(ToastService::currentMessage(), "Couldn't reach your coach. Please try again.");
    server->services().faults.set({});
    await(screen->ask());
    ASSERT_TRUE(screen->bundle()->week.feedback.has_value());
    EXPECT_TRUE(screen->bundle()->week.feedback->feedback.contains("[stand-in answer, en]"));
    // The service holds the answer: a fresh load reads it back.
    await(screen->load());
    EXPECT_TRUE(screen->bundle()->week.feedback.has_value());
    EXPECT_EQ(screen->bundle()->week.feedbackLang, QString("en"));
}

TEST_F(ReviewScreenServerTest, APlanReachesTheServiceThroughTheTodoSyncAndItsUndoTakesItBack) {
    ReviewScreen *screen = open();
    TodoProvider &todos = _env.context().todoProvider();
    await(todos.ensureLoaded());
    // Detached, not awaited, because the test has to go on and fill in the window this opens.
    detach(screen->openPlan(), screen, "test");
    WeekPlanWindow *plan = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (plan = nav->findChild<WeekPlanWindow *>()) != nullptr; }));
    plan->addField("2026-06-01")->setText("Outline");
    plan->addTyped("2026-06-01");
    plan->save();
    ASSERT_TRUE(waitUntil([&] { return screen->planUndo() != nullptr; }));
    const QString made = screen->planUndo()->createdIds().value(0);
    // A sync may be on its way already: ask again until the service has it.
    auto syncUntil = [&](const std::function<bool()> &held) {
        return waitUntil([&] {
            // Runs on each poll, but starts a sync only while none is running.
            if (!todos.isSyncing()) detach(todos.syncNow(true), &todos, "test sync");
            return held();
        });
    };
    // The row must exist and not be deleted. No row yet gives nullopt, which differs from false,
    // so the wait goes on.
    ASSERT_TRUE(syncUntil([&] { return serverDeleted(made) == std::optional<bool>(false); }));

    ASSERT_TRUE(screen->planUndo()->undo(todos));
    // Passes for a row marked deleted and for no row at all; only a live row keeps it waiting.
    EXPECT_TRUE(syncUntil([&] { return serverDeleted(made) != std::optional<bool>(false); }))
        << "the service holds none of the plan";
}

}  // namespace
}  // namespace quillory::test
