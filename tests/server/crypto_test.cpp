/*
 * Pins the encoding and signing that sessions rest on: base64url in its strict form, HMAC-SHA256
 * against a published vector, and the checks on HS256 tokens. The token test builds on the encoder
 * to forge its bad tokens, so a fault in the first test can surface in the last as well.
 */
#include "crypto.h"

#include <gtest/gtest.h>

#include "jwt.h"

using namespace qserver;

// The last pair tells the alphabets apart: its bits split into 62, 63 and 60, which is "-_8" here
// and "+/8" in plain base64. A lone character carries six bits, less than one byte, and is
// refused.
TEST(Base64Url, RoundTripsAndRefusesOtherAlphabets) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}};
    for (const auto &c : cases) {
        EXPECT_EQ(crypto::base64UrlEncode(c.bytes), c.text);
        EXPECT_EQ(crypto::base64UrlDecode(c.text), c.bytes);
    }
    // Padding is not part of the form: a token with '=' added is another text.
    EXPECT_FALSE(crypto::base64UrlDecode("Zg=="));
    EXPECT_FALSE(crypto::base64UrlDecode("Zm9v="));
    EXPECT_FALSE(crypto::base64UrlDecode("+/8"));
    EXPECT_FALSE(crypto::base64UrlDecode("Z"));
    // Non-zero leftover bits ("Zh" also reads as "f") are refused.
    EXPECT_FALSE(crypto::base64UrlDecode("Zh"));
}

TEST(Hmac, MatchesAKnownVector) {
    // RFC 4231 test case 2.
    EXPECT_EQ(crypto::toHex(crypto::hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Jwt, VerifiesOnlyIntactCurrentHs256Tokens) {
    const std::string key = "k1";
    const std::string token = jwt::sign({{"ugid", "u"}, {"exp", 1000}}, key);
    // One second before exp the token still holds. In the table below it is refused at exactly
    // 1000, so exp is the first moment at which it is no longer valid.
    const auto ok = jwt::verify(token, key, 999);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok.claims)["ugid"], "u");

    const auto dot = token.find('.');
    const std::string payload = token.substr(dot + 1, token.rfind('.') - dot - 1);
    const std::string noneHeader = crypto::base64UrlEncode(R"({"alg":"none"})");
    const std::string otherPayload = crypto::base64UrlEncode(R"({"ugid":"admin","exp":1000})");
    // Apart from the expired case, the clock stands at 1, so expiry cannot be the cause of a
    // refusal. The swapped payload keeps the old signature. The token without exp is correctly
    // signed and still malformed: a session without an end is not accepted.
    const struct {
        const char *what;
        std::string token;
        std::string key;
        std::int64_t now;
        jwt::Failure failure;
    } cases[] = {
        {"expired", token, key, 1000, jwt::Failure::Expired},
        {"other key", token, "k2", 1, jwt::Failure::BadSignature},
        {"payload swapped", token.substr(0, dot + 1) + otherPayload + token.substr(token.rfind('.')), key, 1,
         jwt::Failure::BadSignature},
        {"alg none", noneHeader + "." + payload + ".", key, 1, jwt::Failure::Malformed},
        {"two parts", token.substr(0, token.rfind('.')), key, 1, jwt::Failure::Malformed},
        {"four parts", token + ".x", key, 1, jwt::Failure::Malformed},
        {"no exp", jwt::sign({{"ugid", "u"}}, key), key, 1, jwt::Failure::Malformed},
    };
    for (const auto &c : cases) {
        const auto result = jwt::verify(c.token, c.key, c.now);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.failure, c.failure) << c.what;
    }
}
