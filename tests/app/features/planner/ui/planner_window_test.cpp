// The planner in the whole app, in a real window on the virtual display,
// signed in and offline: the rail opens it, D, W, M and L switch the view
// and store it, the stored view survives a SIGKILL, and in Arabic the right
// arrow goes back. Each app runs in a child process (this test binary again).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/productivity/planner/planner.provider.h"
#include "features/productivity/planner/planner_calendar.h"
#include "features/productivity/planner/ui/planner_screen.h"
#include "features/productivity/todo/todo.provider.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "screens/home.screen.h"
#include "services/preferences.h"
#include "services/reengagement_notification.service.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/menu/tablet_navigation_rail.h"

namespace quillory::test {
namespace {

constexpr const char *kPlannerWindowFirst = "QUILLORY_PLANNER_WINDOW_FIRST";
constexpr const char *kPlannerWindowAgain = "QUILLORY_PLANNER_WINDOW_AGAIN";

class PlannerWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        settleStartedWork();
        app.reset();
        AppServerTest::TearDown();
    }
    // The child's side: the whole app on its home screen, the planner reached
    // through the rail.
    void startApp(const QByteArray &role) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        session->use();
        Preferences::instance().setBool(reengagement_prefs::kDialogShown, true);
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"));
        ASSERT_TRUE(waitUntil([&] { return rail() != nullptr; }, std::chrono::seconds(30)));
        QAbstractButton *item = rail()->item(TabletNavigationRail::itemForTab(HomeScreen::Planner));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        ASSERT_TRUE(waitUntil([&] { return page() && (page()->frame() || page()->view() == PlannerView::lists); },
                              std::chrono::seconds(30)));
        settleStartedWork();
    }
    TabletNavigationRail *rail() {
        for (QWidget *w : app->findChildren<QWidget *>())
            if (auto *r = dynamic_cast<TabletNavigationRail *>(w); r && r->isVisible()) return r;
        return nullptr;
    }
    PlannerScreen *page() {
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("plannerScreen")))
            if (auto *p = dynamic_cast<PlannerScreen *>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    void press(Qt::Key key) {
        QTest::keyClick(app.get(), key);
        settleStartedWork();
    }
    static QJsonObject storedEntry(const QString &language) {
        const QString text = Preferences::instance().getString(QStringLiteral("planner_settings"));
        return QJsonDocument::fromJson(text.toUtf8()).object().value(language).toObject();
    }
    bool stored(const char *view, const char *calendarView) {
        return waitUntil([&] {
            const QJsonObject entry = storedEntry(QStringLiteral("en"));
            return entry.value("view").toString() == QLatin1String(view) &&
                   entry.value("calendarView").toString() == QLatin1String(calendarView);
        });
    }

    void firstRun() {
        struct Step {
            Qt::Key key;
            PlannerView view;
            const char *name;
        } steps[] = {{Qt::Key_D, PlannerView::day, "day"},
                     {Qt::Key_W, PlannerView::week, "week"},
                     {Qt::Key_M, PlannerView::month, "month"}};
        for (const Step &s : steps) {
            press(s.key);
            EXPECT_EQ(page()->view(), s.view) << s.name;
            EXPECT_TRUE(stored(s.name, s.name)) << s.name;
        }
        // The lists keep the calendar view stored beside them.
        press(Qt::Key_L);
        ASSERT_TRUE(waitUntil([&] { return page()->view() == PlannerView::lists; }));
        EXPECT_NE(page()->findChild<QWidget *>(QStringLiteral("todoScreen")), nullptr);
        EXPECT_TRUE(stored("lists", "month"));
    }
    void secondRun() {
        EXPECT_EQ(page()->view(), PlannerView::lists) << "the view stored before the kill";
        EXPECT_EQ(storedEntry(QStringLiteral("en")).value("calendarView").toString(), "month");
        app->context().localeProvider().setLocale(QStringLiteral("ar"));
        ASSERT_TRUE(waitUntil([&] { return page() && page()->view() == PlannerView::week && page()->frame(); }));
        settleStartedWork();
        const QString today = page()->today();
        press(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return page()->anchor().has_value(); }));
        EXPECT_EQ(page()->anchor(), planner::addDays(today, -7));
    }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(PlannerWindowTest, KeysSwitchAndStoreTheViewWhichSurvivesAKill) {
    if (const auto role = TestChild::role(kPlannerWindowFirst)) {
        startApp(*role);
        firstRun();
        TestChild::say(QStringLiteral("stored"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kPlannerWindowAgain)) {
        startApp(*role);
        secondRun();
        TestChild::say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto who = signInWithGoogle("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/planner-window/preferences.json");
    ChildSession offline = ChildSession::signedIn(path, who.token, who.deviceId);
    offline.baseUrl = QStringLiteral("http://127.0.0.1:9");

    TestChild first(kPlannerWindowFirst, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("stored\n")) << first.outputText();
    first.kill();

    TestChild again(kPlannerWindowAgain, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitForExit(std::chrono::minutes(3))) << again.outputText();
    ASSERT_NE(again.output().indexOf("done\n"), -1) << again.outputText();
}

}  // namespace
}  // namespace quillory::test
