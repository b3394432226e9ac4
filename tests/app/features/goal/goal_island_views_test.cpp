// The island's page, home tile and goal-reached sheet: what they show for
// a stored day, in English and Arabic, and where their buttons lead.
#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/features/goal/goal_views_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/ui/goal_island_card.h"
#include "features/goal/ui/goal_island_page.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/shared_texts.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"
#include "utils/idle_gate.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// The views are built directly on stored days, mostly without a window around them. Only the test
// that follows the sheet to the page needs a navigator and its overlay.
class GoalIslandViewsTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    // Modals and the navigator go first and started work is allowed to finish, because views hold
    // plain pointers to the services cleared after them. The locale is shared by the whole process
    // and one test sets it to Arabic, so it is put back for the tests that follow.
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        services.clear();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    // The returned pointer is owned by the services list and stays valid until TearDown, so one
    // test can hold several services at once.
    DailyGoalService *serviceWith(const StoredGoalDay &day) { return storedGoalService(context(), day, services); }
    // The caller owns the page and either wraps it in a unique pointer or gives it a parent. A
    // null service is allowed.
    GoalIslandPage *page(DailyGoalService *service, const QString &lang = QStringLiteral("en")) {
        GoalIslandPage::Inputs in;
        in.service = service;
        in.languageCode = lang;
        return new GoalIslandPage(islandSceneSeamsOf(context()), in);
    }
    GoalIslandTile *tile(bool large, DailyGoalService *service, const QString &lang = QStringLiteral("en")) {
        GoalIslandTile::Inputs in;
        in.large = large;
        in.service = service;
        in.languageCode = lang;
        in.open = [this] { ++opened; };
        return new GoalIslandTile(islandSceneSeamsOf(context()), in);
    }
    template <typename W>
    static W *part(QWidget *in, const char *name) {
        // Looked up as a plain widget by object name and cast afterwards, which tells the types
        // apart even where a class has no Qt meta object of its own. The result is null if the
        // name is absent or belongs to another type.
        return dynamic_cast<W *>(in->findChild<QWidget *>(QString::fromLatin1(name)));
    }
    // Consecutive days from 1 January 2024 in which every third is reached, starting with the
    // first. For 60 days these are the indexes 0, 3, up to 57, so 20 reached days.
    static QList<DailyGoalDay> days(int n) {
        QList<DailyGoalDay> out;
        for (int i = 0; i < n; ++i) out << DailyGoalDay{QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate), i % 3 == 0};
        return out;
    }
    std::vector<std::unique_ptr<DailyGoalService>> services;
    int opened = 0;
};

TEST_F(GoalIslandViewsTest, WithoutAServiceThePageShowsAnEmptyIslandAndTheDefaults) {
    std::unique_ptr<GoalIslandPage> p(page(nullptr));
    p->resize(800, 900);
    p->show();
    EXPECT_EQ(p->partsLine()->text(), QStringLiteral("0 of 300 pieces"));
    EXPECT_EQ(p->scene()->options().parts, 0);
    EXPECT_EQ(part<QLabel>(p.get(), "goal-page-goals")->text(), QStringLiteral("1 h of focus a day\n50 cards a day"));
    EXPECT_EQ(part<QLabel>(p.get(), "goal-page-streak")->text(),
              QStringLiteral("Reach today's goal to start a streak"));
    ASSERT_NE(part<GoalMascot>(p.get(), "goal-mascot-page"), nullptr);
    EXPECT_EQ(part<GoalMascot>(p.get(), "goal-mascot-page")->mood(), GoalMood::happy);
    // The page itself is shown, so a part that is not visible has been hidden on purpose and is
    // not merely waiting for its window.
    EXPECT_FALSE(p->historyCard()->isVisible());
    EXPECT_FALSE(part<QWidget>(p.get(), "goal-page-derived")->isVisible());
}

TEST_F(GoalIslandViewsTest, ThePartsLineCountsToThreeHundredThenSaysTheIslandIsComplete) {
    struct Case {
        int parts;
        const char *line;
        int shown;
    };
    // The island ends at 300 pieces. 299 still counts, 300 changes the sentence, and 420 shows the
    // same sentence while the scene is held at 300.
    for (const Case c : {Case{299, "299 of 300 pieces", 299}, Case{300, "Your island is complete", 300},
                         Case{420, "Your island is complete", 300}}) {
        SCOPED_TRACE(c.parts);
        std::unique_ptr<GoalIslandPage> p(page(serviceWith({.parts = c.parts})));
        EXPECT_EQ(p->partsLine()->text(), QString::fromLatin1(c.line));
        EXPECT_EQ(p->scene()->options().parts, c.shown);
    }
    std::unique_ptr<GoalIslandPage> ar(page(serviceWith({.parts = 12}), QStringLiteral("ar")));
    EXPECT_TRUE(ar->partsLine()->text().contains(QStringLiteral("١٢"))) << ar->partsLine()->text().toStdString();
}

TEST_F(GoalIslandViewsTest, SixtyDaysOfHistoryFlowInCellsSizedByTheCardWidth) {
    std::unique_ptr<GoalIslandPage> p(page(serviceWith({.history = days(60)})));
    p->resize(800, 900);
    p->show();
    ASSERT_TRUE(p->historyCard()->isVisible());
    // The lookup has no name, so it returns the first label in the card, which is its heading.
    EXPECT_EQ(p->historyCard()->findChild<QLabel *>()->text(), QStringLiteral("Last 60 days"));
    EXPECT_EQ(p->history()->summary(), QStringLiteral("Goal reached on 20 of 60 days"));
    GoalHistoryStrip *strip = p->history();
    struct Case {
        int width;
        double cell;
        int rows;  // 13 to a row when clamped, ten when not
    };
    // With gaps of 5, ten cells in 200 are (200 - 45) / 10 = 15.5 wide, which makes six rows for
    // 60 days. In 400 they would be 35.5, above the limit of 26; at 26 thirteen fit in a row and
    // five rows are enough.
    for (const Case c : {Case{400, 26.0, 5}, Case{200, 15.5, 6}}) {
        strip->setFixedWidth(c.width);
        EXPECT_DOUBLE_EQ(strip->cell(), c.cell) << c.width;
        // The rows alone need 5 * 31 = 155 or 6 * 20.5 = 123. The height must hold them, and the
        // upper bound leaves some room for what stands around the cells without letting it grow
        // freely.
        const int cells = int(std::ceil(c.rows * (c.cell + 5)));
        EXPECT_GE(strip->heightForWidth(c.width), cells) << c.width;
        EXPECT_LT(strip->heightForWidth(c.width), cells + int(c.cell) + 40) << c.width;
    }
}

TEST_F(GoalIslandViewsTest, TheTileShowsTheIslandCountAndOneSentence) {
    // Without a service.
    std::unique_ptr<GoalIslandTile> small(tile(false, nullptr));
    EXPECT_FALSE(small->rows()->isVisibleTo(small.get()));
    EXPECT_EQ(small->mascot()->mood(), GoalMood::happy);
    EXPECT_EQ(small->line()->text(), QStringLiteral("Reach today's goal to start a streak"));
    std::unique_ptr<GoalIslandTile> large(tile(true, nullptr));
    // The count is wrapped in U+202A and U+202C, the marks that embed left-to-right text; they are
    // removed here so that only the digits are compared.
    EXPECT_EQ(large->partsCount()->text().remove(QChar(0x202A)).remove(QChar(0x202C)), QStringLiteral("0/300"));
    EXPECT_EQ(large->scene()->options().parts, 0);

    struct Case {
        int parts;
        const char *lang;
        const char *count;
    };
    // Values outside the range are held to its ends, 420 to 300 and -4 to 0. In Arabic the digits
    // change but the done count still comes before the total.
    for (const Case c : {Case{420, "en", "300/300"}, Case{-4, "en", "0/300"}, Case{12, "ar", "١٢/٣٠٠"}}) {
        SCOPED_TRACE(c.parts);
        std::unique_ptr<GoalIslandTile> t(tile(true, serviceWith({.parts = c.parts}), QString::fromLatin1(c.lang)));
        const QString text = t->partsCount()->text();
        // Kept left to right in every language.
        EXPECT_TRUE(text.startsWith(QChar(0x202A)) && text.endsWith(QChar(0x202C)));
        // Drops one mark at each end, which the line above has just confirmed.
        EXPECT_EQ(text.mid(1, text.size() - 2), QString::fromUtf8(c.count));
        EXPECT_EQ(t->scene()->options().parts, std::clamp(c.parts, 0, 300));
    }
}

TEST_F(GoalIslandViewsTest, TheLargeTileIsOneButtonThatSaysItAllAndOpensThePage) {
    DailyGoalService *goals = serviceWith({.focusMinutes = 75, .cardsDone = 20, .reached = true, .parts = 12});
    std::unique_ptr<GoalIslandTile> t(tile(true, goals));
    t->resize(600, 400);
    t->show();
    // The whole tile is one control, so its name has to carry everything the parts show: the
    // reached state, 75 minutes as 1:15, the cards and the pieces.
    EXPECT_EQ(t->accessibleName(),
              QStringLiteral("Goal Island. Today's goal reached. 1:15 of 1:00. 20 of 50 cards. 12 of 300 pieces"));
    EXPECT_TRUE(t->line()->isVisible());
    t->click();
    EXPECT_EQ(opened, 1);
}

// The header's title and count: a soft dark shadow reaching past the
// letters in the night look, none in papercraft. Drawn over white, where
// the night look's white letters vanish and only the shadow shows.
TEST_F(GoalIslandViewsTest, TheLargeTilesHeaderTextsCastASoftShadowOnlyAtNight) {
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "papercraft" : "night");
        GoalIslandTile::Inputs in;
        in.large = true;
        in.paper = paper;
        GoalIslandTile t(islandSceneSeamsOf(context()), in);
        // The size is set and the tile shown first so that the layout has given the labels their
        // real size, which the picture takes over.
        t.resize(600, 400);
        t.show();
        for (const char *name : {"home-island-title", "home-island-parts"}) {
            SCOPED_TRACE(name);
            auto *label = part<QLabel>(&t, name);
            ASSERT_NE(label, nullptr);
            QImage picture(label->size(), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            // The empty flags leave out the window background that render draws by default.
            // Otherwise it would cover the white, and dark pixels would no longer mean shadow.
            label->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
            // The letters' own box, a pixel wider each way.
            const QRect letters =
                QStyle::alignedRect(label->layoutDirection(), label->alignment() | Qt::AlignVCenter,
                                    label->fontMetrics().boundingRect(label->text()).size(), label->contentsRect())
                    .adjusted(-1, -1, 1, 1);
            int outside = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (!letters.contains(x, y) && qGray(picture.pixel(x, y)) < 245) ++outside;
            if (paper)
                EXPECT_EQ(outside, 0);
            else
                EXPECT_GT(outside, 20) << "the shadow spreads past the letters";
        }
    }
}

TEST_F(GoalIslandViewsTest, TheSheetHoldsTodaysPieceBackUntilItsRevealAndCountsInTheLanguage) {
    struct Case {
        StoredGoalDay day;
        const char *lang;
        const char *line;
        int target;  // before the reveal
        bool holds;
    };
    // The piece shown is todayPart if the day has one; without it 7 parts give piece 7, and 0
    // parts are read as piece 1. The scene starts one below, 12 as 11, so that the new piece can
    // appear. Piece 301 is past the end: the text stops at 300, the island is full from the start
    // and nothing is held back.
    const Case cases[] = {
        {{.parts = 12, .todayPart = 12}, "en", "A new piece joined your island (12 of 300)", 11, true},
        {{.parts = 7}, "en", "A new piece joined your island (7 of 300)", 6, true},
        {{.parts = 0}, "en", "A new piece joined your island (1 of 300)", 0, true},
        {{.parts = 301, .todayPart = 301}, "en", "A new piece joined your island (300 of 300)", 300, false},
        {{.parts = 12, .todayPart = 12}, "ar", "(١٢ من ٣٠٠)", 11, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The sheet's texts come from the shared locale while its digits follow the language
        // passed in, so both are set for the Arabic case.
        SharedTexts::setCurrentLocale(QString::fromLatin1(c.lang));
        DailyGoalService *goals = serviceWith(c.day);
        const int partNo = goalReachedPart(*goals);
        GoalReachedSheet sheet(islandSceneSeamsOf(context()), {false, QString::fromLatin1(c.lang), {}}, partNo, {});
        EXPECT_TRUE(sheet.line()->text().contains(QString::fromUtf8(c.line))) << sheet.line()->text().toStdString();
        EXPECT_EQ(sheet.scene()->target(), c.target);
        EXPECT_EQ(sheet.controller()->holdNewest(), c.holds);
        // Played twice to show that a repeated call does no harm. When no piece is held back there
        // is nothing to reveal, so even two calls leave the request unset.
        sheet.play();
        sheet.play();
        EXPECT_EQ(sheet.controller()->requested(), c.holds) << "asked for once, and only up to 300";
    }
}

TEST_F(GoalIslandViewsTest, SeeTheIslandClosesTheSheetAndOpensThePage) {
    Navigator &n = window({1100, 780});
    auto *base = new QWidget;
    n.push(base, QStringLiteral("/base"));
    // The sheet is given the whole context and not a service, so the day has to be stored for the
    // context's own service and loaded into it.
    DailyGoalService &goals = context().dailyGoalService();
    storeGoalDay(context().preferences(), goals.todayDate(), {.reached = true, .parts = 4, .todayPart = 4});
    await(goals.load());
    bool closed = false;
    // The flag is set only once the sheet's task has finished, which lets the test tell that
    // moment from the later end of the slide.
    auto run = [&]() -> QCoro::Task<void> {
        co_await showGoalReachedSheet(base, context());
        closed = true;
    };
    // The task is kept in a local so that it lives as long as the references it captured.
    auto task = run();
    GoalReachedSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (sheet = dynamic_cast<GoalReachedSheet *>(
                    n.window()->findChild<QWidget *>(QStringLiteral("goal-reached-sheet")))) != nullptr;
    }));
    EXPECT_LE(sheet->width(), 640);
    EXPECT_EQ(sheet->title()->text(), QStringLiteral("Today's goal is done!"));
    auto *see = sheet->findChild<QPushButton *>(QStringLiteral("goal-sheet-see"));
    ASSERT_NE(see, nullptr);
    // Becomes null when the sheet is deleted, so the test can watch its end without touching a
    // dead object.
    QPointer<GoalReachedSheet> leaving(sheet);
    OverlayHost *overlay = OverlayHost::of(&n);
    see->click();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The sheet no longer counts as a modal once its task is done, although its widget is still
    // there and sliding out.
    EXPECT_EQ(overlay->topModal(), nullptr);
    // The page opens as the sheet slides out, which then goes.
    ASSERT_TRUE(leaving);
    // Entries with a barrier are the sheets. Asking the overlay anew each time shows the same
    // entry first as leaving and in the end gone.
    const auto sheets = [overlay] {
        QList<OverlayEntry *> out;
        for (OverlayEntry *e : overlay->entries())
            if (e->barrier()) out << e;
        return out;
    };
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_TRUE(sheets().first()->isLeaving());
    EXPECT_NE(leaving->findChild<QObject *>(QStringLiteral("modal-slide-out")), nullptr);
    // The page's route is waited for before the sheet's end, so the order checked is the click,
    // the closed task, the new page and then the deletion of the old sheet.
    ASSERT_TRUE(waitUntil([&] { return n.currentRoute()->name() == QStringLiteral("/goal-island"); }));
    EXPECT_NE(dynamic_cast<GoalIslandPage *>(n.currentRoute()->page()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return leaving.isNull(); }));
    EXPECT_TRUE(sheets().isEmpty());
}

// Counts the times the event loop is woken by a timer.
class WakeUps : public QObject {
public:
    // A filter on the application object sees the events of all objects in the main thread, so
    // timers deep inside the views are counted too.
    WakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    ~WakeUps() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    // Returns false so that the event still reaches its receiver; counting must not stop the
    // timers it measures.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Timer) ++count;
        return false;
    }
};

TEST_F(GoalIslandViewsTest, WithTheTileAndThePageShownAndTheUserIdleTheAppSleeps) {
    // A gate of its own with a known span of five seconds on the manual clock, handed to the views
    // in place of the context's. It is declared before the screen and therefore outlives the views
    // that use it.
    IdleGate idle(std::chrono::seconds(5), nullptr, clock());
    const IslandSceneSeams seams{context().islandData(), context().islandImages(), idle, &context().themeProvider()};
    DailyGoalService *goals = serviceWith({.focusMinutes = 20, .parts = 40, .history = days(14)});
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    GoalIslandTile::Inputs tileIn;
    tileIn.large = true;
    tileIn.service = goals;
    column->addWidget(new GoalIslandTile(seams, tileIn));
    GoalIslandPage::Inputs pageIn;
    pageIn.service = goals;
    column->addWidget(new GoalIslandPage(seams, pageIn));
    screen.resize(900, 1400);
    screen.show();
    // The scenes begin to tick some time after they are shown. Without this wait they would look
    // asleep below simply because they had not started.
    for (IslandScene *scene : screen.findChildren<IslandScene *>())
        ASSERT_TRUE(waitUntil([scene] { return scene->ticking(); }, std::chrono::seconds(30)));
    // Starts the idle span from now, and 10,001 ms is well past its five seconds. Both scenes must
    // then have stopped.
    idle.poke();
    clock().advance(10'001);
    for (IslandScene *scene : screen.findChildren<IslandScene *>()) EXPECT_FALSE(scene->ticking());
    // Runs the event loop for real time. Qt's timers do not follow the manual clock, so advancing
    // that clock would not show a timer that is still firing.
    const auto spend = [](std::chrono::milliseconds span) {
        QEventLoop loop;
        QTimer::singleShot(span, &loop, &QEventLoop::quit);
        loop.exec();
    };
    spend(std::chrono::milliseconds(1500));  // the bars' fill animations end first
    // Created after the animations have ended, so only the ten idle seconds are counted.
    WakeUps wakeUps;
    spend(std::chrono::seconds(10));
    // Even one timer firing once a second would give about ten wake-ups and fail, while a few
    // unrelated ones are tolerated.
    EXPECT_LE(wakeUps.count, 5 + 1);  // one is the end of the wait
}

// Against the stand-in: the page asks for today every time it opens.
class GoalIslandPageServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    void TearDown() override {
        // A page may be gone while its fetch is still under way, so started work is finished
        // before the server and the context are taken down.
        settleStartedWork();
        AppServerTest::TearDown();
    }
};

TEST_F(GoalIslandPageServerTest, OpenedTwiceWithinHalfAMinuteItFetchesTwice) {
    AppContext &context = _env.context();
    DailyGoalService &goals = context.dailyGoalService();
    await(goals.load());
    // Counts from the start of the log, so the number adds up over the rounds. Matching the
    // beginning of the line lets any query string through.
    const auto todayFetches = [&] {
        int n = 0;
        for (const QString &line : requestsSince(0))
            if (line.startsWith(QStringLiteral("GET /v1/goal/today"))) ++n;
        return n;
    };
    for (int round = 1; round <= 2; ++round) {
        GoalIslandPage::Inputs in;
        in.service = &goals;
        in.languageCode = QStringLiteral("en");
        auto p = std::make_unique<GoalIslandPage>(islandSceneSeamsOf(context), in);
        p->show();
        // The count must equal the round, one and then two, so a page that sends two requests by
        // the time it is checked fails as well as one that sends none.
        EXPECT_TRUE(waitUntil([&] { return todayFetches() == round; })) << round;
        p.reset();
        // Only five seconds pass, far less than the thirty an unforced refresh waits. The second
        // fetch therefore shows that opening the page does not depend on that wait.
        _env.clock().advance(5000);
    }
}

}  // namespace
}  // namespace quillory::test
