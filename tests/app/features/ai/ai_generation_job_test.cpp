// The AI card job's own rules: the request it builds, the texts of its
// failures, what counts as a limit, and following a job on a scripted server
// with a manual clock.
#include <gtest/gtest.h>

#include <QFile>

#include "features/ai/generation/ai_generation.h"
#include "l10n/app_localizations.h"
#include "services/database.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// The tests that call this are plain TESTs without a fixture, so the locale is set here before the
// texts are fetched.
const AppLocalizations &english() {
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
    return *AppLocalizations::current();
}

// Builds the exception a failed job would raise. The default message names no cause, so a specific
// text found in a test can only come from the code in `data`.
ApiException coded(Json data, std::optional<int> status = 500, QString message = QStringLiteral("Job failed")) {
    return ApiException(std::move(message), status, std::move(data));
}

TEST(AiGenerationTexts, EveryCodeHasItsMessage) {
    const AppLocalizations &l = english();
    struct Case {
        const char *code;
        QString text;
    } cases[] = {
        {"NO_CARDS", l.aiErrNoCards()},
        {"NO_CARDS_AT_LEVEL", l.aiErrNoCardsAtLevel()},
        {"ALL_IN_DECK", l.aiErrAllInDeck()},
        {"AI_BUSY", l.aiErrBusy()},
        {"AI_FILE_BUSY", l.aiErrBusy()},
        {"FILE_UNREADABLE", l.aiErrUnreadable()},
        {"TOO_SLOW", l.aiErrTooSlow()},
        {"AI_FAILED", l.aiErrFailed()},
        {"JOB_INTERRUPTED", l.aiErrInterrupted()},
        {"JOB_NOT_FOUND", l.aiErrJobLost()},
        {"NO_CONTENT", l.aiErrNoContent()},
        {"MEDIA_UNREADABLE", l.aiErrMedia()},
        {"TOO_MANY_PARTS", l.aiErrTooManyParts()},
    };
    for (const Case &c : cases) {
        const auto e = coded({{"code", c.code}});
        EXPECT_EQ(FlashcardGenerationUtils::localizedServerError(l, e), c.text) << c.code;
        // A code's text is the whole toast. Failures without a known code are wrapped in
        // l.fileError() instead, as the next test shows.
        EXPECT_EQ(FlashcardGenerationUtils::describeFailure(l, e), c.text) << c.code << ": used unchanged";
    }
    EXPECT_EQ(l.aiErrPdfPages(120, 100), "This PDF has 120 pages. Please use one with at most 100 pages.");

    // The numbers a code message needs: integers, fractions cut off; a
    // number no int holds counts as missing.
    struct Numbers {
        Json data;
        // nullopt where no text can be made: a number is missing or unusable, or the code is
        // unknown or absent.
        std::optional<QString> text;
    } numbers[] = {
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120}, {"maxPages", 100}}, l.aiErrPdfPages(120, 100)},
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120.9}, {"maxPages", 100}}, l.aiErrPdfPages(120, 100)},
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120}}, std::nullopt},
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 1e300}, {"maxPages", 100}}, std::nullopt},
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", std::nan("")}, {"maxPages", 100}}, std::nullopt},
        {{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", "120"}, {"maxPages", 100}}, std::nullopt},
        {{{"code", "DOCUMENT_TOO_LONG"}, {"maxWords", 30000}}, l.aiErrDocLong(30000)},
        {{{"code", "DOCUMENT_TOO_LONG"}, {"maxWords", 1e300}}, std::nullopt},
        {{{"code", "SOMETHING_NEW"}}, std::nullopt},
        {{{"pages", 3}}, std::nullopt},
    };
    // 120.9 is cut to 120, while the string "120" is not taken as a number at all. 1e300 and NaN
    // have to be turned away before any conversion, since casting them to int is undefined in C++.
    for (const Numbers &n : numbers)
        EXPECT_EQ(FlashcardGenerationUtils::localizedServerError(l, coded(n.data)), n.text) << n.data.dump();
    // Without its numbers the result's own message is the toast.
    EXPECT_EQ(FlashcardGenerationUtils::describeFailure(
                  l, coded({{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120}}, 500, QStringLiteral("Too big"))),
              l.fileError(QStringLiteral("Too big")));
    // The code is read from an ApiException's data only. The same word as another exception's text
    // gives nothing.
    EXPECT_FALSE(FlashcardGenerationUtils::localizedServerError(l, std::runtime_error("NO_CARDS")));
}

// Failures without a code are told apart by words in their text, and the result is always wrapped
// in l.fileError(). Several wordings share one message: "timed out" and "timeout" both end as the
// upload timeout.
TEST(AiGenerationTexts, FailureTextsByWhatTheyContain) {
    const AppLocalizations &l = english();
    struct Case {
        // A function that throws, not a stored exception, lets one table hold several exception
        // types. Catching by reference below keeps the real type, which copying into a
        // std::exception would lose.
        std::function<void()> raise;
        QString inside;
    } cases[] = {
        {[] { throw AiInputError("Audio file size exceeds 10MB limit"); }, l.aiAudioTooLarge()},
        {[] { throw AiInputError("Audio file is empty"); }, l.aiAudioEmpty()},
        {[] { throw AiInputError("Selected file does not exist: /tmp/x.pdf"); }, l.aiAudioNotFound()},
        {[] { throw ApiException(QStringLiteral("No internet connection")); }, l.aiNetworkError()},
        {[] { throw ApiException(QStringLiteral("Exception: network is down")); }, l.aiNetworkError()},
        {[] { throw ApiException(QStringLiteral("File upload timed out")); }, l.aiUploadTimeout()},
        {[] { throw ApiException(QStringLiteral("Request timed out")); }, l.aiUploadTimeout()},
        {[] { throw ApiException(QStringLiteral("gateway timeout")); }, l.aiUploadTimeout()},
        {[] { throw ApiException(QStringLiteral("Invalid response format")); }, l.apiInvalidResponse()},
        {[] { throw ApiException(QStringLiteral("File upload failed unexpectedly")); }, l.errorFileUploadUnexpected()},
        {[] { throw std::runtime_error("Exception: Something odd"); }, QStringLiteral("Something odd")},
    };
    for (const Case &c : cases) {
        try {
            c.raise();
        } catch (const std::exception &e) {
            // Text that matches nothing known is shown as it is, less a leading "Exception: ", so
            // the last row ends as "Something odd".
            EXPECT_EQ(FlashcardGenerationUtils::describeFailure(l, e), l.fileError(c.inside)) << e.what();
        }
    }
}

// Decides between the quota dialog and an ordinary error. Status 429 is enough by itself, and
// otherwise words such as quota, capacity or limit count, unless the failure has a code with its
// own message or comes from checking the input.
TEST(AiGenerationTexts, WhatCountsAsALimit) {
    struct Case {
        std::function<void()> raise;
        bool limit;
    } cases[] = {
        {[] { throw ApiException(QStringLiteral("RATE_LIMIT_EXCEEDED"), 429); }, true},
        {[] {
             // With status 429 even a code that has its own text does not help: this is still a
             // limit. The PDF row further down carries 422, and there the code decides.
             throw ApiException(QStringLiteral("anything"), 429, Json{{"code", "NO_CARDS"}});
         },
         true},
        {[] { throw ApiException(QStringLiteral("Daily quota reached"), 400); }, true},
        {[] { throw ApiException(QStringLiteral("Server at capacity")); }, true},
        {[] { throw ApiException(QStringLiteral("Too Many Requests")); }, true},
        {[] { throw ApiException(QStringLiteral("HTTP 403")); }, true},
        {[] { throw std::runtime_error("over the limit"); }, true},
        // A code with a message of its own wins over the words.
        {[] {
             // The text contains "limit", but it speaks of pages in a document, not of the user's
             // quota. Without the code rule the user would see the wrong dialog.
             throw ApiException(QStringLiteral("The PDF has 120 pages, over the limit of 100"), 422,
                                Json{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120}, {"maxPages", 100}});
         },
         false},
        {[] { throw AiInputError("Audio file size exceeds 10MB limit"); }, false},
        {[] { throw ApiException(QStringLiteral("No cards")); }, false},
    };
    for (const Case &c : cases) {
        try {
            c.raise();
        } catch (const std::exception &e) {
            // The 10MB row also says "limit". It does not count because an AiInputError is about
            // the chosen file, whatever its words.
            EXPECT_EQ(FlashcardGenerationUtils::isLimitError(e), c.limit) << e.what();
        }
    }
}

// Uses real files under the test's temporary folder, because buildAiUpload() looks at whether a
// file exists and how large it is before it accepts it.
class AiUploadTest : public AppTest {
protected:
    // Makes a file of exactly `size` bytes by resizing it, without writing any content, which is
    // enough for checks on size alone. The file is closed when `f` goes out of scope.
    QString file(const QString &name, qint64 size) {
        const QString path = tempRoot() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
        return path;
    }
    // Only the field names, in the order they were added, so that a test can compare the order
    // without spelling out the values.
    static QStringList names(const AiUpload &u) {
        QStringList out;
        for (const auto &[name, value] : u.fields) out << name;
        return out;
    }
};

TEST_F(AiUploadTest, FieldsInOrderAndTheFilePartsByContentType) {
    AiGenerationInput in;
    in.boxUgid = QStringLiteral("d1");
    in.boxTitle = QStringLiteral("Cells");
    in.boxTheme = QStringLiteral("biology");
    in.contentType = QStringLiteral("image");
    in.photos = {file("a.jpg", 10), file("b.png", 10)};
    AiUpload two = buildAiUpload(in);
    // The whole list is compared, so a new, missing or moved field fails here. Focus was left
    // unset in the input and must not turn up as an empty field.
    EXPECT_EQ(names(two), QStringList({"boxUgid", "boxTitle", "boxTheme", "fileType", "cardCount", "level", "async",
                                       "type", "cardLanguage"}))
        << "no focus field for general coverage";
    EXPECT_EQ(two.files, in.photos);
    EXPECT_FALSE(two.file) << "two photos go as parts \"files\"";
    // With one photo left the upload changes its shape: the path moves to the single `file` and
    // the list stays empty.
    in.photos.removeLast();
    const AiUpload one = buildAiUpload(in);
    EXPECT_EQ(one.file, in.photos.front());
    EXPECT_TRUE(one.files.isEmpty());

    in.contentType = QStringLiteral("text");
    in.textContent = QStringLiteral("Some text");
    // Both this file and the photo from above are still in the input when the content type says
    // text. The type alone decides what is sent, so neither may appear in the upload.
    in.uploadFile = file("chosen.pdf", 10);
    in.focus = QStringLiteral("key_terms");
    const AiUpload text = buildAiUpload(in);
    EXPECT_FALSE(text.file) << "text goes without the file chosen before";
    EXPECT_TRUE(text.files.isEmpty());
    EXPECT_EQ(text.fields.last(), qMakePair(QStringLiteral("textContent"), QStringLiteral("Some text")));
    EXPECT_TRUE(names(text).contains("focus"));
    // Index 4 is cardCount and index 6 is async, by the order checked above. Nothing here set a
    // card count, so 10 is the input's default.
    EXPECT_EQ(text.fields[4].second, "10");
    EXPECT_EQ(text.fields[6].second, "1");
}

// The size limit is inclusive: a file of exactly kAiAudioSizeLimit bytes passes and one byte more
// is refused. An empty file, a path with nothing behind it and no material at all are refused too,
// each with its own text.
TEST_F(AiUploadTest, TheMaterialIsCheckedBeforeAnythingIsSent) {
    AiGenerationInput in;
    in.contentType = QStringLiteral("audio");
    struct Case {
        std::optional<QString> upload;
        std::optional<QString> recording;
        const char *error;  // nullptr: accepted
    } cases[] = {
        {file("exact.mp3", kAiAudioSizeLimit), std::nullopt, nullptr},
        {file("over.mp3", kAiAudioSizeLimit + 1), std::nullopt, "Audio file size exceeds 10MB limit"},
        {file("empty.mp3", 0), std::nullopt, "Audio file is empty"},
        {std::nullopt, file("rec.aac", 100), nullptr},
        {std::nullopt, tempRoot() + "/gone.aac", "Selected file does not exist: "},
        {std::nullopt, std::nullopt, "No content provided"},
    };
    for (const Case &c : cases) {
        // Both paths are overwritten for each row, with nullopt where the row has none, so no row
        // inherits a file from the one before.
        in.uploadFile = c.upload;
        in.recordingPath = c.recording;
        try {
            const AiUpload u = buildAiUpload(in);
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            EXPECT_EQ(c.error, nullptr);
            // A picked file and a recording end up in the same `file` of the upload.
            EXPECT_EQ(u.file, c.upload ? c.upload : c.recording);
        } catch (const AiInputError &e) {
            // Has to be an ASSERT: the next line hands c.error to starts_with(), which must not be
            // given a null pointer.
            ASSERT_NE(c.error, nullptr) << e.what();
            // Only the beginning is compared, because the text for a missing file goes on after
            // the colon.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
            EXPECT_FALSE(FlashcardGenerationUtils::isLimitError(e));
        }
    }
}

// Following a job on a scripted server; the clock moves at once to each
// wait, and records it.
class AiJobResolveTest : public AppTest {
protected:
    // Points the API at the scripted server and signs in with a fixed token before a test polls.
    // The old base URL is kept so that TearDown can put it back for later tests in the same
    // process.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        clock.setAutoAdvance(true);
        // Called for each wait armed on the clock. The wait is recorded first, so onWait gets its
        // number counted from 1 over the whole test.
        clock.onArm([this](qint64 ms) {
            waits.push_back(ms);
            if (onWait) onWait(int(waits.size()));
        });
    }
    void TearDown() override {
        // The token is set through a static call and would otherwise stay for the next test.
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    // Wraps a job's state the way the service replies, under "data".
    static std::string status(const std::string &data) { return R"({"data":)" + data + "}"; }
    // Follows the job to its end and returns the outcome. A failed job comes out as an exception,
    // which the tests catch around this call. Progress reports are collected in `progress` in the
    // order they arrive.
    Json resolve(Json reply) {
        return await(FlashcardGenerationUtils::resolveJob(clock, std::move(reply),
                                                          [this](AiJobProgress p) { progress.push_back(p); }));
    }
    // Sent unencoded, the "?" would start a query.
    static Json accepted() { return Json{{"data", {{"job_id", "j?1"}}}}; }
    // The path as the fixture sees it, with the id decoded. It matches only if the client encoded
    // the "?" when it built the address.
    const std::string path = "/v1/card/ai/file/jobs/j?1";

    HttpFixture http;
    ManualClock clock;
    std::vector<qint64> waits;
    std::vector<AiJobProgress> progress;
    std::function<void(int)> onWait;
    QByteArray _savedBase;
};

TEST_F(AiJobResolveTest, PollsOneThenTwoSecondsApartUntilTheJobEnds) {
    // Four polls: a full report, one without a total, one whose count is the fraction 2.0, and the
    // end of the job with its result.
    http.reply("GET", path, 200, status(R"({"status":"running","parts_done":0,"parts_total":3})"));
    http.reply("GET", path, 200, status(R"({"status":"running","parts_done":1})"));
    http.reply("GET", path, 200, status(R"({"status":"running","parts_done":2.0,"parts_total":3})"));
    http.reply("GET", path, 200,
               status(R"({"status":"done","parts_done":3,"parts_total":3,)"
                      R"("result":{"status":200,"message":"Flashcards created successfully","data":{"n":2}}})"));
    const Json outcome = resolve(accepted());
    EXPECT_EQ(outcome["message"], "Flashcards created successfully");
    EXPECT_EQ(outcome["data"]["n"], 2);
    EXPECT_EQ(http.requestCount("GET", path), 4u) << "the job id is percent-encoded into the path";
    ASSERT_GE(waits.size(), 4u);
    // The first poll comes a second after the upload and later ones two seconds apart. Only the
    // first four waits are compared, as the list may be longer.
    EXPECT_EQ(std::vector<qint64>(waits.begin(), waits.begin() + 4), (std::vector<qint64>{1000, 2000, 2000, 2000}));
    // Of the four polls two report progress. The second has no parts_total, and the third sends
    // 2.0, which JSON parses as a floating-point number and not as an integer. The final poll
    // still reports {3, 3} although the job is over.
    EXPECT_EQ(progress, (std::vector<AiJobProgress>{{0, 3}, {3, 3}})) << "progress only with two integers";
    EXPECT_EQ(http.requests().back().header("Authorization"), "Bearer tok");
}

// Failures are counted in a row, not in total. The first half has 14 failed polls, but the good
// one in the middle splits them into two runs of seven, so the job still completes.
TEST_F(AiJobResolveTest, SevenFailedPollsAreToleratedTheEighthEndsTheJob) {
    const std::string done = status(R"({"status":"done","result":{"status":201,"message":"ok","data":{}}})");
    for (int i = 0; i < 7; ++i) http.reply("GET", path, 500, R"({"message":"busy"})");
    http.reply("GET", path, 200, status(R"({"status":"running"})"));
    for (int i = 0; i < 7; ++i) http.reply("GET", path, 503, R"({"message":"busy again"})");
    http.reply("GET", path, 200, done);
    EXPECT_EQ(resolve(accepted())["message"], "ok") << "a good poll starts the count again";

    // Also forgets the requests so far. The first half made 16, which would spoil the count of 8
    // at the end.
    http.clear();
    for (int i = 0; i < 8; ++i) http.reply("GET", path, 500, R"({"message":"still busy"})");
    // Must stay unused: a client that polled a ninth time would find a finished job here and not
    // fail.
    http.reply("GET", path, 200, done);
    try {
        resolve(accepted());
        FAIL() << "the eighth failure ends it";
    } catch (const ApiException &e) {
        // The last failed poll's own message and status reach the caller, not a general text about
        // giving up.
        EXPECT_EQ(e.message(), "still busy");
        EXPECT_EQ(e.status(), 500);
    }
    EXPECT_EQ(http.requestCount("GET", path), 8u);
}

// Three ways a job can end badly: the server no longer knows it, it runs past the time allowed, or
// it ends with a result that cannot be used.
TEST_F(AiJobResolveTest, ALostJobADeadlineAndBadResults) {
    // A 500 is tolerated and polled again, whereas the 404 after it ends the job at once, without
    // waiting for eight failures.
    http.reply("GET", path, 500, R"({"message":"busy"})");
    http.reply("GET", path, 404, R"({"message":"Job not found"})");
    try {
        resolve(accepted());
        FAIL();
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), 404);
        // The 404 is turned into a code of its own, which localizedServerError() then maps to the
        // text for a lost job.
        EXPECT_EQ(e.data(), Json({{"code", "JOB_NOT_FOUND"}}));
        EXPECT_EQ(e.message(), "Job not found");
    }

    // Still running 1,800 s after the upload.
    http.clear();
    http.reply("GET", path, 200, status(R"({"status":"running","parts_done":0,"parts_total":2})"));
    onWait = [this](int n) {
        if (n == 2) clock.jump(1800 * 1000);
    };
    // No progress callback is given although the reply reports parts, so following a job must work
    // without a listener.
    EXPECT_EQ(failureOf(FlashcardGenerationUtils::resolveJob(clock, accepted(), {})), "Request timed out");
    // Cleared so that the hook cannot act on the waits of the cases below.
    onWait = nullptr;

    struct Case {
        std::string body;
        std::string failure;
        // nullopt when the failure carries no HTTP status, as with a result that is missing or is
        // not an object.
        std::optional<int> status;
        std::optional<Json> data;
    } cases[] = {
        {status(R"({"status":"done"})"), "Invalid response format", std::nullopt, std::nullopt},
        {status(R"({"status":"done","result":[1]})"), "Invalid response format", std::nullopt, std::nullopt},
        {status(R"({"status":"failed","result":{"status":500,"message":"The PDF is long","data":{"code":)"
                R"("PDF_TOO_MANY_PAGES","pages":120,"maxPages":100}}})"),
         "The PDF is long", 500, Json{{"code", "PDF_TOO_MANY_PAGES"}, {"pages", 120}, {"maxPages", 100}}},
        {status(R"({"status":"done","result":{"status":"200","data":"x"}})"), "", std::nullopt, std::nullopt},
    };
    // Each of these must throw, even where the job says "done". A failed job hands on the status,
    // message and data of its inner result. In the last row the status is the string "200", not a
    // number, so it does not count as success: the exception has an empty message, no status, and
    // no data, since "x" is not an object.
    for (const Case &c : cases) {
        http.clear();
        http.reply("GET", path, 200, c.body);
        try {
            resolve(accepted());
            ADD_FAILURE() << c.body;
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message().toStdString(), c.failure) << c.body;
            EXPECT_EQ(e.status(), c.status) << c.body;
            EXPECT_EQ(e.data(), c.data) << c.body;
        }
    }
}

// Only a string under data.job_id starts the polling. A reply without data, with a number as the
// id or with data that is not an object is returned unchanged.
TEST_F(AiJobResolveTest, AReplyWithoutAJobIdIsTheOutcome) {
    for (const Json &reply :
         {Json{{"message", "Flashcards created successfully"}}, Json{{"data", {{"job_id", 7}}}}, Json{{"data", "x"}}})
        EXPECT_EQ(resolve(reply), reply);
    // No request and no wait: such a reply costs neither network nor time.
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_TRUE(waits.empty());
}

}  // namespace
}  // namespace quillory::test
