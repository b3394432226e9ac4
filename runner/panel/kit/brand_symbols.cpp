/*
 * Turns a symbol name into a tinted square picture and shows it, through a given painter or as a
 * widget. The name leads to an SVG renderer that is kept for the process. It draws only when the
 * pixmap cache holds no picture of that name, pixel size and colour. BrandSymbol stores just its
 * name, size and colours and paints through the same function.
 */
#include "panel/kit/brand_symbols.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace quillory::runner {

namespace {

// Kept for the whole process: the renderers stay reachable at exit.
QSvgRenderer *renderer(const QString &symbol) {
    static auto *table = new QHash<QString, QSvgRenderer *>;
    const auto it = table->constFind(symbol);
    if (it != table->constEnd()) return *it;
    auto *r = new QSvgRenderer(QStringLiteral(":/icons/panel/%1.svg").arg(symbol));
    // A failed load is stored as null too, so an unknown name is tried once and not again at each
    // paint.
    if (!r->isValid()) {
        delete r;
        r = nullptr;
    }
    table->insert(symbol, r);
    return r;
}

}  // namespace

bool hasPanelSymbol(const QString &symbol) {
    return renderer(symbol) != nullptr;
}

void paintPanelSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &tint) {
    QSvgRenderer *svg = renderer(symbol);
    if (!svg || box.isEmpty()) return;
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The picture is made in device pixels: a side of 16 at a ratio of 1.5 gives 24. The floor of
    // 1 keeps the image from being null for a tiny box.
    const int px = std::max(1, qRound(side * dpr));
    // Drawn white, then tinted: the files carry shape only.
    const QString key = QStringLiteral("panel-symbol:%1:%2:%3").arg(symbol).arg(px).arg(tint.rgba(), 0, 16);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            svg->render(&p, QRectF(0, 0, px, px));
            // SourceIn keeps the alpha of the drawn shape and takes the colour from the fill, so
            // the smooth edges survive and a translucent tint stays translucent.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), tint);
        }
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    // The key holds the pixel size but not the ratio, so the ratio is set after every lookup: 24
    // pixels at 1.5 cover 16 units.
    pixmap.setDevicePixelRatio(dpr);
    painter.drawPixmap(square.topLeft(), pixmap);
}

BrandSymbol::BrandSymbol(const QString &symbol, qreal size, const QColor &tint, QWidget *parent)
    : QWidget(parent), _symbol(symbol), _size(size), _tint(tint) {
    setFixedSize(qRound(size), qRound(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandSymbol::set(const QString &symbol, const QColor &tint) {
    if (symbol == _symbol && tint == _tint) return;
    _symbol = symbol;
    _tint = tint;
    update();
}

void BrandSymbol::setDisc(qreal diameter, const QColor &fill) {
    _disc = fill;
    // Only the widget grows to the disc; _size stays, so the glyph keeps its size in the middle.
    setFixedSize(qRound(diameter), qRound(diameter));
    update();
}

void BrandSymbol::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (_disc.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(_disc);
        p.drawEllipse(box);
    }
    const QRectF glyph(box.center().x() - _size / 2, box.center().y() - _size / 2, _size, _size);
    paintPanelSymbol(p, glyph, _symbol, _tint);
}

}  // namespace quillory::runner
