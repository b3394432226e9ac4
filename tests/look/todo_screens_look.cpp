// The todo page, its undo bar, the home card, the editor, the scope question,
// the list sheet and quick add, in English and Arabic (and the page once on
// paper). Pictures are written when QUILLORY_SCREENSHOT_DIR is set.

#include <QAbstractButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "config/look.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_home_card.h"
#include "features/todo/ui/todo_list_sheet.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class TodoScreensLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    // No data is written here; the test body calls `seed` itself. What has to stand before that is
    // the language, because the seeded names are chosen by it.
    void SetUp() override {
        // The cache an earlier run left: two lists of ours and tasks in both.
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
        // Held for the whole test, so sheets and bars are pictured in place and not part of the
        // way through a movement.
        MotionPrefs::setOverride(true);
    }
    void TearDown() override {
        // An empty optional takes the override away altogether instead of forcing the opposite
        // value on the tests that follow.
        MotionPrefs::setOverride(std::nullopt);
        closeModals();
        nav.reset();
        settleStartedWork();
        // The English run ends with papercraft still set, so this line is what brings the default
        // theme back.
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString tr(const char *en, const char *arabic) const {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    // Gives a due date in ISO form, counted from the test clock's day. With the clock on the 10th,
    // `day(-2)` is the 8th and `day(1)` the 11th.
    QString day(int offset) {
        return QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date().addDays(offset).toString(Qt::ISODate);
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("todo-") + name, parts)) << name.toStdString();
    }
    // A page in the theme's surface colour holding `content`.
    QWidget *page(QWidget *content, int margin = 0) {
        // The palette is read on each call, so a page made after a theme switch gets the new
        // colours without further steps.
        const TodoPalette palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("todoLookPage"));
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, palette.roles().surface);
        host->setPalette(pal);
        palette.wrap(host);
        auto *column = new QVBoxLayout(host);
        column->setContentsMargins(margin, margin, margin, margin);
        // The stretch factor hands the content the full height, as a whole screen needs. A widget
        // that should keep its own height has to bring its own holder, as the home card does
        // below.
        column->addWidget(content, 1);
        return host;
    }
    // Saves a snapshot and then loads it through the provider, and returns that provider for the
    // test to query. Without items the two lists are still written.
    TodoProvider &seed(bool withItems = true) {
        TodoSnapshot s;
        s.listsSynced = true;
        TodoList work;
        work.listUgid = QStringLiteral("list-look-work");
        work.name = tr("Work", "العمل");
        work.icon = QStringLiteral("general:work");
        work.sortOrder = 1024;
        TodoList arabic;
        arabic.listUgid = QStringLiteral("list-look-lang");
        arabic.name = tr("Arabic class", "درس اللغة");
        arabic.icon = QStringLiteral("lang:ar");
        arabic.sortOrder = 2048;
        s.lists = {work, arabic};
        if (withItems) {
            // `order` goes straight into `sortOrder`, so the tasks below stand in a known order in
            // the pictures.
            const auto item = [&](const char *id, const QString &title, qint64 order) {
                TodoItem t = todo(QString::fromLatin1(id), title);
                t.sortOrder = order;
                return t;
            };
            TodoItem a = item("todo-look-a", tr("Read chapter four", "قراءة الفصل الرابع"), 1);
            a.notes = tr("Pages 80 to 112", "الصفحات من ٨٠ إلى ١١٢");
            // The dates decide what the home card counts later: a and e are due today, b and f
            // before today, c tomorrow, and d has no date set here.
            a.dueDate = day(0);
            TodoItem b = item("todo-look-b", tr("Pay the library fine", "دفع غرامة المكتبة"), 2);
            b.dueDate = day(-2);
            b.priority = 3;
            TodoItem c = item("todo-look-c", tr("Flashcards", "البطاقات"), 3);
            // The series id and rule make this the repeating task that the first editor picture
            // needs; "Water the plants" stays plain for the second.
            c.seriesUgid = QStringLiteral("series-look");
            c.seriesRule = QStringLiteral("weekly");
            c.dueDate = day(1);
            TodoItem d = item("todo-look-d", QStringLiteral("خرید کتاب‌های ترم"), 4);
            d.priority = 1;
            TodoItem e = item("todo-look-e", tr("Email the tutor", "مراسلة المعلم"), 5);
            e.dueDate = day(0);
            e.priority = 2;
            TodoItem f = item("todo-look-f", tr("Water the plants", "سقي النباتات"), 6);
            f.dueDate = day(-1);
            TodoItem done = item("todo-look-done", tr("Send the lab report", "إرسال تقرير المختبر"), 7);
            done.isCompleted = true;
            // An hour before the clock's time, 3,600,000 ms; the skipped task below lies two hours
            // back, so the two have different completion times.
            done.completedAtMs = clock().nowMs() - 3'600'000;
            TodoItem skipped = item("todo-look-skip", tr("Morning run", "الجري الصباحي"), 8);
            skipped.isCompleted = skipped.isSkipped = true;
            skipped.completedAtMs = clock().nowMs() - 7'200'000;
            TodoItem atWork = item("todo-look-w", tr("Slides for Monday", "شرائح يوم الاثنين"), 1);
            // This is the one task put into a list here. The language list stays without tasks,
            // and the picture of the empty page depends on that.
            atWork.listUgid = work.listUgid;
            s.items = {a, b, c, d, e, f, done, skipped, atWork};
        }
        // The repository is opened on the context's own store, and saving comes before
        // `ensureLoaded`, so the provider finds the snapshot when it loads.
        TodoRepository(TodoRepository::of(context().todo().store())).save(s, {});
        TodoProvider &todos = context().todoProvider();
        // Awaited so the tasks are there on return; the test dereferences the results of `byId`
        // without a further check.
        await(todos.ensureLoaded());
        return todos;
    }

    QString lang;
};

TEST_P(TodoScreensLook, PageCardSheetsAndQuestions) {
    TodoProvider &todos = seed();
    ASSERT_TRUE(todos.listsSynced());
    Navigator &n = window({1100, 780});
    auto *screen = new TodoScreen(context(), [] {});
    n.push(page(screen));
    shot(QStringLiteral("page-") + lang, {{"todoListTabs", {300, 30}}, {"todoActiveRows", {400, 200}}});
    EXPECT_NE(n.findChild<QWidget *>(QStringLiteral("todoNewListTab")), nullptr);
    EXPECT_NE(n.findChild<QWidget *>(QStringLiteral("todo-open-calendar")), nullptr);

    // Ticks the task through the screen and not through the provider, because the undo bar
    // pictured next belongs to the screen.
    screen->tickOff(QStringLiteral("todo-look-a"));
    settleStartedWork();
    // The expected text comes from the current language's texts, so the same line holds in English
    // and Arabic.
    EXPECT_EQ(screen->undoMessage(), todoTexts().todoMovedToArchive());
    shot(QStringLiteral("undo-bar-") + lang, {{"todoUndoBar", {300, 40}}});

    screen->setArchive(true);
    shot(QStringLiteral("page-archive-") + lang, {{"todoArchiveView", {400, 100}}, {"todoClearArchive", {30, 30}}});
    screen->setArchive(false);
    // Nothing was seeded into this list, so choosing it brings up the empty state. `std::nullopt`
    // below leaves it again, so no list is chosen when the editor opens.
    screen->chooseList(QStringLiteral("list-look-lang"));
    shot(QStringLiteral("page-empty-") + lang, {{"todoEmptyState", {200, 100}}, {"todoEmptyAdd", {60, 20}}});
    screen->chooseList(std::nullopt);

    // The editor of a repeating task, then its repeat choices on a plain one.
    detach(showTodoEditor(screen, context(), *todos.byId(QStringLiteral("todo-look-c"))), screen, "look editor");
    shot(QStringLiteral("editor-") + lang, {{"todoEditor", {300, 400}}, {"todoEditorSave", {60, 30}}});
    closeModals();
    // This task has no series, and the weekly choice is clicked in its editor to bring up the
    // summary.
    detach(showTodoEditor(screen, context(), *todos.byId(QStringLiteral("todo-look-f"))), screen, "look editor");
    settleStartedWork();
    // A missing button does not crash the test here. The picture below names the summary among its
    // parts, so it is the place where the lack would show.
    if (auto *weekly = n.findChild<QAbstractButton *>(QStringLiteral("todo-repeat-weekly"))) weekly->click();
    settleStartedWork();
    // The repeat choices in view, as a user scrolls to them.
    if (auto *scroll = n.findChild<QScrollArea *>(QStringLiteral("todoEditorScroll")))
        if (auto *summary = n.findChild<QWidget *>(QStringLiteral("todo-repeat-summary")))
            scroll->ensureWidgetVisible(summary, 0, 40);
    shot(QStringLiteral("editor-repeat-") + lang,
         {{"todoLeftoverRow", {200, 40}}, {"todo-repeat-summary", {100, 14}}, {"todo-repeat-months3", {40, 20}}});
    closeModals();

    detach(askTodoSeriesScope(screen, TodoPalette::of(context().themeProvider(), context().localeProvider()), true),
           screen, "look scope");
    shot(QStringLiteral("series-scope-") + lang,
         {{"todoSeriesScope", {300, 120}}, {"todo-series-following", {200, 30}}});
    closeModals();

    // `first()` needs a list that is not empty; `seed` has given the provider two.
    detach(showTodoListSheet(screen, todos, TodoPalette::of(context().themeProvider(), context().localeProvider()),
                             todos.userLists().first()),
           screen, "look list sheet");
    shot(QStringLiteral("list-sheet-") + lang, {{"todoListEditor", {300, 400}}, {"todoListDelete", {60, 20}}});
    closeModals();
    // The screen's page leaves before the home card comes. `screen` is not used after this point,
    // while the provider keeps the ticked state.
    n.pop();
    settleStartedWork();

    // The home card, wide and narrow.
    auto *card = new TodoHomeCard(context(), [] {});
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(40, 30, 40, 30);
    // The card's own width is limited, not the window's. The same card is later squeezed to 250 to
    // reach its narrow form without a second window.
    card->setMaximumWidth(520);
    column->addWidget(card);
    column->addStretch(1);
    n.push(page(holder));
    shot(QStringLiteral("home-card-") + lang, {{"todoHomeCard", {300, 200}}, {"todoHomeSeeAll", {40, 20}}});
    // Four seeded tasks are due today or earlier: a, b, e and f. Task a was ticked above, which
    // leaves b, e and f; c is due tomorrow, and d and the work task have no date set.
    EXPECT_EQ(card->shownIds().size(), 3) << "the urgent rows but the one ticked on the page";
    if (!ar()) {
        card->setMaximumWidth(250);
        // The new width has to pass through the layout before `narrow()` is asked.
        settleStartedWork();
        EXPECT_TRUE(card->narrow());
        shot(QStringLiteral("home-card-narrow-en"), {{"todoHomeCard", {200, 200}}});
        detach(showTodoQuickAdd(card, todos, TodoPalette::of(context().themeProvider(), context().localeProvider()),
                                std::nullopt),
               card, "look quick add");
        shot(QStringLiteral("quick-add-en"), {{"todoQuickAdd", {300, 40}}});
        closeModals();
    }
    n.pop();
    settleStartedWork();

    if (!ar()) {
        context().themeProvider().setTheme(QStringLiteral("papercraft"));
        // Both the screen and its page are made after the theme switch, so neither carries colours
        // from the default theme.
        n.push(page(new TodoScreen(context())));
        shot(QStringLiteral("page-papercraft-en"), {{"todoActiveRows", {400, 200}}});
    }
}

// The narrow card, quick add and the papercraft page sit behind `!ar()`, so the "ar" run has fewer
// pictures.
INSTANTIATE_TEST_SUITE_P(Languages, TodoScreensLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
