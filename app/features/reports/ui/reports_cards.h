#pragma once

#include <QChartView>
#include <QLabel>
#include <QList>
#include <QString>
#include <functional>

#include "features/reports/ui/reports_view.h"

class QAbstractButton;
class QChart;
class QGraphicsOpacityEffect;

namespace quillory {

class AnimationController;

struct ReportsCardsInput {
    ReportsView &view;
    TodoPalette palette;
    ReportsShape shape;
    QString language;
    std::function<void()> onBack;
    int bottomPadding = 0;
    const ReportsDeps &deps;
};

// The whole list of the view, built from its state.
QWidget *buildReportsContent(const ReportsCardsInput &in);

// The growth chart: one bar per bucket in chart order, its value above it
// and its label below, today's in bold.
class ReportsGrowthChart : public QChartView {
public:
    struct Bar {
        qint64 seconds = 0;
        QString label;
        bool today = false;
    };
    ReportsGrowthChart(QList<Bar> bars, bool dense, bool sparse, const TodoPalette &palette, const QString &language,
                       QWidget *parent = nullptr);
    const QList<Bar> &bars() const { return _bars; }
    double axisMax() const;
    // The text over each bar ("" for none) and under it, in chart order.
    QStringList valueLabels() const;
    QStringList bottomLabels() const;
    // The bar's centre in the view, for checks of the order on screen.
    QPointF barCentre(int position) const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fitBarWidth();
    QList<Bar> _bars;
    bool _dense, _sparse;
    TodoPalette _palette;
    QString _language;
    QChart *_chart = nullptr;
};

// The donut of where the time went, its total in the middle.
class ReportsDonut : public QChartView {
public:
    ReportsDonut(const QList<ReportsShare> &entries, const QString &centre, const TodoPalette &palette,
                 QWidget *parent = nullptr);
    static constexpr qreal kCentreWidth = 70;
    const QString &centre() const { return _centre; }
    // The factor the centre text is drawn at to fit the hole (1 when it fits).
    qreal centreScale() const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    QString _centre;
    TodoPalette _palette;
};

// The period switch: a segment per period in a rounded track, the
// highlight sliding from the period before to the chosen one.
class ReportsSegments : public QWidget {
public:
    ReportsSegments(ReportsView &view, const TodoPalette &palette,
                    const QList<std::pair<ReportsPeriod, QString>> &options, bool expand, QWidget *parent = nullptr);
    // The highlight as drawn now.
    QRectF highlight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportsView &_view;
    TodoPalette _palette;
    QList<std::pair<ReportsPeriod, QAbstractButton *>> _segments;
};

// A duration on one line, scaled down to fit, never cut: at the end of its
// line within a third of the window (never under 56), or a tile's value at
// the start of the width it is given.
class ReportsTimeText : public QLabel {
public:
    enum class Fit { window, width };
    ReportsTimeText(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr,
                    Fit fit = Fit::window);
    qreal naturalWidth() const;
    // The factor the text is drawn at (1 when it fits).
    qreal scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _colour;
    Fit _fit;
};

// A row that fades in while sliding up a quarter of its height.
class ReportsFadeIn : public QWidget {
public:
    explicit ReportsFadeIn(QWidget *child, QWidget *parent = nullptr);
    qreal progress() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place();
    QWidget *_child;
    AnimationController *_run;
    QGraphicsOpacityEffect *_opacity;
};

}  // namespace quillory
