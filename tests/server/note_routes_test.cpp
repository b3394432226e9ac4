/*
 * Tests notes and their folders through HTTP, from the creation of a note over its sources to the
 * finished study guide. A note starts as pending, turns to processing once it has sources, and
 * ends as complete or error when the fixture's clock has moved on far enough, so tests add to that
 * clock instead of sleeping. The first fixture uses a server inside the test process with a small
 * file limit and a title text that forces a failure. The second runs the service as a child
 * process, to check that answered changes are still there after a kill.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "server_child.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// A PDF a Debian package ships: a TeX manual of some dozens of pages.
const char *kPdf = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error, so a caller has to check for it first.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The words of a text joined by single spaces.
std::string squeezed(const std::string &text) {
    // Reading by words drops line breaks and repeated spaces, so texts wrapped differently can be
    // compared: "a\n  b" becomes "a b".
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Holds the steps the tests share. Creating, uploading and reading are separate helpers because
// the tests look at the note's status between them.
class NoteRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        // A note whose title contains this text ends in error, which gives the tests a failure
        // they can ask for.
        options.notes.failText = "[fail]";
        // A low limit lets a 4 MB text serve as the file that is too big.
        options.notes.maxFileMb = 3;
    }

    // Gives the new note's id. A note has no sources yet, so its status has to be pending.
    std::string createNote(const SignedIn &who, const std::string &title, const std::string &type = "full_review") {
        const auto reply = call(who, "POST", "/v1/note",
                                {{"title", title}, {"outputLanguage", "en"}, {"guideLength", type}, {"noteTheme", ""}});
        EXPECT_EQ(reply["data"]["status"], "pending");
        return reply["data"]["note_ugid"];
    }
    // Sends each name and content pair as a part named "files", the field the route reads. It
    // gives back the raw result, without checking a status, because several tests expect a
    // refusal.
    httplib::Result upload(const SignedIn &who, const std::string &note,
                           const std::vector<std::pair<std::string, std::string>> &files) {
        httplib::MultipartFormDataItems items;
        for (const auto &[name, bytes] : files) items.push_back({"files", bytes, name, "application/octet-stream"});
        return client->Post("/v1/note/" + note + "/files", credentials(who), items);
    }
    // Reads one note. With another expected status, such as 404, the call itself is the check and
    // the returned data can be ignored.
    nlohmann::json note(const SignedIn &who, const std::string &id, int expected = 200) {
        return call(who, "GET", "/v1/note/" + id, nullptr, expected)["data"];
    }
    // A finished note made from the PDF.
    nlohmann::json pdfNote(const SignedIn &who, const std::string &title) {
        const std::string id = createNote(who, title);
        const auto res = upload(who, id, {{"libtasn1.pdf", readFile(kPdf)}});
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        EXPECT_EQ(note(who, id)["status"], "processing");
        // Eight seconds is just enough for a note to finish: another test here finds it still
        // processing after seven.
        now += 8;
        return note(who, id);
    }
};

TEST_F(NoteRoutesTest, APdfGivesTheSameGuideOfItsWordsWithEveryBlockType) {
    // The PDF comes from a system package that may be absent, and then the test is skipped, not
    // failed.
    if (!std::ifstream(kPdf)) GTEST_SKIP() << kPdf << " is not installed";
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto first = pdfNote(ada, "Abstract syntax");
    ASSERT_EQ(first["status"], "complete");
    ASSERT_EQ(first["files"].size(), 1u);
    EXPECT_EQ(first["files"][0]["file_type"], "pdf");
    EXPECT_EQ(first["files"][0]["original_filename"], "libtasn1.pdf");
    // The guide is a JSON document held in a string. The text is kept besides the parsed form
    // because the end of the test compares it byte for byte with a second guide.
    const std::string guideText = first["study_guide"];
    const auto guide = nlohmann::json::parse(guideText);
    // The markers may be spread over the sections, so all contents are joined before the search.
    std::string content;
    for (const auto &section : guide["sections"]) content += section["content"].get<std::string>() + "\n";
    for (const char *marker : {"{chart}", "{/chart}", "{markmap}", "{chartjs}", "$$", "\\[", "\\(", "$a^2"})
        EXPECT_NE(content.find(marker), std::string::npos) << marker;
    EXPECT_NE(content.find("no model"), std::string::npos);
    // The question and the difficulty may sit in different sections; each has to turn up at least
    // once.
    bool asked = false, rated = false;
    for (const auto &section : guide["sections"]) {
        asked = asked || section.contains("question");
        rated = rated || section.contains("difficulty");
    }
    EXPECT_TRUE(asked && rated);

    // Runs of the PDF's own words, as pdftotext reads them.
    FILE *pipe = ::popen((std::string("pdftotext -q ") + kPdf + " - 2>/dev/null").c_str(), "r");
    // Stays empty when the pipe fails or the pdftotext tool is missing, and the comparison of
    // words is then left out.
    std::string reference;
    if (pipe) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) reference.append(buffer, n);
        ::pclose(pipe);
    }
    if (!reference.empty()) {
        // Takes the first bullet of the second section. The start is moved two characters past "-
        // " and the run ends at the line break: from "- one two three\n" it takes "one two three".
        const std::string section = guide["sections"][1]["content"];
        const auto start = section.find("- ") + 2;
        const std::string run = squeezed(section.substr(start, section.find('\n', start) - start));
        std::istringstream words(run);
        std::string a, b, c;
        words >> a >> b >> c;
        // At least three words are needed, since the third is looked up below.
        ASSERT_FALSE(c.empty()) << run;
        // The first and third words are looked up one by one and not as a phrase, so this shows
        // that the words come from the PDF but not that their order was kept.
        EXPECT_NE(squeezed(reference).find(a), std::string::npos) << a;
        EXPECT_NE(squeezed(reference).find(c), std::string::npos) << c;
    }

    // The same sources and title give the same guide.
    EXPECT_EQ(pdfNote(ada, "Abstract syntax")["study_guide"], guideText);
}

// Checks each refusal's status together with its wording, since the app reads the text, and that a
// refused upload leaves the note usable.
TEST_F(NoteRoutesTest, SourcesAreRefusedInTextsTheAppReads) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    struct Case {
        std::string name;
        std::string bytes;
        int status;
        std::string message;
    } cases[] = {
        {"movie.xyz", "x", 400, "\"movie.xyz\" has an unsupported file type"},
        {"big.txt", std::string(4 * 1024 * 1024, 'a'), 413, "\"big.txt\" exceeds the 3 MB file size limit"},
        {"broken.pdf", "not a pdf", 400, "\"broken.pdf\" could not be read"},
    };
    for (const Case &c : cases) {
        // Each case gets its own note, so one refusal cannot affect the next.
        const std::string id = createNote(ada, "Refused");
        const auto res = upload(ada, id, {{c.name, c.bytes}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.name;
        // rfind with position 0 only tests whether the message starts with the text; anything may
        // follow it.
        EXPECT_EQ(json(res)["message"].get<std::string>().rfind(c.message, 0), 0u) << res->body;
        // Nothing was kept: the note still waits for its sources.
        EXPECT_EQ(note(ada, id)["status"], "pending");
        EXPECT_TRUE(note(ada, id)["files"].empty());
    }
    const std::string id = createNote(ada, "Twice");
    // The part is named "other" and not "files", so the route finds no files in a well-formed
    // upload.
    const auto none = client->Post("/v1/note/" + id + "/files", credentials(ada),
                                   httplib::MultipartFormDataItems{{"other", "x", "", ""}});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 400);
    EXPECT_EQ(json(none)["message"], "No files provided");
    // This upload moves the note to processing. The clock stands still, so the next upload meets
    // it in that state and gets a 409.
    ASSERT_EQ(upload(ada, id, {{"a.txt", "first words"}})->status, 200);
    const auto again = upload(ada, id, {{"b.txt", "more"}});
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(json(again)["message"].get<std::string>().rfind("Note is currently processing", 0), 0u);
    // A guide has to be more than a JSON value: text that is not JSON is refused, and so is an
    // object with a title and no sections.
    call(ada, "PUT", "/v1/note/" + id + "/guide", {{"study_guide", "not json"}}, 400);
    call(ada, "PUT", "/v1/note/" + id + "/guide", {{"study_guide", {{"title", "x"}}}}, 400);
}

TEST_F(NoteRoutesTest, TheAiQuotaCountsASourceEach) {
    // Changes the options of the running server, so the new limit applies without a restart.
    server->services().options.ai.daily = 1;
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string id = createNote(ada, "Quota");
    // Two sources need two uses where the day allows one, so the upload is refused as a whole.
    const auto res = upload(ada, id, {{"a.txt", "one"}, {"b.txt", "two"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_NE(res->body.find("RATE_LIMIT_EXCEEDED"), std::string::npos);
    // One source still goes through, which shows that the refusal used up nothing and left the
    // note waiting.
    EXPECT_EQ(upload(ada, id, {{"a.txt", "one"}})->status, 200);
}

// Takes one good and one failing note to their ends, then checks that a second account cannot
// reach them and that a restart keeps them.
TEST_F(NoteRoutesTest, NotesFinishOrFailAndBelongToTheirAccount) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const std::string good = createNote(ada, "Heat");
    // The title carries the fixture's failText, so this note fails although its source is valid.
    const std::string bad = createNote(ada, "Cold [fail]");
    ASSERT_EQ(upload(ada, good, {{"heat.txt", "Heat flows from hot to cold bodies"}})->status, 200);
    ASSERT_EQ(upload(ada, bad, {{"cold.txt", "x"}})->status, 200);
    // Pins the duration from both sides: after seven seconds the note is processing, after eight
    // it is complete.
    now += 7;
    EXPECT_EQ(note(ada, good)["status"], "processing");
    now += 1;
    EXPECT_EQ(note(ada, good)["status"], "complete");
    // The guide is built from the source, so the source's own words have to appear in it.
    EXPECT_NE(note(ada, good)["study_guide"].get<std::string>().find("Heat flows from hot"), std::string::npos);
    EXPECT_EQ(note(ada, bad)["status"], "error");
    EXPECT_FALSE(note(ada, bad)["error_message"].get<std::string>().empty());
    const auto link = call(ada, "POST", "/v1/note/" + createNote(ada, "Talk") + "/youtube",
                           {{"youtubeUrl", "https://www.youtube.com/watch?v=abc"}})["data"];
    EXPECT_EQ(link["file_type"], "youtube");

    // Bob sees none of it and can change none of it.
    EXPECT_TRUE(call(bob, "GET", "/v1/note")["data"]["notes"].empty());
    // Another account's note answers 404 on every path tried here, reading, renaming, deleting,
    // moving and uploading.
    note(bob, good, 404);
    call(bob, "PUT", "/v1/note/" + good + "/rename", {{"title", "Mine"}}, 404);
    call(bob, "DELETE", "/v1/note/" + good, nullptr, 404);
    call(bob, "PUT", "/v1/note-folder/note/" + good + "/move", {{"folderUgid", nullptr}}, 404);
    EXPECT_EQ(upload(bob, good, {{"a.txt", "x"}})->status, 404);

    // All of it survives a restart.
    restart();
    // Ada's earlier sign-in is used again here, so it has to survive the restart as well.
    const auto list = call(ada, "GET", "/v1/note")["data"]["notes"];
    // The three are Heat, Cold and Talk; the failed note is listed too.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(note(ada, good)["files"][0]["original_filename"], "heat.txt");
}

// A folder only groups notes: its count follows the notes moved into it, and deleting it leaves
// them in the account.
TEST_F(NoteRoutesTest, FoldersCountTheirNotesAndLeaveThemWhenDeleted) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string folder = call(ada, "POST", "/v1/note-folder",
                                    {{"folderName", "Bio"}, {"folderColor", "#6366f1"}})["data"]["folder_ugid"];
    const std::string id = createNote(ada, "Cells");
    call(ada, "PUT", "/v1/note-folder/note/" + id + "/move", {{"folderUgid", folder}});
    auto folders = call(ada, "GET", "/v1/note-folder")["data"]["folders"];
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]["notes_count"], 1);
    call(ada, "PUT", "/v1/note-folder/" + folder, {{"folderName", "Biology"}, {"folderColor", "#22c55e"}});
    EXPECT_EQ(call(ada, "GET", "/v1/note-folder")["data"]["folders"][0]["folder_name"], "Biology");
    call(ada, "DELETE", "/v1/note-folder/" + folder);
    EXPECT_TRUE(call(ada, "GET", "/v1/note-folder")["data"]["folders"].empty());
    // The note outlives its folder and its link is cleared to null, so it does not point at a
    // folder that is gone.
    EXPECT_TRUE(note(ada, id)["folder_ugid"].is_null());
    // A move to an unknown folder is refused even though the note exists.
    call(ada, "PUT", "/v1/note-folder/note/" + id + "/move", {{"folderUgid", "nosuchfolder"}}, 404);
}

}  // namespace

namespace {

// The program itself, ended with SIGKILL: what it answered is still there.
class NoteKillTest : public ServerTest {
protected:
    // Left empty so that the base fixture starts no server of its own; startChild gives the test
    // its server and client instead.
    void SetUp() override {}
    void TearDown() override { client.reset(); }
    // Starts the service on the fixture's directory. Calling it again after a kill opens the same
    // data, which is what the test relies on. The client is made anew each time, for the port this
    // child reports.
    void startChild() {
        child = std::make_unique<ServerChild>(std::vector<std::string>{"--data-dir", dir.path().string()});
        // A port of 0 or less means the child did not come up; its output then says why.
        ASSERT_GT(child->port(), 0) << child->output();
        client = std::make_unique<httplib::Client>("127.0.0.1", child->port());
    }
    std::unique_ptr<ServerChild> child;
};

TEST_F(NoteKillTest, NotesAndFoldersSurviveAKill) {
    startChild();
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string folder = call(ada, "POST", "/v1/note-folder", {{"folderName", "Bio"}})["data"]["folder_ugid"];
    const std::string id = call(ada, "POST", "/v1/note", {{"title", "Cells"}})["data"]["note_ugid"];
    httplib::MultipartFormDataItems items{{"files", "Cells divide and grow", "cells.txt", "text/plain"}};
    ASSERT_EQ(client->Post("/v1/note/" + id + "/files", credentials(ada), items)->status, 200);
    call(ada, "PUT", "/v1/note-folder/note/" + id + "/move", {{"folderUgid", folder}});
    // The process gets no chance to finish or write anything after its last answer, so whatever is
    // found later was already on disk when it answered.
    child->kill();
    client.reset();
    startChild();
    // The credentials from before the kill are used without a new sign-in, so the session is
    // tested along with the note.
    const auto note = call(ada, "GET", "/v1/note/" + id)["data"];
    EXPECT_EQ(note["title"], "Cells");
    EXPECT_EQ(note["folder_ugid"], folder);
    ASSERT_EQ(note["files"].size(), 1u);
    EXPECT_EQ(note["files"][0]["original_filename"], "cells.txt");
    // The count shows that the move into the folder was kept, and not only the two records.
    EXPECT_EQ(call(ada, "GET", "/v1/note-folder")["data"]["folders"][0]["notes_count"], 1);
    child->stop();
}

}  // namespace
