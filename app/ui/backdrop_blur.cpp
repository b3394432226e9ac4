#include "ui/backdrop_blur.h"

#include <QCache>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <vector>

namespace quillory {

namespace {

// One box pass of radius r along rows (horizontal) or columns, on
// premultiplied ARGB; a running sum keeps it linear in the image size.
void boxPass(QImage &img, int r, bool horizontal) {
    const int w = img.width();
    const int h = img.height();
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const int window = 2 * r + 1;
    std::vector<quint32> line(len);
    quint32 *const bits = reinterpret_cast<quint32 *>(img.bits());
    const qsizetype stride = img.bytesPerLine() / 4;
    const qsizetype step = horizontal ? 1 : stride;
    for (int l = 0; l < lines; ++l) {
        quint32 *const first = bits + (horizontal ? l * stride : l);
        auto at = [&](int i) -> quint32 & { return first[i * step]; };
        for (int i = 0; i < len; ++i) line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](quint32 px, int sign) {
            for (int c = 0; c < 4; ++c) sum[c] += sign * int((px >> (8 * c)) & 0xFF);
        };
        auto pixel = [&](int i) { return line[qBound(0, i, len - 1)]; };
        for (int i = -r; i <= r; ++i) add(pixel(i), 1);
        for (int i = 0; i < len; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c) out |= quint32((sum[c] + window / 2) / window) << (8 * c);
            at(i) = out;
            add(pixel(i + r + 1), 1);
            add(pixel(i - r), -1);
        }
    }
}

// The blurred rounded rectangle, with a margin of three sigmas around `size`.
const QImage &softRoundedRect(QSize size, qreal radius, const QColor &color, qreal sigma) {
    static QCache<QString, QImage> cache(32);
    const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.rgba(), 0, 16)
                            .arg(sigma);
    if (QImage *hit = cache.object(key)) return *hit;
    const int m = int(std::ceil(sigma * 3));
    QImage image(size + QSize(2 * m, 2 * m), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(m, m, size.width(), size.height()), radius, radius);
    }
    auto *blurred = new QImage(blurImage(image, sigma));
    cache.insert(key, blurred);
    return *blurred;
}

}  // namespace

QImage blurImage(const QImage &image, qreal sigma) {
    if (image.isNull() || sigma <= 0) return image;
    // Past a sigma of 3 the detail that a full-size pass keeps is invisible.
    const qreal shrink = sigma > 3 ? sigma / 3 : 1;
    const QSize small(qMax(1, int(std::lround(image.width() / shrink))),
                      qMax(1, int(std::lround(image.height() / shrink))));
    QImage work = (shrink > 1 ? image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal s = sigma / shrink;
    // Three boxes of width w give a variance of (w² − 1) / 4 in total.
    const int r = qMax(1, int(std::lround((std::sqrt(4 * s * s + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(work, r, true);
        boxPass(work, r, false);
    }
    if (shrink > 1) work = work.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return work;
}

QImage grabBehind(const QWidget *widget, const QRect &rect) {
    QImage out(rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || rect.isEmpty()) return out;
    const QRect area = rect.translated(widget->pos());  // in the parent
    QPainter p(&out);
    // The parent's own painting, without any child. No forced background
    // fill anywhere: a widget that does not fill its background is clear.
    parent->render(&p, QPoint(), QRegion(area), QWidget::RenderFlags());
    // Children are stacked in list order: everything before the widget lies below it.
    for (QObject *child : parent->children()) {
        if (child == widget) break;
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || !sibling->isVisible() || sibling->isWindow()) continue;
        const QRect source = area.translated(-sibling->pos()).intersected(sibling->rect());
        if (source.isEmpty()) continue;
        sibling->render(&p, source.topLeft() + sibling->pos() - area.topLeft(), QRegion(source), QWidget::DrawChildren);
    }
    return out;
}

void drawSoftRoundedRect(QPainter &p, const QRectF &rect, qreal radius, const QColor &color, qreal sigma) {
    const QImage &img = softRoundedRect(rect.size().toSize(), radius, color, sigma);
    const int m = int(std::ceil(sigma * 3));
    p.drawImage(rect.topLeft() - QPointF(m, m), img);
}

}  // namespace quillory
