// The daily loop's screens where a new user met overlaps and cut parts: the
// account page and the settings sheet in Arabic, rows with a Latin title in
// an Arabic list and on the home card, the home island after a switch to
// Arabic, empty fields in Arabic, the focus screen at the window's smallest
// and first sizes, the new-list sheet and the week view with today. Pictures
// are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/features/planner/ui/planner_screen_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/goal/ui/goal_ui.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/ui/planner_screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/settings/ui/settings.screens.h"
#include "features/settings/ui/settings.widget.h"
#include "features/settings/ui/settings_routes.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_home_card.h"
#include "features/todo/ui/todo_list_sheet.h"
#include "features/todo/ui/todo_palette.h"
#include "features/todo/ui/todo_screen.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

const QSize kLoopSmallest(900, 680);
const QSize kLoopFirst(1100, 780);

// Where `w` lies in `top`'s coordinates.
QRect loopPlaceIn(const QWidget *w, const QWidget *top) {
    return {w->mapTo(top, QPoint()), w->size()};
}

// The columns of `w` that carry ink (not the ground's colour).
std::pair<int, int> loopInkColumns(QWidget *w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 120) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

class DailyLoopLook : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        registerAppFonts();
        qserver::applySeed(server->services(),
                           {{"accounts", {{{"email", "ada.lovelace@example.org"}, {"username", "Ada Lovelace"}}}}});
        useSessionOf("ada.lovelace@example.org");
        _env.preferences().setBool(QLatin1String(reengagement_prefs::kDialogShown), true);
        MotionPrefs::setOverride(true);
    }
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        SharedTexts::clearCurrentLocale();
        AppServerTest::TearDown();
    }
    void language(const QString &code) {
        _env.context().localeProvider().setLocale(code);
        SharedTexts::setCurrentLocale(code);
        settleStartedWork();
    }
    Navigator &window(QSize size) {
        closeModals();
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        new OverlayHost(nav.get());
        nav->show();
        return *nav;
    }
    void closeModals() {
        settleStartedWork();
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    QWidget *find(QWidget *in, const char *name) { return in->findChild<QWidget *>(QString::fromLatin1(name)); }
    QString today() { return days::todayIso(_env.clock()); }
    TodoProvider &todos() {
        TodoProvider &t = _env.context().todoProvider();
        await(t.ensureLoaded());
        return t;
    }
    std::unique_ptr<Navigator> nav;
};

// The name and the e-mail stand clear of their icons at the row's start.
TEST_F(DailyLoopLook, AccountInArabic) {
    language(QStringLiteral("ar"));
    window(kLoopFirst);
    registerSettingsRoutes(*nav, _env.context());
    nav->pushNamed(QLatin1String(settings_routes::kAccount));
    QLineEdit *email = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        email = nav->findChild<QLineEdit *>(QStringLiteral("personalInfoEmail"));
        return email && email->isVisible() && !email->text().isEmpty();
    }));
    settleStartedWork(std::chrono::milliseconds(300));
    for (const char *name : {"personalInfoName", "personalInfoEmail"}) {
        auto *field = nav->findChild<QLineEdit *>(QString::fromLatin1(name));
        QWidget *row = field->parentWidget();
        const QRect at = loopPlaceIn(field, row);
        // The icon is drawn 12 to 36 from the row's start: the right in Arabic.
        EXPECT_LE(at.right(), row->width() - 40) << name << " runs over its icon";
        EXPECT_GE(at.width(), 200) << name;
    }
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("account-ar"),
                           {{"personalInfoName", {200, 20}}, {"personalInfoEmail", {200, 20}}}));
}

// The sheet's labels sit beside their icons at the start, not by the chevron.
TEST_F(DailyLoopLook, SettingsSheetInArabic) {
    language(QStringLiteral("ar"));
    window(kLoopFirst);
    auto *page = new QWidget;
    nav->push(page);
    showSettingsBottomSheet(page, _env.context());
    QWidget *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = find(nav.get(), "settingsSheet");
        return sheet && sheet->isVisible();
    }));
    settleStartedWork(std::chrono::milliseconds(500));
    int rows = 0;
    for (QAbstractButton *row : sheet->findChildren<QAbstractButton *>()) {
        if (!row->isVisible() || row->width() < 300 || row->height() < 40) continue;
        const auto [first, last] = loopInkColumns(row);
        if (first < 0) continue;
        ++rows;
        // Ink reaches the start (the icon and the label beside it) and the
        // label does not begin by the chevron at the far end.
        EXPECT_GT(last, row->width() - 60) << row->objectName().toStdString();
    }
    EXPECT_GT(rows, 3);
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("settings-sheet-ar"), {{"settingsSheet", {300, 200}}}));
}

// A Latin title in an Arabic list keeps clear of the grip at the row's end.
TEST_F(DailyLoopLook, SimpleListWithALatinTitleInArabic) {
    language(QStringLiteral("ar"));
    todos().add(QStringLiteral("Read chapter four of the physics book before the lab on Thursday"));
    todos().add(QStringLiteral("مراجعة الكيمياء"));
    window(kLoopFirst);
    auto *screen = new TodoScreen(_env.context(), {});
    nav->push(screen);
    settleStartedWork(std::chrono::milliseconds(500));
    int checked = 0;
    for (QWidget *title : screen->findChildren<QWidget *>(QStringLiteral("todoTitle"))) {
        if (!title->isVisible()) continue;
        QWidget *box = title;
        while (box && !box->findChild<QWidget *>(QStringLiteral("todoReorderHandle"), Qt::FindDirectChildrenOnly))
            box = box->parentWidget();
        ASSERT_NE(box, nullptr);
        QWidget *grip = box->findChild<QWidget *>(QStringLiteral("todoReorderHandle"), Qt::FindDirectChildrenOnly);
        const QRect t = loopPlaceIn(title, box), g = loopPlaceIn(grip, box);
        EXPECT_FALSE(t.intersects(g)) << "the title runs under the grip";
        EXPECT_LT(g.center().x(), box->width() / 2) << "the grip is at the row's end, the left in Arabic";
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("simple-list-latin-ar"), {{"todoActiveRows", {400, 80}}}));
}

// A Latin title on the home card starts beside its tick circle.
TEST_F(DailyLoopLook, HomeTasksWithALatinTitleInArabic) {
    language(QStringLiteral("ar"));
    todos().add(QStringLiteral("Email the lab report"), true, today());
    window(kLoopFirst);
    auto *card = new TodoHomeCard(_env.context(), {});
    nav->push(card);
    settleStartedWork(std::chrono::milliseconds(500));
    QWidget *title = nullptr;
    for (QWidget *t : card->findChildren<QWidget *>(QStringLiteral("todoTitle")))
        if (t->isVisible()) title = t;
    ASSERT_NE(title, nullptr);
    const auto [first, last] = loopInkColumns(title);
    ASSERT_GE(last, 0);
    EXPECT_GT(last, title->width() - 6) << "the title ends at the row's start, by its tick";
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("home-tasks-latin-ar"), {{"todoHomeCard", {400, 100}}}));
}

// The island card takes the new language at once.
TEST_F(DailyLoopLook, HomeIslandAfterASwitchToArabic) {
    language(QStringLiteral("en"));
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app.resize(kLoopFirst);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Dashboard));
    const auto title = [&]() -> QLabel * {
        for (auto *l : app.findChildren<QLabel *>(QStringLiteral("home-island-title")))
            if (l->isVisible()) return l;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return title() != nullptr; }));
    const QString english = title()->text();
    app.context().localeProvider().setLocale(QStringLiteral("ar"));
    settleStartedWork();
    ASSERT_TRUE(waitUntil([&] { return title() && title()->text() != english; })) << "still " << english.toStdString();
    QWidget *tile = app.findChild<QWidget *>(QStringLiteral("home-island-large"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->layoutDirection(), Qt::RightToLeft);
    settleStartedWork(std::chrono::milliseconds(400));
    const QRect t = loopPlaceIn(title(), tile);
    EXPECT_GT(t.center().x(), tile->width() / 2) << "the title starts at the right";
    EXPECT_TRUE(looksDrawn(app, QStringLiteral("home-island-after-switch-ar"), {{"home-island-large", {400, 200}}}));
}

// An empty field's caret and hint stand at the right in Arabic: the todo
// page's add field and the quick add of a day box in the planner's week.
TEST_F(DailyLoopLook, EmptyFieldsInArabic) {
    language(QStringLiteral("ar"));
    const auto caretAtTheRight = [](QWidget *field) {
        auto *editor = field->findChild<QLineEdit *>(QStringLiteral("todoTextEditor"));
        if (!editor || !editor->text().isEmpty()) return false;
        editor->setFocus();
        QApplication::processEvents();
        return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() > editor->width() - 30;
    };
    window(kLoopFirst);
    auto *screen = new TodoScreen(_env.context(), {});
    nav->push(screen);
    QWidget *add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = find(screen, "todoAddField")) && add->isVisible(); }));
    EXPECT_TRUE(caretAtTheRight(add)) << "the todo page's add field";
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("empty-field-todo-ar"), {{"todoAddField", {300, 30}}}));
    nav.reset();

    QuilloryApp app(QStringLiteral("ar"), QStringLiteral("default"), _env.clock());
    app.resize(kLoopFirst);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
    PlannerScreen *planner = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            planner = app.findChild<PlannerScreen *>(QStringLiteral("plannerScreen"));
            return planner && planner->isVisible() && planner->frame() && planner->body();
        },
        std::chrono::seconds(20)));
    settleStartedWork(std::chrono::milliseconds(300));
    // Today's day box of the week, opened (the board makes it anew).
    QWidget *box = planner->body()->widget()->findChild<QWidget *>(QStringLiteral("plannerWeekBox-") + today());
    ASSERT_NE(box, nullptr);
    QWidget *open = box->findChild<QWidget *>(QStringLiteral("plannerWeekBoxAdd"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    QWidget *quick = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        quick = nullptr;
        for (QWidget *w : app.findChildren<QWidget *>(QStringLiteral("plannerQuickAddField")))
            if (w->isVisible()) quick = w;
        return quick != nullptr;
    }));
    settleStartedWork(std::chrono::milliseconds(400));
    EXPECT_TRUE(caretAtTheRight(quick)) << "the planner's quick add";
    const std::string boxAdd = (QStringLiteral("add-") + today()).toStdString();
    EXPECT_TRUE(looksDrawn(app, QStringLiteral("empty-field-planner-ar"), {{boxAdd.c_str(), {150, 30}}}));
}

// The focus screen with a long-named timer fits or scrolls at both sizes, in
// both languages: the tile's name is cut with an ellipsis, not the tile.
TEST_F(DailyLoopLook, FocusScreenAtTheSmallAndFirstSizes) {
    for (const char *code : {"en", "ar"}) {
        language(QString::fromLatin1(code));
        FocusProvider &focus = _env.context().focusProvider();
        if (!focus.loaded()) await(focus.initialize());
        std::optional<FocusTimer> timer;
        for (const FocusTimer &t : focus.timers())
            if (t.name.startsWith(QLatin1String("Organic"))) timer = t;
        if (!timer)
            timer = await(focus.createTimer(QStringLiteral("Organic chemistry: reaction mechanisms and synthesis")));
        ASSERT_TRUE(timer);
        for (const QSize size : {kLoopSmallest, kLoopFirst}) {
            const QString name = QStringLiteral("focus-%1x%2-%3").arg(size.width()).arg(size.height()).arg(code);
            SCOPED_TRACE(name.toStdString());
            window(size);
            auto *screen = new FocusScreen(_env.context(), timer->timerUgid);
            nav->push(screen);
            settleStartedWork(std::chrono::milliseconds(500));
            FocusTimerFace *face = screen->face();
            ASSERT_NE(face, nullptr);
            auto *toggle = face->findChild<QWidget *>(QStringLiteral("focus-toggle-") + timer->timerUgid);
            ASSERT_NE(toggle, nullptr);
            const auto shown = [&] { return face->rect().contains(loopPlaceIn(toggle, face)); };
            auto *bar = face->findChild<QScrollBar *>(QStringLiteral("focusFaceScroll"));
            EXPECT_TRUE(shown() || (bar && bar->isVisible())) << "the controls are cut and nothing scrolls";
            // Every tile lies inside the screen.
            for (QWidget *w : screen->findChildren<QWidget *>())
                if (w->isVisible() && w->objectName() == QLatin1String("focusTimerTile"))
                    EXPECT_TRUE(screen->rect().contains(loopPlaceIn(w, screen))) << w->objectName().toStdString();
            EXPECT_TRUE(looksDrawn(*nav, name, {{"focusFaceHeader", {200, 40}}}));
            nav->pop();
            settleStartedWork();
        }
    }
}

// "Create" stays in view at the sheet's bottom at the smallest size.
TEST_F(DailyLoopLook, NewListSheet) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        language(QString::fromLatin1(code));
        window(kLoopSmallest);
        auto *page = new QWidget;
        nav->push(page);
        const TodoPalette palette = TodoPalette::of(_env.context().themeProvider(), _env.context().localeProvider());
        detach(showTodoListSheet(page, todos(), palette, std::nullopt), page, "list sheet");
        QWidget *save = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            save = find(nav.get(), "todoListSave");
            return save && save->isVisible();
        }));
        settleStartedWork(std::chrono::milliseconds(500));
        QWidget *card = find(nav.get(), "todoSheetCard");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(nav->rect().contains(loopPlaceIn(save, nav.get()))) << "Create is cut by the window";
        EXPECT_TRUE(card->rect().contains(loopPlaceIn(save, card))) << "Create is cut by the sheet";
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("new-list-sheet-") + QString::fromLatin1(code),
                               {{"todoListSave", {60, 30}}, {"todoListNameField", {200, 30}}}));
        closeModals();
    }
}

// The task editor of a task with much to show, in both languages: in the
// smallest window the sheet stays inside the window, its middle scrolls and
// Delete and Save stay in view at its bottom; where the window has room the
// sheet grows to its content and nothing scrolls.
TEST_F(DailyLoopLook, TaskEditorInShortAndTallWindows) {
    for (const char *code : {"en", "ar"}) {
        language(QString::fromLatin1(code));
        const QString yesterday = days::addDays(today(), -1);
        const TodoItem task =
            *todos().add(QStringLiteral("Prepare the lab report on enzyme kinetics"), false, yesterday);
        todos().setRepeat(task.todoUgid, TodoRepeatRule::weekly, days::addDays(today(), 60),
                          *todos().byId(task.todoUgid));
        todos().updateItem(
            task.todoUgid, yesterday,
            QStringLiteral("Tables, graphs and the discussion.\nAsk about the second run.\nCite the book."), 2,
            task.title);
        for (const QSize size : {QSize(900, 520), kLoopSmallest, kLoopFirst, QSize(1280, 1000)}) {
            const QString name = QStringLiteral("task-editor-%1x%2-%3").arg(size.width()).arg(size.height()).arg(code);
            SCOPED_TRACE(name.toStdString());
            window(size);
            auto *page = new QWidget;
            nav->push(page);
            detach(showTodoEditor(page, _env.context().todo(), *todos().byId(task.todoUgid)), page, "editor");
            QWidget *save = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (save = find(nav.get(), "todoEditorSave")) && save->isVisible(); }));
            settleStartedWork(std::chrono::milliseconds(500));
            QWidget *card = find(nav.get(), "todoSheetCard");
            ASSERT_NE(card, nullptr);
            EXPECT_TRUE(nav->rect().contains(loopPlaceIn(card, nav.get()))) << "the sheet runs out of the window";
            for (const char *part : {"todoEditorSave", "todoEditorDelete", "todoEditorTitle"}) {
                QWidget *w = find(nav.get(), part);
                ASSERT_NE(w, nullptr) << part;
                EXPECT_TRUE(card->rect().contains(loopPlaceIn(w, card))) << part << " is cut by the sheet";
            }
            auto *scroll = nav->findChild<QScrollArea *>(QStringLiteral("todoEditorScroll"));
            ASSERT_NE(scroll, nullptr);
            EXPECT_GE(scroll->viewport()->height(), 120) << "the middle is squeezed";
            EXPECT_TRUE(looksDrawn(*nav, name, {{"todoEditorSave", {60, 30}}, {"todoEditorTitle", {200, 30}}}));
            QWidget *repeat = find(nav.get(), "todo-repeat-summary");
            ASSERT_NE(repeat, nullptr);
            const bool scrolls = scroll->verticalScrollBar()->maximum() > 0;
            if (card->height() < nav->height() * 3 / 4)
                EXPECT_FALSE(scrolls) << "the sheet scrolls where it could grow";
            // What does not fit scrolls into view.
            scroll->ensureWidgetVisible(repeat, 0, 10);
            settleStartedWork();
            EXPECT_TRUE(scroll->viewport()->rect().contains(loopPlaceIn(repeat, scroll->viewport())));
            closeModals();
        }
    }
}

// Today's box is in view when the week opens, also as the week's last day.
TEST_F(DailyLoopLook, WeekViewShowsToday) {
    language(QStringLiteral("en"));
    // A Saturday evening: the last box of the week in English, below the fold.
    const QDate now = QDateTime::fromMSecsSinceEpoch(_env.clock().nowMs()).date();
    const QDate saturday = now.addDays((6 - now.dayOfWeek() + 7) % 7);
    _env.clock().jump(QDateTime(saturday, QTime(19, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
    for (int i = 0; i < 3; ++i) todos().add(QStringLiteral("Task %1").arg(i + 1), true, today());
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app.resize(kLoopFirst);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
    PlannerScreen *planner = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            planner = app.findChild<PlannerScreen *>(QStringLiteral("plannerScreen"));
            return planner && planner->isVisible() && planner->frame() && planner->body();
        },
        std::chrono::seconds(20)));
    settleStartedWork(std::chrono::milliseconds(600));
    ASSERT_EQ(planner->view(), PlannerView::week);
    QWidget *box = planner->body()->widget()->findChild<QWidget *>(QStringLiteral("plannerWeekBox-") + today());
    ASSERT_NE(box, nullptr);
    QWidget *viewport = planner->body()->viewport();
    EXPECT_TRUE(viewport->rect().contains(loopPlaceIn(box, viewport))) << "today needs scrolling";
    const std::string boxName = (QStringLiteral("plannerWeekBox-") + today()).toStdString();
    EXPECT_TRUE(looksDrawn(app, QStringLiteral("week-view-today-en"), {{boxName.c_str(), {150, 120}}}));
}

}  // namespace
}  // namespace quillory::test
