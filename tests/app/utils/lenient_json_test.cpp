/*
 * Pins down how loosely typed JSON is read: looking up members, turning values into text, and
 * parsing or rounding numbers. Input that does not fit gives a null pointer or an empty optional,
 * and numbers too large for 64 bits are clamped to the nearest limit.
 */
#include "utils/lenient_json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillory;
using lenient_json::Json;

namespace {

TEST(LenientJson, MemberOnlyOfAnObject) {
    const Json object = {{"a", 1}, {"n", nullptr}};
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(lenient_json::member(object, "a"), nullptr);
    EXPECT_EQ(*lenient_json::member(object, "a"), 1);
    ASSERT_NE(lenient_json::member(object, "n"), nullptr);  // a null member is there
    EXPECT_EQ(lenient_json::member(object, "b"), nullptr);
    for (const Json &other : {Json::array({"a"}), Json("a"), Json(nullptr), Json(3)})
        EXPECT_EQ(lenient_json::member(other, "a"), nullptr) << other.dump();
}

TEST(LenientJson, TextOfEachKind) {
    const struct {
        Json value;
        QString text;
    } cases[] = {
        {Json("plain"), QStringLiteral("plain")},
        {Json(""), QString()},
        {Json(12), QStringLiteral("12")},
        {Json(true), QStringLiteral("true")},
        {Json(nullptr), QStringLiteral("null")},
        {Json::array({1, "a"}), QStringLiteral("[1,\"a\"]")},
        {Json::array({std::string("\xff")}), QStringLiteral("[\"\uFFFD\"]")},  // replaced, not thrown
    };
    // The failure message needs the replacing handler too: by default dump throws on the row
    // holding the invalid byte \\xff.
    for (const auto &c : cases)
        EXPECT_EQ(lenient_json::text(c.value), c.text) << c.value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(LenientJson, IntegerFromText) {
    // The limit is exact: the largest qint64 parses, and one more is refused instead of wrapping.
    // Spaces around the number and a leading plus are accepted; fractions, exponents and hex are
    // not.
    const struct {
        const char *text;
        std::optional<qint64> number;
    } cases[] = {
        {"12", 12},
        {" -3 ", -3},
        {"+7", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {"ten", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(lenient_json::integerFromText(QLatin1String(c.text)), c.number) << c.text;
}

TEST(LenientJson, NumberFromText) {
    // Exponents are accepted here, unlike for integers. Whatever would not give a finite number is
    // refused, so 1e999 is empty and not infinity, and a comma is no decimal point.
    const struct {
        const char *text;
        std::optional<double> number;
    } cases[] = {
        {"12", 12.0},
        {" -3.5 ", -3.5},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"+2", 2.0},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x10", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"ten", std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(lenient_json::numberFromText(QLatin1String(c.text)), c.number) << c.text;
}

TEST(LenientJson, RoundingAndClampingStayInsideInt64) {
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    // Halves round away from zero, so -2.5 gives -3. The value 1e19 lies above the qint64 maximum
    // of about 9.22e18, where a plain cast would be undefined.
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-0.4, 0}, {1e19, top}, {-1e19, bottom}};
    for (const auto &c : cases) EXPECT_EQ(lenient_json::roundToInt64(c.value), c.rounded) << c.value;
    EXPECT_EQ(lenient_json::clampedUnsigned(42), 42);
    // The largest value that still fits passes unchanged; the next line goes beyond it and gets
    // the same result by clamping.
    EXPECT_EQ(lenient_json::clampedUnsigned(std::uint64_t(top)), top);
    EXPECT_EQ(lenient_json::clampedUnsigned(std::numeric_limits<std::uint64_t>::max()), top);
}

}  // namespace
