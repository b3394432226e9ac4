/*
 * Paints the product's small marks and the timer's two displays, the digits and the ring. The
 * widgets hold plain values and draw from them; setters compare first and ask for a repaint only
 * on a real change, so a caller may push the same state again at no cost. The logo, the tomato
 * clock and the ring fix their size when built, while the clock's size hint follows its text.
 */
#include "panel/kit/brand_marks.h"

#include <QHBoxLayout>
#include <QPainter>

#include "panel/kit/brand.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/brand_text.h"

namespace quillory::runner {

using BrandFont::Weight;

BrandMark::BrandMark(qreal height, QWidget *parent) : QWidget(parent), _height(height) {
    setFixedSize(sizeHint());
}

QSize BrandMark::sizeHint() const {
    const QImage &logo = BrandLogo::image();
    // A missing picture counts as square, so the mark keeps its place in a layout and simply
    // paints nothing. With a height of 20, a 300 by 100 picture gives 60 by 20.
    const qreal aspect = logo.isNull() || logo.height() == 0 ? 1.0 : qreal(logo.width()) / logo.height();
    return {qRound(_height * aspect), qRound(_height)};
}

void BrandMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &logo = BrandLogo::image();
    if (!logo.isNull()) p.drawImage(QRectF(rect()), logo);
}

BrandWordmark::BrandWordmark(qreal size, QWidget *parent) : QWidget(parent) {
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new BrandMark(size, this), 0, Qt::AlignVCenter);
    auto *name = new BrandLabel(size, Weight::semibold, Brand::text(), this);
    name->setLexend(true);
    name->setFullText(QStringLiteral("Quillory"));
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(name, 0, Qt::AlignVCenter);
    setAccessibleName(QStringLiteral("Quillory"));
}

PomodoroClockMark::PomodoroClockMark(qreal size, const QColor &fallback, QWidget *parent)
    : QWidget(parent), _fallback(fallback) {
    setFixedSize(qRound(size), qRound(size));
}

void PomodoroClockMark::setFallback(const QColor &fallback) {
    if (_fallback == fallback) return;
    _fallback = fallback;
    update();
}

void PomodoroClockMark::paint(QPainter &p, const QRectF &square, const QColor &fallback) {
    if (const auto &picture = BrandPomodoroClock::image()) {
        // The painter belongs to the caller, so the changed render hint is undone before
        // returning.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is fitted whole and centred: 200 by 100 in a square of 40 becomes 40 by 20,
        // with 10 free above and below.
        const QSizeF fit = QSizeF(picture->size()).scaled(square.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(square.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), *picture);
        p.restore();
        return;
    }
    const qreal s = square.width() * 0.7;
    paintPanelSymbol(p, QRectF(square.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), QStringLiteral("timer"),
                     fallback);
}

void PomodoroClockMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QRectF(rect()), _fallback);
}

BrandClock::BrandClock(qreal size, Weight weight, QWidget *parent) : QWidget(parent), _size(size), _weight(weight) {
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal BrandClock::widthOf(const QString &text, qreal size) {
    qreal w = 0;
    // For "12:34" at size 20 this is 4 × 13.6 + 6 = 60.4, which sizeHint() rounds up to 61.
    // paintEvent() repeats the two factors, so they must change together.
    for (const QChar c : text) w += size * (c == u':' ? 0.3 : 0.68);
    return w;
}

void BrandClock::set(const QString &text, const QColor &colour) {
    if (text == _text && colour == _colour) return;
    // Length and colon count alone fix the width: 12:34 to 12:35 needs only a repaint, 9:59 to
    // 10:00 a new layout too.
    const bool resized = text.size() != _text.size() || text.count(u':') != _text.count(u':');
    _text = text;
    _colour = colour;
    setAccessibleName(text);
    if (resized) updateGeometry();
    update();
}

QSize BrandClock::sizeHint() const {
    return {int(std::ceil(widthOf(_text, _size))), int(std::ceil(_size * 1.3))};
}

void BrandClock::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(BrandFont::lexend(_size, _weight));
    p.setPen(_colour);
    qreal x = (width() - widthOf(_text, _size)) / 2;
    for (const QChar c : _text) {
        const qreal cell = _size * (c == u':' ? 0.3 : 0.68);
        // Cells do not clip: a wide glyph spills over evenly.
        p.drawText(QRectF(x - _size, 0, cell + 2 * _size, height()), Qt::AlignCenter | Qt::TextDontClip, QString(c));
        x += cell;
    }
}

TimerRing::Geometry TimerRing::geometry(qreal size, qreal w) {
    // The ring's centre line lies 3 w inside the edge and the glow is 6 w wide, so the glow
    // reaches exactly from the edge to the disc. For size 100 and w 2 the radius is 44, the glow
    // spans 38 to 50 and the disc's radius is 38.
    return {size / 2 - 3 * w, 6 * w, size - 12 * w};
}

TimerRing::TimerRing(qreal size, qreal lineWidth, QWidget *center, QWidget *parent)
    : QWidget(parent), _size(size), _lineWidth(lineWidth), _center(center) {
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(qRound(size), qRound(size));
    if (_center) _center->setParent(this);
}

void TimerRing::set(const QString &state, const QColor &colour, std::optional<QColor> disc) {
    if (_state == state && _colour == colour && _disc == disc) return;
    _state = state;
    _colour = colour;
    _disc = disc;
    update();
}

void TimerRing::resizeEvent(QResizeEvent *) {
    if (!_center) return;
    const QSize s = _center->sizeHint().boundedTo(size());
    _center->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void TimerRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // QRectF gives the exact middle; QRect::center() would round it to a whole pixel and shift the
    // ring at even sizes.
    const QPointF c = QRectF(rect()).center();
    const Geometry g = geometry(_size, _lineWidth);
    p.setBrush(Qt::NoBrush);
    if (_disc) {
        p.setPen(Qt::NoPen);
        p.setBrush(*_disc);
        p.drawEllipse(c, g.discDiameter / 2, g.discDiameter / 2);
        // The ring is drawn as an ellipse too; a brush left set would fill it.
        p.setBrush(Qt::NoBrush);
    }
    const auto ring = [&](const QColor &colour, qreal width) {
        QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawEllipse(c, g.ringRadius, g.ringRadius);
    };
    if (_state == QLatin1String("running")) {
        ring(Brand::alpha(_colour, 0.09), g.glowWidth);
        ring(Brand::alpha(_colour, 0.65), _lineWidth);
    } else if (_state == QLatin1String("paused")) {
        ring(Brand::track(), _lineWidth);
        ring(Brand::alpha(_colour, 0.35), _lineWidth);
    } else {
        // Any other state ends here, also the empty one before the first set().
        ring(Brand::track(), _lineWidth);
    }
}

}  // namespace quillory::runner
