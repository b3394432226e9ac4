#pragma once

#include <QColor>
#include <QWidget>

#include "panel/kit/brand_font.h"

namespace quillory::runner {

// The logo, `height` tall, its width from the picture's aspect.
class BrandMark : public QWidget {
public:
    explicit BrandMark(qreal height, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _height;
};

// The mark and "Quillory", mark first in every language; read as the name.
class BrandWordmark : public QWidget {
public:
    explicit BrandWordmark(qreal size, QWidget *parent = nullptr);
};

// The tomato-clock picture, else the "timer" symbol at 70 % in `fallback`.
class PomodoroClockMark : public QWidget {
public:
    PomodoroClockMark(qreal size, const QColor &fallback, QWidget *parent = nullptr);
    void setFallback(const QColor &fallback);
    static void paint(QPainter &painter, const QRectF &square, const QColor &fallback);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _fallback;
};

// A time that does not jitter: each character in a fixed cell, 0.3 × size
// for a colon and 0.68 × size for anything else, left to right.
class BrandClock : public QWidget {
public:
    BrandClock(qreal size, BrandFont::Weight weight, QWidget *parent = nullptr);
    static qreal widthOf(const QString &text, qreal size);
    void set(const QString &text, const QColor &colour);
    const QString &text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    QColor _colour;
    qreal _size;
    BrandFont::Weight _weight;
};

// The ring round a timer: it shows the state, not the progress.
class TimerRing : public QWidget {
public:
    struct Geometry {
        qreal ringRadius;    // the strokes' centre line
        qreal glowWidth;     // running: from the edge inwards
        qreal discDiameter;  // when a disc is given
    };
    static Geometry geometry(qreal size, qreal lineWidth);

    // `center` is drawn unchanged in the middle (it becomes a child).
    TimerRing(qreal size, qreal lineWidth, QWidget *center, QWidget *parent = nullptr);
    void set(const QString &state, const QColor &colour, std::optional<QColor> disc);
    QWidget *center() const { return _center; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    qreal _size;
    qreal _lineWidth;
    QWidget *_center;
    QString _state;
    QColor _colour;
    std::optional<QColor> _disc;
};

}  // namespace quillory::runner
