/*
 * Renders SVG resources to tinted pixmaps and keeps them in two stores: parsed renderers, held for
 * good, and up to 400 finished pixmaps. draw() goes through tinted(), so repeated painting mostly
 * costs a lookup.
 */
#include "widgets/common/menu_icons.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace quillory::MenuIcons {

namespace {

// An invalid renderer stays in the map too, so a missing resource is not loaded again on each
// call.
QSvgRenderer *renderer(const QString &resource) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(resource);
    if (it == renderers.end()) it = renderers.insert(resource, std::make_shared<QSvgRenderer>(resource));
    return (*it)->isValid() ? it->get() : nullptr;
}

}  // namespace

QPixmap tinted(const QString &resource, qreal size, const QColor &color, qreal dpr) {
    // Whole device pixels: animated sizes then share a few cache entries.
    const int px = qMax(1, int(std::ceil(size * dpr)));
    const QString key =
        resource + QLatin1Char('|') + QString::number(px) + QLatin1Char('|') + QString::number(color.rgba(), 16);
    static QCache<QString, QPixmap> cache(400);
    if (QPixmap *hit = cache.object(key)) return *hit;
    QSvgRenderer *svg = renderer(resource);
    if (!svg) return {};
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved from.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg->render(&p, QRectF(0, 0, px, px));
        // SourceIn keeps the drawing's coverage and replaces its colour, multiplying in the alpha
        // of `color`.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    auto *pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    // Size 15 at a ratio of 1.25 rounds up to 19 pixels; a ratio of 19/15 keeps the logical size
    // at 15.
    pixmap->setDevicePixelRatio(px / size);
    cache.insert(key, pixmap);
    // The cache owns `pixmap`; the caller gets a shared copy that outlives eviction.
    return *pixmap;
}

void draw(QPainter &painter, const QString &resource, const QPointF &centre, qreal size, const QColor &color) {
    const QPixmap pm = tinted(resource, size, color, painter.device()->devicePixelRatioF());
    if (pm.isNull()) return;
    painter.drawPixmap(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), pm, QRectF(pm.rect()));
}

}  // namespace quillory::MenuIcons
