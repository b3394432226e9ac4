#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace quillory::runner {

// Draws one of the panel's own symbols ("play.fill", "ellipsis", …; one SVG
// each in assets/icons/panel/) tinted in `tint`, fitted and centred in
// `box`. An unknown name draws nothing.
void paintPanelSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &tint);
bool hasPanelSymbol(const QString &symbol);

// A symbol as a widget of its own size, optionally centred on a disc.
class BrandSymbol : public QWidget {
public:
    BrandSymbol(const QString &symbol, qreal size, const QColor &tint, QWidget *parent = nullptr);
    void set(const QString &symbol, const QColor &tint);
    // A disc of `diameter` behind the symbol.
    void setDisc(qreal diameter, const QColor &fill);
    const QString &symbol() const { return _symbol; }
    const QColor &tint() const { return _tint; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _symbol;
    qreal _size;
    QColor _tint;
    QColor _disc;
};

}  // namespace quillory::runner
