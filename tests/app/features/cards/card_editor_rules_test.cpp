// The card editor's sizes, bodies and failure readings.
#include <gtest/gtest.h>

#include "features/cards/add_edit_cards_rules.h"
#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using namespace card_editor;

std::exception_ptr api(const char *message, std::optional<int> status = std::nullopt,
                       std::optional<Json> data = std::nullopt) {
    return std::make_exception_ptr(ApiException(QString::fromUtf8(message), status, std::move(data)));
}
std::exception_ptr plain(const char *message) {
    return std::make_exception_ptr(std::runtime_error(message));
}

TEST(CardEditorRulesTest, CompactWhenShortOrTheKeyboardIsUp) {
    struct Case {
        int h;
        bool keyboard;
        bool compact;
        int total, active, other;
        bool scrolls;
    };
    const std::vector<Case> cases = {
        {399, true, true, 399, 353, 46, false},  {399, false, false, 399, 199, 200, false},
        {299, false, true, 299, 253, 46, false}, {400, true, false, 400, 200, 200, false},
        {120, false, true, 150, 104, 46, true},  {800, false, false, 800, 400, 400, false},
    };
    for (const Case &c : cases) {
        const Halves h = halves(c.h, c.keyboard);
        EXPECT_EQ(h.compact, c.compact) << c.h << " " << c.keyboard;
        EXPECT_EQ(h.total, c.total) << c.h;
        EXPECT_EQ(h.activeHeight, c.active) << c.h;
        EXPECT_EQ(h.otherHeight, c.other) << c.h;
        EXPECT_EQ(h.scrolls, c.scrolls) << c.h;
    }
}

TEST(CardEditorRulesTest, HalfSizesAndThePictureColumn) {
    EXPECT_EQ(halfPadding(148), 8);
    EXPECT_EQ(halfPadding(400), 20);
    EXPECT_EQ(halfPadding(190), 15);
    // A 148-high half with one picture: 130 of content, 96 below the header.
    EXPECT_TRUE(imageColumnShown(148 - 16 - 2, 1, 500));
    EXPECT_FALSE(imageColumnShown(100, 1, 500));  // 66 < 80: the counter instead
    EXPECT_FALSE(imageColumnShown(300, 0, 500));
    EXPECT_EQ(imageTile(500), 72);
    EXPECT_EQ(imageTile(200), 35);  // (76 - 6) / 2
    EXPECT_EQ(imageColumnHeight(1, 500), 0);
    EXPECT_EQ(imageColumnHeight(3, 500), 2 * 72 + 6);
    EXPECT_EQ(imageColumnHeight(4, 500), 2 * 72 + 6);
}

TEST(CardEditorRulesTest, PapercraftPictureStrip) {
    struct Case {
        int h;
        bool pictures, keyboard;
        int gap, header, strip;
        bool shown;
    };
    const std::vector<Case> cases = {
        {150, true, false, 4, 36, 31, false},  {163, true, false, 4, 36, 44, true},
        {130, true, false, 2, 30, 21, false},  {300, true, false, 14, 36, 100, true},
        {300, true, true, 14, 36, 100, true},  {240, true, true, 14, 36, 68, true},
        {300, false, false, 14, 36, 0, false},
    };
    for (const Case &c : cases) {
        const PaperLayout l = paperLayout(c.h, c.pictures, c.keyboard);
        EXPECT_EQ(l.gap, c.gap) << c.h;
        EXPECT_EQ(l.header, c.header) << c.h;
        EXPECT_EQ(l.strip, c.strip) << c.h;
        EXPECT_EQ(l.stripShown, c.shown) << c.h;
    }
}

TEST(CardEditorRulesTest, RemovalPreviewsAreCutAfterFifty) {
    const QString fifty(50, QLatin1Char('a'));
    EXPECT_EQ(previewText(fifty), fifty);
    EXPECT_EQ(previewText(fifty + "b"), fifty + "...");
}

TEST(CardEditorRulesTest, AnswerFailures) {
    struct Case {
        std::exception_ptr error;
        AnswerFailure expected;
        const char *what;
    };
    const std::vector<Case> cases = {
        {api("RATE_LIMIT_EXCEEDED", 429), AnswerFailure::Quota, "429 with a limit"},
        {api("Forbidden", 403), AnswerFailure::Quota, "403"},
        {api("Daily Quota used"), AnswerFailure::Quota, "quota"},
        {plain("server at capacity"), AnswerFailure::Quota, "capacity, not an ApiException"},
        {api("Request timed out"), AnswerFailure::Timeout, "timed out"},
        {api("Gateway TIMEOUT", 504), AnswerFailure::Timeout, "timeout in any case"},
        {api("network unreachable"), AnswerFailure::Network, "network"},
        {api("Unauthorized", 401), AnswerFailure::Auth, "401"},
        {api("Slow down", 429), AnswerFailure::TooManyRequests, "429"},
        {api("Boom", 500), AnswerFailure::Server, "500"},
        {api("No internet connection"), AnswerFailure::Generic, "offline"},
        {plain("whatever"), AnswerFailure::Generic, "other"},
    };
    for (const Case &c : cases) EXPECT_EQ(answerFailure(c.error), c.expected) << c.what;
}

TEST(CardEditorRulesTest, PictureFailuresAndNoAnswer) {
    struct Case {
        std::exception_ptr error;
        PictureFailure picture;
        bool noAnswer;
        const char *what;
    };
    const std::vector<Case> cases = {
        {api("slow", 504, Json{{"code", "IMAGE_TOO_SLOW"}}), PictureFailure::TooSlow, false, "code"},
        {api("Request timed out"), PictureFailure::TooSlow, true, "time-out"},
        {api("No internet connection"), PictureFailure::NoInternet, true, "offline"},
        {api("Boom", 500), PictureFailure::Failed, false, "server"},
        {plain("Request timed out"), PictureFailure::Failed, false, "not an ApiException"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pictureFailure(c.error), c.picture) << c.what;
        EXPECT_EQ(noAnswer(c.error), c.noAnswer) << c.what;
    }
}

TEST(CardEditorRulesTest, GeneratedPictureReplies) {
    using O = GeneratedPicture::Outcome;
    struct Case {
        const char *reply;
        O outcome;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {R"({"data":{"imageUrl":"data:image/png;base64,aGVsbG8="}})", O::Picture, "hello"},
        {R"({"data":"aGVsbG8="})", O::Picture, "hello"},
        {R"({"data":{"other":1}})", O::NoPicture, {}},
        {R"({"data":{"imageUrl":null}})", O::NoPicture, {}},
        {R"({"data":""})", O::NoPicture, {}},
        {R"({"data":null})", O::NoData, {}},
        {R"({"message":"ok"})", O::NoData, {}},
        {R"({"data":"https://example.invalid/x.png"})", O::Undecodable, {}},
    };
    for (const Case &c : cases) {
        const GeneratedPicture p = generatedPicture(Json::parse(c.reply));
        EXPECT_EQ(p.outcome, c.outcome) << c.reply;
        EXPECT_EQ(p.bytes, c.bytes) << c.reply;
    }
    EXPECT_THROW(generatedPicture(Json::parse(R"({"data":{"imageUrl":5}})")), std::runtime_error);
}

TEST(CardEditorRulesTest, BodiesKeepTheirKeysInOrder) {
    AnswerRequest r{"en", "geo", " q ", "normal", "d1", QStringLiteral("temp_1"), {}, {QStringLiteral("b1")}};
    EXPECT_EQ(answerBody(r).dump(),
              R"({"locale":"en","theme":"geo","question":" q ","mode":"normal","boxUgid":"d1","frontImages":[],)"
              R"("backImages":["b1"]})");
    r.cardUgid = QStringLiteral("c9");
    EXPECT_EQ(answerBody(r)["cardUgid"], "c9");
    r.backImages.clear();
    EXPECT_EQ(answerBody(r).dump(), R"({"locale":"en","theme":"geo","question":" q ","mode":"normal"})");
    EXPECT_EQ(saveBody("T", "B", "d1", std::nullopt).dump(),
              R"({"cardTop":"T","cardBottom":"B","boxUgid":"d1","cardUgid":""})");
    EXPECT_EQ(newCardId(Json::parse(R"({"data":{"cardUgid":"x"}})"), 5), "x");
    EXPECT_EQ(newCardId(Json::parse(R"({"data":{"card_ugid":"y","cardUgid":"x"}})"), 5), "y");
    EXPECT_EQ(newCardId(Json::parse(R"({"data":{}})"), 1700000000123), "temp_1700000000123");
    EXPECT_EQ(newCardId(Json::parse(R"({"message":"ok"})"), 7), "temp_7");
}

}  // namespace
}  // namespace quillory::test
