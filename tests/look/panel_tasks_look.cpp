// The Tasks tab as the user sees it: a list with due tags, flags, a ticked
// task, the list picker and the bottom line; a title being edited; the due
// picker; the start-over question; and the empty list, in English and Arabic.
#include <gtest/gtest.h>

#include <QSettings>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/menu_bar/menu_bar.service.h"
#include "l10n/texts/menu_bar_texts.h"
#include "menu_bar_controller.h"
#include "panel/panel_controller.h"
#include "panel/panel_view.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Shows the Tasks tab in five states and two languages and checks the parts each state should
// have. Tasks, lists and one running timer are pushed as maps over the menu bar channel, with
// texts from the app's own label table, and the state is then reached by calling the tab's methods
// as a click would. Those calls pick tasks and the timer by index, so they depend on the order of
// the pushed lists. The dates come from the test's manual clock, which is also moved by hand
// before the window is checked.
QVariantMap tasksTabLabels(const QString &locale) {
    const auto language = MenuBarTexts::lookup(locale);
    QVariantMap out;
    // Kept in a named variable because the loop's items() only refers to the table; called on a
    // temporary, it would leave the loop reading a destroyed object.
    const auto table = MenuBarService::labels(*language);
    // Entries that are not strings are left out, since get<std::string>() throws on another type.
    for (const auto &[key, value] : table.items())
        if (value.is_string())
            out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    // Added after the loop, so these two values win if the table has the same keys.
    out.insert(QStringLiteral("rtl"), locale == QLatin1String("ar"));
    out.insert(QStringLiteral("lang"), locale);
    return out;
}

// The due date, due days and priority are optional and come through extra; id and title replace
// the same keys there. The id is also the object name of the row, as the check for "t1" shows.
QVariantMap lookTask(const char *id, const char *title, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("id"), QString::fromLatin1(id));
    extra.insert(QStringLiteral("title"), QString::fromUtf8(title));
    return extra;
}

class PanelTasksLook : public AppTest {};

TEST_F(PanelTasksLook, TheTabsStatesInBothDirections) {
    const char *states[] = {"list", "editing", "due-picker", "start-over", "empty"};
    for (const char *locale : {"en", "ar"}) {
        for (const char *state : states) {
            const QString s = QString::fromLatin1(state);
            QSettings settings(configDir() + QStringLiteral("/look.ini"), QSettings::IniFormat);
            runner::MenuBarController menuBar(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
            menuBar.attach(nullptr);
            menuBar.createPanel(settings);
            // Answers what the panel sends to the app. Without a handler, an action such as
            // ticking a task would have no one to reply ok.
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                .setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &) {
                    return MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}});
                }));
            const auto push = [](const QString &method, const QVariantMap &arguments) {
                await(MethodChannel(channels::kMenuBar).invokeMethod(method, QVariant(arguments)));
            };
            push(QStringLiteral("setLabels"), tasksTabLabels(QString::fromLatin1(locale)));
            push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), true}});
            runner::PanelModel &model = menuBar.panel()->model();
            model.setTab(runner::PanelTab::tasks);
            // Taken from the manual clock and not from the system date, so the due dates fit the
            // clock the panel was given.
            const QDate today = QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date();
            // The empty state skips the timer as well as the tasks; nothing below reads either of
            // them in that state.
            if (s != QLatin1String("empty")) {
                // The start-over state needs this timer, because it takes timers()[0]. The anchor
                // lies 600000 ms, or 10 minutes, after the clock's present time.
                push(QStringLiteral("setTimers"),
                     {{QStringLiteral("timers"),
                       QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                {QStringLiteral("state"), QStringLiteral("running")},
                                                {QStringLiteral("kind"), QStringLiteral("pomodoro")},
                                                {QStringLiteral("name"), QStringLiteral("Essay")},
                                                {QStringLiteral("anchorEpochMs"), clock().nowMs() + 600000}}}}});
                // The four tasks cover the due tags and flags: t1 is due today, t2 was due two
                // days ago, t3 is due tomorrow without a priority, and t4 has a priority but no
                // date. Date and day count are separate values and must agree, as in addDays(-2)
                // with -2. The total of 6 matches the Inbox count and is more than the four rows
                // sent.
                push(QStringLiteral("setTasks"),
                     {{QStringLiteral("items"),
                       QVariantList{lookTask("t1", "Revise chapter 3 of the biology notes before Friday's quiz",
                                             {{QStringLiteral("dueDate"), today.toString(Qt::ISODate)},
                                              {QStringLiteral("dueDays"), 0},
                                              {QStringLiteral("priority"), 2}}),
                                    lookTask("t2", "Email the study group",
                                             {{QStringLiteral("dueDate"), today.addDays(-2).toString(Qt::ISODate)},
                                              {QStringLiteral("dueDays"), -2},
                                              {QStringLiteral("priority"), 3}}),
                                    lookTask("t3", "Buy milk",
                                             {{QStringLiteral("dueDate"), today.addDays(1).toString(Qt::ISODate)},
                                              {QStringLiteral("dueDays"), 1}}),
                                    lookTask("t4", "Read <b>two</b> papers", {{QStringLiteral("priority"), 1}})}},
                      {QStringLiteral("lists"),
                       QVariantList{QVariantMap{{QStringLiteral("id"), QString()},
                                                {QStringLiteral("name"), QStringLiteral("Inbox")},
                                                {QStringLiteral("count"), 6}},
                                    QVariantMap{{QStringLiteral("id"), QStringLiteral("l2")},
                                                {QStringLiteral("name"), QStringLiteral("Home")}}}},
                      {QStringLiteral("listId"), QString()},
                      {QStringLiteral("total"), 6},
                      {QStringLiteral("doneToday"), 2},
                      {QStringLiteral("doneTodayLabel"), locale == QLatin1String("ar")
                                                             ? QStringLiteral("أنجزت ٢ اليوم")
                                                             : QStringLiteral("2 done today")}});
            } else {
                // Sends an empty item list and leaves out the lists, the totals and the done-today
                // text.
                push(QStringLiteral("setTasks"), {{QStringLiteral("items"), QVariantList{}}});
            }
            menuBar.panel()->show();
            settleStartedWork();
            runner::PanelTasks &tab = model.taskTab();
            // Index 2 is t3, "Buy milk", which gives the list its ticked task.
            if (s == QLatin1String("list")) tab.toggleTask(tab.tasks()[2]);
            if (s == QLatin1String("editing")) tab.beginTaskEdit(tab.tasks()[0]);
            // Uses t3, which already has a date, so the picker opens for a task due tomorrow.
            if (s == QLatin1String("due-picker")) tab.openDatePicker(tab.tasks()[2]);
            // Starts t2 on the "Essay" timer, which is already running; that is what brings up the
            // question.
            if (s == QLatin1String("start-over")) tab.focusTask(tab.tasks()[1], model.timerTab().timers()[0]);
            settleStartedWork();
            // Moves the manual clock on so that work timed on it can run. The settling on both
            // sides first lets that work be scheduled and then lets it finish.
            clock().advance(300);
            settleStartedWork();
            QWidget &window = *menuBar.panel()->window();
            // The picker is scrolled into view; the add field may leave it.
            std::vector<ShownPart> parts{{"panel-tabs", {300, 30}}};
            if (s != QLatin1String("due-picker")) parts.push_back({"tasks.addField", {300, 34}});
            if (s == QLatin1String("list")) {
                parts.push_back({"tasks-list-picker", {60, 20}});
                parts.push_back({"t1", {300, 40}});
                parts.push_back({"tasks-bottom", {300, 12}});
            }
            if (s == QLatin1String("editing")) parts.push_back({"task-editor", {200, 20}});
            if (s == QLatin1String("due-picker")) parts.push_back({"tasks.duePicker", {300, 200}});
            if (s == QLatin1String("start-over")) parts.push_back({"task-start-over", {300, 60}});
            if (s == QLatin1String("empty")) parts.push_back({"tasks-empty", {200, 60}});
            // The picture name holds state and language, as in panel-tasks-due-picker-ar, and a
            // failure prints the same two, because one test runs all ten combinations.
            EXPECT_TRUE(looksDrawn(window, QStringLiteral("panel-tasks-%1-%2").arg(s, QLatin1String(locale)), parts))
                << state << " " << locale;
            menuBar.panel()->hide();
            // Taken off at the end of each pass, because the messenger is shared and would keep
            // the handler after this controller is gone.
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide()).clearMethodCallHandler();
        }
    }
}

}  // namespace
}  // namespace quillory::test
