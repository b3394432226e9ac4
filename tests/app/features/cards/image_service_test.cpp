#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "features/cards/image.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

QByteArray encoded(int w, int h, const char *format, QColor color = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

TEST(ImageServiceTest, FitSizeTouchesOneBound) {
    struct Case {
        int w, h, ew, eh;
    };
    for (const Case c : {Case{400, 300, 800, 600}, Case{4000, 3000, 800, 600}, Case{1000, 4000, 400, 1600},
                         Case{10000, 1, 800, 1}, Case{1, 10000, 1, 1600}, Case{800, 1600, 800, 1600}})
        EXPECT_EQ(ImageService::fitSize(c.w, c.h), QSize(c.ew, c.eh)) << c.w << "x" << c.h;
}

TEST(ImageServiceTest, DroppableExtensions) {
    struct Case {
        const char *path;
        bool taken;
    };
    for (const Case c : {Case{"/p/a.JPG", true}, Case{"/p/a.TIFF", true}, Case{"a.tif", true}, Case{"a.webp", true},
                         Case{"b.jpeg", true}, Case{"x.png", true}, Case{"x.gif", true}, Case{"x.bmp", true},
                         Case{"/p/photo.heic", false}, Case{"/p/doc.pdf", false}, Case{"/p/noextension", false},
                         Case{"/p.jpg/noextension", false}, Case{"/p/trailing.", false}})
        EXPECT_EQ(ImageService::isDroppableImagePath(QString::fromLatin1(c.path)), c.taken) << c.path;
}

class ImageCompressionTest : public AppTest {};

TEST_F(ImageCompressionTest, PicturesBecomeJpegsInFilesOfTheirOwn) {
    QTemporaryDir folder;
    const QByteArray png = encoded(400, 300, "PNG");
    const CompressedImage first = await(ImageService::compressBytes(png, folder.path()));
    const CompressedImage second = await(ImageService::compressBytes(png, folder.path()));
    // Two pictures made at once never share a file.
    EXPECT_NE(first.filePath, second.filePath);
    for (const CompressedImage &c : {first, second}) {
        EXPECT_EQ(QFileInfo(c.filePath).dir().absolutePath(), QDir(folder.path()).absolutePath());
        QFile file(c.filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.previewBytes);
        QBuffer buffer;
        buffer.setData(c.previewBytes);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(800, 600));
        const QColor middle = image.pixelColor(400, 300);
        EXPECT_GT(middle.red(), 230);
        EXPECT_LT(middle.green(), 30);
    }
    // A transparent picture turns white, not black.
    const CompressedImage clear =
        await(ImageService::compressBytes(encoded(10, 10, "PNG", Qt::transparent), folder.path()));
    EXPECT_GT(QImage::fromData(clear.previewBytes).pixelColor(400, 400).lightness(), 240);

    EXPECT_EQ(failureOf(ImageService::compressBytes("not a picture", folder.path())), "Failed to decode image");
    EXPECT_NE(failureOf(ImageService::compressImage(folder.filePath("missing.png"), folder.path())), "(succeeded)");
}

}  // namespace
}  // namespace quillory::test
