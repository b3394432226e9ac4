// The planner page against the in-process stand-in: what it asks the service
// for on start, on coming back to the tab and per week of focus statistics,
// and what a failed hide of the weekly decision shows. Requests are read from
// the service's log.
#include <gtest/gtest.h>

#include "app/features/planner/ui/planner_screen_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/label_suggestions.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_screen.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "seed.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

const QString kSuggestions = QStringLiteral("GET /v1/timer/label-suggestions");
const QString kStats = QStringLiteral("GET /v1/timer/stats");

class PlannerScreenServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        MotionPrefs::setOverride(true);
        // The manual clock's week, from Sunday as English counts it.
        weekStart = days::startOfWeek(days::todayIso(_env.clock()), 0);
        qserver::applySeed(
            server->services(),
            {{"accounts",
              {{{"email", "ada@example.org"},
                {"decks", {{{"box_title", "Physics"}}}},
                {"week_decisions", {{{"week_start", weekStart.toStdString()}, {"text", "Sleep by eleven"}}}}}}}},
            "");
        useSessionOf("ada@example.org");
        await(_env.context().focusProvider().initialize());
        await(_env.context().todoProvider().ensureLoaded());
        await(_env.context().plannerProvider().ensureLoaded());
    }
    void TearDown() override {
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    PlannerScreen &open() {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        new OverlayHost(nav.get());
        nav->show();
        screen = new PlannerScreen(_env.context());
        nav->push(screen);
        settle();
        return *screen;
    }
    void settle() {
        settleStartedWork();
        if (screen) screen->buildNow();
        settleStartedWork();
    }
    int count(size_t from, const QString &request) const { return int(requestsSince(from).count(request)); }
    void step(int n) {
        await(PlannerScreenTestAccess::step(*screen, n));
        settle();
    }
    QWidget *banner() const {
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("planner-week-decision")))
            if (w->isVisibleTo(screen)) return w;
        return nullptr;
    }

    QString weekStart;
    std::unique_ptr<Navigator> nav;
    PlannerScreen *screen = nullptr;
};

TEST_F(PlannerScreenServerTest, LabelSuggestionsLoadOnStartAndWhenTheTabComesBack) {
    const size_t from = logSize();
    open();
    ASSERT_TRUE(waitUntil([&] { return count(from, kSuggestions) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !_env.context().labelSuggestions().suggestions().isEmpty(); }));
    EXPECT_EQ(_env.context().labelSuggestions().suggestions().first().name, "Physics");

    // Back within two minutes: the suggestions of the last load serve.
    screen->hide();
    settle();
    screen->show();
    settle();
    EXPECT_EQ(count(from, kSuggestions), 1);
    // Later, coming back asks again; a rebuild alone does not.
    _env.clock().advance(LabelSuggestions::kReuseMs);
    settle();
    EXPECT_EQ(count(from, kSuggestions), 1);
    screen->hide();
    settle();
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return count(from, kSuggestions) == 2; }));
}

TEST_F(PlannerScreenServerTest, FocusStatisticsOfAWeekAreRefreshedAtMostOnceInFiveMinutes) {
    const size_t from = logSize();
    // A refresh first lets the focus sync pass run, which waits on the
    // manual clock: time moves in small steps while the requests go out.
    const auto statsReach = [&](int n) {
        return waitUntil([&] {
            _env.clock().advance(250);
            return count(from, kStats) >= n;
        });
    };
    const auto quietFor = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 250) {
            _env.clock().advance(250);
            settleStartedWork(std::chrono::milliseconds(20));
        }
    };
    open();
    // This week's, from the page and from the focus card above it.
    ASSERT_TRUE(statsReach(1)) << requestsSince(from).join(", ").toStdString();
    quietFor(2000);
    const int base = count(from, kStats);
    EXPECT_LE(base, 2);
    // Rebuilds keep the card, which asks nothing more.
    for (int i = 0; i < 3; ++i) {
        screen->buildNow();
        quietFor(500);
    }
    EXPECT_EQ(count(from, kStats), base);

    // The next week refreshes once; coming back within 300 s takes what is known.
    step(1);
    ASSERT_TRUE(statsReach(base + 1));
    const qint64 refreshed = _env.clock().nowMs();
    step(-1);
    quietFor(2000);
    EXPECT_EQ(count(from, kStats), base + 1);

    _env.clock().advance(PlannerScreen::kFocusRefreshMs - 10'000 - (_env.clock().nowMs() - refreshed));
    step(1);
    step(-1);
    quietFor(2000);
    EXPECT_EQ(count(from, kStats), base + 1) << "both weeks refreshed less than 300 s ago";

    _env.clock().advance(10'000);
    step(1);
    ASSERT_TRUE(statsReach(base + 2));
    step(-1);
    EXPECT_TRUE(statsReach(base + 3));
    quietFor(2000);
    EXPECT_EQ(count(from, kStats), base + 3);
    // The month view loads no statistics.
    PlannerScreenTestAccess::setView(*screen, PlannerView::month);
    settle();
    quietFor(2000);
    EXPECT_EQ(count(from, kStats), base + 3);
}

TEST_F(PlannerScreenServerTest, AFailedHideShowsTheConnectionToastAndTheBannerComesBack) {
    open();
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return banner() != nullptr;
    }));
    EXPECT_NE(banner()->findChild<QLabel *>(), nullptr);
    server->services().faults.set({*qserver::parseFaultRule("POST /v1/review/week/decision 500")});
    bool done = false;
    auto hide = [&]() -> QCoro::Task<void> {
        co_await PlannerScreenTestAccess::hideDecision(*screen);
        done = true;
    };
    auto running = hide();
    // Gone at once, before the service has answered.
    settle();
    if (!done) EXPECT_EQ(banner(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    settle();
    EXPECT_EQ(ToastService::currentMessage(), todoTexts().errorConnectionFailed());
    EXPECT_NE(banner(), nullptr) << "back after the failure";

    // Hidden for good when the service takes it.
    ToastService::hideCurrentToast();
    server->services().faults.set({});
    await(PlannerScreenTestAccess::hideDecision(*screen));
    settle();
    EXPECT_EQ(banner(), nullptr);
    EXPECT_TRUE(ToastService::currentMessage().isEmpty());
    EXPECT_TRUE(_env.context().plannerProvider().decisionFor(weekStart)->hidden ||
                !_env.context().plannerProvider().decisionFor(weekStart));
}

}  // namespace
}  // namespace quillory::test
