// The Tasks tab as the user drives it, with the model's requests recorded:
// ticking with its grace period, the menus' due dates, the picker, the
// bottom line, where the caret goes and what leaving an editor saves.
#include "panel/tasks/tasks_tab_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/keyed_column.h"
#include "panel/tasks/due_picker.h"
#include "panel/tasks/task_row.h"
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using namespace runner;

class TasksTabViewTest : public PanelModelTest {
protected:
    void SetUp() override {
        PanelModelTest::SetUp();
        BrandFont::registerFonts();
        signIn();
        model->setTab(PanelTab::tasks);
        answers.insert(QStringLiteral("taskComplete"), ok());
        answers.insert(QStringLiteral("taskUpdate"), ok());
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->resize(360, 480);
    }
    void TearDown() override {
        scroll.reset();
        PanelModelTest::TearDown();
    }
    void showTab() {
        view = new TasksTabView(*model);
        scroll->setWidget(view);
        scroll->show();
        clock().advance(0);
    }
    // Chooses a menu item by its path of titles, as the user would; its
    // work runs once the menu has closed.
    static void choose(QMenu &menu, const QStringList &path) {
        QMenu *at = &menu;
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction *found = nullptr;
            for (QAction *a : at->actions())
                if (a->text() == path[i]) found = a;
            ASSERT_TRUE(found) << path[i].toStdString();
            if (i + 1 < path.size()) {
                ASSERT_TRUE(found->menu()) << path[i].toStdString();
                at = found->menu();
                continue;
            }
            if (found->isCheckable()) found->toggle();
            found->trigger();
        }
        QCoreApplication::sendPostedEvents();
    }
    int sentCount(const QString &action) const {
        return int(std::count_if(sent.begin(), sent.end(), [&](const Sent &s) { return s.action == action; }));
    }

    std::unique_ptr<QScrollArea> scroll;
    TasksTabView *view = nullptr;
};

TEST_F(TasksTabViewTest, ATickWaitsOutItsGraceAndASecondClickTakesItBack) {
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    showTab();
    TaskCheckbox *a = view->row(QStringLiteral("a"))->checkbox();
    a->click();
    clock().advance(400);
    a->click();
    clock().advance(2000);
    EXPECT_EQ(sentCount(QStringLiteral("taskComplete")), 0);
    EXPECT_FALSE(model->taskTab().completing().contains(QStringLiteral("a")));

    a->click();
    // Done at once, struck through; nothing is sent before the grace ends.
    EXPECT_TRUE(view->row(QStringLiteral("a"))->titleLabel()->font().strikeOut());
    clock().advance(899);
    EXPECT_EQ(sentCount(QStringLiteral("taskComplete")), 0);
    clock().advance(1);
    ASSERT_EQ(sentCount(QStringLiteral("taskComplete")), 1);
    EXPECT_EQ(last(QStringLiteral("taskComplete"))->arguments.value(QStringLiteral("id")), QStringLiteral("a"));
    // The done look has eased all the way in.
    EXPECT_DOUBLE_EQ(a->doneLook(), 1.0);
}

TEST_F(TasksTabViewTest, DueDatesFromTheMenuAndThePicker) {
    pushTasks({task(QStringLiteral("a"),
                    {{QStringLiteral("dueDate"), QStringLiteral("2023-11-19")}, {QStringLiteral("dueDays"), 5}})});
    showTab();
    TaskRow *row = view->row(QStringLiteral("a"));
    {
        std::unique_ptr<QMenu> menu(row->makeContextMenu());
        ASSERT_TRUE(menu);
        // Due in five days: no item is marked.
        for (QAction *a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("Due date"))
                for (QAction *item : a->menu()->actions())
                    EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
        choose(*menu, {QStringLiteral("Due date"), QStringLiteral("Today")});
    }
    ASSERT_TRUE(last(QStringLiteral("taskUpdate")));
    EXPECT_EQ(last(QStringLiteral("taskUpdate"))->arguments.value(QStringLiteral("dueDate")), QStringLiteral("today"));

    sent.clear();
    {
        std::unique_ptr<QMenu> menu(row->makeContextMenu());
        choose(*menu, {QStringLiteral("Due date"), QStringLiteral("Pick a date\u2026")});
    }
    DuePicker *picker = row->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->grid()->value(), QDate(2023, 11, 19));
    // A click on a day of the grid picks it; nothing goes before Save.
    MonthGrid *grid = picker->grid();
    int r = 0, c = 0;
    for (int i = 0; i < 42; ++i)
        if (grid->dayAt(i / 7, i % 7) == QDate(2023, 11, 21)) r = i / 7, c = i % 7;
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(r, c).center().toPoint());
    EXPECT_TRUE(sent.isEmpty());
    picker->saveButton()->click();
    ASSERT_TRUE(last(QStringLiteral("taskUpdate")));
    EXPECT_EQ(last(QStringLiteral("taskUpdate"))->arguments.value(QStringLiteral("dueDate")),
              QStringLiteral("2023-11-21"));
    EXPECT_FALSE(row->picker());
}

TEST_F(TasksTabViewTest, TheBottomLineOffersWhatIsNotShown) {
    QString opened;
    model->onOpenApp = [&](std::optional<QString> section) { opened = section.value_or(QString()); };
    struct Case {
        int rows;
        int total;
        int doneToday;
        const char *doneLabel;
        bool bottom, done, more;
    } cases[] = {{3, 8, 0, "", true, false, true},
                 {3, 3, 0, "", false, false, false},
                 {3, 3, 2, "", false, false, false},
                 {3, 3, 2, "2 done today", true, true, false}};
    showTab();
    for (const Case &k : cases) {
        QVariantList items;
        for (int i = 0; i < k.rows; ++i) items << task(QStringLiteral("t%1").arg(i));
        pushTasks(items, {{QStringLiteral("total"), k.total},
                          {QStringLiteral("doneToday"), k.doneToday},
                          {QStringLiteral("doneTodayLabel"), QString::fromUtf8(k.doneLabel)}});
        EXPECT_EQ(!view->bottomLine()->isHidden(), k.bottom) << k.total << " " << k.doneToday;
        EXPECT_EQ(!view->doneLabel()->parentWidget()->isHidden(), k.done) << k.total << " " << k.doneToday;
        EXPECT_EQ(!view->moreButton()->isHidden(), k.more) << k.total;
    }
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b")), task(QStringLiteral("c"))},
              {{QStringLiteral("total"), 8}});
    EXPECT_EQ(view->moreButton()->text(), QStringLiteral("+5 more"));
    view->moreButton()->click();
    EXPECT_EQ(opened, QStringLiteral("tasks"));
}

TEST_F(TasksTabViewTest, TheCaretGoesToTheAddFieldUnlessATitleIsBeingEdited) {
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    showTab();
    EXPECT_EQ(view->focus(), TaskField::add());

    model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
    clock().advance(0);
    EXPECT_EQ(view->focus(), TaskField::edit(QStringLiteral("a")));
    model->requestFocus();
    clock().advance(0);
    EXPECT_EQ(view->focus(), TaskField::edit(QStringLiteral("a")));
    EXPECT_TRUE(view->row(QStringLiteral("a"))->titleLabel()->isHidden());
    // While editing there is no context menu; the More button stays.
    EXPECT_EQ(view->row(QStringLiteral("a"))->makeContextMenu(), nullptr);
    EXPECT_FALSE(view->row(QStringLiteral("a"))->more()->isHidden());

    // Clicking into the add field saves the title being edited.
    QLineEdit *editor = view->row(QStringLiteral("a"))->editor();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Revise"));
    QTest::mouseClick(view->addField(), Qt::LeftButton);
    const Sent *update = last(QStringLiteral("taskUpdate"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->arguments.value(QStringLiteral("id")), QStringLiteral("a"));
    EXPECT_EQ(update->arguments.value(QStringLiteral("title")), QStringLiteral("Revise"));
    EXPECT_FALSE(model->taskTab().editingTaskId());
    EXPECT_EQ(view->focus(), TaskField::add());
    EXPECT_FALSE(view->focusedEditId());
}

TEST_F(TasksTabViewTest, ReturnAddsTheTitleAndBlankTitlesStayInTheField) {
    answers.insert(QStringLiteral("taskAdd"), ok({{QStringLiteral("id"), QStringLiteral("n")}}));
    showTab();
    QLineEdit *field = view->addField();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sentCount(QStringLiteral("taskAdd")), 0);
    EXPECT_EQ(field->text(), QStringLiteral("   "));
    field->clear();
    model->taskTab().setTaskDraft(QString());
    QTest::keyClicks(field, QStringLiteral("Buy milk"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(last(QStringLiteral("taskAdd")));
    EXPECT_EQ(last(QStringLiteral("taskAdd"))->arguments.value(QStringLiteral("title")), QStringLiteral("Buy milk"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(view->focus(), TaskField::add());
    // Not among the rows: the notice shows its title, as plain text, for 2 s.
    EXPECT_FALSE(view->noticeText()->parentWidget()->isHidden());
    EXPECT_EQ(view->noticeText()->fullText(), QStringLiteral("+ Buy milk"));
    clock().advance(2000);
    EXPECT_TRUE(view->noticeText()->parentWidget()->isHidden());
}

TEST_F(TasksTabViewTest, PushedTextsAreShownAsPlainText) {
    const QString markup = QStringLiteral("<b>bold</b> &amp; <i>x</i>");
    pushTasks({task(QStringLiteral("a"), {{QStringLiteral("title"), markup}})},
              {{QStringLiteral("doneToday"), 1},
               {QStringLiteral("doneTodayLabel"), markup},
               {QStringLiteral("lists"),
                QVariantList{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), markup}},
                             QVariantMap{{QStringLiteral("id"), QStringLiteral("l2")},
                                         {QStringLiteral("name"), QStringLiteral("Home")},
                                         {QStringLiteral("count"), 5}}}}});
    answers.insert(QStringLiteral("taskUpdate"), refused(markup));
    showTab();
    model->taskTab().updateTask(row(QStringLiteral("a")), {});
    for (BrandLabel *label : {view->row(QStringLiteral("a"))->titleLabel(), view->doneLabel(), view->errorLine()}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
    }
    // The picker names the chosen list; the menu offers name, two spaces and a count of 1 or more.
    EXPECT_FALSE(view->listPicker()->isHidden());
    EXPECT_EQ(view->listPicker()->text(), markup);
    std::unique_ptr<QMenu> menu(view->makeListMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), markup);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Home  5"));
    EXPECT_FALSE(menu->actions()[1]->isChecked());
}

TEST_F(TasksTabViewTest, EscapeClosesTheStripBeforeThePicker) {
    pushTimers({timer(QStringLiteral("busy"), QStringLiteral("running"))});
    pushTasks({task(QStringLiteral("a"))});
    showTab();
    TaskRow *row = view->row(QStringLiteral("a"));
    {
        std::unique_ptr<QMenu> menu(row->makeContextMenu());
        choose(*menu, {QStringLiteral("Due date"), QStringLiteral("Pick a date\u2026")});
    }
    {
        std::unique_ptr<QMenu> menu(row->makeContextMenu());
        choose(*menu,
               {QStringLiteral("Focus on this"), model->taskTab().focusPickTitle(model->timerTab().timers()[0])});
    }
    ASSERT_TRUE(row->strip());
    EXPECT_EQ(row->strip()->body()->text(), model->taskTab().focusConfirmText(this->row(QStringLiteral("a"))));
    // The picker closed when the strip opened: opened again, both stand.
    {
        std::unique_ptr<QMenu> menu(row->makeContextMenu());
        choose(*menu, {QStringLiteral("Due date"), QStringLiteral("Pick a date\u2026")});
    }
    ASSERT_TRUE(row->picker());
    ASSERT_TRUE(row->strip());
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(row->strip());
    EXPECT_TRUE(row->picker());
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(row->picker());
}

TEST_F(TasksTabViewTest, ThePickersDaysAreLatinInEveryLanguage) {
    pushTasks({task(QStringLiteral("a"),
                    {{QStringLiteral("dueDate"), QStringLiteral("2023-11-19")}, {QStringLiteral("dueDays"), 5}})});
    for (const char *lang : {"fa", "ar", "en"}) {
        model->setLabels({}, QLatin1String(lang) == QLatin1String("ar"), QString::fromLatin1(lang));
        model->reminderTab().setFirstWeekday(Qt::Saturday);
        showTab();
        model->taskTab().openDatePicker(row(QStringLiteral("a")));
        MonthGrid *grid = view->row(QStringLiteral("a"))->picker()->grid();
        QString all = grid->title();
        for (int i = 0; i < 42; ++i) all += grid->dayText(i / 7, i % 7);
        for (const QChar c : all) EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << lang;
        EXPECT_TRUE(grid->title().contains(QStringLiteral("2023"))) << lang;
        // The week starts on the system's first day: Saturday here.
        EXPECT_EQ(grid->dayAt(0, 0).dayOfWeek(), Qt::Saturday) << lang;
        EXPECT_EQ(grid->dayAt(0, 0).day(), 28) << lang;  // Sat 28 Oct 2023
        model->taskTab().closeDatePicker();
    }
}

TEST_F(TasksTabViewTest, AQuitSendsTheCompletionsStillInTheirGrace) {
    held.insert(QStringLiteral("taskComplete"));
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    showTab();
    view->row(QStringLiteral("a"))->checkbox()->click();
    clock().advance(300);
    QSignalSpy settled(model.get(), &PanelModel::completesSettled);
    EXPECT_TRUE(model->flushForQuit());
    ASSERT_EQ(sentCount(QStringLiteral("taskComplete")), 1);
    EXPECT_EQ(settled.count(), 0);
    release(QStringLiteral("taskComplete"), ok());
    EXPECT_EQ(settled.count(), 1);
    EXPECT_FALSE(model->flushForQuit());
    // The grace timer that was cancelled sends nothing more.
    clock().advance(2000);
    EXPECT_EQ(sentCount(QStringLiteral("taskComplete")), 1);
}

}  // namespace
}  // namespace quillory::test
