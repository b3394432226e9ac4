// The AI tutor's own rules: the suggestion block of a reply, card sides, card
// ids, the per-language texts, the messages; and both clients against the
// in-process stand-in (the bodies in their order, threads, quota, history).
#include <gtest/gtest.h>

#include <fstream>

#include "app/features/ai/ai_view_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/ai/tutor/ai_tutor_constants.h"
#include "features/ai/tutor/ai_tutor_service.h"
#include "features/ai/tutor/pdf_tutor_service.h"
#include "features/ai/tutor/suggestion_parser.h"
#include "services/api.service.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Covers the text rules first, as plain functions run over tables of input and expected output,
// and then both tutor clients against a running server. The client tests read results in two
// places: the returned value, and the server's request log, which shows what was really sent and
// in which order. AiTutorService keeps its thread from one question to the next, so the order of
// calls on one object matters. The server's quota comes from a fixture member that a derived
// fixture lowers.
TEST(AiTutorSuggestions, ABlockIsSplitOffItsReply) {
    // A block runs from its marker to the end marker or, without one, to the end of the text. Text
    // without a block comes back untouched, outer spaces included, while text with one is trimmed.
    // Only a number with a dot is stripped from a suggestion, with or without a space after it:
    // "12.Two" gives "Two", but "3) paren" and "- dash" stay whole. The markers are
    // case-sensitive.
    const struct {
        const char *text;
        const char *cleaned;
        QStringList suggestions;
    } cases[] = {
        {"Answer.\n---SUGGESTIONS---\n1. First\n2. Second\n\n---END---", "Answer.", {"First", "Second"}},
        {"Answer.\n---SUGGESTIONS---\n1. Open\n\n12.Two", "Answer.", {"Open", "Two"}},
        {"  no block here  ", "  no block here  ", {}},
        {"---SUGGESTIONS---\nOnly\n---END---", "", {"Only"}},
        {"A ---SUGGESTIONS---\n- dash\n3) paren\n4.x\n---END--- B", "A  B", {"- dash", "3) paren", "x"}},
        {"A\n---SUGGESTIONS---\none\n---END---\nB\n---SUGGESTIONS---\ntwo\n---END---", "A\n\nB", {"one"}},
        {"A ---suggestions--- x ---end---", "A ---suggestions--- x ---end---", {}},
        {"", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = SuggestionParser::parse(QString::fromUtf8(c.text));
        // Only the block itself is cut out, so the spaces on both sides of it remain, as in "A
        // B".
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.cleaned));
        // With two blocks both leave the text, but only the first gives suggestions, so "two" is
        // lost.
        EXPECT_EQ(parsed.suggestions, c.suggestions);
    }
}

TEST(AiTutorCards, SidesAndIdsAreReadAsTheServiceExpects) {
    // A JSON object gives its "text": missing or null counts as empty, and the number 5 becomes
    // "5". Anything that is not an object, an array included, is taken as plain text and returned
    // as it is, with its tags.
    const struct {
        const char *side;
        const char *text;
    } sides[] = {
        {R"({"text":"chien","images":["a.png"]})", "chien"},
        {R"({"images":[]})", ""},
        {R"({"text":null})", ""},
        {R"({"text":5})", "5"},
        {"plain <b>text</b>", "plain <b>text</b>"},
        {"[1, 2]", "[1, 2]"},
        {"", ""},
    };
    for (const auto &s : sides) EXPECT_EQ(AiTutorService::extractCardText(QString::fromUtf8(s.side)), s.text) << s.side;
    EXPECT_FALSE(AiTutorService::hasServerCardId(std::nullopt));
    EXPECT_FALSE(AiTutorService::hasServerCardId(QString()));
    // The "temp_" prefix marks an id the server does not know. The match is case-sensitive, so
    // "TEMP_12" counts as a server id.
    EXPECT_FALSE(AiTutorService::hasServerCardId(QStringLiteral("temp_12")));
    EXPECT_TRUE(AiTutorService::hasServerCardId(QStringLiteral("TEMP_12")));
    EXPECT_TRUE(AiTutorService::hasServerCardId(QStringLiteral("c1")));
}

TEST(AiTutorTexts, EachCodeHasItsTextsAndDirection) {
    using AiTutorConstants::getPlaceholder, AiTutorConstants::getSuggestions, AiTutorConstants::getTitle,
        AiTutorConstants::getWelcomeMessage;
    EXPECT_EQ(getTitle(QStringLiteral("fr")), QStringLiteral("Tuteur IA"));
    EXPECT_EQ(getPlaceholder(QStringLiteral("fa")), QStringLiteral("سوالت رو بنویس..."));
    // value(2) gives an empty string when the list is too short, so a missing text fails the check
    // instead of stopping the program.
    EXPECT_EQ(getSuggestions(QStringLiteral("es")).value(2), QStringLiteral("¿Por qué es importante?"));
    // Codes without texts of their own fall back to English. Codes are matched exactly, so "EN"
    // lands there too.
    for (const char *code : {"he", "ur", "pl", "", "EN"}) {
        EXPECT_EQ(getTitle(QLatin1String(code)), QStringLiteral("AI Tutor")) << code;
        EXPECT_EQ(getWelcomeMessage(QLatin1String(code)), QStringLiteral("Ask me anything about this card!"));
    }
    // Direction is decided apart from the texts: "he" and "ur" run right to left although their
    // texts are the English ones.
    for (const char *code : {"fa", "ar", "he", "ur"}) EXPECT_TRUE(AiTutorConstants::isRtl(QLatin1String(code))) << code;
    for (const char *code : {"en", "pl", "AR", ""}) EXPECT_FALSE(AiTutorConstants::isRtl(QLatin1String(code))) << code;
}

TEST(AiTutorMessages, AMessageIsStampedAndWritten) {
    // The 250 ms part makes the fraction visible in the timestamp, and the same instant in
    // milliseconds becomes the id.
    ManualClock clock(QDateTime(QDate(2026, 12, 19), QTime(9, 5, 7, 250)).toMSecsSinceEpoch());
    const AiTutorMessage q = AiTutorMessage::user(clock, QStringLiteral("Why?"));
    EXPECT_EQ(q.id, QString::number(clock.nowMs()));
    const auto json = q.toJson();
    // Comparing the dumped text also fixes the order of the members, and shows that an unknown
    // token count is written as null and not left out.
    EXPECT_EQ(QString::fromStdString(json.dump()),
              QStringLiteral(R"({"id":"%1","role":"user","content":"Why?","timestamp":"2026-12-19T09:05:07.250",)"
                             R"("tokensUsed":null})")
                  .arg(q.id));
    EXPECT_EQ(AiTutorMessage::assistant(clock, QStringLiteral("A"), 7).toJson()["tokensUsed"], 7);
}

// The client against the stand-in: its request log read with the members in
// the order sent.
class AiTutorServiceTest : public AiViewServerTest {
protected:
    void adjust(qserver::ServerOptions &o) override {
        // The base's options come first, so that only the AI limits are replaced.
        AiViewServerTest::adjust(o);
        o.ai = {daily, 100, 1000};
    }
    void SetUp() override {
        AiViewServerTest::SetUp();
        useSessionOf("ada@example.com");
    }
    // Read in adjust() during set-up, so a derived fixture has to change it in its constructor: in
    // a test body it would be too late.
    std::int64_t daily = 50;
};

class AiTutorQuotaTest : public AiTutorServiceTest {
protected:
    // One question uses up the day, so the quota can be reached without a fault rule.
    AiTutorQuotaTest() { daily = 1; }
};

TEST_F(AiTutorServiceTest, QuestionsGoInOrderOnTheirThread) {
    AiTutorService service(_env.context().api());
    AiTutorService::Question q{QStringLiteral("Why?"),   QStringLiteral("chien"), QStringLiteral("dog"),
                               QStringLiteral("french"), QStringLiteral("fr"),    QStringLiteral("temp_1")};
    // No thread yet: the question makes one.
    const AiTutorResult first = await(service.sendMessage(q));
    // The one call did two things: it created the thread, then asked on it. The service keeps the
    // thread's id for later questions.
    ASSERT_TRUE(first.reply) << first.error.value_or(QString()).toStdString();
    EXPECT_TRUE(first.tokensUsed.has_value());
    ASSERT_TRUE(service.threadId());
    q.cardUgid = QStringLiteral("c1");
    // "question 2" is the server's count for the thread, so both questions landed on the same one.
    EXPECT_TRUE(await(service.sendMessage(q)).reply->contains(QStringLiteral("question 2")));
    const auto bodies = bodiesOf("/v1/aitutor/chat");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_FALSE(bodies[0].contains("cardUgid")) << "an offline card's id is not sent";
    // The log is read in sending order. The card id comes last, because it is added only for cards
    // the server knows.
    EXPECT_EQ(keysOf(bodies[1]), (std::vector<std::string>{"message", "cardFront", "cardBack", "boxTheme", "threadId",
                                                           "locale", "cardUgid"}));
    EXPECT_EQ(bodies[1]["threadId"], service.threadId()->toStdString());
    // Two questions and a single thread request: the second one reused the id.
    EXPECT_EQ(bodiesOf("/v1/aitutor/thread").size(), 1u);
}

TEST_F(AiTutorServiceTest, FailuresComeBackAsResults) {
    AiTutorService service(_env.context().api());
    const AiTutorService::Question q{QStringLiteral("Q"), {}, {}, QStringLiteral("general"), QStringLiteral("en"), {}};
    fail("POST /v1/aitutor/thread 500");
    EXPECT_EQ(await(service.createThread()), std::nullopt);
    // The failed createThread() left no thread, so sendMessage() tries once more, fails again and
    // reports that without reaching the chat.
    const AiTutorResult noThread = await(service.sendMessage(q));
    EXPECT_EQ(noThread.error, QStringLiteral("Failed to create thread"));
    EXPECT_FALSE(noThread.isRateLimited);
    fail("");

    fail("POST /v1/aitutor/chat 429");
    const AiTutorResult limited = await(service.sendMessage(q));
    EXPECT_TRUE(limited.isRateLimited);
    EXPECT_FALSE(limited.reply);
    fail("POST /v1/aitutor/chat badjson");
    // The request itself succeeds here and only its body cannot be read, which gives an error text
    // of its own.
    EXPECT_EQ(await(service.sendMessage(q)).error, QStringLiteral("Invalid response format"));
    fail("");
}

TEST_F(AiTutorQuotaTest, AUsedUpDayIsARateLimitWithItsData) {
    AiTutorService service(_env.context().api());
    const AiTutorService::Question q{QStringLiteral("Q"), {}, {}, QStringLiteral("general"), QStringLiteral("en"), {}};
    ASSERT_TRUE(await(service.sendMessage(q)).reply);
    const AiTutorResult limited = await(service.sendMessage(q));
    EXPECT_TRUE(limited.isRateLimited);
    EXPECT_EQ(limited.error, QStringLiteral("RATE_LIMIT_EXCEEDED"));
    // The details exist only for a limit that the server described, so the optional is checked
    // before it is read.
    ASSERT_TRUE(limited.limitData);
    EXPECT_EQ((*limited.limitData)["period"], "day");
}

TEST_F(AiTutorServiceTest, APdfsConversationIsReadAndCleared) {
    // The id "f/1" contains a slash on purpose: sent unencoded, it would split into two path
    // segments.
    PdfTutorService service(_env.context().api());
    EXPECT_TRUE(await(service.fetchHistory(QStringLiteral("f/1"))).isEmpty());
    const AiTutorResult reply = await(service.sendPdfMessage(
        {QStringLiteral("f/1"), 2, QStringLiteral("JVBERi0="), QStringLiteral("Sum?"), QStringLiteral("en")}));
    ASSERT_TRUE(reply.reply);
    const auto rows = await(service.fetchHistory(QStringLiteral("f/1")));
    // One exchange is stored as two rows, the question with its page and the answer under the role
    // "model".
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].role, QStringLiteral("user"));
    EXPECT_EQ(rows[0].pageNumber, 2);
    EXPECT_EQ(rows[1].role, QStringLiteral("model"));
    EXPECT_TRUE(await(service.clearHistory(QStringLiteral("f/1"))));
    EXPECT_TRUE(await(service.fetchHistory(QStringLiteral("f/1"))).isEmpty());
    const auto log = requestsSince(0);
    EXPECT_TRUE(log.contains(QStringLiteral("GET /v1/aitutor/pdf-chat/f/1"))) << "one segment, decoded by the service";
    // The parsed log shows the path already decoded, so the raw lines are searched for the encoded
    // form.
    std::ifstream in(requestLogPath());
    bool encoded = false;
    for (std::string line; std::getline(in, line);) encoded |= line.find("pdf-chat/f%2F1") != std::string::npos;
    EXPECT_TRUE(encoded) << "the file id is sent percent-encoded";

    // Rows of other shapes: kept as far as they go.
    const auto odd = PdfTutorService::rowsOf(Json::parse(
        R"({"data":{"messages":[{"page_number":"3"},7,{"role":null,"content":"x","page_number":2.5},{"role":"model"}]}})"));
    // Of the four entries the bare 7 is dropped because it is not an object. The other three are
    // kept with defaults: a missing role becomes "user", a missing content an empty string, and a
    // page given as "3" or 2.5 is no page at all.
    ASSERT_EQ(odd.size(), 3);
    EXPECT_EQ(odd[0].role, QStringLiteral("user"));
    EXPECT_FALSE(odd[0].pageNumber);
    EXPECT_FALSE(odd[1].pageNumber);
    EXPECT_EQ(odd[2].content, QString());
    // "messages" is an object here and not a list, which gives no rows and no error.
    EXPECT_TRUE(PdfTutorService::rowsOf(Json::parse(R"({"data":{"messages":{}}})")).isEmpty());
}

}  // namespace
}  // namespace quillory::test
