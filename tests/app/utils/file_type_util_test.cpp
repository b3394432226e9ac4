/*
 * Checks how a file's type is recognised from its bytes and how upload, export and rename names
 * get their extension. Signature rows go straight to sniffHead as byte arrays, while the upload
 * rows are written to a temporary directory first, because resolveUploadName works from a path.
 * The tables hold the rules: a row with a null or unchanged result is as deliberate as one that
 * gains an extension.
 */
#include "utils/file_type_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/app_test.h"

namespace quillory {
namespace {

// Takes ints because a braced 0x89 would be a narrowing error for a signed char. Each value is cut
// to one byte, so callers stay within 0 to 255.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// A literal with its NUL bytes.
template <std::size_t N>
QByteArray raw(const char (&text)[N]) {
    // N counts the closing NUL, so N - 1 drops just that one: "OggS\\0" has N = 6 and gives 5
    // bytes. Building from the bare pointer would stop at the first NUL inside.
    return QByteArray(text, qsizetype(N - 1));
}

// Lowest byte first: 30 becomes 1E 00 00 00.
QByteArray le32(quint32 n) {
    return bytes({int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF), int(n >> 24)});
}

TEST(FileTypeUtilTest, EachSignatureRowOnItsHead) {
    // The array is 2 + 4 + 24 = 30 bytes long, the number it states in its own length field. The
    // same head with a total of 31 must not match.
    const QByteArray bmp = "BM" + le32(30) + QByteArray(24, '\0');
    // Some literals are split after an escape such as \\x20 or \\x10 because a hex escape takes in
    // every hex digit that follows: joined up, the f of ftyp or the A of AIFF would become part of
    // it.
    const struct {
        const char *what;
        // Several heads start with 0xFF and are told apart by the second byte: D8 gives jpg, FB
        // mp3, F1 aac, and E8 nothing. A lone 0xFF is too short to decide.
        QByteArray head;
        qint64 total;     // -1: the head's length
        const char *ext;  // null: no match
    } cases[] = {
        {"pdf", "%PDF-1.7\n", -1, "pdf"},
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A}), -1, "png"},
        {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), -1, "jpg"},
        {"gif", "GIF89a", -1, "gif"},
        {"bmp of its own length", bmp, -1, "bmp"},
        {"bmp of another length", bmp, 31, nullptr},
        {"wav", raw("RIFF\x10\0\0\0WAVEfmt "), -1, "wav"},
        {"avi", raw("RIFF\x10\0\0\0AVI LIST"), -1, "avi"},
        {"webp", raw("RIFF\x10\0\0\0WEBPVP8 "), -1, "webp"},
        {"other riff", raw("RIFF\x10\0\0\0ABCD"), -1, nullptr},
        {"rtf", "{\\rtf1\\ansi", -1, "rtf"},
        {"id3", "ID3\x04", -1, "mp3"},
        {"ogg", raw("OggS\0"), -1, "ogg"},
        {"flac", "fLaC", -1, "flac"},
        {"aiff",
         raw("FORM\0\0\0\x10"
             "AIFF"),
         -1, "aiff"},
        {"aifc",
         raw("FORM\0\0\0\x10"
             "AIFC"),
         -1, "aiff"},
        {"amr", "#!AMR\n", -1, "amr"},
        {"m4a",
         QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12),
         -1, "m4a"},
        {"m4b",
         QByteArray("\0\0\0\x20"
                    "ftypM4B ",
                    12),
         -1, "m4a"},
        {"mov",
         QByteArray("\0\0\0\x20"
                    "ftypqt  ",
                    12),
         -1, "mov"},
        {"heic",
         QByteArray("\0\0\0\x20"
                    "ftypmif1",
                    12),
         -1, "heic"},
        {"3gp",
         QByteArray("\0\0\0\x20"
                    "ftyp3g2a",
                    12),
         -1, "3gp"},
        {"m4v",
         QByteArray("\0\0\0\x20"
                    "ftypM4V ",
                    12),
         -1, "m4v"},
        {"isom",
         QByteArray("\0\0\0\x20"
                    "ftypisom",
                    12),
         -1, "mp4"},
        {"ftyp in 10 bytes",
         QByteArray("\0\0\0\x20"
                    "ftypis",
                    10),
         -1, nullptr},
        {"webm", bytes({0x1A, 0x45, 0xDF, 0xA3}) + "\x42\x82\x84webm", -1, "webm"},
        {"mkv", bytes({0x1A, 0x45, 0xDF, 0xA3}) + "\x42\x82\x88matroska", -1, "mkv"},
        {"flv", "FLV\x01", -1, "flv"},
        {"rar", bytes({0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}), -1, "rar"},
        {"7z", bytes({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), -1, "7z"},
        {"zip", bytes({0x50, 0x4B, 0x03, 0x04}), -1, "zip"},
        {"mpeg layer iii", bytes({0xFF, 0xFB, 0x90}), -1, "mp3"},
        {"adts", bytes({0xFF, 0xF1, 0x50}), -1, "aac"},
        {"other frame sync", bytes({0xFF, 0xE8}), -1, nullptr},
        {"one byte", bytes({0xFF}), -1, nullptr},
        {"text", "hello", -1, nullptr},
    };
    for (const auto &c : cases) {
        const auto found = FileTypeUtil::sniffHead(c.head, c.total < 0 ? c.head.size() : c.total);
        if (c.ext)
            EXPECT_EQ(found, QString::fromLatin1(c.ext)) << c.what;
        else
            EXPECT_FALSE(found) << c.what << " gave " << found.value_or(QString()).toStdString();
    }
}

class FileTypeFilesTest : public ::testing::Test {
protected:
    // EXPECT is used since ASSERT needs a function returning void. The QFile closes as it leaves
    // scope, so the content is on disk before the path is used.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FileTypeFilesTest, UploadNamesGainTheExtensionTheirContentShows) {
    // These 104 bytes carry the zip signature but no telling entry name, so on their own they stay
    // a plain zip.
    const QByteArray zipHead = bytes({0x50, 0x4B, 0x03, 0x04}) + QByteArray(100, 'z');
    // The central directory lies at the end, past the first 8 KiB.
    const QByteArray docx = zipHead + QByteArray(20000, 'q') + "word/document.xml" + QByteArray(10, 'e');
    // The reverse of the case above: the entry name sits at offset 104 with 70,000 bytes after it,
    // near the start and far from the end. It is a presentation's entry, so the row expects pptx.
    const QByteArray docxInHead = zipHead + "ppt/presentation.xml" + QByteArray(70000, 'q');
    // Each é takes two bytes, the first of them at 4095, 4097 and so on. Offset 8191 = 4095 + 2 ×
    // 2048 is therefore a first byte, and a cut after 8,192 bytes splits that character.
    const QString longUtf8 = QString(4095, QLatin1Char('a')) + QString(3000, QChar(0x00E9));
    QByteArray cut = longUtf8.toUtf8();
    // Guards the setup of the "long" row: a lead byte has both top bits set (C3 & C0 = C0), a
    // continuation byte does not (A9 & C0 = 80).
    ASSERT_EQ(cut.at(8191) & 0xC0, 0xC0) << "the character at byte 8,192 goes on past it";
    // A name that already ends in a known extension keeps it whatever the content says, as with
    // IMG_0001.JPG holding text. For the same text, "notes.2" gains .txt while "notes.v2" and
    // "notes.xyz" stay as they are. A NUL byte keeps "blob" from counting as text, and an empty
    // file gains nothing.
    const struct {
        const char *name;
        QByteArray content;
        const char *upload;
    } cases[] = {
        {"IMG_0001", bytes({0xFF, 0xD8, 0xFF, 0xE0}), "IMG_0001.jpg"},
        {"IMG_0001.JPG", "not a jpeg at all", "IMG_0001.JPG"},
        {"report.docx", "plain", "report.docx"},
        {"export", docx, "export.docx"},
        {"slides", docxInHead, "slides.pptx"},
        {"archive", zipHead, "archive.zip"},
        {"scan", "%PDF-1.4\n", "scan.pdf"},
        {"README", "Read me first.\n", "README.txt"},
        {"notes.v2", "Read me first.\n", "notes.v2"},
        {"notes.2", "Read me first.\n", "notes.2.txt"},
        {"notes.xyz", "Read me first.\n", "notes.xyz"},
        {"blob", QByteArray("text\0more", 9), "blob"},
        {"long", cut, "long.txt"},
        {"empty", "", "empty"},
    };
    for (const auto &c : cases) {
        // The file on disk has an f_ prefix that the name passed in lacks, so the result must be
        // built on the second argument and not on the path.
        const QString path = write(QStringLiteral("f_") + QString::fromLatin1(c.name), c.content);
        EXPECT_EQ(test::await(FileTypeUtil::resolveUploadName(path, QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.upload))
            << c.name;
    }
    // The content type follows from the name alone; no file is involved. An unknown extension and
    // a missing one both fall back to octet-stream.
    EXPECT_EQ(FileTypeUtil::uploadContentType(QStringLiteral("scan.pdf")), "application/pdf");
    EXPECT_EQ(FileTypeUtil::uploadContentType(QStringLiteral("notes.xyz")), "application/octet-stream");
    EXPECT_EQ(FileTypeUtil::uploadContentType(QStringLiteral("README")), "application/octet-stream");
    // Pins the size of the list, so adding or removing an extension means changing this number
    // too.
    EXPECT_EQ(FileTypeUtil::knownExtensions().size(), 51);
}

TEST(FileTypeUtilTest, ExportAndRenameNamesKeepTheRightExtension) {
    const auto file = [](const char *name, const char *type, const char *mime) {
        CloudFile f;
        f.originalFilename = QString::fromUtf8(name);
        f.fileType = QString::fromLatin1(type);
        f.mimeType = QString::fromLatin1(mime);
        return f;
    };
    // An extension is added only if the name lacks a fitting one: photo.jpeg already suits jpg,
    // and x.PDF matches pdf despite its case. For the type "audio" the MIME type decides, ignoring
    // case and anything after the semicolon. Only the last path segment survives, an empty name
    // becomes "file", and the type exe adds nothing.
    const struct {
        CloudFile file;
        const char *exported;
    } exports[] = {
        {file("Notes", "pdf", ""), "Notes.pdf"},
        {file("photo.jpeg", "jpg", ""), "photo.jpeg"},
        {file("", "audio", "audio/mpeg; charset=binary"), "file.mp3"},
        {file("a:b", "exe", ""), "a_b"},
        {file("  dir/../../x.PDF ", "pdf", ""), "x.PDF"},
        {file("..", "", ""), "_"},
        {file("tune", "audio", "AUDIO/X-WAV"), "tune.wav"},
    };
    for (const auto &c : exports)
        EXPECT_EQ(FileTypeUtil::exportName(c.file), QString::fromLatin1(c.exported))
            << c.file.originalFilename.toStdString();

    // The old extension wins over a typed one and keeps its spelling: Report.PDF renamed to
    // Summary.docx gives Summary.PDF. If the old name has none, the typed name stands, and .tar.gz
    // is not carried over to "x".
    const struct {
        const char *old, *typed, *result;
    } renames[] = {
        {"clip.mov", "holiday", "holiday.mov"},
        {"archive.tar.gz", "x", "x"},
        {"Report.PDF", "Summary.docx", "Summary.PDF"},
        {"notes", "new.txt", "new.txt"},
    };
    for (const auto &c : renames)
        EXPECT_EQ(FileTypeUtil::keepExtension(QString::fromLatin1(c.old), QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.result))
            << c.old;

    // A dot counts only with text on both sides and no slash after it.
    EXPECT_EQ(FileTypeUtil::extOf(QStringLiteral(".profile")), std::nullopt);
    EXPECT_EQ(FileTypeUtil::extOf(QStringLiteral("a.")), std::nullopt);
    EXPECT_EQ(FileTypeUtil::extOf(QStringLiteral("x.d/y")), std::nullopt);
    EXPECT_EQ(FileTypeUtil::extForMime(QStringLiteral("video/mpeg")), QStringLiteral("mpg"));
    EXPECT_EQ(FileTypeUtil::extForMime(QStringLiteral("audio/ogg")), QStringLiteral("ogg"));
    EXPECT_EQ(FileTypeUtil::extForMime(QStringLiteral("application/x-unknown")), std::nullopt);
    EXPECT_TRUE(FileTypeUtil::sameFormat(QStringLiteral("md"), QStringLiteral("txt")));
    // A missing extension does not count as the same format, so callers may pass the result of
    // extOf directly.
    EXPECT_FALSE(FileTypeUtil::sameFormat(std::nullopt, QStringLiteral("txt")));
}

}  // namespace
}  // namespace quillory
