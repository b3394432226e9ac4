/*
 * Pins how cloud file, storage quota and folder records are read from server JSON, copied, stored
 * as local rows and turned into display values. Most tests walk a table of inputs and expected
 * readings, with the input streamed into the failure message. Malformed input is expected to give
 * a default value, not an error.
 */
#include <gtest/gtest.h>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"

namespace quillory {
namespace {

using Json = nlohmann::ordered_json;

// The unit is chosen from the raw byte count before rounding, so 1048575 is still in KB and prints
// as "1024 KB", while one byte more gives "1.0 MB". The two formatters part at the ends: a file of
// 0 bytes has an empty text where the quota says "0 B", and file sizes stay in MB where the quota
// moves on to GB at 1073741824.
TEST(CloudRecordsTest, SizeAndQuotaTextsStepAtTheirBounds) {
    const struct {
        qint64 bytes;
        const char *file;
        const char *quota;
    } cases[] = {
        {0, "", "0 B"},
        {1023, "1023 B", "1023 B"},
        {1024, "1 KB", "1 KB"},
        {1048575, "1024 KB", "1024 KB"},
        {1048576, "1.0 MB", "1.0 MB"},
        {1073741823, "1024.0 MB", "1024.0 MB"},
        {1073741824, "1024.0 MB", "1.0 GB"},
    };
    for (const auto &c : cases) {
        CloudFile file;
        file.fileSizeBytes = c.bytes;
        EXPECT_EQ(file.fileSizeFormatted(), QString::fromLatin1(c.file)) << c.bytes;
        EXPECT_EQ(StorageInfo::formatBytes(c.bytes), QString::fromLatin1(c.quota)) << c.bytes;
    }
    // Both ends of the scale: a default record reads 0.0, and the result is a percentage, not a
    // fraction, so 512 of 1024 is 50.0.
    EXPECT_EQ(StorageInfo{}.percentUsed(), 0.0);
    EXPECT_EQ((StorageInfo{512, 1024}.percentUsed()), 50.0);
    // Integer text is accepted as a count, but a decimal number becomes 0 and is not cut down to
    // 1.
    EXPECT_EQ(StorageInfo::fromJson(Json{{"usedBytes", "7"}, {"limitBytes", 1.5}}).usedBytes, 7);
    EXPECT_EQ(StorageInfo::fromJson(Json{{"usedBytes", "7"}, {"limitBytes", 1.5}}).limitBytes, 0);
}

TEST(CloudRecordsTest, ServerFilesReadWithTheirDefaults) {
    // A decimal size becomes 0, which in turn gives the empty size text. Absent optional fields
    // stay unset, so callers can tell them from empty strings.
    const CloudFile bare = CloudFile::fromJson(Json{{"file_ugid", "f1"}, {"file_size_bytes", 12.5}});
    EXPECT_EQ(bare.source, QString());
    EXPECT_EQ(bare.fileSizeBytes, 0);
    EXPECT_EQ(bare.fileSizeFormatted(), QString());
    EXPECT_FALSE(bare.timeUploaded.isValid());
    EXPECT_FALSE(bare.folderUgid);
    EXPECT_FALSE(bare.transcodeStatus);
    // Text must be a plain integer: "12.0" is refused although its value is whole, while "2048" is
    // read.
    EXPECT_EQ(CloudFile::fromJson(Json{{"file_size_bytes", "12.0"}}).fileSizeBytes, 0);
    EXPECT_EQ(CloudFile::fromJson(Json{{"file_size_bytes", "2048"}}).fileSizeBytes, 2048);
    EXPECT_FALSE(CloudFile::fromJson(Json{{"time_uploaded", "soon"}}).timeUploaded.isValid());

    const Json full = {{"file_ugid", "abc"},
                       {"original_filename", "Report.PDF"},
                       {"file_size_bytes", 2000},
                       {"file_type", "PDF"},
                       {"mime_type", "application/pdf"},
                       {"time_uploaded", "2023-11-14T22:13:20.123Z"},
                       {"source", "cloud"},
                       {"folder_ugid", "d1"},
                       {"transcode_status", "ready"}};
    const CloudFile file = CloudFile::fromJson(full);
    // The .123 of the timestamp must survive as milliseconds, and the Z makes it UTC.
    EXPECT_EQ(file.timeUploaded.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(file.transcodeStatus, QStringLiteral("ready"));
    // The local row loses the conversion state and keeps the rest.
    const CloudFile back = CloudFile::fromDb(file.toDb());
    EXPECT_FALSE(back.transcodeStatus);
    EXPECT_EQ(back.timeUploaded, file.timeUploaded);
    // Comparing the two rows covers the stored fields at once; comparing the records would not
    // work, as the conversion state is gone from one of them.
    EXPECT_EQ(back.toDb(), file.toDb());
}

// The type word is matched without regard to case ("M4A", "KEY"). An unknown word such as "exe"
// becomes its own category, and an empty one stays empty. In these rows only doc, slides and sheet
// use the document preview; pdf does not.
TEST(CloudRecordsTest, CategoriesComeFromTheTypeWord) {
    const struct {
        const char *type;
        const char *category;
        bool preview;
    } cases[] = {
        {"PDF", "pdf", false},    {"audio", "audio", false}, {"M4A", "audio", false}, {"ts", "video", false},
        {"heic", "image", false}, {"md", "text", false},     {"pages", "doc", true},  {"KEY", "slides", true},
        {"csv", "sheet", true},   {"7z", "archive", false},  {"exe", "exe", false},   {"", "", false},
    };
    for (const auto &c : cases) {
        CloudFile file;
        file.fileType = QString::fromLatin1(c.type);
        EXPECT_EQ(file.fileCategory(), QString::fromLatin1(c.category)) << c.type;
        EXPECT_EQ(file.usesDocPreview(), c.preview) << c.type;
    }
}

TEST(CloudRecordsTest, CopiesTellALeftOutFolderFromAnExplicitNone) {
    CloudFile file;
    file.folderUgid = QStringLiteral("d1");
    file.transcodeStatus = QStringLiteral("processing");
    file.pendingOp = QStringLiteral("upload");
    // An empty pair of braces means "not given" and keeps folder d1, whereas std::nullopt is a
    // given value that takes the file out of its folder. Mixing them up would move files silently.
    EXPECT_EQ(file.copyWith({}).folderUgid, QStringLiteral("d1"));
    EXPECT_FALSE(file.copyWith(std::nullopt).folderUgid);
    const CloudFile renamed = file.copyWith({}, QStringLiteral("b.pdf"));
    EXPECT_EQ(renamed.originalFilename, QStringLiteral("b.pdf"));
    // A rename must carry over the conversion state and the pending upload, neither of which is
    // passed to the copy.
    EXPECT_EQ(renamed.transcodeStatus, file.transcodeStatus);
    EXPECT_TRUE(renamed.isPendingUpload());

    FileFolder folder;
    folder.parentFolderUgid = QStringLiteral("p");
    EXPECT_EQ(folder.copyWith().parentFolderUgid, QStringLiteral("p"));
    EXPECT_FALSE(folder.copyWith(std::nullopt, std::nullopt, std::nullopt).parentFolderUgid);
    EXPECT_EQ(folder.copyWith(QStringLiteral("New")).folderName, QStringLiteral("New"));
    EXPECT_EQ(folder.copyWith(QStringLiteral("New")).folderColor, QStringLiteral("#6366f1"));
}

// Expected values are 0xAARRGGBB. Six digits become opaque, eight carry their own alpha, and
// "#abc" is read as the bare number 0x00000ABC, not widened to aabbcc. Text that is no hex number,
// including a doubled hash, falls back to 0xFF6366F1.
TEST(CloudRecordsTest, FolderColoursParseAndPrint) {
    const struct {
        const char *text;
        QRgb argb;
    } cases[] = {
        {"#6366f1", 0xFF6366F1}, {"#abc", 0x00000ABC}, {"#80FF0000", 0x80FF0000},
        {"pink", 0xFF6366F1},    {"", 0xFF6366F1},     {"##123456", 0xFF6366F1},
    };
    for (const auto &c : cases) {
        FileFolder folder;
        folder.folderColor = QString::fromLatin1(c.text);
        EXPECT_EQ(folder.color().rgba(), c.argb) << c.text;
    }
    const auto palette = FileFolderColors::palette();
    // Fatal on purpose: first() and last() below need a palette that is not empty.
    ASSERT_EQ(palette.size(), 10);
    EXPECT_EQ(FileFolderColors::colorToHex(palette.first()), QStringLiteral("#6366f1"));
    EXPECT_EQ(FileFolderColors::colorToHex(palette.last()), QStringLiteral("#3b82f6"));
    const FileFolder read = FileFolder::fromJson(Json{{"folder_ugid", "d"}, {"files_count", "3"}});
    EXPECT_EQ(read.folderColor, QStringLiteral("#6366f1"));
    EXPECT_EQ(read.filesCount, 3);
    EXPECT_FALSE(read.parentFolderUgid);
}

}  // namespace
}  // namespace quillory
