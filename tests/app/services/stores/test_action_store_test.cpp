// The queue of test answers.
#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using TestActionStoreTest = DatabaseTest;

TEST_F(TestActionStoreTest, KeepsTheFirstOfADuplicateAndRefusesUnknownColumns) {
    const QVariantMap answer = {{"op", "know"},      {"action_id", "a1"}, {"session_id", "s"}, {"box_ugid", "b1"},
                                {"card_ugid", "c1"}, {"is_night", 1},     {"created_at", 100}, {"meta", QVariant()}};
    await(answers().insertTestAction(answer));
    // Differs from the first answer only in op, so the surviving row tells which insert won.
    // Sending the same action again must neither throw nor overwrite: "know" stays.
    QVariantMap duplicate = answer;
    duplicate["op"] = "dontknow";
    await(answers().insertTestAction(duplicate));
    // Leaves out several columns. The map names just the columns to fill, and state is not among
    // them in any insert here, yet it reads back as "pending".
    await(answers().insertTestAction({{"op", "finish"}, {"action_id", "a2"}, {"box_ugid", "b1"}, {"created_at", 101}}));

    auto rows = await(answers().getTestActions());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("op").toString(), "know");
    EXPECT_EQ(rows[0].value("state").toString(), "pending");
    EXPECT_EQ(rows[1].value("action_id").toString(), "a2");

    await(answers().updateTestAction("a1", {{"state", "uncertain"}, {"attempts", 2}, {"uncertain_since", 500}}));
    rows = await(answers().getTestActions());
    EXPECT_EQ(rows[0].value("state").toString(), "uncertain");
    EXPECT_EQ(rows[0].value("attempts").toInt(), 2);

    // A key is a column name, never SQL.
    EXPECT_THROW(await(answers().insertTestAction({{"op", "x"},
                                                   {"action_id", "a3"},
                                                   {"box_ugid", "b"},
                                                   {"created_at", 1},
                                                   {"meta) VALUES (1); DROP TABLE box; --", 1}})),
                 DatabaseException);
    // The key would otherwise land in the SET clause and assign two columns at once. It has to be
    // refused before any SQL is built from it.
    EXPECT_THROW(await(answers().updateTestAction("a1", {{"state = 'x', op", "y"}})), DatabaseException);
    EXPECT_THROW(await(answers().updateTestAction("a1", {{"meta", QVariantMap{{"k", 1}}}})), DatabaseException)
        << "a map is not a column value";
    // Still two rows: the table exists, and the refused action a3 left nothing behind.
    EXPECT_EQ(await(answers().getTestActions()).size(), 2);

    await(answers().deleteTestAction("a1"));
    EXPECT_EQ(await(answers().getTestActions()).size(), 1);
}

TEST_F(TestActionStoreTest, ReaderOfAMissingTableGivesAnEmptyQueue) {
    // An absent table reads as an empty queue, as in the outbox store, so callers need no special
    // case for it.
    await(db().database())->execute("DROP TABLE test_action");
    EXPECT_TRUE(await(answers().getTestActions()).isEmpty());
}

}  // namespace
}  // namespace quillory::test
