// The todo rows, a swiped row, the sheet frame as a dialog and as a bottom
// sheet, the delete question and the leftover row, in English and Arabic and
// the rows once on paper. Pictures are written when QUILLORY_SCREENSHOT_DIR
// is set.

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "config/look.h"
#include "features/focus/focus.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/slidable_row.h"

namespace quillory::test {
namespace {

class TodoKitLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    // The base runs first because `context()` is used right after it. The locale is set before a
    // test body builds a widget, so palette, texts and layout direction start out in the tested
    // language.
    void SetUp() override {
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    // Modals close while the navigator they stand over still lives, then the navigator goes, and
    // work already started is let finish before theme and locale change under it. GoogleTest also
    // runs this after a failed ASSERT has left the body early, so the defaults come back then too.
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    // Both texts stand at the call site and are read as UTF-8, which the Arabic literals need.
    // Anything that is not "ar" gets the first text.
    QString tr(const char *en, const char *arabic) const {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("todo-") + name, parts)) << name.toStdString();
    }
    // A page in the theme's surface colour holding `content`.
    QWidget *page(const TodoPalette &palette, QWidget *content) {
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("todoLookPage"));
        // A plain child QWidget does not paint its palette's background by itself; without this
        // the surface colour set below would not show.
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, palette.roles().surface);
        host->setPalette(pal);
        palette.wrap(host);
        auto *column = new QVBoxLayout(host);
        column->setContentsMargins(40, 30, 40, 30);
        column->addWidget(content);
        // The stretch takes the spare height, so the content keeps its own height at the top of
        // the page.
        column->addStretch(1);
        return host;
    }
    // Every kind of row on one page.
    QWidget *rows(const TodoPalette &palette) {
        // Due dates count from the test clock, and the same `now` goes to the tiles, so "overdue"
        // and "today" do not depend on the day of the run. With the clock on the 10th, the overdue
        // row is due on the 7th, the repeating one on the 11th and the medium priority one on the
        // 15th.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock().nowMs());
        const QString today = now.date().toString(Qt::ISODate);
        const auto item = [&](const char *id, const QString &title) { return todo(QString::fromLatin1(id), title); };
        QList<std::pair<TodoItem, bool>> list;
        TodoItem open = item("todo-look-open", tr("Read chapter four", "قراءة الفصل الرابع"));
        open.notes = tr("Pages 80 to 112, with notes", "الصفحات من ٨٠ إلى ١١٢");
        TodoItem ticked = item("todo-look-done", tr("Send the lab report", "إرسال تقرير المختبر"));
        ticked.isCompleted = true;
        TodoItem skipped = item("todo-look-skip", tr("Morning run", "الجري الصباحي"));
        // A skipped task counts as completed as well, so it also gets the done flag when the list
        // is filled below.
        skipped.isCompleted = skipped.isSkipped = true;
        TodoItem overdue = item("todo-look-late", tr("Pay the library fine", "دفع غرامة المكتبة"));
        overdue.dueDate = now.date().addDays(-3).toString(Qt::ISODate);
        TodoItem dueToday = item("todo-look-today", tr("Essay outline", "مخطط المقال"));
        dueToday.dueDate = today;
        TodoItem p1 = item("todo-look-p1", tr("Low priority", "أولوية منخفضة"));
        p1.priority = 1;
        TodoItem p2 = item("todo-look-p2", tr("Medium priority", "أولوية متوسطة"));
        p2.priority = 2;
        p2.dueDate = now.date().addDays(5).toString(Qt::ISODate);
        TodoItem p3 = item("todo-look-p3", tr("High priority", "أولوية عالية"));
        p3.priority = 3;
        TodoItem repeating = item("todo-look-rep", tr("Flashcards", "البطاقات"));
        repeating.seriesUgid = QStringLiteral("series-look");
        repeating.dueDate = now.date().addDays(1).toString(Qt::ISODate);
        TodoItem running = item("todo-look-run", tr("Deep work: thesis", "عمل مركز: الأطروحة"));
        TodoItem paused = item("todo-look-pause", tr("Slides for Monday", "شرائح يوم الاثنين"));
        // This title is the same in both runs, which puts right-to-left text into the English,
        // left-to-right page.
        TodoItem persian = item("todo-look-fa", QStringLiteral("خرید کتاب‌های ترم"));
        // The done flag is copied from the item: true for `ticked` and `skipped`, false for the
        // other ten.
        for (const TodoItem &t :
             {open, ticked, skipped, overdue, dueToday, p1, p2, p3, repeating, running, paused, persian})
            list.append({t, t.isCompleted});
        // The tasks go into the provider before the timers below are pointed at them by id. The
        // lambda drops the done flags, which just the tiles need.
        putTodos(context().todoProvider(), [&] {
            QList<TodoItem> out;
            for (const auto &[t, done] : list) out << t;
            return out;
        }());
        // Timers on two of them: one running, one paused.
        FocusNewTimer options;
        // Each step is awaited because the next one needs its result: `focusTask` takes the id
        // that `createTimer` gave. Pausing B comes last, so its task ends up with a paused timer
        // while A runs on.
        const FocusTimer a = *await(focus->createTimer(QStringLiteral("A"), options));
        const FocusTimer b = *await(focus->createTimer(QStringLiteral("B"), options));
        await(focus->focusTask(a.timerUgid, running.todoUgid));
        await(focus->focusTask(b.timerUgid, paused.todoUgid));
        await(focus->pause(b.timerUgid));

        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        for (const auto &[t, done] : list)
            column->addWidget(new TodoTile(t, palette, done, 0, {}, focus, lang, now, box));
        // A row's focus time as the meta row shows it.
        TodoItem focused = item("todo-look-focus", tr("Focus time shown", "وقت التركيز"));
        // The focus time is handed in as a number, so this row needs neither a timer nor an entry
        // in the provider.
        column->addWidget(new TodoMetaRow(focused, palette, 1860, lang, now, box));
        return box;
    }
    // Call this again after a theme change; the test takes a new palette each time it switches.
    TodoPalette palette() { return TodoPalette::of(context().themeProvider(), context().localeProvider()); }

    QString lang;
};

TEST_P(TodoKitLook, RowsSwipesSheetsQuestionsAndLeftovers) {
    Navigator &n = window({1100, 980});
    TodoPalette pal = palette();
    n.push(page(pal, rows(pal)));
    shot(QStringLiteral("rows-") + lang, {{"todoTileSurface", {300, 40}}, {"todoBlink", {10, 10}}});

    // The first row swiped open to its end pane.
    auto *tile = n.findChild<TodoTile *>(QStringLiteral("slide_todo-look-open"));
    ASSERT_NE(tile, nullptr);
    // Setting the offset to the full drawer width opens the row without a simulated drag.
    tile->row()->setOffset(tile->row()->drawerWidth());
    auto *pane = tile->findChild<QWidget *>(QStringLiteral("todoPaneEnd"));
    ASSERT_NE(pane, nullptr);
    const QPoint at = pane->mapTo(&n, QPoint(0, 0));
    // Both sides are booleans, so one line covers both directions. In a window 1100 wide the
    // middle is 550: a pane at x 900 gives true and fits English, one at x 40 gives false and fits
    // Arabic.
    EXPECT_EQ(at.x() > n.width() / 2, !ar()) << "the end pane: right in English, left in Arabic";
    shot(QStringLiteral("row-swiped-") + lang, {{"todoPaneEnd", {60, 40}}});
    n.pop();
    settleStartedWork();

    if (!ar()) {
        // The theme changes before `palette()` is called, since the palette is made from the theme
        // provider; the check on `papercraft` shows that the change arrived.
        context().themeProvider().setTheme(QStringLiteral("papercraft"));
        TodoPalette paper = palette();
        EXPECT_TRUE(paper.papercraft);
        n.push(page(paper, rows(paper)));
        shot(QStringLiteral("rows-papercraft-en"), {{"todoTileSurface", {300, 40}}});
        n.pop();
        context().themeProvider().setTheme(QStringLiteral("default"));
        // The sheets below draw with `pal`, so it is taken afresh under the default theme.
        pal = palette();
    }

    auto *host = page(pal, new QLabel);
    n.push(host);
    // `host` is captured by reference and read at each call. The first call opens over the page in
    // the wide window, the second over the page that `host` is given later in the narrow one.
    const auto sheet = [&](bool wide) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(18, 4, 18, 18);
        column->setSpacing(12);
        TodoTextField::Settings s;
        s.hint = SharedTexts::current()->todoAddHint();
        auto *title = new TodoTextField(pal, s, body);
        title->setText(tr("Essay outline", "مخطط المقال"));
        column->addWidget(title);
        TodoTextField::Settings notes;
        notes.hint = tr("Notes", "ملاحظات");
        notes.maxLines = 4;
        notes.minLines = 3;
        column->addWidget(new TodoTextField(pal, notes, body));
        auto *pills = new QHBoxLayout;
        pills->addWidget(new TodoPill(
            pal, tr("Tasks", "المهام"), true, [] {}, body));
        pills->addWidget(new TodoPill(
            pal, tr("Work", "العمل"), false, [] {}, body));
        // The very long name tries how the pills share a row, most tightly in the 500 pixel
        // window.
        pills->addWidget(new TodoPill(
            pal, tr("A list with a very long name indeed", "قائمة باسم طويل جدًا حقًا"), false, [] {}, body));
        pills->addStretch(1);
        column->addLayout(pills);
        column->addWidget(new TodoLeftoverRow(
            pal, [] {}, [] {}, [] {}, body));
        // The result is not awaited, because the picture has to be taken while the sheet is still
        // open.
        detach(showTodoModal(host, pal, new TodoSheetFrame(pal, body, wide)), host, "look sheet");
    };
    sheet(true);
    shot(QStringLiteral("sheet-dialog-") + lang, {{"todoSheetCard", {300, 200}}, {"todoTextField", {200, 30}}});
    closeModals();
    n.pop();
    settleStartedWork();

    // `n` refers to the navigator that ends here, so from now on the test works with `narrow`.
    nav.reset();
    Navigator &narrow = window({500, 780});
    host = page(pal, new QLabel);
    narrow.push(host);
    // The picture is of the bottom sheet in place, not on its way up.
    MotionPrefs::setOverride(true);
    sheet(false);
    QPointer<QWidget> frame = narrow.findChild<QWidget *>(QStringLiteral("todoSheetFrame"));
    ASSERT_NE(frame, nullptr);
    // `QRect::bottom()` is top plus height minus one, hence the minus one here: in a parent 780
    // high, a frame that touches the edge has its bottom at 779.
    EXPECT_EQ(frame->geometry().bottom(), frame->parentWidget()->height() - 1)
        << "the bottom sheet stands at the bottom edge";
    shot(QStringLiteral("sheet-bottom-") + lang, {{"todoSheetHandle", {30, 3}}, {"todoSheetCard", {300, 200}}});
    closeModals();
    MotionPrefs::setOverride(false);

    // The list name carries tags on purpose, so the picture shows how the question draws markup
    // that comes with a name.
    detach(showTodoConfirm(host, pal, tr("Delete all tasks?", "حذف كل المهام؟"),
                           tr("The 4 tasks of \u201C<b>Work</b>\u201D go for good.",
                              "ستُحذف المهام الأربع في \u201C<b>العمل</b>\u201D نهائيًا.")),
           host, "look confirm");
    shot(QStringLiteral("confirm-") + lang, {{"todoConfirm", {300, 100}}, {"todoConfirmDelete", {40, 20}}});
    closeModals();

    auto *leftover = new TodoLeftoverRow(
        pal, [] {}, [] {}, [] {});
    // The page under the closed question is popped first, so the leftover row is pictured on a
    // page of its own.
    narrow.pop();
    narrow.push(page(pal, leftover));
    shot(QStringLiteral("leftover-") + lang, {{"todoLeftoverRow", {300, 50}}, {"todoLeftoverWontDo", {40, 20}}});
}

// Each value is a separate test with its own SetUp and TearDown. The papercraft step runs under
// "en" alone.
INSTANTIATE_TEST_SUITE_P(Languages, TodoKitLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
