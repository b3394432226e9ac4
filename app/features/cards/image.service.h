#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <optional>

namespace quillory {

// A picture made ready for upload: the JPEG written and its bytes.
struct CompressedImage {
    QString filePath;
    QByteArray previewBytes;
};

// Card pictures are turned into JPEGs of at most 800 × 1600 the moment they
// are added, so saving only uploads small files and the editor shows the
// compressed bytes without decoding the source again.
class ImageService {
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kMaxHeight = 1600;
    static constexpr int kJpegQuality = 85;

    // The size that touches one of the bounds, keeping the aspect: small
    // pictures are enlarged too. Never below 1 × 1.
    static QSize fitSize(int width, int height);
    // Decodes (format from the content), resizes smoothly to fitSize and
    // encodes as JPEG; nothing when the bytes are no readable picture.
    static std::optional<QByteArray> resizeToJpeg(const QByteArray &bytes);

    // resizeToJpeg on a worker thread, the JPEG then written to a file of a
    // name of its own in `folder`. Throws std::runtime_error "Failed to
    // decode image" for unreadable bytes, and when the file cannot be
    // written.
    static QCoro::Task<CompressedImage> compressBytes(QByteArray bytes, QString folder);
    // The same for the bytes of a file (read on the worker thread too).
    static QCoro::Task<CompressedImage> compressImage(QString filePath, QString folder);

    // A path whose extension (after the last dot, any case) is one of the
    // picture types taken by drop and paste.
    static bool isDroppableImagePath(const QString &path);
};

}  // namespace quillory
