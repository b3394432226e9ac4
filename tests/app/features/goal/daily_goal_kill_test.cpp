// The daily goal across processes: the whole app in a child of its own,
// online, then offline through a countdown that reaches the focus goal,
// killed with SIGKILL, and started again online. The stand-in must hold the
// reached day once, however often the app comes back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/ui/goal_island_card.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/island/island_renderer.h"
#include "features/home/ui/home.screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "support/test_child.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

constexpr const char *kOnlineVariable = "QUILLORY_GOAL_KILL_ONLINE";
constexpr const char *kOfflineVariable = "QUILLORY_GOAL_KILL_OFFLINE";
constexpr const char *kBackVariable = "QUILLORY_GOAL_KILL_BACK";
constexpr const char *kSheetVariable = "QUILLORY_GOAL_SHEET_BACK";
constexpr const char *kAgainVariable = "QUILLORY_GOAL_SHEET_AGAIN";
// Where the children leave their pictures of the home tab's island.
constexpr const char *kPicturesVariable = "QUILLORY_GOAL_PICTURES";
// Nothing listens here: the app finds itself offline.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");
const QDate kDay(2024, 2, 7);

class DailyGoalKillTest : public AppServerTest {
protected:
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }

    // The child's side: the app on the home screen at `time` of the day,
    // loaded, online or not as its session says.
    void startApp(const QByteArray &role, QTime time, bool online, int tab = HomeScreen::Decks) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        ManualClock &clock = _env.clock();
        clock.jump(QDateTime(kDay, time).toMSecsSinceEpoch() - clock.nowMs());
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), clock);
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), tab);
        ConnectionProvider &connection = app->context().connectionProvider();
        await(connection.checkNow());
        EXPECT_EQ(connection.isOnline(), online);
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }, std::chrono::seconds(30)));
        settleStartedWork();
    }
    FocusProvider &focus() { return app->context().focusProvider(); }
    DailyGoalService &goal() { return app->context().dailyGoalService(); }
    // A child whose environment reduces motion: the fixture's own answer
    // (animations on) gives way to it.
    static void motionFromTheEnvironment() {
        MotionPrefs::setOverride(std::nullopt);
        EXPECT_TRUE(MotionPrefs::reduceMotion());
    }

    // Once online: everything queued is sent and today's record fetched.
    void settleOnline() {
        await(focus().syncNow(true));
        ASSERT_TRUE(waitUntil([&] { return focus().pendingSessions().isEmpty(); }, std::chrono::seconds(30)));
        await(goal().refresh(true));
        ASSERT_TRUE(goal().storedDay());
    }
    static void say(const QString &line) {
        std::printf("%s\n", HasFailure() ? "the child failed" : qPrintable(line));
        std::fflush(stdout);
    }
    static void waitToBeKilled() {
        if (HasFailure()) return;
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        std::_Exit(1);
    }
    QString storedDayText() const {
        return childPreferences->store().getString(QLatin1String(DailyGoalService::kTodayKey));
    }
    // What the local copy says of the day, as read back from the store.
    bool storedReached() const {
        const auto copy = nlohmann::json::parse(storedDayText().toStdString(), nullptr, false);
        return copy.is_object() && copy.contains("today") && copy["today"].is_object() &&
               copy["today"].value("reached", false);
    }

    // The parent's side: what the stand-in holds for the day.
    struct Held {
        int days = 0;      // reached rows of the account
        int part = 0;      // the part of the day's row
        int sessions = 0;  // focus sessions of the day
        int parts = 0;     // as the day's record gives them
        int todayPart = 0;
        bool reached = false;
    };
    Held held() {
        Held out;
        auto &store = *server->services().store;
        const std::string account = who.ugid;
        for (const auto &row :
             store.query("SELECT date, part FROM goal_days WHERE account_ugid = ? AND reached = 1", {account})) {
            ++out.days;
            if (std::get<std::string>(row.at(0)) == kDay.toString(Qt::ISODate).toStdString())
                out.part = int(std::get<std::int64_t>(row.at(1)));
        }
        const auto count =
            store.queryOne("SELECT COUNT(*) FROM focus_sessions WHERE account_ugid = ? AND local_date = ?",
                           {account, kDay.toString(Qt::ISODate).toStdString()});
        out.sessions = count ? int(std::get<std::int64_t>(count->at(0))) : 0;
        const int tz = QDateTime(kDay, QTime(12, 0)).offsetFromUtc() / 60;
        const auto day = call(
            who, "GET",
            "/v1/goal/today?date=" + kDay.toString(Qt::ISODate).toStdString() + "&tz=" + std::to_string(tz))["data"];
        const auto number = [&](const char *key) {
            return day.contains(key) && day[key].is_number() ? day[key].get<int>() : 0;
        };
        out.parts = number("parts");
        out.todayPart = number("today_part");
        out.reached = day.contains("reached") && day["reached"].is_boolean() && day["reached"].get<bool>();
        return out;
    }

    // The child's side of the first two steps: a countdown made online, then
    // run to the goal offline.
    void prepareOnline(const QByteArray &role) {
        startApp(role, QTime(9, 0), true);
        const auto timer = await(focus().createTimer(
            QStringLiteral("Chapter"), {.kind = FocusKind::countdown, .settings = {.focusSeconds = 3600}}));
        ASSERT_TRUE(timer);
        settleOnline();
        EXPECT_FALSE(goal().reachedToday());
        await(focus().flushSaves());
        say(QStringLiteral("ready %1").arg(timer->timerUgid));
    }
    void reachOffline(const QByteArray &role, int tab = HomeScreen::Decks) {
        startApp(role, QTime(9, 10), false, tab);
        ASSERT_TRUE(goal().storedDay());
        const QString timer = focus().timers().constFirst().timerUgid;
        await(focus().start(timer));
        {
            // An hour of a face that ticks each second: its frames are not drawn.
            const PaintingHeld held(*app);
            // Each tick's work runs to its end inside the advance: nothing
            // here waits on the wall clock.
            _env.clock().advance(61 * 60'000);
        }
        settleStartedWork();
        ASSERT_EQ(focus().pendingSessions().size(), 1);
        EXPECT_TRUE(goal().live().reached);
        await(focus().flushSaves());
    }
    // The home tab's large island tile, once its island is drawn with `parts`.
    GoalIslandTile *homeIsland(int parts) {
        GoalIslandTile *tile = nullptr;
        const bool drawn = waitUntil(
            [&] {
                for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("home-island-large")))
                    if (w->isVisible()) tile = dynamic_cast<GoalIslandTile *>(w);
                return tile && tile->scene()->renderer() && tile->scene()->renderer()->parts() == parts;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(drawn) << "the tile's island with " << parts << " parts";
        settleStartedWork();
        return drawn ? tile : nullptr;
    }
    static QString picturePath(const char *name) {
        return qEnvironmentVariable(kPicturesVariable) + QLatin1Char('/') + QLatin1String(name) +
               QStringLiteral(".png");
    }
    void keepIsland(GoalIslandTile *tile, const char *name) {
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->scene()->grab().toImage().save(picturePath(name)));
    }
    GoalReachedSheet *shownSheet() const {
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("goal-reached-sheet")))
            if (w->isVisible()) return dynamic_cast<GoalReachedSheet *>(w);
        return nullptr;
    }
    // The goal-reached sheet, once it shows: the presenter's delays run on
    // the manual clock (ten seconds of it at most, beyond each of them), and
    // the wait ends with the sheet.
    GoalReachedSheet *openSheet() {
        qint64 moved = 0;
        waitUntil(
            [&] {
                if (moved < kSheetHorizonMs) {
                    _env.clock().advance(100);
                    moved += 100;
                }
                return shownSheet() != nullptr;
            },
            std::chrono::seconds(30));
        return shownSheet();
    }
    // No sheet over the same ten seconds of the manual clock, the work each
    // step starts run to its end.
    GoalReachedSheet *sheetAfterTheDelays() {
        for (qint64 moved = 0; moved < kSheetHorizonMs && !shownSheet(); moved += 100) _env.clock().advance(100);
        settleStartedWork();
        return shownSheet();
    }
    static constexpr qint64 kSheetHorizonMs = 10'000;

    qserver::test::SignedIn who;
    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(DailyGoalKillTest, ADayReachedOfflineAndKilledIsUploadedAndHeldOnce) {
    if (const auto role = TestChild::role(kOnlineVariable)) {
        prepareOnline(*role);
        EXPECT_FALSE(storedDayText().isEmpty());
        return;
    }
    if (const auto role = TestChild::role(kOfflineVariable)) {
        reachOffline(*role);
        // The stored day and the known goal came back without the server.
        EXPECT_EQ(goal().goals().focus.target, 60);
        say(QStringLiteral("filed"));
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kBackVariable)) {
        startApp(*role, QTime(10, 30), true);
        settleOnline();
        const DailyGoalToday day = *goal().storedDay();
        say(QStringLiteral("back reached %1 part %2 stored %3")
                .arg(int(goal().reachedToday()))
                .arg(day.todayPart.value_or(0))
                .arg(int(storedReached())));
        return;
    }

    who = signInWithGoogle("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/home-a/preferences.json");
    const ChildSession online = ChildSession::signedIn(path, who.token, who.deviceId);
    ChildSession offline = online;
    offline.baseUrl = kNowhere;

    TestChild first(kOnlineVariable, online.encoded(), {.keepErrors = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForExit()) << first.outputText();
    ASSERT_NE(first.output().indexOf("ready "), -1) << first.outputText();
    EXPECT_EQ(held().days, 0);

    TestChild away(kOfflineVariable, offline.encoded(), {.keepErrors = true});
    ASSERT_TRUE(away.started());
    ASSERT_TRUE(away.waitForOutput("filed\n")) << away.outputText();
    away.kill();
    EXPECT_EQ(held().sessions, 0);

    static const QRegularExpression backLine(QStringLiteral("back reached (\\d) part (\\d+) stored (\\d)"));
    for (int start = 0; start < 2; ++start) {
        TestChild back(kBackVariable, online.encoded(), {.keepErrors = true});
        ASSERT_TRUE(back.started());
        ASSERT_TRUE(back.waitForExit()) << back.outputText();
        const auto line = backLine.match(QString::fromUtf8(back.output()));
        ASSERT_TRUE(line.hasMatch()) << back.outputText();
        EXPECT_EQ(line.captured(1), QStringLiteral("1")) << "start " << start;
        EXPECT_EQ(line.captured(2), QStringLiteral("1")) << "start " << start;
        EXPECT_EQ(line.captured(3), QStringLiteral("1")) << "start " << start;
        const Held now = held();
        EXPECT_EQ(now.days, 1) << "start " << start;
        EXPECT_EQ(now.part, 1) << "start " << start;
        EXPECT_EQ(now.sessions, 1) << "start " << start;
        EXPECT_EQ(now.parts, 1) << "start " << start;
        EXPECT_EQ(now.todayPart, 1) << "start " << start;
        EXPECT_TRUE(now.reached) << "start " << start;
    }
}

// The same day in a real window with motion reduced on the dark theme: the
// goal-reached sheet opens once, after the day is marked, on the restart
// that brings the server's word, and the home tab's island has grown.
TEST_F(DailyGoalKillTest, TheSheetOpensOnceOnTheRestartThatBringsTheReachedDay) {
    if (const auto role = TestChild::role(kOnlineVariable)) {
        prepareOnline(*role);
        return;
    }
    if (const auto role = TestChild::role(kOfflineVariable)) {
        motionFromTheEnvironment();
        reachOffline(*role, HomeScreen::Dashboard);
        keepIsland(homeIsland(0), "offline");
        EXPECT_EQ(sheetAfterTheDelays(), nullptr) << "no sheet without the server's word";
        say(QStringLiteral("filed"));
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kSheetVariable)) {
        motionFromTheEnvironment();
        startApp(*role, QTime(10, 30), true, HomeScreen::Dashboard);
        settleOnline();
        EXPECT_TRUE(goal().reachedToday());
        QString markedWhenOpen;
        GoalReachedSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        markedWhenOpen = childPreferences->store().getString(QLatin1String(DailyGoalService::kSheetKey));
        EXPECT_EQ(markedWhenOpen, kDay.toString(Qt::ISODate));
        EXPECT_EQ(sheet->title()->text(), QStringLiteral("Today's goal is done!"));
        EXPECT_EQ(sheet->line()->text(), QStringLiteral("A new piece joined your island (1 of 300)"));
        EXPECT_TRUE(waitUntil([&] { return sheet->controller()->played() && !sheet->scene()->revealing(); },
                              std::chrono::seconds(30)));
        sheet->findChild<QPushButton *>(QStringLiteral("goal-sheet-close"))->click();
        settleStartedWork();
        keepIsland(homeIsland(1), "back");
        say(QStringLiteral("sheet shown"));
        return;
    }
    if (const auto role = TestChild::role(kAgainVariable)) {
        motionFromTheEnvironment();
        startApp(*role, QTime(10, 40), true, HomeScreen::Dashboard);
        settleOnline();
        EXPECT_EQ(sheetAfterTheDelays(), nullptr);
        keepIsland(homeIsland(1), "again");
        say(QStringLiteral("no sheet"));
        return;
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    who = signInWithGoogle("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/home-a/preferences.json");
    const ChildSession online = ChildSession::signedIn(path, who.token, who.deviceId);
    ChildSession offline = online;
    offline.baseUrl = kNowhere;
    const TestChild::Options options{
        .keepErrors = true,
        .realWindow = true,
        .environment = {QStringLiteral("QUILLORY_REDUCE_MOTION=1"),
                        QLatin1String(kPicturesVariable) + QLatin1Char('=') + _env.tempRoot()}};
    const auto run = [&](const char *variable, const ChildSession &session, const char *said) {
        TestChild child(variable, session.encoded(), options);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
        EXPECT_NE(child.output().indexOf(said), -1) << child.outputText();
    };
    run(kOnlineVariable, online, "ready ");
    {
        TestChild away(kOfflineVariable, offline.encoded(), options);
        ASSERT_TRUE(away.started());
        ASSERT_TRUE(away.waitForOutput("filed\n", std::chrono::minutes(3))) << away.outputText();
        away.kill();
    }
    run(kSheetVariable, online, "sheet shown");
    const Held now = held();
    EXPECT_EQ(now.days, 1);
    EXPECT_EQ(now.parts, 1);
    EXPECT_EQ(now.todayPart, 1);
    EXPECT_EQ(now.sessions, 1);
    run(kAgainVariable, online, "no sheet");

    const auto picture = [&](const char *name) {
        return QImage(_env.tempRoot() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    const QImage before = picture("offline"), after = picture("back"), again = picture("again");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // The share of pixels that differ visibly.
    const auto changed = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size()) return 1.0;
        const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
        qint64 differ = 0;
        for (int row = 0; row < x.height(); ++row)
            for (int col = 0; col < x.width(); ++col) {
                const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24)
                    ++differ;
            }
        return double(differ) / double(x.width() * x.height());
    };
    // Both scenes stand still, so what differs is the new piece alone (the
    // first is small: some 0.1 % of the picture).
    EXPECT_GT(changed(before, after), 0.0005) << "the new piece shows on the home tab";
    // One more restart shows the same island: with motion reduced both
    // scenes stand at the same moment.
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(changed(after, again), 0.0);
}

}  // namespace
}  // namespace quillory::test
