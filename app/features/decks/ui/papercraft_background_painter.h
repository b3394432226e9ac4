#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace quillory {

// The papercraft theme's sheet of paper: tones and fibres, folds and creases,
// dog-eared corners, six small origami figures and a fine grain. Fibres,
// specks and stains come from a fixed seed, so the sheet looks the same at
// every paint of a size; only the grain's scratches differ.
class PapercraftBackgroundPainter {
public:
    void paint(QPainter &canvas, const QSizeF &size) const;
    // A rebuild never repaints the paper by itself.
    bool shouldRepaint() const { return false; }

private:
    void _drawPaperTexture(QPainter &canvas, const QSizeF &size) const;
    void _drawPaperFolds(QPainter &canvas, const QSizeF &size) const;
    void _drawMajorFolds(QPainter &canvas, const QSizeF &size) const;
    void _drawSecondaryCreases(QPainter &canvas, const QSizeF &size) const;
    void _drawOrigamiFolds(QPainter &canvas, const QSizeF &size) const;
    void _drawCornerFolds(QPainter &canvas, const QSizeF &size) const;
    void _drawFloatingOrigami(QPainter &canvas, const QSizeF &size) const;
    void _drawOrigamiCrane(QPainter &canvas, const QPointF &centre, qreal size) const;
    void _drawOrigamiStar(QPainter &canvas, const QPointF &centre, qreal size) const;
    void _drawOrigamiFlower(QPainter &canvas, const QPointF &centre, qreal size) const;
    void _drawPaperGrain(QPainter &canvas, const QSizeF &size) const;
};

// The paper under the deck screen: painted once per size into a cached
// picture, so rebuilds above it cost nothing.
class PapercraftBackground : public QWidget {
public:
    explicit PapercraftBackground(QWidget *parent = nullptr);

    // How often the paper itself was painted.
    int paintCount() const { return _paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _cache;
    QSize _cachedSize;
    qreal _cachedDpr = 0;
    int _paints = 0;
};

}  // namespace quillory
