#include "features/cards/card_ai_answer.h"

#include <gtest/gtest.h>

#include "support/app_test.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

TEST(CardAiAnswerTest, ReadsTheUsablePartOfAReply) {
    struct Case {
        const char *data;  // JSON text
        std::optional<QString> back;
        std::optional<QString> front;
    };
    const std::vector<Case> cases = {
        {"null", std::nullopt, std::nullopt},
        {R"("  Paris ")", QStringLiteral("  Paris "), std::nullopt},
        {R"("   ")", std::nullopt, std::nullopt},
        {"42", QStringLiteral("42"), std::nullopt},
        {R"({"back":" B ","front":" F "})", QStringLiteral(" B "), QStringLiteral(" F ")},
        {R"({"back":"B","front":"  "})", QStringLiteral("B"), std::nullopt},
        {R"({"back":"B","front":7})", QStringLiteral("B"), std::nullopt},
        {R"({"back":"  ","front":"F"})", std::nullopt, std::nullopt},
        {R"({"back":3})", std::nullopt, std::nullopt},
        {R"({"front":"F"})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto answer = CardAiAnswer::from(Json::parse(c.data));
        ASSERT_EQ(answer.has_value(), c.back.has_value()) << c.data;
        if (!answer) continue;
        EXPECT_EQ(answer->back, *c.back) << c.data;
        EXPECT_EQ(answer->front, c.front) << c.data;
    }
}

}  // namespace
}  // namespace quillory::test
