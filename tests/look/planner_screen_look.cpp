// The planner page in its three calendar views, in English and Arabic, its
// compact header, the decision banner and the undo bar. Pictures are written
// when QUILLORY_SCREENSHOT_DIR is set.

#include <QVBoxLayout>

#include "app/features/planner/ui/planner_screen_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_screen.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// The parameter is a language code. It sets the app's locale and, through tr, the language of the
// seeded titles, so one case body gives a picture per language.
class PlannerScreenLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
        // A static override outlives the fixture object, which is why TearDown clears it with
        // nullopt. Without that, later tests in the same process would inherit it.
        MotionPrefs::setOverride(true);
        seed();
        await(context().plannerProvider().ensureLoaded());
    }
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        closeModals();
        // The pages are destroyed while the case's locale is still set, and work they started is
        // settled before the locale returns to English. Switching first would make the open page
        // react to a change the case never asked for.
        nav.reset();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    QString tr(const char *en, const char *arabic) const {
        return lang == QLatin1String("ar") ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    // Dates are relative to the test clock, so -1 is yesterday and 3 is three days ahead, whatever
    // date the clock holds.
    QString day(int offset) { return days::addDays(days::todayIso(clock()), offset); }
    void seed() {
        TodoSnapshot s;
        s.listsSynced = true;
        const auto item = [&](const char *id, const QString &title, int due, bool done = false) {
            TodoItem t = todo(QString::fromLatin1(id), title, done);
            t.dueDate = day(due);
            if (done) t.completedAtMs = clock().nowMs() - 3'600'000;
            return t;
        };
        TodoItem late = item("todo-p-late", tr("Pay the library fine", "دفع غرامة المكتبة"), -1);
        TodoItem a = item("todo-p-a", tr("Read chapter four", "قراءة الفصل الرابع"), 0);
        a.priority = 2;
        TodoItem b = item("todo-p-b", tr("Email the tutor", "مراسلة المعلم"), 0);
        // The tags are part of the title text, so the picture shows how a card treats markup typed
        // by a user.
        TodoItem c = item("todo-p-c", tr("Flashcards: <b>verbs</b>", "البطاقات: <b>الأفعال</b>"), 1);
        TodoItem d = item("todo-p-d", tr("Lab report", "تقرير المختبر"), 3);
        TodoItem e = item("todo-p-e", tr("Send the essay", "إرسال المقال"), 0, true);
        TodoItem undated = todo("todo-p-u", tr("Buy a new notebook", "شراء دفتر جديد"));
        s.items = {late, a, b, c, d, e, undated};
        TodoRepository(TodoRepository::of(context().todo().store())).save(s, {});
        await(context().todoProvider().ensureLoaded());
    }
    // A page in the theme's surface colour, with its column.
    QWidget *surfacePage(QVBoxLayout *&column, int margin) {
        const TodoPalette palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
        auto *host = new QWidget;
        // A plain QWidget does not paint its Window colour unless auto-fill is on; without this
        // the palette set below would not show.
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, palette.roles().surface);
        host->setPalette(pal);
        column = new QVBoxLayout(host);
        column->setContentsMargins(margin, margin, margin, margin);
        return host;
    }
    // Opens a window, pushes a page holding the planner and returns the built screen. window has
    // to run before the push, because nav may have been reset earlier in the case.
    PlannerScreen *show(QSize size) {
        window(size);
        QVBoxLayout *column = nullptr;
        QWidget *host = surfacePage(column, 0);
        auto *screen = new PlannerScreen(context(), host);
        column->addWidget(screen);
        nav->push(host);
        settleStartedWork();
        screen->buildNow();
        return screen;
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        // EXPECT rather than ASSERT lets the remaining views be drawn after one picture fails.
        EXPECT_TRUE(looksDrawn(*nav, name, parts)) << name.toStdString();
    }

    QString lang;
};

TEST_P(PlannerScreenLook, WeekMonthAndDayViews) {
    PlannerScreen *screen = show({1280, 800});
    const struct {
        PlannerView view;
        const char *name;
    } views[] = {{PlannerView::week, "week"}, {PlannerView::month, "month"}, {PlannerView::day, "day"}};
    for (const auto &v : views) {
        PlannerScreenTestAccess::setView(*screen, v.view);
        settleStartedWork();
        screen->buildNow();
        // Stops before the picture if the switch did not take, since the file name is built from
        // the requested view, as in planner-week-en.
        ASSERT_EQ(screen->view(), v.view);
        // The text behind qPrintable lives until the end of this whole statement, which covers the
        // call. Keeping that pointer in a variable for later use would leave it dangling.
        shot(QStringLiteral("planner-%1-%2").arg(QString::fromLatin1(v.name), lang),
             {{"plannerHeader", {600, 40}},
              {"plannerViewSwitch", {200, 30}},
              {"planner-settings", {40, 30}},
              {qPrintable(QStringLiteral("plannerView-") + QString::fromLatin1(v.name)), {300, 60}}});
    }
}

TEST_P(PlannerScreenLook, CompactHeaderDecisionAndUndoBar) {
    if (lang != QLatin1String("en")) GTEST_SKIP() << "English only";
    PlannerScreen *screen = show({820, 700});
    // Guards the width chosen above: if 820 pixels no longer gave the compact header, the picture
    // would show the wrong layout under this name.
    ASSERT_TRUE(screen->compactHeader());
    shot(QStringLiteral("planner-header-compact-en"), {{"plannerHeader", {500, 70}}, {"plannerViewSwitch", {200, 30}}});

    // Moves the lab report from three days ahead to two days ahead. A move is what fills the undo
    // message checked below.
    PlannerScreenTestAccess::moveMany(*screen, {*context().todoProvider().byId("todo-p-d")}, day(2));
    settleStartedWork();
    ASSERT_FALSE(screen->undoMessage().isEmpty());
    shot(QStringLiteral("planner-undo-bar-en"), {{"plannerUndoBar", {300, 40}}});
    nav.reset();

    // The planner page went with nav.reset, so this opens a fresh, smaller window for the banner
    // and button alone.
    window({900, 300});
    const TodoPalette palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
    QVBoxLayout *column = nullptr;
    QWidget *host = surfacePage(column, 24);
    column->addWidget(
        new PlannerDecisionBanner(
            palette, QStringLiteral("Start the essay on Monday morning, before any <i>email</i>."), [] {}, host),
        0, Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(new PlanNextWeekButton(
        palette, [] {}, true, host));
    column->addStretch(1);
    nav->push(host);
    shot(QStringLiteral("planner-decision-en"), {{"planner-week-decision", {360, 50}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, PlannerScreenLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
