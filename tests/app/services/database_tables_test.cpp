// Notebook, cloud, queue and cache tables.
#include <nlohmann/json.hpp>

#include "app/services/database_fixture.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Asked for on each call, so no test keeps a reference to the service of its own.
DatabaseService &db() {
    return DatabaseService::instance();
}

// Reads a single value with raw SQL on the handle beneath the service, so a check made with it
// does not lean on the service's own readers.
QVariant stored(const std::string &sql, const QVariantList &params = {}) {
    return await(db().database())->scalar(sql, params);
}

// The time is ISO text; without a zone suffix Qt takes it as local time. Leaving out the folder
// gives a note that is in none, and fields not set here keep the defaults of Note.
Note note(const QString &ugid, const QString &created, std::optional<QString> folder = std::nullopt) {
    Note n;
    n.noteUgid = ugid;
    n.title = "Title " + ugid;
    n.timeCreated = QDateTime::fromString(created, Qt::ISODate);
    n.folderUgid = std::move(folder);
    return n;
}

using TablesTest = DatabaseTest;

// n1 goes in first but carries the January time and n2 the February one, so n2 at index 0 shows
// that the order comes from the creation time and not from the order of insertion.
TEST_F(TablesTest, NotesRoundTripNewestFirst) {
    Note full = note("n1", "2024-01-01T10:00:00", QStringLiteral("f1"));
    // Differs from "pending", which is what an empty status reads as, so a status lost on the way
    // would show.
    full.status = "ready";
    full.studyGuide = QStringLiteral("# Guide");
    await(db().insertNotes({full, note("n2", "2024-02-01T10:00:00")}));
    const QList<Note> notes = await(db().getNotes());
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].noteUgid, "n2");
    EXPECT_EQ(notes[1].status, "ready");
    EXPECT_EQ(notes[1].studyGuide, std::optional<QString>("# Guide"));
    EXPECT_EQ(notes[1].timeCreated, full.timeCreated);
    EXPECT_EQ(notes[0].noteTheme, std::nullopt);

    // updateNote takes the whole record, while updateNoteFolderUgid changes the folder of a note
    // known only by its id. n2 began without a folder, so "f1" can only come from that call.
    full.title = "Renamed";
    await(db().updateNote(full));
    await(db().updateNoteFolderUgid("n2", QStringLiteral("f1")));
    EXPECT_EQ(await(db().getNote("n1"))->title, "Renamed");
    EXPECT_EQ(await(db().getNote("n2"))->folderUgid, std::optional<QString>("f1"));
    // An unknown id gives an empty optional and does not throw.
    EXPECT_EQ(await(db().getNote("missing")), std::nullopt);
}

TEST_F(TablesTest, NoteRowWithDefaultsAndLenientTimes) {
    // Raw SQL, because a Note holds a QDateTime and so could not carry the text 'yesterday' into
    // the table.
    await(db().database())
        ->execute(
            "INSERT INTO note (note_ugid, status, time_created, time_updated) VALUES ('n1', NULL, 'yesterday', "
            "'2024-03-04 05:06:07.123456')");
    const Note n = *await(db().getNote("n1"));
    // The status was written as an explicit NULL, the language and guide length were not written
    // at all; both kinds of gap must read as usable values.
    EXPECT_EQ(n.status, "pending");
    EXPECT_EQ(n.outputLanguage, "en");
    EXPECT_EQ(n.guideLength, "full_review");
    // Text that is no time gives an invalid QDateTime; the rest of the row is still read.
    EXPECT_FALSE(n.timeCreated.isValid());
    // A space in place of the "T" is accepted, and six fractional digits are cut to milliseconds:
    // .123456 becomes 123. With no zone in the text, the result equals a local time.
    EXPECT_EQ(n.timeUpdated, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7, 123)));
}

TEST_F(TablesTest, ReadersOfMissingTablesGiveEmptyLists) {
    auto handle = await(db().database());
    // The tables are dropped after the fixture's setup, so the reads below meet a database that
    // opens but lacks them.
    for (const char *table : {"note", "note_folder", "note_file", "cloud_file", "file_folder", "outbox", "test_action"})
        handle->execute(std::string("DROP TABLE ") + table);
    EXPECT_TRUE(await(db().getNotes()).isEmpty());
    EXPECT_EQ(await(db().getNote("n1")), std::nullopt);
    EXPECT_TRUE(await(db().getNoteFolders()).isEmpty());
    EXPECT_TRUE(await(db().getNoteFiles("n1")).isEmpty());
    // Passing true lets read errors out to the caller, as the next test shows; a missing table
    // must give an empty list even then.
    EXPECT_TRUE(await(db().getCloudFiles(std::nullopt, true)).isEmpty()) << "a missing table is not an error";
    EXPECT_TRUE(await(db().getFileFolders()).isEmpty());
    EXPECT_TRUE(await(db().getOutboxOps()).isEmpty());
    EXPECT_TRUE(await(db().getTestActions()).isEmpty());
}

TEST_F(TablesTest, RowThatDoesNotFitItsRecordFailsTheWholeRead) {
    NoteFolder good;
    good.folderUgid = "good";
    await(db().insertNoteFolders({good}));
    // SQLite keeps text it cannot turn into a number even in a numeric column, so the insert
    // succeeds and the misfit comes up only when the row is read.
    await(db().database())->execute("INSERT INTO note_folder (folder_ugid, notes_count) VALUES ('bad', 'lots')");
    // The row 'good' fits its record, yet it is not returned either: a caller gets the whole list
    // or an empty one, never a part.
    EXPECT_TRUE(await(db().getNoteFolders()).isEmpty());

    await(db().database())->execute("INSERT INTO cloud_file (file_ugid, file_size_bytes) VALUES ('f1', 'big')");
    EXPECT_TRUE(await(db().getCloudFiles()).isEmpty());
    // The same row read twice: by default the failure becomes an empty list, with true it reaches
    // the caller. A caller that must tell "no files" from "could not read" has to pass true.
    EXPECT_ANY_THROW(await(db().getCloudFiles(std::nullopt, true)));
}

// Deletes that run two statements: a failure of the second undoes the first.
struct TwoStepDelete {
    // Becomes the suffix of the test's name, so it must be unique in the list and made of letters
    // and digits.
    const char *name;
    // Text that picks out the statement to fail. It must not fit the first statement too: "DELETE
    // FROM note" alone is also the beginning of "DELETE FROM note_file", hence the added WHERE.
    const char *secondStatement;
    // Starts the delete only when called. The list of cases is built before a fixture is set up,
    // so the service must not be touched until then.
    std::function<QCoro::Task<void>()> run;
    // Looks at the rows that the first statement removes, such as the card of box b1, since these
    // are what the rollback has to bring back.
    const char *countAfterFailure;  // must still count 1
};

class TwoStepDeleteTest : public DatabaseTest, public ::testing::WithParamInterface<TwoStepDelete> {};

TEST_P(TwoStepDeleteTest, RunsInOneTransaction) {
    // One set of rows serves all the cases: a box with a card, a note with a file, and two folders
    // with content. Each counting query would give 1 before the delete.
    auto handle = await(db().database());
    handle->execute("INSERT INTO box (id, box_ugid) VALUES (1, 'b1')");
    handle->execute("INSERT INTO card (card_ugid, box_ugid) VALUES ('c1', 'b1')");
    handle->execute("INSERT INTO note (note_ugid, folder_ugid) VALUES ('n1', 'nf1')");
    handle->execute("INSERT INTO note_file (file_ugid, note_ugid) VALUES ('nfile', 'n1')");
    handle->execute("INSERT INTO note_folder (folder_ugid) VALUES ('nf1')");
    handle->execute("INSERT INTO file_folder (folder_ugid) VALUES ('ff1')");
    handle->execute("INSERT INTO cloud_file (file_ugid, folder_ugid) VALUES ('cf', 'ff1')");

    // Armed after the rows are in and right before the delete, so that the failure meets the
    // delete's second statement and not the preparation.
    failNext(GetParam().secondStatement, sqlite::kIoErr);
    EXPECT_THROW(await(GetParam().run()), DatabaseException);
    // 0 here would mean that the first statement was kept although the second failed.
    EXPECT_EQ(stored(GetParam().countAfterFailure).toInt(), 1);
}

// Boxes and notes lose their dependent rows first and then themselves; folders go first and their
// content is detached second. The query of each case follows that order.
INSTANTIATE_TEST_SUITE_P(
    Deletes, TwoStepDeleteTest,
    ::testing::Values(TwoStepDelete{"deleteBox", "DELETE FROM box", [] { return db().deleteBox("b1"); },
                                    "SELECT COUNT(*) FROM card WHERE box_ugid = 'b1'"},
                      TwoStepDelete{"deleteNote", "DELETE FROM note WHERE", [] { return db().deleteNote("n1"); },
                                    "SELECT COUNT(*) FROM note_file WHERE note_ugid = 'n1'"},
                      TwoStepDelete{"deleteNoteFolder", "UPDATE note", [] { return db().deleteNoteFolder("nf1"); },
                                    "SELECT COUNT(*) FROM note_folder WHERE folder_ugid = 'nf1'"},
                      TwoStepDelete{"deleteFileFolder", "UPDATE cloud_file",
                                    [] { return db().deleteFileFolder("ff1"); },
                                    "SELECT COUNT(*) FROM file_folder WHERE folder_ugid = 'ff1'"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TablesTest, DeletingFoldersDetachesTheirContent) {
    await(db().insertNotes({note("n1", "2024-01-01T00:00:00", QStringLiteral("nf1"))}));
    // The note itself must survive: only its link to the folder is cleared.
    await(db().deleteNoteFolder("nf1"));
    EXPECT_EQ(await(db().getNote("n1"))->folderUgid, std::nullopt);

    FileFolder parent, child;
    parent.folderUgid = "p";
    child.folderUgid = "c";
    child.parentFolderUgid = QStringLiteral("p");
    await(db().insertFileFolders({parent, child}));
    CloudFile file;
    file.fileUgid = "f1";
    file.folderUgid = QStringLiteral("p");
    await(db().insertCloudFiles({file}));
    // Shows that the file really is in "p" beforehand, so the empty folder further down is the
    // work of the delete.
    EXPECT_EQ(await(db().getCloudFiles(QStringLiteral("p"))).size(), 1);

    await(db().deleteFileFolder("p"));
    // Called without a folder, the read is not limited to one and also returns files that are in
    // none.
    const auto files = await(db().getCloudFiles());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].folderUgid, std::nullopt);
    const auto folders = await(db().getFileFolders());
    ASSERT_EQ(folders.size(), 1);
    // The child still names "p", which is gone, so a parent id in this table may point to no row.
    EXPECT_EQ(folders[0].parentFolderUgid, std::optional<QString>("p")) << "sub-folders are left as they are";
}

TEST_F(TablesTest, NoteFilesAndCloudFileSize) {
    NoteFile a, b;
    a.fileUgid = "a";
    a.noteUgid = "n1";
    a.fileSizeBytes = 10;
    a.timeUploaded = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    b.fileUgid = "b";
    b.noteUgid = "n1";
    // Uploaded later than a, so b is expected first although it was inserted second.
    b.timeUploaded = QDateTime::fromString("2024-06-01T00:00:00Z", Qt::ISODate);
    await(db().insertNoteFiles({a, b}));
    auto files = await(db().getNoteFiles("n1"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileUgid, "b");
    EXPECT_EQ(files[1].fileSizeBytes, 10);
    EXPECT_EQ(files[1].timeUploaded, a.timeUploaded);
    await(db().deleteNoteFile("b"));
    EXPECT_EQ(await(db().getNoteFiles("n1")).size(), 1);

    CloudFile cloud;
    cloud.fileUgid = "cf";
    await(db().insertCloudFiles({cloud}));
    await(db().updateCloudFileSize("cf", 4096));
    EXPECT_EQ(await(db().getCloudFiles()).at(0).fileSizeBytes, 4096);
    await(db().deleteCloudFile("cf"));
    EXPECT_TRUE(await(db().getCloudFiles()).isEmpty());
}

TEST_F(TablesTest, OutboxUpdatesOnlyTheGivenValues) {
    // Taken before the insert as a lower bound for created_at, which counts milliseconds since the
    // epoch.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 id = await(db().insertOutboxOp("rename", R"({"a":1})", QStringLiteral("/staged/x")));
    const qint64 second = await(db().insertOutboxOp("delete", "{}", std::nullopt));
    EXPECT_GT(second, id);

    // An empty payload argument means "leave it", not "clear it": the payload checked below is
    // still the first one.
    await(db().updateOutboxOp(id, std::nullopt, 3));
    auto ops = await(db().getOutboxOps());
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].value("id").toLongLong(), id);
    EXPECT_EQ(ops[0].value("payload").toString(), R"({"a":1})");
    EXPECT_EQ(ops[0].value("local_file_path").toString(), "/staged/x");
    EXPECT_EQ(ops[0].value("retry_count").toInt(), 3);
    EXPECT_GE(ops[0].value("created_at").toLongLong(), before);
    // A row without a file gives an invalid QVariant, which differs from an empty path.
    EXPECT_FALSE(ops[1].value("local_file_path").isValid());

    await(db().updateOutboxOp(id, QStringLiteral(R"({"a":2})")));
    await(db().updateOutboxOp(id));  // nothing given: nothing changes
    EXPECT_EQ(await(db().getOutboxOps()).at(0).value("payload").toString(), R"({"a":2})");
    await(db().deleteOutboxOp(id));
    EXPECT_EQ(await(db().getOutboxOps()).size(), 1);
}

TEST_F(TablesTest, TestAnswersKeepTheFirstOfADuplicateAndRefuseUnknownColumns) {
    const QVariantMap answer = {{"op", "know"},      {"action_id", "a1"}, {"session_id", "s"}, {"box_ugid", "b1"},
                                {"card_ugid", "c1"}, {"is_night", 1},     {"created_at", 100}, {"meta", QVariant()}};
    await(db().insertTestAction(answer));
    // Only the operation differs; the action_id is the same. "know" in the row afterwards shows
    // that the second insert was dropped and did not overwrite.
    QVariantMap duplicate = answer;
    duplicate["op"] = "dontknow";
    await(db().insertTestAction(duplicate));
    await(db().insertTestAction({{"op", "finish"}, {"action_id", "a2"}, {"box_ugid", "b1"}, {"created_at", 101}}));

    auto rows = await(db().getTestActions());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("op").toString(), "know");
    // No insert here passes a state; a new answer starts as "pending".
    EXPECT_EQ(rows[0].value("state").toString(), "pending");
    EXPECT_EQ(rows[1].value("action_id").toString(), "a2");

    await(db().updateTestAction("a1", {{"state", "uncertain"}, {"attempts", 2}, {"uncertain_since", 500}}));
    rows = await(db().getTestActions());
    EXPECT_EQ(rows[0].value("state").toString(), "uncertain");
    EXPECT_EQ(rows[0].value("attempts").toInt(), 2);

    // A key is a column name, never SQL.
    EXPECT_THROW(await(db().insertTestAction({{"op", "x"},
                                              {"action_id", "a3"},
                                              {"box_ugid", "b"},
                                              {"created_at", 1},
                                              {"meta) VALUES (1); DROP TABLE box; --", 1}})),
                 DatabaseException);
    EXPECT_THROW(await(db().updateTestAction("a1", {{"state = 'x', op", "y"}})), DatabaseException);
    // Still two rows: a3 was not stored without its odd key, although its other four keys are real
    // columns.
    EXPECT_EQ(await(db().getTestActions()).size(), 2);

    await(db().deleteTestAction("a1"));
    EXPECT_EQ(await(db().getTestActions()).size(), 1);
}

TEST_F(TablesTest, AppVersionKeepsOneRow) {
    // Removed so that the first read has to create the table before it can find it empty.
    await(db().database())->execute("DROP TABLE app_version");
    EXPECT_EQ(await(db().getAppVersion()), std::nullopt) << "the table is made on demand";
    await(db().saveAppVersion("1.0"));
    await(db().saveAppVersion("1.1"));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM app_version").toInt(), 1);
    EXPECT_EQ(await(db().getAppVersion()), std::optional<QString>("1.1"));
}

TEST_F(TablesTest, LibraryCategoriesPerLanguage) {
    await(db().ensureCategoriesTableExists());
    // ordered_json keeps the order of insertion and compares by it, so "Science" must come back
    // before "Arts"; sorting the names would fail the check below.
    await(db().saveLibraryCategories("en", ordered_json{{"Science", {"Physics", "Chemistry"}}, {"Arts", {"Music"}}}));
    await(db().saveLibraryCategories("de", ordered_json{{"Kunst", {"Musik"}}}));
    const ordered_json en = await(db().getLibraryCategories("en"));
    EXPECT_EQ(en, (ordered_json{{"Science", {"Physics", "Chemistry"}}, {"Arts", {"Music"}}}));

    // A save replaces all that the language had, so an empty object clears "en" while "de" stays
    // as it was.
    await(db().saveLibraryCategories("en", ordered_json::object()));
    EXPECT_TRUE(await(db().getLibraryCategories("en")).empty());
    EXPECT_EQ(await(db().getLibraryCategories("de")).size(), 1u);

    // Valid JSON, but an object where a list of subjects belongs. This reader throws on it instead
    // of giving an empty result.
    await(db().database())->execute("UPDATE library_categories SET subjects = '{}'");
    EXPECT_ANY_THROW(await(db().getLibraryCategories("de")));
}

}  // namespace
}  // namespace quillory::test
