// The island's page, home tile and goal-reached sheet in English and
// Arabic. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <QDate>
#include <QVBoxLayout>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "config/look.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/ui/goal_island_card.h"
#include "features/goal/ui/goal_island_page.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/island/island_renderer.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// The screen gradient behind a tile, as the home tab draws it.
class Backdrop : public QWidget {
public:
    explicit Backdrop(bool paper) : _paper(paper) {}

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = Theme::paperOrDark(_paper);
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, r.screenTop);
        g.setColorAt(1, r.screenBottom);
        p.fillRect(rect(), g);
    }

private:
    bool _paper;
};

class GoalIslandLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        registerAppFonts();
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(true);
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        services.clear();
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    DailyGoalService *serviceWith(const StoredGoalDay &day) { return storedGoalService(context(), day, services); }
    static QList<DailyGoalDay> lastDays(const QString &today, int n) {
        QList<DailyGoalDay> out;
        const QDate end = QDate::fromString(today, Qt::ISODate);
        for (int i = n - 1; i >= 0; --i) out << DailyGoalDay{end.addDays(-i).toString(Qt::ISODate), i % 4 != 1};
        return out;
    }
    static void loaded(QWidget *in) {
        for (IslandScene *scene : in->findChildren<IslandScene *>())
            EXPECT_TRUE(waitUntil([scene] { return scene->renderer() != nullptr; }, std::chrono::seconds(30)));
        settleStartedWork(std::chrono::milliseconds(500));
    }
    void shot(QWidget &screen, const QString &name, const std::vector<ShownPart> &parts) {
        loaded(&screen);
        EXPECT_TRUE(looksDrawn(screen, name, parts)) << name.toStdString();
    }
    FocusPalette palette() { return FocusPalette::of(context()); }

    QString lang;
    std::vector<std::unique_ptr<DailyGoalService>> services;
};

TEST_P(GoalIslandLook, ThePage) {
    struct State {
        const char *name;
        bool service;
        int parts;
        int streak;
    };
    for (const State s :
         {State{"empty", false, 0, 0}, State{"grown", true, 120, 6}, State{"complete", true, 300, 40}}) {
        SCOPED_TRACE(s.name);
        Navigator &n = window({1100, 1000});
        DailyGoalService *service = nullptr;
        if (s.service) {
            DailyGoalService probe(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                            context().sessionCleanup()},
                                   context().testSync());
            const QString streak = QStringLiteral(R"({"current":%1,"best":%2,"broken":false,"had_goal":true})")
                                       .arg(s.streak)
                                       .arg(s.streak + 3);
            const QByteArray streakJson = streak.toUtf8();
            service = serviceWith({.focusMinutes = 35,
                                   .cardsDone = 20,
                                   .streak = streakJson.constData(),
                                   .parts = s.parts,
                                   .history = lastDays(probe.todayDate(), 24)});
        }
        GoalIslandPage::Inputs in;
        in.service = service;
        in.focus = focus;
        in.paper = palette().paper;
        in.languageCode = lang;
        in.fontFamily = palette().font;
        auto *page = new GoalIslandPage(islandSceneSeamsOf(context()), in);
        palette().wrap(page);
        n.push(page, QStringLiteral("/goal-island"));
        shot(n, QStringLiteral("goal-page-%1-%2").arg(QLatin1String(s.name), lang),
             {{"goal-page-scene", {600, 300}}, {"goal-page-parts", {100, 16}}, {"goal-section-mood", {500, 60}}});
        nav.reset();
        settleStartedWork();
    }
}

TEST_P(GoalIslandLook, TheTiles) {
    struct Form {
        const char *name;
        bool large;
        bool paper;
    };
    std::vector<Form> forms{{"small", false, false}, {"large", true, false}};
    if (lang == QLatin1String("en")) forms.push_back({"large-papercraft", true, true});
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        context().themeProvider().setTheme(f.paper ? QStringLiteral("papercraft") : QStringLiteral("default"));
        DailyGoalService *service = serviceWith({.focusMinutes = 75, .cardsDone = 20, .reached = false, .parts = 12});
        Backdrop screen(f.paper);
        palette().wrap(&screen);
        auto *column = new QVBoxLayout(&screen);
        column->setContentsMargins(30, 30, 30, 30);
        GoalIslandTile::Inputs in;
        in.large = f.large;
        in.service = service;
        in.paper = f.paper;
        in.languageCode = lang;
        in.fontFamily = palette().font;
        auto *tile = new GoalIslandTile(islandSceneSeamsOf(context()), in, &screen);
        tile->setFixedWidth(f.large ? 520 : 300);
        column->addWidget(tile, 0, Qt::AlignHCenter | Qt::AlignTop);
        column->addStretch(1);
        screen.resize(f.large ? 580 : 360, f.large ? 460 : 260);
        screen.show();
        const QString name = QStringLiteral("goal-tile-%1-%2").arg(QLatin1String(f.name), lang);
        if (f.large) {
            shot(screen, name, {{"home-island-scene", {480, 200}}, {"home-island-parts", {30, 12}}});
            // The count reads parts first in every language; the chevron
            // points along the reading direction.
            EXPECT_EQ(tile->chevron()->layoutDirection(),
                      lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        } else {
            shot(screen, name, {{"home-island-line", {120, 12}}});
        }
    }
}

TEST_P(GoalIslandLook, TheSheet) {
    std::vector<std::pair<QString, int>> sizes{{QStringLiteral("goal-sheet-") + lang, 1100}};
    if (lang == QLatin1String("en")) sizes.emplace_back(QStringLiteral("goal-sheet-narrow-en"), 560);
    for (const auto &[name, width] : sizes) {
        SCOPED_TRACE(name.toStdString());
        Navigator &n = window({width, 780});
        auto *base = new QWidget;
        n.push(base, QStringLiteral("/base"));
        DailyGoalService &goals = context().dailyGoalService();
        storeGoalDay(context().preferences(), goals.todayDate(), {.reached = true, .parts = 12, .todayPart = 12});
        await(goals.load());
        auto task = showGoalReachedSheet(base, context());
        GoalReachedSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (sheet = dynamic_cast<GoalReachedSheet *>(
                        n.window()->findChild<QWidget *>(QStringLiteral("goal-reached-sheet")))) != nullptr;
        }));
        loaded(sheet);
        // With motion reduced the reveal plays its short form at once.
        EXPECT_TRUE(waitUntil([&] { return sheet->controller()->played() && !sheet->scene()->revealing(); }));
        EXPECT_EQ(sheet->scene()->renderer()->parts(), 12);
        shot(n, name,
             {{"goal-sheet-scene", {width < 720 ? 400 : 500, 200}},
              {"goal-sheet-title", {150, 18}},
              {"goal-sheet-see", {100, 36}},
              {"goal-sheet-close", {60, 36}}});
        closeModals();
        settleStartedWork();
        nav.reset();
        settleStartedWork();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, GoalIslandLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
