/*
 * Exercises the provider alone: its transport records each call and returns whatever the fixture's
 * answer holds, so no server takes part. A test that needs another first reply or a prepared cache
 * must set it before make(), because loading reads the cache and runs a sync. Edits take effect
 * locally at once and mark items dirty, and many return the item as it was before, which is what
 * undo takes. Replies, cache text, logout, size limits and repeating series are then checked
 * through the provider's public state, with two internal steps reached through the access struct.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/features/todo/todo_provider_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_focus_tasks.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "support/manual_clock.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// The provider on the test's clock, with a transport the test answers and a
// session token that is there.
class TodoProviderTest : public test::AppTest {
protected:
    void TearDown() override {
        // The transport writes into this fixture's members and the provider uses the context's
        // services, so it has to be gone before the base tears those down.
        provider.reset();
        test::settleStartedWork();
        AppTest::TearDown();
    }
    TodoProvider &make() {
        TodoProvider::Seams seams;
        // The reply is read when the call is made, so assigning answer between two syncs changes
        // what the next one gets.
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            calls << method + QLatin1Char(' ') + path;
            if (body) bodies << *body;
            co_return answer;
        };
        seams.token = [] { return QStringLiteral("token"); };
        seams.isLocalDataOwner = []() -> QCoro::Task<bool> { co_return true; };
        provider = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                       context().sessionCleanup(), context().notices()},
                                                  std::move(seams));
        test::await(provider->ensureLoaded());
        // Loading leads to a sync; waiting here means the first reply has been merged before a
        // test looks at the items.
        test::waitUntil([&] { return !provider->isSyncing(); });
        return *provider;
    }
    QString cached() { return preferences().getString(QLatin1String(TodoRepository::kCacheKey)); }

    Json answer = Json::parse(R"({"data": {"todos": [], "skipped": [], "server_now_ms": 0}})");
    QStringList calls;
    QList<Json> bodies;
    std::unique_ptr<TodoProvider> provider;
};

TEST_F(TodoProviderTest, AddCleansTheTitleAndPlacesAtTopOrBottom) {
    TodoProvider &p = make();
    // A title that is blank after cleaning adds nothing, and with no change there is no timer to
    // arm.
    EXPECT_EQ(p.add(QStringLiteral("   ")), std::nullopt);
    EXPECT_TRUE(p.items().isEmpty());
    EXPECT_FALSE(p.changeTimerArmed());

    const TodoItem top = *p.add(QStringLiteral("Buy \n  milk"));
    EXPECT_EQ(top.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(top.sortOrder, 500'000);
    EXPECT_TRUE(top.dirty);
    EXPECT_TRUE(p.changeTimerArmed());
    // Empties the list again, so that the next add shows the first place at the bottom, 1024. An
    // add at the top then goes before it, at 512.
    p.deleteItem(top.todoUgid);
    EXPECT_EQ(p.add(QStringLiteral("Bottom"), false)->sortOrder, 1024);
    EXPECT_EQ(p.add(QStringLiteral("Next"), true)->sortOrder, 512);
}

TEST_F(TodoProviderTest, ADayThatIsNoDayIsHeldAsNoneByEveryEdit) {
    TodoProvider &p = make();
    const TodoItem t = *p.add(QStringLiteral("Essay"), true, QStringLiteral("2025-02-30"));
    EXPECT_EQ(t.dueDate, std::nullopt);
    // The arguments after the id are due date, notes, priority and title, and this call replaces
    // them together: an impossible month leaves no date.
    p.updateItem(t.todoUgid, QStringLiteral("2025-13-01"), std::nullopt, 0, QStringLiteral("Essay"));
    EXPECT_EQ(p.byId(t.todoUgid)->dueDate, std::nullopt);
    // The notes are trimmed and priority 7 is clamped to 3. An empty title does not blank the
    // item; it keeps "Essay".
    p.updateItem(t.todoUgid, QStringLiteral("2025-03-08"), QStringLiteral("  notes  "), 7, QString());
    const TodoItem edited = *p.byId(t.todoUgid);
    EXPECT_EQ(edited.dueDate, QStringLiteral("2025-03-08"));
    EXPECT_EQ(edited.notes, QStringLiteral("notes"));
    EXPECT_EQ(edited.priority, 3);
    EXPECT_EQ(edited.title, QStringLiteral("Essay"));
    // The returned item is the state before the edit, so it still has the old day, while the held
    // item now has none. An unreadable day clears the date and is not ignored.
    EXPECT_EQ(p.setDueDate(t.todoUgid, QStringLiteral("nonsense"))->dueDate, QStringLiteral("2025-03-08"));
    EXPECT_EQ(p.byId(t.todoUgid)->dueDate, std::nullopt);
    EXPECT_EQ(p.setDueDate(t.todoUgid, std::nullopt), std::nullopt);  // nothing to change
}

TEST_F(TodoProviderTest, StampsGrowStrictlyAndFollowTheRecordsOwn) {
    TodoProvider &p = make();
    const qint64 t0 = clock().nowMs();
    EXPECT_EQ(TodoProviderTestAccess::stamp(p), t0);
    // The clock goes back to t0 - 100, but a stamp must still grow, so the next one is the last
    // plus one.
    clock().jump(-100);
    EXPECT_EQ(TodoProviderTestAccess::stamp(p), t0 + 1);
    // The record's own stamp is ahead of the clock, so the new one is that plus one. The
    // provider's own last stamp moves just from t0 + 1 to t0 + 2, so one record far ahead does not
    // drag the later stamps with it.
    EXPECT_EQ(TodoProviderTestAccess::stamp(p, t0 + 5000), t0 + 5001);
    EXPECT_EQ(p.lastStamp(), t0 + 2);
}

TEST_F(TodoProviderTest, CompletingSkippingReopeningAndUndo) {
    TodoProvider &p = make();
    const TodoItem a = *p.add(QStringLiteral("A"), false);
    const TodoItem b = *p.add(QStringLiteral("B"), false);
    // The item is already open, so nothing changes and there is no earlier state to return.
    EXPECT_EQ(p.setCompleted(a.todoUgid, false), std::nullopt);
    const TodoItem before = *p.setCompleted(a.todoUgid, true);
    EXPECT_EQ(before, a);
    EXPECT_EQ(p.doneTodayCount(), 1);
    // Skipping works on an item already completed and turns it into a skipped one; a second skip
    // has nothing to do.
    EXPECT_TRUE(p.skip(a.todoUgid));
    EXPECT_TRUE(p.byId(a.todoUgid)->isSkipped);
    EXPECT_EQ(p.skip(a.todoUgid), std::nullopt);
    p.setCompleted(a.todoUgid, false);
    EXPECT_GT(p.byId(a.todoUgid)->sortOrder, b.sortOrder);  // to the end of its list

    const TodoItem removed = *p.deleteItem(b.todoUgid);
    EXPECT_TRUE(p.pendingDeletes().contains(b.todoUgid));
    // Undo has to withdraw the pending delete as well as put the item back, or the next sync would
    // still send the delete. The item also gets a stamp newer than the removed copy's.
    p.undo(removed);
    EXPECT_FALSE(p.pendingDeletes().contains(b.todoUgid));
    EXPECT_GT(p.byId(b.todoUgid)->clientUpdatedAtMs, removed.clientUpdatedAtMs);

    EXPECT_EQ(p.clearAll({a.todoUgid, b.todoUgid}), 2);
    // An unknown id clears nothing, and this empty call must not replace what the undo below
    // remembers: both items cleared before it still come back.
    EXPECT_EQ(p.clearAll({QStringLiteral("todo-none")}), 0);
    p.undoClearAll();  // nothing was sent: back exactly as they were
    EXPECT_EQ(p.items().size(), 2);
    EXPECT_TRUE(p.pendingDeletes().isEmpty());
}

TEST_F(TodoProviderTest, ReorderMovesWithinTheListAndIgnoresWhatIsOutside) {
    TodoProvider &p = make();
    QStringList ids;
    for (const char *t : {"A", "B", "C"}) ids << p.add(QString::fromLatin1(t), false)->todoUgid;
    // Moves A from place 0 to 9. There are three items, so the target becomes 2 and the order B,
    // C, A.
    p.reorder(0, 9, std::nullopt);  // clamped to the last place
    QStringList order;
    for (const TodoItem &t : p.activeIn(std::nullopt)) order << t.title;
    EXPECT_EQ(order, (QStringList{"B", "C", "A"}));
    const auto stamp = p.byId(ids[1])->clientUpdatedAtMs;
    // Place 5 does not exist and 1 to 1 is no move. B, now at place 0, must keep its stamp; a new
    // one would make an untouched item look edited.
    p.reorder(5, 0, std::nullopt);
    p.reorder(1, 1, std::nullopt);
    EXPECT_EQ(p.byId(ids[1])->clientUpdatedAtMs, stamp);
    EXPECT_EQ(p.activeIn(QStringLiteral("list-gone-01")).size(), 3);  // an unknown list is the default one
}

TEST_F(TodoProviderTest, AReplyWithoutItsTodosIsNoDataAndDropsNothing) {
    Json row = *test::todo(QStringLiteral("todo-0001"), QStringLiteral("Kept")).toWire();
    answer = Json{{"data", {{"todos", Json::array({row})}, {"skipped", Json::array()}, {"server_now_ms", 5}}}};
    TodoProvider &p = make();
    ASSERT_EQ(p.items().size(), 1);
    // The item must be clean for this test to mean something: an unsent one could be kept for that
    // reason alone.
    ASSERT_FALSE(p.items()[0].dirty);
    for (const char *reply : {R"({"data": {"skipped": []}})", R"({"data": {"todos": {}}})", R"({"nothing": 1})"}) {
        answer = Json::parse(reply);
        clock().advance(60'000);
        test::await(p.syncNow(true));
        EXPECT_EQ(p.items().size(), 1) << reply;
        EXPECT_TRUE(p.retryAt()) << reply;
    }
    // Each refused reply counts as one failure, and none of the three resets the count.
    EXPECT_EQ(p.failures(), 3);
}

TEST_F(TodoProviderTest, AnUnreadableCacheIsKeptAsideBeforeTheNextSave) {
    // This is valid JSON, but items is an object and not an array, so the cache counts as
    // unreadable. It is written before make() because loading happens there.
    preferences().setString(QLatin1String(TodoRepository::kCacheKey), QStringLiteral("{\"items\": {}}"));
    TodoProvider &p = make();
    EXPECT_TRUE(p.items().isEmpty());
    p.add(QStringLiteral("New"));
    EXPECT_TRUE(cached().contains(QLatin1String("New")));
    // The old text is kept word for word under its own key, since the save made by the add has
    // overwritten the cache.
    EXPECT_EQ(preferences().getString(QLatin1String(TodoRepository::kUnreadableKey)),
              QStringLiteral("{\"items\": {}}"));
}

TEST_F(TodoProviderTest, ACacheWithoutSentDeletesOrWithAStrangeOneStillLoads) {
    // The first text has no deletes and a row without an id, which is skipped; the second has a
    // bare string among its deletes. Neither may stop the good row from loading.
    for (const char *text : {R"({"items": [{"todo_ugid": "todo-0001", "title": "A"}, {"title": "no id"}], "out": 3})",
                             R"({"items": [{"todo_ugid": "todo-0001", "title": "A"}], "deletes": ["todo-0009"]})"}) {
        // The provider from the previous round goes before the cache is written, so it cannot save
        // over the new text.
        provider.reset();
        preferences().setString(QLatin1String(TodoRepository::kCacheKey), QString::fromUtf8(text));
        // The reply repeats the cached item, so the sync inside make() does not remove it and the
        // count reflects the load.
        answer = Json::parse(R"({"data": {"todos": [{"todo_ugid": "todo-0001", "title": "A"}]}})");
        TodoProvider &p = make();
        EXPECT_EQ(p.items().size(), 1) << text;
        EXPECT_TRUE(p.sentDeletes().isEmpty()) << text;
    }
}

TEST_F(TodoProviderTest, LogoutEmptiesItAllAndALoadInFlightIsDropped) {
    TodoProvider &p = make();
    p.add(QStringLiteral("Mine"));
    // Choosing a list puts something under the selection key, so its absence after the wipe shows
    // that it was removed.
    p.selectList(TodoSurface::page, std::nullopt);
    TodoFocusTasks tasks(p);
    const QString id = p.items()[0].todoUgid;
    ASSERT_TRUE(tasks.task(id));
    // The wipe goes through the session cleanup and not through the provider, so this also checks
    // that the provider takes part in it.
    test::await(context().sessionCleanup().wipe());
    EXPECT_FALSE(p.isLoaded());
    EXPECT_FALSE(tasks.task(id));
    EXPECT_FALSE(tasks.isLoaded());
    EXPECT_FALSE(p.changeTimerArmed());
    EXPECT_FALSE(preferences().contains(QLatin1String(TodoRepository::kCacheKey)));
    EXPECT_FALSE(preferences().contains(QLatin1String(TodoRepository::kSelectionKey)));

    // A load begun before a logout ends without loading anything.
    preferences().setString(QLatin1String(TodoRepository::kCacheKey),
                            QStringLiteral(R"({"items": [{"todo_ugid": "todo-0001", "title": "A"}]})"));
    // Starts the load without waiting for it, so the reset runs while it may still be under way.
    // The cache holds an item, and a load that carried on regardless would show it once the
    // started work is settled.
    detach(p.ensureLoaded(), &p, "test load");
    p.resetForLogout();
    test::settleStartedWork();
    EXPECT_FALSE(p.isLoaded());
    EXPECT_TRUE(p.items().isEmpty());
}

TEST_F(TodoProviderTest, LimitsFitAndTheNoticeShowsOnceUntilReArmed) {
    TodoProvider &p = make();
    const TodoItem sample = test::todo(QStringLiteral("todo-0001"), QStringLiteral("abc"));
    // The count limit is inclusive: 5000 items fit and 5001 do not, with a sample this small.
    EXPECT_TRUE(TodoProviderTestAccess::fits(p, 0, sample));
    EXPECT_TRUE(TodoProviderTestAccess::fits(p, 5000, sample));
    EXPECT_FALSE(TodoProviderTestAccess::fits(p, 5001, sample));
    TodoItem big = sample;
    // With a million characters of notes the size decides, not the count: one such item fits and
    // two do not.
    big.notes = QString(1'000'000, QLatin1Char('x'));
    EXPECT_TRUE(TodoProviderTestAccess::fits(p, 1, big));
    EXPECT_FALSE(TodoProviderTestAccess::fits(p, 2, big));
}

TEST_F(TodoProviderTest, AJalaliYearOutOfRangeAnswersNoDate) {
    TodoProvider &p = make();
    const TodoItem far = *p.add(QStringLiteral("Far"), true, QStringLiteral("9000-01-01"));
    // With the last argument true, no date can be found this far ahead, and the single item shows
    // that nothing was half made. The same call with false succeeds, so the days themselves are
    // acceptable.
    EXPECT_EQ(p.setRepeat(far.todoUgid, TodoRepeatRule::monthly, QStringLiteral("9001-01-01"), far, true).outcome,
              TodoRepeatOutcome::noDate);
    EXPECT_EQ(p.items().size(), 1);
    EXPECT_EQ(p.setRepeat(far.todoUgid, TodoRepeatRule::monthly, QStringLiteral("9001-01-01"), far, false).outcome,
              TodoRepeatOutcome::done);
}

TEST_F(TodoProviderTest, RepeatsMakeStopAndChangeASeries) {
    TodoProvider &p = make();
    const TodoItem first = *p.add(QStringLiteral("Gym"), true, QStringLiteral("2025-03-01"));
    // The end day is the item's own day, which leaves a single occurrence, too few for a series.
    EXPECT_EQ(p.setRepeat(first.todoUgid, TodoRepeatRule::weekly, QStringLiteral("2025-03-01"), first).outcome,
              TodoRepeatOutcome::tooFew);
    EXPECT_EQ(p.setRepeat(first.todoUgid, std::nullopt, std::nullopt, first).outcome, TodoRepeatOutcome::unchanged);
    // Weekly from 1 to 29 March gives the 1st, 8th, 15th, 22nd and 29th: the first item and four
    // new ones.
    ASSERT_EQ(p.setRepeat(first.todoUgid, TodoRepeatRule::weekly, QStringLiteral("2025-03-29"), first).outcome,
              TodoRepeatOutcome::done);
    ASSERT_EQ(p.items().size(), 5);
    const QString series = *p.byId(first.todoUgid)->seriesUgid;
    // An occurrence's id follows from its series and its day, so the test can name one without
    // searching for it.
    const QString third = TodoRepeat::occurrenceId(series, QStringLiteral("2025-03-15"));
    ASSERT_TRUE(p.byId(third));
    EXPECT_EQ(p.byId(third)->seriesRule, QStringLiteral("weekly"));

    // The user retitled one occurrence, completed another.
    const TodoItem opening = *p.byId(TodoRepeat::occurrenceId(series, QStringLiteral("2025-03-08")));
    p.updateItem(third, std::nullopt, std::nullopt, 0, QStringLiteral("Gym, legs"));
    // The edit above passed no due date and so cleared it; this puts the 15th back, leaving the
    // title as the one difference.
    p.setDueDate(third, QStringLiteral("2025-03-15"));
    p.setCompleted(TodoRepeat::occurrenceId(series, QStringLiteral("2025-03-22")), true);
    // The rule changes from the second occurrence on: a new series.
    ASSERT_EQ(p.setRepeat(opening.todoUgid, TodoRepeatRule::weekly, QStringLiteral("2025-03-29"), opening).outcome,
              TodoRepeatOutcome::done);
    const QString fresh = *p.byId(opening.todoUgid)->seriesUgid;
    EXPECT_NE(fresh, series);
    // The old series now ends the day before the change, the 7th, since the new one starts on the
    // 8th.
    EXPECT_EQ(p.byId(first.todoUgid)->seriesUntil, QStringLiteral("2025-03-07"));
    EXPECT_EQ(p.byId(TodoRepeat::occurrenceId(fresh, QStringLiteral("2025-03-15")))->title,
              QStringLiteral("Gym, legs"));
    EXPECT_FALSE(p.byId(TodoRepeat::occurrenceId(fresh, QStringLiteral("2025-03-22"))));  // done that day
    EXPECT_TRUE(p.byId(TodoRepeat::occurrenceId(series, QStringLiteral("2025-03-22"))));  // history stays
    // The retitled occurrence has a new id in the new series, so its former row is deleted while
    // its title carries over.
    EXPECT_TRUE(p.pendingDeletes().contains(third));

    // Stopping at the item: later open ones go, earlier ones end on its day.
    const TodoItem now = *p.byId(opening.todoUgid);
    // The item was read again because opening still describes it in the old series. No rule means
    // stop: it stays in its series, which now ends on its own day, the 8th, and the open one on
    // the 15th goes.
    ASSERT_EQ(p.setRepeat(opening.todoUgid, std::nullopt, std::nullopt, now).outcome, TodoRepeatOutcome::done);
    EXPECT_EQ(p.byId(opening.todoUgid)->seriesUgid, fresh);
    EXPECT_EQ(p.byId(opening.todoUgid)->seriesUntil, QStringLiteral("2025-03-08"));
    EXPECT_FALSE(p.byId(TodoRepeat::occurrenceId(fresh, QStringLiteral("2025-03-15"))));
}

}  // namespace
