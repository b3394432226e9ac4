/*
 * Checks that a folder record survives loose server JSON, round trips through JSON and local rows,
 * and turns its colour text into a colour and back. Server maps are read leniently, with defaults
 * for bad values, while local rows are strict about the type of the count.
 */
#include <gtest/gtest.h>

#include "models/folder.model.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

TEST(FolderRecord, ReadsServerMapsLeniently) {
    const Folder f = Folder::fromJson(
        {{"folder_ugid", 42}, {"folder_name", "Lang"}, {"boxes_count", "7"}, {"time_created", "2026-05-28T20:26:40Z"}});
    EXPECT_EQ(f.folderUgid, "42");
    EXPECT_EQ(f.folderColor, "#6366f1");
    EXPECT_EQ(f.boxesCount, 7);
    EXPECT_EQ(f.timeCreated, QDateTime(QDate(2026, 5, 28), QTime(20, 26, 40), Qt::UTC));

    // Decimals and words give 0, while negative integer text passes through: nothing clamps "-2".
    const std::vector<std::pair<Json, qint64>> counts = {{"x", 0}, {7, 7}, {nullptr, 0}, {7.5, 0}, {"-2", -2}};
    for (const auto &[value, expected] : counts)
        EXPECT_EQ(Folder::fromJson({{"boxes_count", value}}).boxesCount, expected) << value.dump();
    EXPECT_FALSE(Folder::fromJson({{"time_created", "soon"}}).timeCreated.isValid());
    // A value that is not an object reads as an empty folder instead of throwing.
    EXPECT_EQ(Folder::fromJson(Json::array()).folderName, "");

    const Json out = f.toJson();
    EXPECT_EQ(out["folder_ugid"], "42");
    EXPECT_EQ(out["boxes_count"], 7);
    EXPECT_EQ(Folder::fromJson(out).timeCreated, f.timeCreated);
    // An unset time is written as null, not as an empty string.
    EXPECT_TRUE(Folder{}.toJson()["time_created"].is_null());

    // The colour comes first and the name second. Both are texts, so swapped arguments would
    // compile unnoticed.
    const Folder renamed = f.copyWith("#10b981", "Languages");
    EXPECT_EQ(renamed.folderName, "Languages");
    EXPECT_EQ(renamed.folderColor, "#10b981");
    EXPECT_EQ(renamed.folderUgid, "42");
    EXPECT_EQ(renamed.boxesCount, 7);
}

// A null count reads as 0, but text throws, even "3", which the server reading would accept. The
// round trip below also keeps the half second.
TEST(FolderRecord, LocalRowsNeedAnIntegerCount) {
    EXPECT_EQ(Folder::fromDb({{"folder_ugid", "f"}, {"boxes_count", QVariant()}}).boxesCount, 0);
    EXPECT_EQ(Folder::fromDb({{"boxes_count", qlonglong(3)}}).boxesCount, 3);
    EXPECT_THROW(Folder::fromDb({{"boxes_count", "3"}}), std::invalid_argument);
    const Folder f = Folder::fromJson({{"folder_ugid", "f"}, {"time_created", "2026-05-28T20:26:40.5Z"}});
    EXPECT_EQ(Folder::fromDb(f.toDb()).timeCreated, f.timeCreated);
}

// The hash is optional, and eight digits carry alpha first. Ten digits, or a sign that a number
// parser might accept as in "#+1b981", fall back to 0xFF6366F1.
TEST(FolderRecord, ColoursReadAndWritten) {
    const std::vector<std::pair<const char *, QRgb>> cases = {
        {"#10b981", 0xFF10B981}, {"#8010B981", 0x8010B981},   {"10b981", 0xFF10B981},  {"#zzzzzz", 0xFF6366F1},
        {"", 0xFF6366F1},        {"#10b9811234", 0xFF6366F1}, {"#+1b981", 0xFF6366F1},
    };
    for (const auto &[text, rgba] : cases) {
        Folder f;
        f.folderColor = text;
        EXPECT_EQ(f.color().rgba(), rgba) << text;
    }
    EXPECT_EQ(FolderColors::colorToHex(QColor::fromRgba(0xFF6366F1)), "#6366f1");
    // Writing drops the alpha and pads each channel to two digits, so 0x0A becomes "0a".
    EXPECT_EQ(FolderColors::colorToHex(QColor::fromRgba(0x80000A0B)), "#000a0b");
}

}  // namespace
}  // namespace quillory::test
