// Notes, note folders and note files.
#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Builds note, folder and file records, sends them through the note store and checks what comes
// back, including from rows written by hand that a save would not produce. Lists are read newest
// first, and optional fields left unset return as nullopt. Deletes that touch two tables are run
// with their second statement failing to show that the first is undone. This helper makes a note
// with just a ugid, a title derived from it, a creation time and an optional folder.
Note note(const QString &ugid, const QString &created, std::optional<QString> folder = std::nullopt) {
    Note n;
    n.noteUgid = ugid;
    n.title = "Title " + ugid;
    n.timeCreated = QDateTime::fromString(created, Qt::ISODate);
    n.folderUgid = std::move(folder);
    return n;
}

using NoteStoreTest = DatabaseTest;

TEST_F(NoteStoreTest, NotesRoundTripNewestFirst) {
    Note full = note("n1", "2024-01-01T10:00:00", QStringLiteral("f1"));
    full.status = "ready";
    full.studyGuide = QStringLiteral("# Guide");
    // The older note is inserted first, so finding n2 at the front shows that the order comes from
    // the creation time and not from insertion.
    await(notes().insertNotes({full, note("n2", "2024-02-01T10:00:00")}));
    const QList<Note> all = await(notes().getNotes());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].noteUgid, "n2");
    EXPECT_EQ(all[1].status, "ready");
    EXPECT_EQ(all[1].studyGuide, std::optional<QString>("# Guide"));
    EXPECT_EQ(all[1].timeCreated, full.timeCreated);
    EXPECT_EQ(all[0].noteTheme, std::nullopt);

    full.title = "Renamed";
    await(notes().updateNote(full));
    // Moving a note changes the folder alone and goes by the note's ugid, so no full record is
    // needed as in the update above.
    await(notes().updateNoteFolderUgid("n2", QStringLiteral("f1")));
    EXPECT_EQ(await(notes().getNote("n1"))->title, "Renamed");
    EXPECT_EQ(await(notes().getNote("n2"))->folderUgid, std::optional<QString>("f1"));
    EXPECT_EQ(await(notes().getNote("missing")), std::nullopt);
}

TEST_F(NoteStoreTest, NoteRowWithDefaultsAndLenientTimes) {
    await(db().database())
        ->execute(
            "INSERT INTO note (note_ugid, status, time_created, time_updated) VALUES ('n1', NULL, 'yesterday', "
            "'2024-03-04 05:06:07.123456')");
    // A missing value does not spoil the row: the NULL status reads as "pending", and the language
    // and length that the insert left out have defaults too. The time "yesterday" gives an invalid
    // QDateTime. The other time has a space instead of the T and six decimals, which are cut to
    // milliseconds, .123456 to 123.
    const Note n = *await(notes().getNote("n1"));
    EXPECT_EQ(n.status, "pending");
    EXPECT_EQ(n.outputLanguage, "en");
    EXPECT_EQ(n.guideLength, "full_review");
    EXPECT_FALSE(n.timeCreated.isValid());
    EXPECT_EQ(n.timeUpdated, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7, 123)));
}

TEST_F(NoteStoreTest, ReadersOfMissingTablesGiveEmptyLists) {
    auto handle = await(db().database());
    for (const char *table : {"note", "note_folder", "note_file"}) handle->execute(std::string("DROP TABLE ") + table);
    EXPECT_TRUE(await(notes().getNotes()).isEmpty());
    // A single note has no empty list to fall back on, so it reads as nullopt, the same as an
    // unknown ugid.
    EXPECT_EQ(await(notes().getNote("n1")), std::nullopt);
    EXPECT_TRUE(await(notes().getNoteFolders()).isEmpty());
    EXPECT_TRUE(await(notes().getNoteFiles("n1")).isEmpty());
}

TEST_F(NoteStoreTest, RowThatDoesNotFitItsRecordFailsTheWholeRead) {
    NoteFolder good;
    good.folderUgid = "good";
    await(notes().insertNoteFolders({good}));
    await(db().database())->execute("INSERT INTO note_folder (folder_ugid, notes_count) VALUES ('bad', 'lots')");
    // The good folder is not returned on its own. One unreadable count empties the whole list, so
    // a caller does not take a partial list for a full one.
    EXPECT_TRUE(await(notes().getNoteFolders()).isEmpty());
}

// Deletes that run two statements: a failure of the second undoes the first.
struct TwoStepDelete {
    const char *name;
    // The start of the statement that is made to fail.
    const char *secondStatement;
    // Kept as a function so that the delete starts only when the helper calls it, after the rows
    // are in place.
    std::function<QCoro::Task<void>()> run;
    const char *countAfterFailure;  // must still count 1
};

class NoteDeleteTest : public DatabaseTest, public ::testing::WithParamInterface<TwoStepDelete> {};

TEST_P(NoteDeleteTest, RunsInOneTransaction) {
    auto handle = await(db().database());
    // One set of rows serves both cases: the note lies in the folder and owns the file, so either
    // delete has something to change in two tables.
    handle->execute("INSERT INTO note (note_ugid, folder_ugid) VALUES ('n1', 'nf1')");
    handle->execute("INSERT INTO note_file (file_ugid, note_ugid) VALUES ('nfile', 'n1')");
    handle->execute("INSERT INTO note_folder (folder_ugid) VALUES ('nf1')");
    expectOneTransaction(GetParam().secondStatement, GetParam().run, GetParam().countAfterFailure);
}

// The count looks at the table that the first statement changed. deleteNote removes the files
// before the note, so the file must survive; deleteNoteFolder removes the folder before detaching
// its notes, so the folder must.
INSTANTIATE_TEST_SUITE_P(Deletes, NoteDeleteTest,
                         ::testing::Values(TwoStepDelete{"deleteNote", "DELETE FROM note WHERE",
                                                         [] { return DatabaseTest::notes().deleteNote("n1"); },
                                                         "SELECT COUNT(*) FROM note_file WHERE note_ugid = 'n1'"},
                                           TwoStepDelete{"deleteNoteFolder", "UPDATE note",
                                                         [] { return DatabaseTest::notes().deleteNoteFolder("nf1"); },
                                                         "SELECT COUNT(*) FROM note_folder WHERE folder_ugid = 'nf1'"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoteStoreTest, DeletingAFolderDetachesItsNotes) {
    await(notes().insertNotes({note("n1", "2024-01-01T00:00:00", QStringLiteral("nf1"))}));
    // The note itself outlives its folder and merely loses the link to it.
    await(notes().deleteNoteFolder("nf1"));
    EXPECT_EQ(await(notes().getNote("n1"))->folderUgid, std::nullopt);
}

TEST_F(NoteStoreTest, NoteFilesNewestFirst) {
    NoteFile a, b;
    a.fileUgid = "a";
    a.noteUgid = "n1";
    a.fileSizeBytes = 10;
    // The times carry a Z and are therefore UTC. The comparison further down checks that the same
    // instant comes back after storage.
    a.timeUploaded = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    b.fileUgid = "b";
    b.noteUgid = "n1";
    b.timeUploaded = QDateTime::fromString("2024-06-01T00:00:00Z", Qt::ISODate);
    // The older file goes in first, so b in front shows the sorting by upload time.
    await(notes().insertNoteFiles({a, b}));
    auto files = await(notes().getNoteFiles("n1"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].fileUgid, "b");
    EXPECT_EQ(files[1].fileSizeBytes, 10);
    EXPECT_EQ(files[1].timeUploaded, a.timeUploaded);
    // Deleting by file ugid leaves the note's other file in place.
    await(notes().deleteNoteFile("b"));
    EXPECT_EQ(await(notes().getNoteFiles("n1")).size(), 1);
}

}  // namespace
}  // namespace quillory::test
