/*
 * Finds a theme picture in the downloaded theme folder, then among the bundled default pictures,
 * then as a drawn substitute, and keeps what it found in the application-wide pixmap cache. Disk
 * paths are built only from names that pass the name check, and a null pixmap is a valid result
 * that the painting code turns into a placeholder.
 */
#include "features/decks/ui/theme_asset_image.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>

#include "features/decks/ui/subject_art.h"
#include "utils/app_dirs.h"

namespace quillory {

namespace {

// Accepts one path component of 1 to 120 characters. Slashes fail the pattern, but "." and ".."
// match it and need their own test.
bool safeName(const QString &name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,120}$"));
    return allowed.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

QString ThemeAssetImage::themeFile(const QString &themeName, const QString &fileName) {
    if (!safeName(themeName) || !safeName(fileName)) return {};
    return QDir(app_dirs::documents()).filePath(QStringLiteral("themes/%1/%2").arg(themeName, fileName));
}

QPixmap ThemeAssetImage::load(const QString &themeName, const QString &fileName) {
    const QString key = QStringLiteral("theme-art:%1/%2").arg(themeName, fileName);
    QPixmap art;
    if (QPixmapCache::find(key, &art)) return art;
    if (themeName != QLatin1String("default")) {
        const QString path = themeFile(themeName, fileName);
        if (!path.isEmpty() && QFileInfo(path).isFile()) art.load(path);
    }
    if (art.isNull() && safeName(fileName)) {
        QString still = fileName;
        // A video name leads to its still: "cat.mp4" becomes "cat.box.png", and chopping that
        // suffix leaves "cat" as the subject to draw.
        still.replace(QLatin1String(".mp4"), QLatin1String(".box.png"));
        art.load(QStringLiteral(":/images/theme/default/") + still);
        // Subjects without a shipped picture get their drawn one.
        if (art.isNull() && still.endsWith(QLatin1String(".box.png")))
            art = SubjectArt::draw(still.chopped(int(qstrlen(".box.png"))));
    }
    // A null result is not cached, so the next call tries the sources again.
    if (!art.isNull()) QPixmapCache::insert(key, art);
    return art;
}

void ThemeAssetImage::paint(QPainter &p, const QRectF &area, const QPixmap &art, bool cover, double scale) {
    if (art.isNull()) {
        p.fillRect(area, QColor(0x9E, 0x9E, 0x9E, 90));
        // The missing-image sign: a framed picture crossed out.
        const QRectF sign(area.center() - QPointF(14, 11), QSizeF(28, 22));
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(sign, 3, 3);
        p.drawLine(sign.bottomLeft() + QPointF(4, -4), sign.center() + QPointF(0, 2));
        p.drawLine(sign.topLeft(), sign.bottomRight());
        return;
    }
    // Art of 100x50 in a 100x100 area becomes 100x50 when fitted and 200x100 when covering, where
    // the clip cuts 50 from each side.
    const QSizeF size =
        art.size().scaled(area.size().toSize(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio) * scale;
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, art, art.rect());
    p.restore();
}

}  // namespace quillory
