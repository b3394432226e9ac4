#include "features/todo/todo_ticks.h"

#include <gtest/gtest.h>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "support/manual_clock.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// Ticks over a loaded provider whose server answers nothing, on the test's clock.
class TodoTicksTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        TodoProvider::Seams seams;
        seams.transport = [](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
            co_return Json::parse(R"({"data": {"todos": [], "skipped": []}})");
        };
        seams.token = [] { return QString(); };
        todos = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                    context().sessionCleanup(), context().notices()},
                                               std::move(seams));
        test::await(todos->ensureLoaded());
        for (const char *title : {"A", "B", "C"}) ids << todos->add(QString::fromLatin1(title), false)->todoUgid;
    }
    // The provider is built from the context's clock, preferences and other pieces, so it goes
    // first; settling then drains what it started before the base class tears down.
    void TearDown() override {
        todos.reset();
        test::settleStartedWork();
        AppTest::TearDown();
    }
    std::unique_ptr<TodoTicks> make(TodoTicks::Flush flush) {
        return std::make_unique<TodoTicks>(
            todos.get(), clock(), flush, [] { return QStringLiteral("Moved"); }, [this] { ++offerChanges; });
    }
    bool done(int i) const { return todos->byId(ids[i])->isCompleted; }

    std::unique_ptr<TodoProvider> todos;
    QStringList ids;
    int offerChanges = 0;
};

TEST_F(TodoTicksTest, ATickedRowIsCompletedOnceWhenItsExitEndsAndItsUndoLapsesAfterFourSeconds) {
    auto ticks = make(TodoTicks::Flush::quiet);
    EXPECT_TRUE(ticks->tick(ids[0]));
    EXPECT_FALSE(ticks->tick(ids[0]));  // already on its way out
    EXPECT_EQ(ticks->leaving(), QStringList{ids[0]});
    EXPECT_FALSE(done(0));

    ticks->finish(ids[0]);
    EXPECT_TRUE(done(0));
    EXPECT_TRUE(ticks->leaving().isEmpty());
    EXPECT_TRUE(ticks->hasOffer());
    EXPECT_EQ(ticks->offerMessage(), QStringLiteral("Moved"));
    // The tick announced nothing; the single change is the offer made by finish().
    EXPECT_EQ(offerChanges, 1);
    ticks->finish(ids[0]);  // a second end of the same exit
    EXPECT_EQ(offerChanges, 1);

    // One millisecond short of the limit the offer stands; the next one ends it, which pins the
    // boundary exactly.
    clock().advance(TodoTicks::kUndoMs - 1);
    EXPECT_TRUE(ticks->hasOffer());
    clock().advance(1);
    EXPECT_FALSE(ticks->hasOffer());
    EXPECT_EQ(ticks->offerMessage(), QString());
    EXPECT_EQ(offerChanges, 2);
    EXPECT_FALSE(ticks->undoNow());
    EXPECT_TRUE(done(0));
}

TEST_F(TodoTicksTest, UndoPutsBackTheLastOfferOnlyAndStopsItsLapse) {
    auto ticks = make(TodoTicks::Flush::quiet);
    ticks->complete(ids[0]);
    clock().advance(3000);
    ticks->complete(ids[1]);  // lets the first lapse
    clock().advance(3000);
    EXPECT_TRUE(ticks->hasOffer());  // four seconds from its own start
    EXPECT_TRUE(ticks->undoNow());
    EXPECT_TRUE(done(0));
    EXPECT_FALSE(done(1));
    EXPECT_FALSE(ticks->hasOffer());
    // At 6 s the second offer, made at 3 s, had one second left. Ten more would reveal a lapse
    // that undoNow() had failed to stop.
    const int changes = offerChanges;
    clock().advance(10'000);
    EXPECT_EQ(offerChanges, changes);

    // Several earlier copies come back together.
    const auto gone = todos->deleteItem(ids[1]);
    const auto other = todos->deleteItem(ids[2]);
    ticks->offerItems(QStringLiteral("2 deleted"), {*gone, *other});
    EXPECT_TRUE(ticks->undoNow());
    EXPECT_TRUE(todos->byId(ids[1]) && todos->byId(ids[2]));
}

TEST_F(TodoTicksTest, SwitchingAwayCommitsTheLeavingRowsInOrderWithTheUndoTheSurfaceOffers) {
    struct Case {
        TodoTicks::Flush flush;
        bool offers;
    };
    for (const Case c : {Case{TodoTicks::Flush::quiet, false}, Case{TodoTicks::Flush::offersUndo, true}}) {
        SCOPED_TRACE(c.offers);
        // The first case leaves both rows completed, so they are reopened before the second.
        for (int i = 0; i < 2; ++i) todos->setCompleted(ids[i], false);
        auto ticks = make(c.flush);
        ticks->tick(ids[1]);
        // Ticked in reverse of the list order, so the standing offer shows that tick order
        // decides: row 0 comes back, row 1 stays done.
        ticks->tick(ids[0]);
        ticks->flush();
        EXPECT_TRUE(done(0) && done(1));
        EXPECT_TRUE(ticks->leaving().isEmpty());
        EXPECT_EQ(ticks->hasOffer(), c.offers);
        if (!c.offers) continue;
        ticks->undoNow();  // the last one ticked
        EXPECT_FALSE(done(0));
        EXPECT_TRUE(done(1));
    }
}

TEST_F(TodoTicksTest, RowsStillLeavingWhenTheSurfaceGoesAreCompletedRightAfterWithoutUndo) {
    auto ticks = make(TodoTicks::Flush::offersUndo);
    ticks->tick(ids[2]);
    ticks->complete(ids[0]);
    // Taken after complete() has made its own offer, so a later difference could come only from
    // the destroyed object.
    const int changes = offerChanges;
    ticks.reset();
    // Destruction itself does not complete the row; that is left to started work, which the next
    // line lets run.
    EXPECT_FALSE(done(2));
    test::settleStartedWork();
    EXPECT_TRUE(done(2));
    clock().advance(TodoTicks::kUndoMs);
    EXPECT_EQ(offerChanges, changes);  // the gone surface hears nothing
}

}  // namespace
