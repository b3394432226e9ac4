#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractBarSeries;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;

namespace quillory {

// A duration as whole hours, a colon and two-digit minutes, the minutes
// rounded half up: 5400 s → 1:30, 90 s → 0:02, 29 s → 0:00. Negative counts
// as 0.
QString barClock(qint64 seconds);

// Puts `chart` in the view and deletes the view's previous chart, which the
// view gives up without deleting (its first, empty one too).
void replaceChart(QChartView *view, QChart *chart);

// The text of a bar's label, or none for a bar that gets no label.
QString barLabelText(double value, const std::function<QString(double)> &text);

// Permanent value labels over the bars of one series: every bar whose value
// is at least 1 carries its text centred 3 px above its top, plain text with
// no background, at most 60 wide and kept inside the chart. Touches change
// nothing. Lives as long as the chart.
class AlwaysOnBarLabels : public QObject {
    Q_OBJECT
public:
    static constexpr int kMargin = 3;
    static constexpr int kMaxWidth = 60;

    AlwaysOnBarLabels(QChart *chart, QAbstractBarSeries *series, std::function<QString(double)> text, QFont font,
                      QColor color);
    // Places the labels again (the chart calls it on every change).
    void place();
    // The labels shown, in bar order (for checks).
    QList<QGraphicsSimpleTextItem *> shown() const;

private:
    QPointer<QChart> _chart;
    QPointer<QAbstractBarSeries> _series;
    std::function<QString(double)> _text;
    QFont _font;
    QColor _color;
    QList<QGraphicsSimpleTextItem *> _items;
};

AlwaysOnBarLabels *alwaysOnBarLabels(QChart *chart, QAbstractBarSeries *series, std::function<QString(double)> text,
                                     const QFont &font, const QColor &color);

}  // namespace quillory
