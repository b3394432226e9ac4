// The reports in the whole app against the in-process stand-in, on the
// test's manual clock: from the planner's week card and from the focus
// screen. Run the binary with QT_QPA_PLATFORM=xcb under a virtual display for
// a real window; pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_week_card.h"
#include "features/home/ui/home.screen.h"
#include "features/reports/ui/reports_cards.h"
#include "features/reports/ui/reports_view.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

// Runs the full app against a server in the same process, once per language, to show that both
// ways into the reports end at the same figures. SetUp() signs in, moves the clock and uploads
// three sessions before any window exists. A test then calls openApp(), goes to the reports as a
// user would, and waits in loadedReports() for the uploaded total. The language decides the first
// day of the week and the direction of the chart, so expected dates and positions depend on ar().
class ReportsWindowTest : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    // The log lets a test count the requests that a click causes.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        MotionPrefs::setOverride(true);
        lang = QString::fromLatin1(GetParam());
        ada = signInWithGoogle("ada@example.org");
        // The token and device id are set before the app is built, so it starts as the signed-in
        // user.
        ApiService::setToken(QString::fromStdString(ada.token));
        ApiService::setDeviceId(QString::fromStdString(ada.deviceId));
        // The fifth day of the language's week: Thursday from Sunday, Wednesday
        // from Saturday; focus on the week's first three days.
        const QDate today = ar() ? QDate(2024, 2, 7) : QDate(2024, 2, 8);
        _env.clock().jump(QDateTime(today, QTime(15, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
        // Four days back is the first day of the week: Sunday 4 February in English, Saturday 3
        // February in Arabic.
        const QDate first = today.addDays(-4);
        nlohmann::json sessions = nlohmann::json::array();
        for (int i = 0; i < 3; ++i) {
            const QDate day = first.addDays(i);
            const std::int64_t start = QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch();
            // 1800, 3600 and 5400 s, together the 10800 s that loadedReports() waits for. Changing
            // these means changing that sum and the bar labels as well.
            const std::int64_t seconds = 1800 * (i + 1);
            sessions.push_back({{"session_ugid", "session-000" + std::to_string(i + 1)},
                                {"timer_ugid", "timer-0001"},
                                {"kind", "pomodoro"},
                                {"phase", "focus"},
                                {"started_at_ms", start},
                                {"ended_at_ms", start + seconds * 1000},
                                {"elapsed_seconds", seconds},
                                {"planned_seconds", seconds},
                                {"completed", true},
                                {"local_date", day.toString(Qt::ISODate).toStdString()}});
        }
        // The timer travels in the same request as the sessions that name it. The extra braces
        // around it make upserts a list with one object.
        call(ada, "POST", "/v1/timer/sync",
             {{"upserts",
               {{{"timer_ugid", "timer-0001"}, {"name", "Study"}, {"sort_order", 1}, {"client_updated_at_ms", 1}}}},
              {"sessions", sessions}});
    }
    // The app was given the clock in _env, so its work settles and it is destroyed before the base
    // class tears down.
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    // Returns once the focus data is loaded. A failed wait ends only this helper, not the test
    // that called it.
    void openApp(HomeScreen::Tab tab) {
        app = std::make_unique<QuilloryApp>(lang, QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(tab));
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }));
        settleStartedWork();
    }
    // The shown reports once they hold the service's figures of the week.
    ReportsView *loadedReports() {
        ReportsView *view = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                // The view is looked up on each try, since it may not exist yet. The order of the
                // checks matters: stats() is read only after two loads have been applied. After a
                // timeout the result can be null, so callers assert it.
                view = shownWidget<ReportsView>(*app);
                // The first load answers from the cache, the second from the service.
                return view && view->loadsApplied() >= 2 && view->stats()->focusSeconds == 10800;
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        return view;
    }

    QString lang;
    qserver::test::SignedIn ada;
    std::unique_ptr<QuilloryApp> app;
};

TEST_P(ReportsWindowTest, ThePlannersWeekCardOpensTheWeekWithBarsForItsFirstThreeDays) {
    openApp(HomeScreen::Planner);
    FocusWeekCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = shownWidget<FocusWeekCard>(*app)) != nullptr; }));
    // Taken just before the click, so requests from starting the app are not counted.
    const size_t before = logSize();
    card->click();
    ReportsView *view = loadedReports();
    ASSERT_TRUE(view);
    // The planner's view has its own object name.
    EXPECT_EQ(view->objectName(), "planner-reports-view");
    EXPECT_GE(requestsSince(before).count("GET /v1/timer/stats"), 2);
    EXPECT_EQ(view->range()->from, ar() ? "2024-02-03" : "2024-02-04");
    auto *chart = view->findChild<ReportsGrowthChart *>(QStringLiteral("reports-growth-chart"));
    ASSERT_TRUE(chart);
    // In chart order: the week's first day is leftmost in English, rightmost in Arabic.
    QStringList values = chart->valueLabels();
    // Turned back into the order of the week, so one list of expected values serves both
    // languages.
    if (ar()) std::reverse(values.begin(), values.end());
    // The chart writes its numbers in the digits of the language, so the expected texts are
    // converted too.
    const auto digits = [&](const char *text) { return days::localDigits(QString::fromLatin1(text), lang); };
    EXPECT_EQ(values, (QStringList{digits("0:30"), digits("1:00"), digits("1:30"), "", "", "", ""}));
    const int firstDay = ar() ? 6 : 0, lastDay = ar() ? 0 : 6;
    // In both languages this compares position 0 with position 6, now in screen coordinates, where
    // a mirrored widget would show up.
    EXPECT_LT(chart->mapToGlobal(chart->barCentre(ar() ? lastDay : firstDay).toPoint()).x(),
              chart->mapToGlobal(chart->barCentre(ar() ? firstDay : lastDay).toPoint()).x());
    const QPoint firstBar = chart->barCentre(firstDay).toPoint();
    // The first day must be in the left half in English and not in Arabic; comparing the two truth
    // values covers both.
    EXPECT_EQ(firstBar.x() < chart->width() / 2, !ar());
    EXPECT_TRUE(
        looksDrawn(*app, QStringLiteral("reports-window-planner-") + lang, {{"reports-growth-chart", {300, 150}}}));
}

TEST_P(ReportsWindowTest, TheFocusScreensReportsButtonOpensTheReportsPage) {
    // Starts on another tab than the planner, so the reports found later can't be the ones opened
    // from its week card.
    openApp(HomeScreen::Decks);
    openFocusScreen(app.get(), app->context().focus());
    QAbstractButton *button = nullptr;
    // Screen and button are looked up again on each try, and the button has to be visible, because
    // a click is meant to stand for a user's.
    ASSERT_TRUE(waitUntil([&] {
        FocusScreen *screen = shownWidget<FocusScreen>(*app);
        button = screen ? screen->findChild<QAbstractButton *>(QStringLiteral("focus-reports")) : nullptr;
        return button && button->isVisible();
    }));
    button->click();
    // Here the view comes inside a page of its own, so the page is awaited before its figures.
    ASSERT_TRUE(waitUntil([&] { return shownWidget<ReportsScreen>(*app) != nullptr; }));
    ReportsView *view = loadedReports();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stats()->focusSeconds, 10800);
}

// Every test above runs twice, with a week from Sunday for en and from Saturday for ar. A further
// language would need its own date in SetUp() if its week starts on another day.
INSTANTIATE_TEST_SUITE_P(Languages, ReportsWindowTest, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
