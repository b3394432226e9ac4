// The note records read what the service sends, whatever its value kinds.
#include <gtest/gtest.h>

#include "features/notebooks/note.model.h"
#include "features/notebooks/note_file.model.h"
#include "features/notebooks/note_folder.model.h"
#include "features/notebooks/study_guide.model.h"
#include "support/app_test.h"

namespace quillory {
namespace {

using Json = note_json::Json;

// Values arrive in whatever JSON kind the service picks, so a numeric note_ugid of 12 must come
// out as the string "12". The remaining checks pin what a missing key gives: status "pending",
// which already counts as processing, language "en", length "full_review", no folder and an
// invalid creation time rather than the current one.
TEST(NoteRecords, NotesReadTheServersValuesThroughTheirTextForm) {
    const Note bare = Note::fromJson(Json::parse(R"({"note_ugid": 12, "title": "Heat"})"));
    EXPECT_EQ(bare.noteUgid, "12");
    EXPECT_EQ(bare.status, "pending");
    EXPECT_TRUE(bare.isProcessing());
    EXPECT_EQ(bare.outputLanguage, "en");
    EXPECT_EQ(bare.guideLength, "full_review");
    EXPECT_FALSE(bare.folderUgid.has_value());
    EXPECT_FALSE(bare.timeCreated.isValid());

    // A guide sent as an object is kept as its JSON text and decodes alike.
    const Note withObject = Note::fromJson(Json::parse(
        R"({"status": "done", "time_created": "2026-03-01T10:00:00Z",
            "study_guide": {"title": "T", "sections": [{"title": "A", "content": "x", "difficulty": 3}]}})"));
    // The guide is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(withObject.studyGuide);
    const StudyGuide guide = StudyGuide::fromJsonString(*withObject.studyGuide);
    ASSERT_EQ(guide.sections.size(), 1);
    EXPECT_EQ(guide.sections[0].difficulty, 3);
    EXPECT_TRUE(withObject.isDone());
    // Comparing milliseconds since the epoch checks the instant itself, whatever time zone the
    // record holds it in.
    EXPECT_EQ(withObject.timeCreated.toMSecsSinceEpoch(),
              QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate).toMSecsSinceEpoch());

    // The row round-trips.
    const Note back = Note::fromDb(withObject.toDb());
    // The guide text and the time must come back from toDb and fromDb exactly, as the local row is
    // what later reads work from.
    EXPECT_EQ(back.studyGuide, withObject.studyGuide);
    EXPECT_EQ(back.timeCreated, withObject.timeCreated);

    // The three predicates don't cover every status: "complete" and "done" are synonyms, while an
    // unknown word such as "queued" answers false to all three.
    const struct {
        const char *status;
        bool processing, done, error;
    } states[] = {{"pending", true, false, false}, {"processing", true, false, false}, {"complete", false, true, false},
                  {"done", false, true, false},    {"error", false, false, true},      {"queued", false, false, false}};
    for (const auto &s : states) {
        Note n;
        n.status = QString::fromLatin1(s.status);
        EXPECT_EQ(n.isProcessing(), s.processing) << s.status;
        EXPECT_EQ(n.isDone(), s.done) << s.status;
        EXPECT_EQ(n.isError(), s.error) << s.status;
    }
}

TEST(NoteRecords, SectionsKeepWhatTheyWereGiven) {
    // Difficulty survives as a number or as numeric text, and "3" is written back as the number 3.
    // "hard" and 2.5 are dropped, so the key is missing from the output instead of being rounded
    // or zeroed. An empty question is kept as "", but a question that isn't text is dropped,
    // whereas a numeric title becomes "7".
    const struct {
        const char *section;
        std::optional<int> difficulty;
        const char *writtenBack;
    } cases[] = {
        {R"({"title": "A", "content": "x", "difficulty": 3})", 3, R"({"title":"A","content":"x","difficulty":3})"},
        {R"({"title": "A", "content": "x", "difficulty": "3"})", 3, R"({"title":"A","content":"x","difficulty":3})"},
        {R"({"title": "A", "content": "x", "difficulty": "hard"})", std::nullopt, R"({"title":"A","content":"x"})"},
        {R"({"title": "A", "content": "x", "difficulty": 2.5})", std::nullopt, R"({"title":"A","content":"x"})"},
        {R"({"title": "A", "question": "", "content": "x"})", std::nullopt,
         R"({"title":"A","question":"","content":"x"})"},
        {R"({"title": 7, "question": 4})", std::nullopt, R"({"title":"7","content":""})"},
    };
    for (const auto &c : cases) {
        const GuideSection s = GuideSection::fromJson(Json::parse(c.section));
        EXPECT_EQ(s.difficulty, c.difficulty) << c.section;
        // The dump is compared as a whole string, so the order of the keys is checked too.
        EXPECT_EQ(s.toJson().dump(), c.writtenBack) << c.section;
    }
    // Unreadable text, a non-object, sections that aren't a list and entries that aren't objects
    // all end in an empty guide, with no exception for the caller to handle.
    for (const char *empty : {"", "[]", "not json", R"({"sections": 3})", R"({"sections": [1]})"})
        EXPECT_TRUE(StudyGuide::fromJsonString(QString::fromLatin1(empty)).sections.isEmpty()) << empty;
}

TEST(NoteRecords, FilesAndFoldersReadTheirNumbersAndColours) {
    // The unit follows from the raw byte count before rounding: 1048575 is one byte short of 1 MB,
    // so it stays in KB and rounds up to "1024 KB". 1572864 / 1048576 gives "1.5 MB". An
    // unreadable or missing size is 0, and 0 is shown as nothing rather than "0 B".
    const struct {
        const char *json;
        qint64 size;
        const char *shown;
    } files[] = {
        {R"({"file_size_bytes": "2048"})", 2048, "2 KB"}, {R"({"file_size_bytes": 1572864})", 1572864, "1.5 MB"},
        {R"({"file_size_bytes": 512})", 512, "512 B"},    {R"({"file_size_bytes": 1048575})", 1048575, "1024 KB"},
        {R"({"file_size_bytes": "big"})", 0, ""},         {R"({})", 0, ""}};
    for (const auto &f : files) {
        const NoteFile file = NoteFile::fromJson(Json::parse(f.json));
        EXPECT_EQ(file.fileSizeBytes, f.size) << f.json;
        EXPECT_EQ(file.fileSizeFormatted(), QString::fromLatin1(f.shown)) << f.json;
    }
    // A count written with a fraction isn't taken as an integer even when it is whole, so 3.0
    // falls back to 0 while the text "4" reads as 4.
    EXPECT_EQ(NoteFolder::fromJson(Json::parse(R"({"notes_count": 3.0})")).notesCount, 0);
    EXPECT_EQ(NoteFolder::fromJson(Json::parse(R"({"notes_count": "4"})")).notesCount, 4);
    EXPECT_EQ(NoteFolder::fromJson(Json::parse(R"({})")).folderColor, "#6366f1");

    // Eight digits carry the alpha first, so "#80ff0000" is half-transparent red. The leading # is
    // optional, and unreadable digits give the default colour.
    const struct {
        const char *color;
        QRgb argb;
    } colors[] = {
        {"#6366f1", 0xFF6366F1},
        {"6366f1", 0xFF6366F1},
        {"#80ff0000", 0x80FF0000},
        {"#zzzzzz", 0xFF6366F1},
        // A short code would be fully transparent: the default instead.
        {"#fff", 0xFF6366F1},
    };
    for (const auto &c : colors) {
        NoteFolder folder;
        folder.folderColor = QString::fromLatin1(c.color);
        EXPECT_EQ(folder.color().rgba(), c.argb) << c.color;
    }
}

}  // namespace
}  // namespace quillory
