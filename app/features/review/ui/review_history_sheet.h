#pragma once

#include <QChartView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/review/review.api.h"
#include "features/review/review_history.h"
#include "features/todo/ui/todo_palette.h"

class QAbstractButton;
class QAbstractBarSeries;
class QBarSeries;
class QGraphicsSimpleTextItem;
class QVBoxLayout;

namespace quillory {

class AlwaysOnBarLabels;

// What the history sheet is opened with.
struct ReviewHistoryArgs {
    ReviewApi api;
    QString thisWeek;  // first day of the current week
    std::optional<QString> selectedWeek;
    QString today;
    QString language;
    TodoPalette palette;
    ReviewCalendar calendar;
    ReviewDaySeconds daySeconds;
};

// The weeks' focus as bars, oldest first (mirrored right to left); the
// current week in the brand colour. A tapped bar gives its week's first day.
class ReviewHistoryChart : public QChartView {
    Q_OBJECT
public:
    ReviewHistoryChart(const TodoPalette &palette, QList<ReviewHistoryWeek> weeksNewestFirst, QString language,
                       std::function<void(QString)> onTap, QWidget *parent = nullptr);
    // The week start of each bar, in the order drawn left to right.
    const QStringList &barWeeks() const { return _barWeeks; }
    QBarSeries *series() const { return _series; }

private:
    QStringList _barWeeks;
    QBarSeries *_series = nullptr;
};

// The months' focus as bars with their hours and minutes above them.
class ReviewMonthsChart : public QChartView {
    Q_OBJECT
public:
    ReviewMonthsChart(const TodoPalette &palette, QList<ReviewMonthRow> monthsOldestFirst, QString language,
                      QWidget *parent = nullptr);
    // The month labels under the bars, left to right (empty: not labelled).
    const QStringList &axisLabels() const { return _axisLabels; }
    AlwaysOnBarLabels *labels() const { return _labels; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void label();
    TodoPalette _palette;
    QList<ReviewMonthRow> _months;
    QStringList _axisLabels;
    QList<QGraphicsSimpleTextItem *> _axisItems;
    QAbstractBarSeries *_series = nullptr;
    AlwaysOnBarLabels *_labels = nullptr;
    bool _narrow = false;
};

// The last 26 weeks and 24 months; picking a week closes it with its first day.
class ReviewHistorySheet : public QWidget {
    Q_OBJECT
public:
    ReviewHistorySheet(ReviewHistoryArgs args, QWidget *parent = nullptr);
    // Opens it as a draggable sheet; completes with the picked week, or none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, ReviewHistoryArgs args);

    QCoro::Task<void> load();
    void setByMonth(bool byMonth);
    QCoro::Task<void> loadMonths();
    bool byMonth() const { return _byMonth; }
    const std::optional<QList<ReviewHistoryWeek>> &weeks() const { return _weeks; }
    const std::optional<QList<ReviewMonthRow>> &months() const { return _months; }
    int monthLoads() const { return _monthLoads; }

Q_SIGNALS:
    void weeksShown();
    void monthsShown();

private:
    void rebuild();
    void pick(const QString &weekStart);
    QWidget *weekTab();
    QWidget *monthTab();
    QWidget *retryOrSpinner(bool failed, std::function<void()> retry);

    ReviewHistoryArgs _args;
    std::optional<QList<ReviewHistoryWeek>> _weeks;
    bool _weeksFailed = false;
    bool _byMonth = false;
    std::optional<QList<ReviewMonthRow>> _months;
    bool _monthsFailed = false;
    int _monthLoads = 0;
    QAbstractButton *_byWeekButton = nullptr;
    QAbstractButton *_byMonthButton = nullptr;
    QVBoxLayout *_body = nullptr;
    QPointer<QWidget> _content;
};

}  // namespace quillory
