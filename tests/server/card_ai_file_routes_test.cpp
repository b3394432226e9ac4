// The AI card jobs from files: the request's checks, a job's parts on the
// service's clock, the cards it makes of the material, its codes, the files
// allowance and a job cut off by a restart.
#include <gtest/gtest.h>

#include "ai_material.h"
#include "server_fixture.h"

namespace qserver::test {
namespace {

using Items = httplib::MultipartFormDataItems;

// Holds three sentences of 9, 10 and 11 words, each closed by a different mark (. ! ?), plus the
// two-word "Short one.", which makes no card. Tests that count cards rely on exactly three usable
// sentences.
const char *kText =
    "Photosynthesis turns light into chemical energy inside green leaves. Short one. "
    "Chlorophyll absorbs mostly blue and red light from the sun! "
    "The Calvin cycle fixes carbon dioxide into sugars within the stroma?";

// A small PDF written by hand: two pages, one font with a /Differences
// table, text shown by Tj and TJ (with a wide kerning gap) and a line move.
std::string twoPagePdf() {
    // The line move has to read as a space between "most" and "of". The -400 shifts by 400/1000 of
    // the 12-point size, 4.8 points, which has to read as the space between "cell's" and "energy".
    const std::string page1 =
        "BT /F1 12 Tf 72 700 Td (Mitochondria produce most) Tj 0 -14 Td "
        "[(of the cell's)-400(energy as ATP molecules.)] TJ ET";
    // The doubled backslash leaves the PDF octal escape \001 in the stream. Character code 1 is
    // mapped to r by the font's /Differences [1 /r], so the word reads "read" only if that table
    // is applied.
    const std::string page2 = "BT /F1 12 Tf 72 700 Td (Ribosomes \\001ead messenger RNA to build proteins.) Tj ET";
    // Position decides the object number: entry i becomes object i + 1. The references 2 0 R to 7
    // 0 R depend on this order, so inserting an entry in the middle means renumbering them.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> "
        ">> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> "
        ">> >>",
        "<< /Length " + std::to_string(page1.size()) + " >>\nstream\n" + page1 + "\nendstream",
        "<< /Length " + std::to_string(page2.size()) + " >>\nstream\n" + page2 + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [1 /r] >> >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at the first digit of "N 0
        // obj", as the xref table requires.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count is one more than the objects because entry 0, the head of the free list, comes
    // first: seven objects give "0 8".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // An xref entry is exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter, then a space and newline. The space before the newline is part of that width,
        // and the 32-byte buffer leaves room for the terminator.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The fontconfig package's manual: a PDF nobody here wrote, unpacked for the
// test; empty when it is not installed.
std::string outsidePdf() {
    std::string bytes;
    // Errors go to /dev/null and a missing file gives no output, so the caller sees an empty
    // string and skips its test.
    if (FILE *in = ::popen("gzip -dc /usr/share/doc/fontconfig/fontconfig-user.pdf.gz 2>/dev/null", "r")) {
        char buffer[65536];
        // Appends by length and not as a C string, because PDF data can hold zero bytes.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
        ::pclose(in);
    }
    return bytes;
}

TEST(AiMaterial, AnOutsidePdfReadsAsItsSentences) {
    const std::string pdf = outsidePdf();
    if (pdf.empty()) GTEST_SKIP() << "the fontconfig package's manual is not installed";
    const auto doc = ai_material::fromPdf(pdf);
    ASSERT_TRUE(doc.readable);
    EXPECT_EQ(doc.pageCount, 15) << "two parts of 10 pages";
    const auto made = ai_material::makeCards(doc, 250, 5, {});
    // Fatal on failure, since the checks below index into the cards.
    ASSERT_GE(made.cards.size(), 20u);
    // The heading "Functional Overview" has no full stop, so it runs into the sentence after it.
    // "configuration" appears twice and only the first is blanked.
    EXPECT_EQ(
        made.cards[1].front,
        "Functional Overview Fontconfig contains two essential modules, the _____ module which builds an internal "
        "configuration from XML files and the matching module which accepts font patterns and returns the "
        "nearest matching font.");
    EXPECT_EQ(made.cards[1].back, "configuration (stand-in, page 1)");
    for (const auto &card : made.cards) {
        EXPECT_NE(card.front.find("_____"), std::string::npos) << card.front;
        EXPECT_NE(card.back.find("(stand-in, page "), std::string::npos) << card.back;
    }
}

// Each test gets a signed-in account with one deck and a clock that moves only when the test moves
// it. The usual path is to build form items, start a job, advance nowMs and poll.
class CardAiFileRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override {
        // A part takes one second of nowMs, so adding 1000 finishes one part without any real
        // waiting.
        o.aiFiles.partMs = 1000;
        // The middle value is the weekly allowance. It is copied when the options are built, so a
        // test that changes weeklyFiles must call restart() for it to count.
        o.aiFiles.files = {0, weeklyFiles, 0};
        o.clockMs = [this] { return nowMs.load(); };
        o.failures = failures;
    }
    void SetUp() override {
        // The base set-up comes first because signing in and creating the deck both need the
        // running server.
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.com");
        deck = call(ada, "POST", "/v1/box",
                    {{"boxTitle", "Cells"}, {"boxImage", "biology"}, {"boxTheme", "biology"}})["data"]["box_ugid"];
    }
    // The order of the items is relied on: the refused-request cases change fileType, cardCount,
    // level and async by index 3 to 6. New fields belong at the end.
    Items fields(const std::string &type, int cardCount = 10, int level = 5) const {
        return {{"boxUgid", deck, "", ""},
                {"boxTitle", "Cells", "", ""},
                {"boxTheme", "biology", "", ""},
                {"fileType", type, "", ""},
                {"cardCount", std::to_string(cardCount), "", ""},
                {"level", std::to_string(level), "", ""},
                {"async", "1", "", ""},
                {"type", type, "", ""}};
    }
    Items textJob(const std::string &text, int cardCount = 10, int level = 5) const {
        Items items = fields("text", cardCount, level);
        // Stays last, so that a case can drop the text with pop_back().
        items.push_back({"textContent", text, "", ""});
        return items;
    }
    // Returns the raw response with no status check, for tests that expect a refusal; start() is
    // the variant that expects 200.
    httplib::Result post(const SignedIn &who, const Items &items) {
        return client->Post("/v1/card/ai/file", credentials(who), items);
    }
    std::string start(const Items &items) {
        const auto res = post(ada, items);
        EXPECT_EQ(res->status, 200) << res->body;
        const std::string id = json(res)["data"]["job_id"];
        EXPECT_EQ(id.size(), 32u) << "128 random bits in hex";
        return id;
    }
    // Polls as ada unless another account is given. The expected status is handed to call(), so a
    // 404 check needs no assertion of its own.
    nlohmann::json poll(const std::string &id, const SignedIn *who = nullptr, int expected = 200) {
        return call(who ? *who : ada, "GET", "/v1/card/ai/file/jobs/" + id, nullptr, expected)["data"];
    }
    // Moves the clock past the job's parts and gives its end.
    nlohmann::json runToEnd(const std::string &id) {
        // Sixty seconds covers 60 parts at one second each; the longest job run to success here
        // has 10.
        nowMs += 60'000;
        return poll(id);
    }
    nlohmann::json cards() { return call(ada, "GET", "/v1/card/list/" + deck)["data"]["cardsList"]; }

    // Atomic because the server's clock callback can read it while the test thread changes it. It
    // belongs to the fixture, so the time carries on across restart().
    std::atomic<std::int64_t> nowMs{kStart * 1000};
    std::int64_t weeklyFiles = 5;
    // Passed to the options at start. The tests here leave it empty and set their rules on the
    // running server instead.
    std::vector<FaultRule> failures;
    SignedIn ada;
    std::string deck;
};

TEST_F(CardAiFileRoutesTest, ATextJobRunsItsPartsAndAddsItsCardsOnce) {
    // Reads the deck's last_update from the deck list, or gives an empty string if the deck is not
    // listed, which the ASSERT below rules out.
    const auto stamp = [&] {
        const auto decks = call(ada, "GET", "/v1/box/list/all");
        for (const auto &d : decks["data"])
            if (d["box_ugid"] == deck) return d.value("last_update", "");
        return std::string();
    };
    const std::string before = stamp();
    ASSERT_FALSE(before.empty());
    std::string long_text;
    // 490 sentences of 8 words are 3,920 words, and kText adds 32. The 3,952 words need two parts
    // of 2,000; seven more sentences would make it three.
    for (int i = 0; i < 490; ++i) long_text += "Enzymes speed up reactions without being consumed themselves. ";
    const std::string id = start(textJob(long_text + kText, 1));
    auto status = poll(id);
    EXPECT_EQ(status["status"], "running");
    EXPECT_EQ(status["parts_done"], 0);
    EXPECT_EQ(status["parts_total"], 2) << "a part is 2,000 words";
    nowMs += 1000;
    status = poll(id);
    EXPECT_EQ(status["status"], "running");
    EXPECT_EQ(status["parts_done"], 1);
    nowMs += 1000;
    status = poll(id);
    ASSERT_EQ(status["status"], "done");
    EXPECT_EQ(status["result"]["status"], 200);
    EXPECT_EQ(status["result"]["message"], "Flashcards created successfully");
    EXPECT_EQ(status["result"]["data"]["cards_created"], 1) << "at most cardCount";
    EXPECT_EQ(poll(id)["result"]["data"]["cards_created"], 1) << "an ended job adds nothing more";
    const auto list = cards();
    ASSERT_EQ(list.size(), 1u);
    // The blank falls on the longest word: "themselves" has 10 letters against 9 for "reactions".
    // The sentence is repeated 490 times, yet the limit of one card still holds.
    EXPECT_EQ(list[0]["card_top"], "Enzymes speed up reactions without being consumed _____.");
    EXPECT_EQ(list[0]["card_bottom"], "themselves (stand-in, page 1)");
    EXPECT_NE(stamp(), before) << "a device's deck sync fetches the cards";

    // The same text again: its sentence is in the deck already; the others
    // come in order, at most cardCount.
    const auto next = runToEnd(start(textJob(kText, 2)));
    EXPECT_EQ(next["result"]["data"]["cards_created"], 2);
    const auto all = cards();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]["card_top"], "_____ turns light into chemical energy inside green leaves.");
    EXPECT_EQ(all[2]["card_top"], "_____ absorbs mostly blue and red light from the sun!");
}

TEST_F(CardAiFileRoutesTest, BadRequestsAreRefusedWithAMessage) {
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    // Each case starts from a valid text job and spoils one item, so the status can be put down to
    // that change alone.
    struct Case {
        const char *name;
        std::function<void(Items &)> change;
        int status;
    } cases[] = {
        {"an unknown fileType", [](Items &i) { i[3].content = "video"; }, 400},
        {"no cards", [](Items &i) { i[4].content = "0"; }, 400},
        {"too many cards", [](Items &i) { i[4].content = "251"; }, 400},
        {"level 11", [](Items &i) { i[5].content = "11"; }, 400},
        {"level 0", [](Items &i) { i[5].content = "0"; }, 400},
        {"not async", [](Items &i) { i[6].content = "0"; }, 400},
        {"text without textContent", [](Items &i) { i.pop_back(); }, 400},
        {"a deck the account lacks", [](Items &i) { i[0].content = "nope"; }, 404},
    };
    for (const Case &c : cases) {
        Items items = textJob(kText);
        c.change(items);
        const auto res = post(ada, items);
        EXPECT_EQ(res->status, c.status) << c.name;
        EXPECT_FALSE(json(res).value("message", "").empty()) << c.name;
    }
    Items pdf = fields("pdf");
    EXPECT_EQ(post(ada, pdf)->status, 400) << "a missing file part";
    Items photos = fields("image");
    // The hex escape \x89 ends at P, which is not a hex digit, so the bytes are the PNG signature.
    // Eleven is the first count over the limit.
    for (int i = 0; i < 11; ++i) photos.push_back({"files", "\x89PNG\r\n\x1a\n....", "p.png", "image/png"});
    EXPECT_EQ(post(ada, photos)->status, 400) << "over 10 files";
    // Another account's job is unknown to Bob, as is a made-up one.
    const std::string id = start(textJob(kText));
    poll(id, &bob, 404);
    poll("00ff", nullptr, 404);
}

// These requests are all accepted with 200; the refusal arrives later in the job's result. Nine
// jobs run on a weekly allowance of 5, which works only because jobs ending in a code give their
// units back.
TEST_F(CardAiFileRoutesTest, TheMaterialDecidesTheCode) {
    std::string words;
    for (int i = 0; i < 30001; ++i) words += "w ";
    struct Case {
        const char *name;
        Items items;
        const char *code;
    } cases[] = {
        {"text without words", textJob(" 1 2 3 ... "), "NO_CONTENT"},
        {"no sentence of 6 to 40 words", textJob("Too short. Also too short here."), "NO_CARDS"},
        {"no word long enough for the level", textJob("A cat sat on the big mat.", 10, 10), "NO_CARDS_AT_LEVEL"},
        {"over the word limit", textJob(words), "DOCUMENT_TOO_LONG"},
    };
    for (const Case &c : cases) {
        const auto end = runToEnd(start(c.items));
        EXPECT_EQ(end["result"]["data"]["code"], c.code) << c.name;
        EXPECT_NE(end["result"]["status"], 200) << c.name;
    }
    Items pdf = fields("pdf");
    pdf.push_back({"file", "not a pdf at all", "a.pdf", "application/pdf"});
    EXPECT_EQ(runToEnd(start(pdf))["result"]["data"]["code"], "FILE_UNREADABLE");
    Items audio = fields("audio");
    audio.push_back({"file", "plain text bytes here", "a.mp3", "audio/mpeg"});
    EXPECT_EQ(runToEnd(start(audio))["result"]["data"]["code"], "MEDIA_UNREADABLE");
    Items longAudio = fields("audio");
    // Three bytes over 20 MiB, so at a MiB per part, rounded up, this asks for 21 parts.
    longAudio.push_back({"file", "ID3" + std::string(20 * 1024 * 1024, 'x'), "long.mp3", "audio/mpeg"});
    EXPECT_EQ(runToEnd(start(longAudio))["result"]["data"]["code"], "TOO_MANY_PARTS");
    // The default limit of 10 lets this job use all three sentences of kText, which leaves the
    // identical job after it nothing new to add.
    const auto again = runToEnd(start(textJob(kText)));
    EXPECT_EQ(again["result"]["status"], 200);
    EXPECT_EQ(runToEnd(start(textJob(kText)))["result"]["data"]["code"], "ALL_IN_DECK");
}

TEST_F(CardAiFileRoutesTest, APdfsPagesBecomeCards) {
    // Reads the PDF directly first, so a wrong word or page shows up here, before the same bytes
    // go through the route.
    const auto doc = ai_material::fromPdf(twoPagePdf());
    ASSERT_TRUE(doc.readable);
    EXPECT_EQ(doc.pageCount, 2);
    const auto made = ai_material::makeCards(doc, 10, 5, {});
    ASSERT_EQ(made.cards.size(), 2u);
    EXPECT_EQ(made.cards[0].front, "_____ produce most of the cell's energy as ATP molecules.");
    EXPECT_EQ(made.cards[0].back, "Mitochondria (stand-in, page 1)");
    // "Ribosomes" and "messenger" both have nine letters; the earlier one is blanked.
    EXPECT_EQ(made.cards[1].front, "_____ read messenger RNA to build proteins.");
    EXPECT_EQ(made.cards[1].back, "Ribosomes (stand-in, page 2)");

    Items pdf = fields("pdf");
    // A single document or recording goes in an item named "file", while photos repeat the name
    // "files".
    pdf.push_back({"file", twoPagePdf(), "cells.pdf", "application/pdf"});
    EXPECT_EQ(runToEnd(start(pdf))["result"]["data"]["cards_created"], 2);

    // Photos: a placeholder card each; audio: a set of up to five.
    Items photos = fields("image");
    for (int i = 0; i < 2; ++i) photos.push_back({"files", "\x89PNG\r\n\x1a\n........", "p.png", "image/png"});
    EXPECT_EQ(runToEnd(start(photos))["result"]["data"]["cards_created"], 2);
    Items audio = fields("audio");
    // 2 MiB and three bytes round up to the three parts checked below.
    audio.push_back({"file", "ID3" + std::string(2 * 1024 * 1024, 'x'), "talk.mp3", "audio/mpeg"});
    const std::string id = start(audio);
    EXPECT_EQ(poll(id)["parts_total"], 3) << "a part is a MiB of audio";
    EXPECT_EQ(runToEnd(id)["result"]["data"]["cards_created"], 5);
}

TEST_F(CardAiFileRoutesTest, LongFilesCountAsMoreUnitsAndCodesGiveThemBack) {
    // Three units leave one over after a job that costs two, so a second such job must be refused
    // while a small one still fits.
    weeklyFiles = 3;
    restart();
    ada = signInWithGoogle("ada@example.com");
    std::string words;
    for (int i = 0; i < 2500; ++i)
        words += "Cells copy their genetic material before dividing again. ";  // 20,000 words
    const std::string id = start(textJob(words));
    // Checked before the clock moves: the units are taken when the job starts, not when it ends.
    EXPECT_EQ(call(ada, "GET", "/v1/analytics/ai-usage")["data"]["fileAi"]["weekly"]["used"], 2);
    const auto refused = post(ada, textJob(words));
    ASSERT_EQ(refused->status, 429);
    EXPECT_EQ(json(refused)["message"], "RATE_LIMIT_EXCEEDED");
    EXPECT_EQ(json(refused)["data"]["needed"], 2);
    EXPECT_EQ(json(refused)["data"]["remaining"], 1);
    runToEnd(id);
    // A job ending in a code costs nothing.
    runToEnd(start(textJob("Too short.")));
    EXPECT_EQ(call(ada, "GET", "/v1/analytics/ai-usage")["data"]["fileAi"]["weekly"]["used"], 2);
}

TEST_F(CardAiFileRoutesTest, InjectedJobsEndAsTheRuleSays) {
    for (const char *code : {"NO_CARDS", "AI_BUSY", "FILE_UNREADABLE", "TOO_SLOW", "AI_FAILED", "PDF_TOO_MANY_PAGES",
                             "DOCUMENT_TOO_LONG", "MEDIA_UNREADABLE"}) {
        // kText would normally make cards, so the code in the result can only come from the rule,
        // which is set again before each job.
        server->services().faults.set({*parseFaultRule(std::string("POST /v1/card/ai/file job:") + code)});
        const auto end = runToEnd(start(textJob(kText)));
        EXPECT_EQ(end["result"]["data"]["code"], code);
        if (std::string(code) == "PDF_TOO_MANY_PAGES") {
            EXPECT_EQ(end["result"]["data"]["pages"], 120);
            EXPECT_EQ(end["result"]["data"]["maxPages"], 100);
        }
    }
    EXPECT_TRUE(cards().empty());
    server->services().faults.set({*parseFaultRule("POST /v1/card/ai/file job:lost")});
    const std::string lost = start(textJob(kText));
    // A lost job answers once and is unknown from the second poll on, with no time passing in
    // between.
    EXPECT_EQ(poll(lost)["status"], "running");
    poll(lost, nullptr, 404);
    server->services().faults.set({*parseFaultRule("POST /v1/card/ai/file job:stuck")});
    const std::string stuck = start(textJob(kText));
    // An hour on the service's clock, for a job whose single part would normally take one second.
    nowMs += 3'600'000;
    EXPECT_EQ(poll(stuck)["status"], "running");
}

TEST_F(CardAiFileRoutesTest, AJobCutOffByARestartReadsInterrupted) {
    const std::string id = start(textJob(kText));
    EXPECT_EQ(call(ada, "GET", "/v1/analytics/ai-usage")["data"]["fileAi"]["used"], 1);
    restart();
    // The job is still known after the restart, but moving the clock does not resume it: it reads
    // as done with a code, its unit is returned and no card is added.
    const auto end = runToEnd(id);
    EXPECT_EQ(end["status"], "done");
    EXPECT_EQ(end["result"]["data"]["code"], "JOB_INTERRUPTED");
    EXPECT_EQ(call(ada, "GET", "/v1/analytics/ai-usage")["data"]["fileAi"]["used"], 0);
    EXPECT_TRUE(cards().empty());
}

}  // namespace
}  // namespace qserver::test
