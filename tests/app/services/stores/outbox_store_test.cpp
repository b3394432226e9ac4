// The rows of the cloud-file outbox.
#include <QDateTime>

#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using OutboxStoreTest = DatabaseTest;

// Row ids grow with each insert and getOutboxOps gives the older row first, so ops[0] is the
// rename and ops[1] the delete. The later checks rely on that order.
TEST_F(OutboxStoreTest, UpdatesOnlyTheGivenValues) {
    const qint64 before = clock().nowMs();
    const qint64 id = await(outbox().insertOutboxOp("rename", R"({"a":1})", QStringLiteral("/staged/x")));
    const qint64 second = await(outbox().insertOutboxOp("delete", "{}", std::nullopt));
    EXPECT_GT(second, id);

    // A nullopt argument means "leave this column alone", not "store NULL". Only retry_count goes
    // to 3 here, and the payload and file path must read back as inserted.
    await(outbox().updateOutboxOp(id, std::nullopt, 3));
    auto ops = await(outbox().getOutboxOps());
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].value("id").toLongLong(), id);
    EXPECT_EQ(ops[0].value("payload").toString(), R"({"a":1})");
    EXPECT_EQ(ops[0].value("local_file_path").toString(), "/staged/x");
    EXPECT_EQ(ops[0].value("retry_count").toInt(), 3);
    EXPECT_GE(ops[0].value("created_at").toLongLong(), before);
    EXPECT_LE(ops[0].value("created_at").toLongLong(), clock().nowMs()) << "the store's clock, not the machine's";
    // An operation inserted without a staged file reads back as an invalid QVariant, which callers
    // can tell apart from an empty path.
    EXPECT_FALSE(ops[1].value("local_file_path").isValid());

    await(outbox().updateOutboxOp(id, QStringLiteral(R"({"a":2})")));
    await(outbox().updateOutboxOp(id));  // nothing given: nothing changes
    EXPECT_EQ(await(outbox().getOutboxOps()).at(0).value("payload").toString(), R"({"a":2})");
    await(outbox().deleteOutboxOp(id));
    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 1);
}

// Looks up one row's idempotency key by scanning the whole queue. An id that is not queued gives a
// null string, so the length check in the test below also proves that the row was found.
QString keyOf(qint64 id) {
    for (const QVariantMap &row : await(DatabaseTest::outbox().getOutboxOps()))
        if (row.value("id").toLongLong() == id) return row.value("idempotency_key").toString();
    return {};
}

// Two inserts with identical operation and payload must still get different keys, so the key
// cannot be derived from the content alone.
TEST_F(OutboxStoreTest, EachRequestHasAKeyOfItsOwn) {
    const qint64 a = await(outbox().insertOutboxOp("createFolder", "{}", std::nullopt));
    const qint64 b = await(outbox().insertOutboxOp("createFolder", "{}", std::nullopt));
    const QString first = keyOf(a);
    EXPECT_EQ(first.size(), 32);
    EXPECT_NE(first, keyOf(b));

    await(outbox().updateOutboxOp(a, std::nullopt, 4));
    EXPECT_EQ(keyOf(a), first) << "a retry is the same request";
    await(outbox().updateOutboxOp(a, std::nullopt, std::nullopt, QStringLiteral("/staged/new")));
    const QString second = keyOf(a);
    EXPECT_NE(second, first) << "new content is a new request";
    // Compared with the second key rather than the first: every change of content has to bring
    // another key, whether it is the staged file or the payload that changes.
    await(outbox().updateOutboxOp(a, QStringLiteral(R"({"x":1})")));
    EXPECT_NE(keyOf(a), second);
}

TEST_F(OutboxStoreTest, CompletingRecordsTheResultRewritesIdsAndDeletesTheRowTogether) {
    const qint64 create =
        await(outbox().insertOutboxOp("createFolder", R"({"localUgid":"local_1","name":"local_1"})", std::nullopt));
    // The filename "local_10.txt" starts with the id being replaced. A plain text replacement of
    // local_1 by srv would turn it into "srv0.txt".
    const qint64 upload = await(outbox().insertOutboxOp(
        "upload", R"({"localUgid":"local_2","folderUgid":"local_1","filename":"local_10.txt"})", std::nullopt));
    const QString uploadKey = keyOf(upload);
    // Runs on the connection that completeOutboxOp hands over, so its insert can be undone along
    // with the rest of the step.
    const auto record = [](sqlite::Connection &db) {
        db.execute("INSERT INTO file_folder (folder_ugid) VALUES ('srv')");
    };

    // A failure anywhere in the step leaves everything as it was.
    failNext("DELETE FROM outbox", sqlite::kIoErr);
    // The armed failure hits the deletion of the row. Both rows, the empty file_folder table and
    // the untouched upload payload then show that neither the insert nor the id rewrite survived.
    EXPECT_THROW(await(outbox().completeOutboxOp(create, record, OutboxStore::IdChange{"local_1", "srv"})),
                 DatabaseException);
    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 2);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM file_folder").toInt(), 0);
    EXPECT_TRUE(stored("SELECT payload FROM outbox WHERE id = ?", {upload}).toString().contains("local_1"));

    await(outbox().completeOutboxOp(create, record, OutboxStore::IdChange{"local_1", "srv"}));
    const auto rows = await(outbox().getOutboxOps());
    ASSERT_EQ(rows.size(), 1);
    // Whole top-level values only: a name that merely contains the id stays.
    EXPECT_EQ(rows[0].value("payload").toString(),
              R"({"localUgid":"local_2","folderUgid":"srv","filename":"local_10.txt"})");
    // Rewriting an id changes the payload text but keeps the key, unlike a payload given to
    // updateOutboxOp, which makes a new one.
    EXPECT_EQ(rows[0].value("idempotency_key").toString(), uploadKey);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM file_folder").toInt(), 1);

    // Without a record callback or an id change, completing an operation just removes its row.
    await(outbox().completeOutboxOp(upload));
    EXPECT_TRUE(await(outbox().getOutboxOps()).isEmpty());
}

TEST_F(OutboxStoreTest, ReaderOfAMissingTableGivesAnEmptyQueue) {
    // With the table gone the query cannot succeed, and the reader must turn that into an empty
    // list instead of throwing.
    await(db().database())->execute("DROP TABLE outbox");
    EXPECT_TRUE(await(outbox().getOutboxOps()).isEmpty());
}

}  // namespace
}  // namespace quillory::test
