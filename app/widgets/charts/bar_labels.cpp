/*
 * Labels the bars of a series' first bar set with text items that place() rebuilds from scratch
 * whenever the plot area or a bar value changes. The labelling object and its text items are both
 * children of the chart, so they go when the chart is deleted, which replaceChart() does for a
 * chart that a view gives up.
 */
#include "widgets/charts/bar_labels.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <algorithm>

namespace quillory {

void replaceChart(QChartView *view, QChart *chart) {
    QChart *previous = view->chart();
    view->setChart(chart);
    // Passing the chart already shown must not delete it.
    if (previous != chart) delete previous;
}

QString barClock(qint64 seconds) {
    // Adding half a minute before the division can carry into the hour: 3570 s gives 3600 / 60 =
    // 60 minutes, shown as 1:00.
    const qint64 minutes = (std::max<qint64>(0, seconds) + 30) / 60;
    return QString::number(minutes / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString barLabelText(double value, const std::function<QString(double)> &text) {
    // Written as a negation so that NaN gets no label either.
    if (!(value >= 1) || !text) return {};
    return text(value);
}

AlwaysOnBarLabels::AlwaysOnBarLabels(QChart *chart, QAbstractBarSeries *series, std::function<QString(double)> text,
                                     QFont font, QColor color)
    : QObject(chart), _chart(chart), _series(series), _text(std::move(text)), _font(font), _color(color) {
    // The series' own labels take no text routine: they stay off.
    series->setLabelsVisible(false);
    connect(chart, &QChart::plotAreaChanged, this, [this] { place(); });
    // Only sets already in the series are connected, so they must be added before this object is
    // made.
    for (QBarSet *set : series->barSets()) {
        connect(set, &QBarSet::valuesAdded, this, [this] { place(); });
        connect(set, &QBarSet::valueChanged, this, [this] { place(); });
        connect(set, &QBarSet::valuesRemoved, this, [this] { place(); });
    }
    place();
}

void AlwaysOnBarLabels::place() {
    qDeleteAll(_items);
    _items.clear();
    // Once the series is gone, the old labels have been cleared and none take their place.
    if (!_chart || !_series || _series->barSets().isEmpty()) return;
    const QBarSet *set = _series->barSets().first();
    const QRectF inside = _chart->rect();
    const QFontMetrics metrics(_font);
    for (int i = 0; i < set->count(); ++i) {
        const QString text = barLabelText(set->at(i), _text);
        if (text.isEmpty()) continue;
        // Bar i is centred on x = i, so this is the middle of its top edge in chart coordinates.
        const QPointF top = _chart->mapToPosition(QPointF(i, set->at(i)), _series);
        auto *item = new QGraphicsSimpleTextItem(_chart);
        item->setFont(_font);
        item->setBrush(_color);
        item->setText(metrics.elidedText(text, Qt::ElideRight, kMaxWidth));
        const QRectF box = item->boundingRect();
        const qreal x = std::clamp(top.x() - box.width() / 2, inside.left(), inside.right() - box.width());
        const qreal y = std::clamp(top.y() - kMargin - box.height(), inside.top(), inside.bottom() - box.height());
        item->setPos(x, y);
        item->setZValue(10);
        _items << item;
    }
}

// The next place() deletes these items, so the pointers must not be kept across a chart change.
QList<QGraphicsSimpleTextItem *> AlwaysOnBarLabels::shown() const {
    return _items;
}

AlwaysOnBarLabels *alwaysOnBarLabels(QChart *chart, QAbstractBarSeries *series, std::function<QString(double)> text,
                                     const QFont &font, const QColor &color) {
    return new AlwaysOnBarLabels(chart, series, std::move(text), font, color);
}

}  // namespace quillory
