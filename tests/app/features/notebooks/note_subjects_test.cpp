// The note subjects and their icons, the file kinds, the video link check,
// a section's blocks and what the tutor is handed.
#include "features/notebooks/note_subjects.h"

#include <gtest/gtest.h>

#include <QFile>

#include "features/notebooks/note_content_blocks.h"

namespace quillory::test {
namespace {

using namespace note_subjects;

// The full list is built from groups, so a subject must appear once in it however it is grouped.
// The size is pinned: adding or removing a subject means changing this number and supplying an
// icon.
TEST(NoteSubjects, AllSubjectsAreSortedOnceEachAndEveryIconResolves) {
    const QStringList &all = allSubjects();
    ASSERT_EQ(all.size(), 42);
    EXPECT_EQ(all.mid(0, 3), QStringList({"arabic", "art", "astronomy"}));
    EXPECT_EQ(all.count("medicine"), 1);
    EXPECT_EQ(all.count("fitness"), 1);
    // The ":/" paths are Qt resources, so this fails when an icon is named in the code but not
    // built into the binary.
    for (const QString &s : all) EXPECT_TRUE(QFile::exists(subjectIconAsset(s))) << s.toStdString();
    for (const NoteLanguage &l : noteLanguages())
        EXPECT_TRUE(QFile::exists(languageIconAsset(l.code))) << l.code.toStdString();
    // A language subject shows its language; others, and unknown keys, their own name.
    EXPECT_EQ(subjectIconAsset("norsk"), ":/icons/languages/no.svg");
    // The path is formed from the key alone; for an unknown key such as "zoology" it is returned
    // without a promise that the file exists.
    EXPECT_EQ(subjectIconAsset("math"), ":/icons/subjects/math.svg");
    EXPECT_EQ(subjectIconAsset("zoology"), ":/icons/subjects/zoology.svg");
    EXPECT_EQ(subjectsOf("health"), QStringList({"medicine", "fitness"}));
    // An unknown group yields the full list, so a caller is not left with an empty choice.
    EXPECT_EQ(subjectsOf("nowhere"), all);
}

TEST(NoteSubjects, FileKindsIgnoreCaseAndThePickerOffersBothCases) {
    // Anything unrecognised, the empty extension included, falls into "docs"; there is no separate
    // unknown kind to handle.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"pdf", "pdf"},    {"PDF", "pdf"},   {"mP3", "audio"}, {"FLAC", "audio"}, {"mkv", "video"},
        {"WebP", "image"}, {"docx", "docs"}, {"txt", "docs"},  {"zip", "docs"},   {"", "docs"}};
    for (const auto &[ext, kind] : cases) EXPECT_EQ(getFileTypeCategory(ext), kind) << ext;
    ASSERT_EQ(pickableExtensions().size(), 19);
    const QString filter = pickerNameFilter("Files");
    for (const QString &e : pickableExtensions()) {
        // The trailing space stops a short extension from passing as the start of a longer one, as
        // doc would within docx. Both cases are listed because file name filters can be
        // case-sensitive, depending on the platform.
        EXPECT_TRUE(filter.contains("*." + e + " ")) << e.toStdString();
        EXPECT_TRUE(filter.contains("*." + e.toUpper())) << e.toStdString();
    }
}

TEST(NoteSubjects, TheVideoLinkCheck) {
    // The check is on the form of the link only: scheme and www are optional and the video id may
    // even be empty, but the host and the path kind must match, so a channel page is refused.
    const std::vector<std::pair<const char *, bool>> cases = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"http://youtube.com/watch?v=abc", true},
        {"www.youtube.com/watch?v=", true},
        {"youtu.be/", true},                // the short form with nothing after it
        {"https://youtu.be/abc   ", true},  // trailing spaces are trimmed when sent
        {"youtube.com/shorts/xyz", true},
        {" https://youtu.be/abc", false},  // a leading space
        {"HTTPS://youtu.be/abc", false},   // a scheme in capitals
        {"https://vimeo.com/123", false},
        {"https://www.youtube.com/channel/abc", false},
        {"ftp://youtu.be/abc", false},
    };
    for (const auto &[link, valid] : cases) EXPECT_EQ(isVideoLink(link), valid) << link;
    // An unknown code falls back to English instead of an empty language.
    EXPECT_EQ(noteLanguage("xx").code, "en");
    EXPECT_EQ(noteLanguage("fa").rtl, true);
}

TEST(NoteContentBlocks, MarkersSplitTheContent) {
    struct Case {
        const char *content;
        std::vector<std::pair<const char *, const char *>> blocks;
    };
    // Math is trimmed, so three spaces give "", while chart bodies keep theirs, as in " {} ".
    // Adjacent blocks leave no empty text block between them. An opening marker without its end
    // stays plain text, and $$ inside a chart belongs to the chart.
    const std::vector<Case> cases = {
        {"Intro $$x^2$$ outro", {{"text", "Intro "}, {"math", "x^2"}, {"text", " outro"}}},
        {"$$   $$", {{"math", ""}}},
        {"{chart}graph TD; A-->B{/chart}", {{"mermaid", "graph TD; A-->B"}}},
        {"{chartjs} {} {/chartjs}{markmap}# a{/markmap}", {{"chartjs", " {} "}, {"markmap", "# a"}}},
        {"open {chart}never closed", {{"text", "open {chart}never closed"}}},
        {"{chart}a $$b$$ c{/chart}", {{"mermaid", "a $$b$$ c"}}},
    };
    for (const Case &c : cases) {
        const QList<ContentBlock> blocks = parseContentBlocks(c.content);
        // The sizes must agree before the loop indexes both lists; the cast is there because Qt's
        // size is signed and the vector's is not.
        ASSERT_EQ(blocks.size(), qsizetype(c.blocks.size())) << c.content;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].type, c.blocks[i].first) << c.content;
            EXPECT_EQ(blocks[i].content, c.blocks[i].second) << c.content;
        }
    }
}

TEST(NoteTutorInputs, ProseAndFormulasWithinTheLimitNeverHalfAPair) {
    GuideSection plain{"Forces", std::nullopt, "Push $$F=ma$$ and {chart}graph TD;A-->B{/chart} pull", 3};
    NoteTutorInputs in = noteTutorInputs(plain, std::nullopt, "iw");
    EXPECT_EQ(in.frontText, "Forces");
    // The kept blocks are joined by newlines, with formulas put back in their $$ marks. The chart
    // is dropped without a blank line, so " and " is followed directly by " pull".
    EXPECT_EQ(in.backText, "Push \n$$F=ma$$\n and \n pull");
    EXPECT_EQ(in.noteTheme, "general");
    // "iw" is the older code for Hebrew and is handed on as "he".
    EXPECT_EQ(in.languageCode, "he");

    GuideSection asked{"Forces", QString("What moves?"), "x", std::nullopt};
    in = noteTutorInputs(asked, QString("physics"), "ar");
    EXPECT_EQ(in.frontText, "Forces\nWhat moves?");
    EXPECT_EQ(in.noteTheme, "physics");
    // An empty question counts as none, so the front text is the title without a trailing newline.
    EXPECT_EQ(noteTutorInputs(GuideSection{"t", QString(""), "x", {}}, QString(""), "en").frontText, "t");

    // Diagrams, mind maps and charts only: nothing to read.
    GuideSection drawn{"Map", std::nullopt, "{chart}a{/chart}\n{markmap}# b{/markmap}\n{chartjs}{}{/chartjs}", {}};
    // The newlines between the drawings are text too, and must not survive as a back text of mere
    // whitespace.
    EXPECT_EQ(noteTutorInputs(drawn, std::nullopt, "en").backText, "");

    GuideSection longOne{"Long", std::nullopt, QString(10000, QChar('a')), {}};
    EXPECT_EQ(noteTutorInputs(longOne, std::nullopt, "en").backText, QString(kTutorTextLimit, QChar('a')));
    // An emoji across the limit is left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units, so it begins on the last unit allowed and ends one past
    // the limit. Cutting exactly at the limit would leave half a surrogate pair.
    GuideSection split{"Split", std::nullopt, QString(kTutorTextLimit - 1, QChar('a')) + emoji + "b", {}};
    const QString cut = noteTutorInputs(split, std::nullopt, "en").backText;
    EXPECT_EQ(cut, QString(kTutorTextLimit - 1, QChar('a')));
    // Two letters and the emoji make exactly 4 units, so a pair that ends on the limit is kept.
    EXPECT_EQ(cutAtCodePoint(QString("ab") + emoji, 4), QString("ab") + emoji);
}

}  // namespace
}  // namespace quillory::test
