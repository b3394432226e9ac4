#include "services/server_error_localizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory {
namespace {

ApiException limit(Json data) {
    return ApiException(QStringLiteral("RATE_LIMIT_EXCEEDED"), 429, std::move(data));
}

TEST(ServerErrorLocalizer, ServerMessagesBecomeSentences) {
    const std::pair<const char *, const char *> cases[] = {
        {"\"Lecture.mp3\" exceeds the 60 minute upload limit", "\"Lecture.mp3\" is longer than the 60-minute limit."},
        {"\"big.pdf\" exceeds the 50 MB file size limit", "\"big.pdf\" is larger than the 50 MB limit."},
        {"\"a.pdf\" has 412 pages. Maximum allowed is 300", "\"a.pdf\" has 412 pages \u2014 the maximum is 300."},
        {"\"t.txt\" is too long (15,000 words). Maximum is 10,000",
         "\"t.txt\" is too long (15,000 words) \u2014 the maximum is 10,000 words."},
        {"\"12.mp4\" has an unsupported file type", "\"12.mp4\" has an unsupported file type."},
        {"  Exception: Storage quota exceeded (2 GB)", "Your cloud storage is full."},
        {"Note is currently processing", "This note is still processing \u2014 please try again in a moment."},
        {"No valid files found in request", "No valid files were found."},
        {"Request timed out", "Request timed out"},
        {"No internet connection", "No internet connection"},
        {"Exception: Something odd", "Something odd"},
        {"exceeds the 60 minute upload limit", "exceeds the 60 minute upload limit"},  // no quoted name
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(localizeServerError(std::runtime_error(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(localizeServerError(ApiException(QStringLiteral("Storage quota exceeded"), 413)),
              "Your cloud storage is full.");
}

TEST(ServerErrorLocalizer, LimitRulesUseTheQuotaData) {
    struct Case {
        Json data;
        int filesSent;
        const char *expected;
    } cases[] = {
        {{{"needed", 3}, {"remaining", 1}}, 1, "This file is long, so it counts as 3. You have 1 left."},
        {{{"needed", 3}, {"remaining", 1}}, 2, "These files are long, so they count as 3. You have 1 left."},
        {{{"remaining", 2}}, 5, "That's more files than your limit allows right now. You can add 2 more."},
        {{{"remaining", 2}}, 2, "You've reached your limit for cards and notes from files. Please try again later."},
        {{{"limit", 10}, {"used", 8}, {"needed", 4}}, 1, "This file is long, so it counts as 4. You have 2 left."},
        {{{"needed", 2}, {"remaining", 5}},
         6,
         "That's more files than your limit allows right now. You can add 5 more."},
        {{{"needed", 2}, {"remaining", 5}},
         1,
         "You've reached your limit for cards and notes from files. Please try again later."},
        {{{"needed", 3.0}, {"remaining", 1}},
         1,  // not an integer: no shortfall
         "You've reached your limit for cards and notes from files. Please try again later."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.dump() + " files " + std::to_string(c.filesSent));
        EXPECT_EQ(localizeServerError(limit(c.data), c.filesSent), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(longFileShortfall(limit({{"limit", 10}, {"used", 8}, {"needed", 4}})), std::make_pair(2, 4));
    EXPECT_FALSE(longFileShortfall(limit({{"needed", 2}, {"remaining", 5}})).has_value());
    EXPECT_FALSE(longFileShortfall(ApiException(QStringLiteral("x"), 400, Json{{"needed", 3}})).has_value());
    // A plain error naming the limit has no data to read.
    EXPECT_EQ(localizeServerError(std::runtime_error("RATE_LIMIT_EXCEEDED"), 3),
              "You've reached your limit for cards and notes from files. Please try again later.");
}

}  // namespace
}  // namespace quillory
