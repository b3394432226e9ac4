#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <array>
#include <nlohmann/json.hpp>

class QPainter;

namespace quillory {

class OverlayEntry;

// The papercraft theme's paper ring of a deck's first five positions: a cream
// backdrop, one wedge per filled position clockwise from 12 o'clock, a cream
// centre.
class PapercraftPieChartPainter {
public:
    using Json = nlohmann::ordered_json;

    explicit PapercraftPieChartPainter(Json sections) : _sections(std::move(sections)) {}

    void paint(QPainter &canvas, const QSizeF &size) const;
    bool shouldRepaint() const { return true; }

    // The counts of positions 1 to 5: the whole number each value spells, else 0.
    static std::array<qint64, 5> counts(const Json &sections);
    static QColor sliceColor(int position);  // 1 to 5
    static QString sliceLabel(int position);

private:
    Json _sections;
};

// The papercraft chart in a square box of `size`; a tap on a slice opens its
// details.
class PapercraftChartWidget : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    PapercraftChartWidget(Json sections, qreal size, QWidget *parent = nullptr);

    void setSections(Json sections);

    // The slice a tap at `position` opens (1 to 5), or 0 for none.
    int sliceAt(const QPointF &position) const;
    // The share as the dialog writes it: one decimal.
    static QString shareText(qint64 count, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend struct PapercraftChartWidgetTestAccess;

    // Opens the details dialog of the slice under `position`, if any.
    OverlayEntry *_handlePieChartTap(const QPointF &position);
    OverlayEntry *_showSectionDetails(const QString &label, qint64 count, qint64 total, const QColor &color);
    QWidget *_buildDetailRow(const QString &label, const QString &value, QWidget *parent) const;

    Json _sections;
    qreal _size;
};

}  // namespace quillory
