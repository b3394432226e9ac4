/*
 * Turns picture bytes into bounded JPEG files without blocking the awaiting thread. Both
 * coroutines start a job on Qt's thread pool, which decodes, scales, encodes and writes the file,
 * and then await its future. A failure comes back as a result with an error text and no image, and
 * is thrown once the coroutine has resumed.
 */
#include "features/cards/image.service.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillory {

namespace {

const char *kDecodeFailed = "Failed to decode image";

// What the worker thread gives back: exceptions do not cross it.
struct WorkerResult {
    std::optional<CompressedImage> image;
    QString error;
};

// Runs on the worker thread: the whole compression and the file write.
WorkerResult compressOnWorker(const QByteArray &bytes, const QString &folder) {
    std::optional<QByteArray> jpeg = ImageService::resizeToJpeg(bytes);
    if (!jpeg) return {std::nullopt, QString::fromLatin1(kDecodeFailed)};
    // A name of its own per picture: two pictures compressed within one
    // millisecond must not share a file.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("compressed_XXXXXX.jpg")));
    // The file must outlive this object, whose destructor would otherwise delete it. Whoever
    // receives the path owns the file.
    file.setAutoRemove(false);
    // write() may only fill a buffer, so flush() is checked too; otherwise a full disk could go
    // unnoticed.
    if (!file.open() || file.write(*jpeg) != jpeg->size() || !file.flush())
        return {std::nullopt, QStringLiteral("Failed to write the compressed picture")};
    return {CompressedImage{file.fileName(), *jpeg}, {}};
}

// Started outside the coroutines: the worker's lambda never lives in a
// coroutine frame.
QFuture<WorkerResult> startBytes(const QByteArray &bytes, const QString &folder) {
    // The lambda holds its own copies, because the caller's references may be gone by the time the
    // pool runs it.
    return QtConcurrent::run([bytes, folder] { return compressOnWorker(bytes, folder); });
}

QFuture<WorkerResult> startFile(const QString &filePath, const QString &folder) {
    return QtConcurrent::run([filePath, folder] {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return WorkerResult{std::nullopt, QStringLiteral("Failed to read ") + filePath};
        return compressOnWorker(file.readAll(), folder);
    });
}

CompressedImage take(WorkerResult result) {
    if (!result.image) throw std::runtime_error(result.error.toStdString());
    return *result.image;
}

}  // namespace

QSize ImageService::fitSize(int width, int height) {
    if (width <= 0 || height <= 0) return {1, 1};
    // The smaller factor wins, so neither bound is passed: 400 × 400 gives min(2, 4) = 2 and 800 ×
    // 800, while 1000 × 4000 gives min(0.8, 0.4) = 0.4 and 400 × 1600.
    const double f = std::min(double(kMaxWidth) / width, double(kMaxHeight) / height);
    // A very flat picture could round to nothing: 10000 × 1 has the factor 0.08 and a height of
    // 0.08, which is raised to 1.
    return {std::max(1, int(std::lround(width * f))), std::max(1, int(std::lround(height * f)))};
}

std::optional<QByteArray> ImageService::resizeToJpeg(const QByteArray &bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored with the picture. The JPEG is encoded anew from bare pixels,
    // so the rotation would otherwise be lost.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // JPEG has no transparency: transparent parts become white, not black.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    const QSize size = fitSize(flat.width(), flat.height());
    const QImage scaled = flat.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(scaled)) return std::nullopt;
    return out;
}

QCoro::Task<CompressedImage> ImageService::compressBytes(QByteArray bytes, QString folder) {
    QFuture<WorkerResult> work = startBytes(bytes, folder);
    WorkerResult result = co_await work;
    co_return take(std::move(result));
}

QCoro::Task<CompressedImage> ImageService::compressImage(QString filePath, QString folder) {
    QFuture<WorkerResult> work = startFile(filePath, folder);
    WorkerResult result = co_await work;
    co_return take(std::move(result));
}

bool ImageService::isDroppableImagePath(const QString &path) {
    // Looks at the file name alone, so a dot in a folder name does not count: "a.png/b" has no
    // extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    static const QStringList kTypes = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                       QStringLiteral("tif"),  QStringLiteral("tiff")};
    return kTypes.contains(name.mid(dot + 1).toLower());
}

}  // namespace quillory
