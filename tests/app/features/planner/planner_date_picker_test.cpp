// The planner's date picker against a fake runner on the calendar channel
// that can hold a month's texts back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QLabel>
#include <QTest>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/planner/ui/planner_parts.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Holds one picker at a time and the last day it reported. The handler is a coroutine, so a test
// can keep one month's texts waiting while another's go through.
class PlannerDatePickerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The call is passed by value all the way: serve() can suspend, and a reference would then
        // outlive the call it points to.
        MethodChannel(channels::kCalendar).setMethodCallHandler([this](MethodCall call) {
            return serve(std::move(call));
        });
    }
    // Gregorian months through the channel; the texts of a held month wait
    // for its gate.
    QCoro::Task<MethodResult> serve(MethodCall call) {
        if (call.method == QLatin1String("monthRange")) {
            const QDate d = QDate::fromString(call.stringArg("iso"), Qt::ISODate);
            // The last day is the day before the next month's first: 2024-02-10 gives 2024-02-01
            // to 2024-02-29.
            const QDate first(d.year(), d.month(), 1);
            co_return MethodResult::success(
                QVariantMap{{"first", first.toString(Qt::ISODate)},
                            {"last", first.addMonths(1).addDays(-1).toString(Qt::ISODate)}});
        }
        const QVariantMap args = call.argumentsMap();
        const QString month = args.value("monthOf").toString();
        // A month without a gate gives null here and is answered at once. A gate that has already
        // fired is not waited for either, since its signal would not come again.
        if (QPointer<AsyncEvent> gate = gates.value(month); gate && !gate->isFired())
            co_await waitForSignal(gate.data(), &AsyncEvent::fired, nullptr, std::chrono::seconds(60));
        // One label for each requested day, in the same order. The title repeats the requested
        // month, so a test can read from it whose reply is on show.
        QVariantList labels;
        for (const QVariant &day : args.value("days").toList())
            labels << QString::number(QDate::fromString(day.toString(), Qt::ISODate).day());
        co_return MethodResult::success(QVariantMap{{"labels", labels}, {"monthTitle", "month of " + month}});
    }
    void TearDown() override {
        // Opens the gates so that replies still held back can finish and be settled before the
        // picker they are meant for is deleted.
        for (AsyncEvent *g : gates) g->fire();
        settleStartedWork();
        delete picker;
        AppTest::TearDown();
    }
    PlannerDatePicker *open(std::optional<QString> due, const QString &today = QStringLiteral("2024-02-10"),
                            PlannerSettings settings = {}) {
        // The last picker and its picked day are cleared first, so a value in picked can only come
        // from the new one.
        delete picker;
        picked.reset();
        picker = new PlannerDatePicker(calendar, TodoPalette::make(true, false, "en"), settings, "en", today,
                                       std::move(due), [this](const QString &day) { picked = day; });
        picker->resize(400, 460);
        picker->show();
        return picker;
    }
    AsyncEvent *hold(const QString &month) {
        // Must be called before the picker asks for this month, or the reply is already out.
        // gateOwner owns the gates; the hash only finds them by the month's first day.
        auto *gate = new AsyncEvent(&gateOwner);
        gates.insert(month, gate);
        return gate;
    }

    PlannerCalendar calendar;
    QObject gateOwner;
    QHash<QString, AsyncEvent *> gates;
    PlannerDatePicker *picker = nullptr;
    std::optional<QString> picked;
};

TEST_F(PlannerDatePickerTest, AnUnusableDueDayOpensTodaysMonth) {
    // The unusable values are none, empty, a thirteenth month, years too early and too late, 30
    // February and a date without dashes. The last row is the good one, which shows that a usable
    // day is not replaced by today.
    const struct {
        std::optional<QString> due;
        const char *anchor;
    } cases[] = {
        {std::nullopt, "2024-02-10"}, {QString(), "2024-02-10"},    {"2024-13-01", "2024-02-10"},
        {"1899-12-31", "2024-02-10"}, {"2201-01-01", "2024-02-10"}, {"2024-02-30", "2024-02-10"},
        {"20240501", "2024-02-10"},   {"2024-05-01", "2024-05-01"},
    };
    for (const auto &c : cases) {
        open(c.due);
        // Read straight after opening, without a wait: the anchor is set before any text has
        // arrived.
        EXPECT_EQ(picker->anchor(), QString::fromLatin1(c.anchor)) << c.due.value_or("none").toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return picker->frame().has_value(); }));
    // The picker left from the loop is the one for the last row, so the title asks for May.
    EXPECT_EQ(picker->title()->text(), "month of 2024-05-01");
}

TEST_F(PlannerDatePickerTest, TwoQuickStepsShowTheSecondWhateverOrderTheRepliesCome) {
    open(QStringLiteral("2024-02-20"));
    ASSERT_TRUE(waitUntil([&] { return picker->frame().has_value(); }));
    // Both gates are set before the first step, so neither month's texts can arrive early.
    AsyncEvent *march = hold("2024-03-01");
    AsyncEvent *april = hold("2024-04-01");
    auto *next = picker->findChild<QAbstractButton *>("plannerPickerNext");
    ASSERT_NE(next, nullptr);
    next->click();
    // A step lands on the first of the month, so 20 February leads to 1 March. Waiting for it
    // makes the second click start from March.
    ASSERT_TRUE(waitUntil([&] { return picker->anchor() == "2024-03-01"; }));
    next->click();
    ASSERT_TRUE(waitUntil([&] { return picker->anchor() == "2024-04-01"; }));
    settleStartedWork();
    EXPECT_EQ(picker->title()->text(), "month of 2024-02-01") << "the old month stays while both load";
    // The replies are let go in the reverse order of the requests, April before March.
    april->fire();
    ASSERT_TRUE(waitUntil([&] { return picker->title()->text() == "month of 2024-04-01"; }));
    march->fire();
    // Gives March's late reply the time to arrive; without this the check could pass before the
    // reply had its chance to replace April.
    settleStartedWork();
    EXPECT_EQ(picker->title()->text(), "month of 2024-04-01") << "the first step's late answer is dropped";
    EXPECT_EQ(picker->frame()->month->first, "2024-04-01");
}

TEST_F(PlannerDatePickerTest, TheGridIsAlways252HighAndDaysShowTheirLooks) {
    // February 2026 runs Sunday to Saturday: four rows from Sunday, five from Monday.
    for (int weekStart : {0, 1}) {
        PlannerSettings s;
        s.weekStart = weekStart;
        open(QStringLiteral("2026-02-10"), QStringLiteral("2026-02-12"), s);
        ASSERT_TRUE(waitUntil([&] { return picker->frame().has_value(); }));
        settleStartedWork();
        // From Monday the rows run from 26 January to 1 March, which is 35 days against 28 from
        // Sunday. The grid's height must be the same for both.
        EXPECT_EQ(picker->frame()->rows.size(), weekStart == 0 ? 4 : 5);
        EXPECT_EQ(picker->grid()->height(), PlannerDatePicker::kGridHeight);
        EXPECT_EQ(picker->dayButtons().size(), picker->frame()->rows.size() * 7);
    }
    // The loop ends with the Monday picker, and the checks below use that one. Its last row holds
    // 1 March, which the Sunday layout would not show.
    auto *due = picker->findChild<QAbstractButton *>("plannerPickerDay:2026-02-10");
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->text(), "10");
    // Picking a day only reports it. The picker stays open, so the later clicks go to the same
    // one.
    due->click();
    EXPECT_EQ(picked, "2026-02-10") << "the current due day can be picked";
    auto *filler = picker->findChild<QAbstractButton *>("plannerPickerDay:2026-03-01");
    ASSERT_NE(filler, nullptr);
    filler->click();
    EXPECT_EQ(picked, "2026-03-01") << "a neighbouring month's day too";
    // Tomorrow and Today count from the given today, 12 February, and not from the due day, the
    // 10th.
    picker->findChild<QAbstractButton *>("plannerPickerTomorrow")->click();
    EXPECT_EQ(picked, "2026-02-13");
    picker->findChild<QAbstractButton *>("plannerPickerToday")->click();
    EXPECT_EQ(picked, "2026-02-12");
}

TEST_F(PlannerDatePickerTest, TheSheetGivesThePickedDayOrNothingWhenDismissed) {
    Navigator nav;
    nav.resize(1100, 780);
    new OverlayHost(&nav);
    auto *host = new QWidget;
    nav.push(host);
    nav.show();
    PlannerProvider &planner = context().plannerProvider();
    // The outer optional says whether the sheet has answered at all, the inner one whether a day
    // was chosen. With a single one, a dismissed sheet would look like one that is still open.
    std::optional<std::optional<PlannerDateChoice>> answer;
    const auto run = [&]() {
        answer.reset();
        // The lambda is a coroutine and captures nothing. Its parameters are copied into the
        // coroutine's frame, while captures would be gone with the temporary lambda once it
        // suspends.
        detach(
            [](QWidget *w, PlannerProvider *p, auto *answer) -> QCoro::Task<void> {
                *answer = co_await showPlannerDatePicker(w, *p, TodoPalette::make(true, false, "en"), "en",
                                                         "2024-02-10", QStringLiteral("2024-02-14"));
            }(host, &planner, &answer),
            host, "picker");
        settleStartedWork();
    };
    run();
    QAbstractButton *day = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (day = nav.findChild<QAbstractButton *>("plannerPickerDay:2024-02-14")); }));
    day->click();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, PlannerDateChoice{"2024-02-14"});
    run();
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(host)->topModal() != nullptr; }));
    // Closing the sheet without a pick must still finish the waiting coroutine, with an empty
    // choice.
    OverlayHost::of(host)->topModal()->close();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(PlannerDatePickerTest, TheTodoEditorsDueDayOpensThePlannersPicker) {
    Navigator nav;
    nav.resize(1100, 780);
    new OverlayHost(&nav);
    auto *host = new QWidget;
    nav.push(host);
    nav.show();
    TodoProvider &todos = context().todoProvider();
    // The list is loaded before the item is added, so the new item goes into a list that is ready.
    await(todos.ensureLoaded());
    const TodoItem item = *todos.add(QStringLiteral("Essay"), true, QStringLiteral("2024-02-14"));
    // The editor receives its day picker from outside. Here it is given the planner's, so the test
    // covers the joint between the two features.
    auto *editor = new TodoEditor(
        TodoEditorSeams{todos, clock(), nullptr, plannerDayPicker(context().plannerProvider()), QStringLiteral("en")},
        TodoPalette::make(true, false, "en"), item, host);
    // pickDate() ends only after a day is chosen, so it is started and left running; awaiting it
    // here would block the click that it waits for.
    detach(editor->pickDate(), editor, "pick");
    QAbstractButton *day = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (day = nav.findChild<QAbstractButton *>("plannerPickerDay:2024-02-20")); }));
    EXPECT_EQ(nav.findChild<PlannerDatePicker *>()->anchor(), "2024-02-14") << "on the due day's month";
    day->click();
    // The editor takes the day when pickDate() resumes, which may be after the click has returned.
    ASSERT_TRUE(waitUntil([&] { return editor->due() == QStringLiteral("2024-02-20"); }));
}

}  // namespace
}  // namespace quillory::test
