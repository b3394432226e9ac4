// The rows of the cloud-file outbox.
#include <QDateTime>

#include "app/services/database_fixture.h"

namespace quillory::test {
namespace {

using OutboxStoreTest = DatabaseTest;

TEST_F(OutboxStoreTest, UpdatesOnlyTheGivenValues) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 id = await(outbox().insertOutboxOp("rename", R"({"a":1})", QStringLiteral("/staged/x")));
    const qint64 second = await(outbox().insertOutboxOp("delete", "{}", std::nullopt));
    EXPECT_GT(second, id);

    await(outbox().updateOutboxOp(id, std::nullopt, 3));
    auto ops = await(outbox().getOutboxOps());
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].value("id").toLongLong(), id);
    EXPECT_EQ(ops[0].value("payload").toString(), R"({"a":1})");
    EXPECT_EQ(ops[0].value("local_file_path").toString(), "/staged/x");
    EXPECT_EQ(ops[0].value("retry_count").toInt(), 3);
    EXPECT_GE(ops[0].value("created_at").toLongLong(), before);
    EXPECT_FALSE(ops[1].value("local_file_path").isValid());

    await(outbox().updateOutboxOp(id, QStringLiteral(R"({"a":2})")));
    await(outbox().updateOutboxOp(id));  // nothing given: nothing changes
    EXPECT_EQ(await(outbox().getOutboxOps()).at(0).value("payload").toString(), R"({"a":2})");
    await(outbox().deleteOutboxOp(id));
    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 1);
}

TEST_F(OutboxStoreTest, ReaderOfAMissingTableGivesAnEmptyQueue) {
    await(db().database())->execute("DROP TABLE outbox");
    EXPECT_TRUE(await(outbox().getOutboxOps()).isEmpty());
}

}  // namespace
}  // namespace quillory::test
