/*
 * Shows past weeks and months as a bar chart above a list, and returns the week the user picks.
 * The sheet keeps one optional result and one failure flag per tab: no result and no failure shows
 * the waiting mark, a failure shows the retry button, and a result shows chart and rows. Every
 * change of that state goes through rebuild, which builds the current tab anew. Weeks load at
 * once, months when their tab is first opened. The charts reorder their bars for right-to-left
 * layouts themselves, so callers pass data in its usual order.
 */
#include "features/review/ui/review_history_sheet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "features/common/day_keys.h"
#include "features/focus/ui/focus_style.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/charts/bar_labels.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace review_history_sheet {

// Server texts are shown as they are, never read as markup.
QLabel *plain(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    // Set before the text, so markup in it is never interpreted, not even for a moment.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QString duration(qint64 seconds, const QString &language) {
    // The digits are replaced after formatting, so the wording comes from the shared texts and the
    // numerals from the language.
    return days::localDigits(formatFocusDuration(SharedTexts::texts(), seconds), language);
}

QColor faded(QColor c) {
    c.setAlphaF(0.5);
    return c;
}

// A bare chart: no legend, border, grid, titles or background.
QChart *bareChart(int animationMs) {
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // With reduced motion the chart keeps its default of no animation, and the duration is not
    // used.
    if (!MotionPrefs::reduceMotion()) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(animationMs);
    }
    return chart;
}

// The view is made transparent at several levels, so the sheet's colour shows behind the bars. The
// chart must be complete before this call only as far as its caller needs it; axes and series may
// already be attached.
void setUpView(QChartView *view, QChart *chart) {
    replaceChart(view, chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setAttribute(Qt::WA_TranslucentBackground);
}

// Sets the scale without drawing it. The maximum must be above 0, or the range would be empty;
// both charts pass 1 when they have no focus to show.
QValueAxis *hiddenValueAxis(double max) {
    auto *axis = new QValueAxis;
    axis->setRange(0, max);
    axis->setVisible(false);
    axis->setGridLineVisible(false);
    return axis;
}

// A two-segment switch's half.
class Segment : public QPushButton {
public:
    // Checkable, so that the checked state alone selects between the two looks in paintEvent.
    Segment(const QString &text, const TodoPalette &palette, QWidget *parent) : QPushButton(text, parent), _p(palette) {
        setCheckable(true);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(34);
    }

protected:
    // Draws the whole button, so the platform style adds no frame or pressed look of its own.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QColor tint = _p.brand();
            tint.setAlphaF(0.16);
            // Inset by 2 pixels, so the tint of the chosen half does not touch the other half.
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 9, 9);
        }
        p.setFont(_p.font(13.5, isChecked() ? QFont::Bold : QFont::Medium));
        p.setPen(isChecked() ? _p.brand() : _p.dim());
        p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }

private:
    TodoPalette _p;
};

// A row of the week or month list.
class Row : public QWidget {
public:
    Row(const QString &title, const QString &subtitle, QString trailing, bool highlighted, const TodoPalette &palette,
        QWidget *parent)
        : QWidget(parent), _palette(palette), _highlighted(highlighted) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *t = plain(title, palette.font(14.5, QFont::DemiBold), palette.text(), this);
        t->setObjectName(QStringLiteral("title"));
        auto *s = plain(subtitle, palette.font(12.5), palette.dim(), this);
        s->setObjectName(QStringLiteral("subtitle"));
        s->setWordWrap(true);
        // Holds two lines of the label's own font plus 2 pixels; further wrapped lines are cut
        // off. The font must be set before this is computed, which plain() has done.
        s->setMaximumHeight(s->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(t);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        // Without a trailing mark no label is made, and the texts take the full width, as in the
        // month rows.
        if (!trailing.isEmpty()) {
            auto *icon = plain(trailing, palette.font(16),
                               trailing == QStringLiteral("\u2726") ? palette.brand() : palette.dim(), this);
            icon->setObjectName(QStringLiteral("trailing"));
            row->addWidget(icon);
        }
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override {
        // Other rows paint nothing and let the sheet's background show.
        if (!_highlighted) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = _palette.brand();
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        // Rows without an action, such as those of the months, ignore the release. The action may
        // close the sheet, so nothing is done after it.
        if (onTap) onTap();
    }

private:
    TodoPalette _palette;
    bool _highlighted;
};

}  // namespace review_history_sheet

using namespace review_history_sheet;

// Bars, categories and _barWeeks are filled in one loop and share an index, which is what lets a
// click find its week. Weeks come newest first and are turned round, so W3, W2, W1 become W1, W2,
// W3 from left to right; in a right-to-left layout they are turned back and the newest stands at
// the left.
ReviewHistoryChart::ReviewHistoryChart(const TodoPalette &palette, QList<ReviewHistoryWeek> weeksNewestFirst,
                                       QString language, std::function<void(QString)> onTap, QWidget *parent)
    : QChartView(parent) {
    setObjectName(QStringLiteral("review-history-chart"));
    QChart *chart = bareChart(150);
    QList<ReviewHistoryWeek> bars(weeksNewestFirst.rbegin(), weeksNewestFirst.rend());  // oldest first
    if (palette.rtl) std::reverse(bars.begin(), bars.end());
    auto *set = new QBarSet(QString());
    set->setColor(faded(palette.brand()));
    set->setBorderColor(Qt::transparent);
    set->setSelectedColor(palette.brand());
    qint64 most = 0;
    QStringList categories;
    for (const ReviewHistoryWeek &w : bars) {
        set->append(double(w.focusSeconds));
        most = std::max(most, w.focusSeconds);
        _barWeeks << w.weekStart;
        categories << w.weekStart;
    }
    // The newest week is found by its start, so this works in both directions: bar 2 of three
    // normally, bar 0 from right to left. An empty list has no first week and must be skipped.
    if (!weeksNewestFirst.isEmpty()) set->selectBar(int(_barWeeks.indexOf(weeksNewestFirst.first().weekStart)));
    _series = new QBarSeries;
    _series->append(set);
    _series->setBarWidth(0.5);
    chart->addSeries(_series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    _series->attachAxis(x);
    // A tenth of head room above the tallest bar: 10,000 seconds give a scale to 11,000.
    QValueAxis *y = hiddenValueAxis(most > 0 ? most * 1.1 : 1);
    chart->addAxis(y, Qt::AlignLeft);
    _series->attachAxis(y);
    setUpView(this, chart);
    connect(_series, &QBarSeries::hovered, this, [set, language](bool on, int index, QBarSet *) {
        // Leaving a bar arrives here as well, with `on` false, and hides the tooltip.
        if (!on || index < 0 || index >= set->count()) return QToolTip::hideText();
        // The bar holds seconds as a double, so they are rounded back to whole seconds before
        // formatting.
        QToolTip::showText(QCursor::pos(), duration(qint64(std::llround(set->at(index))), language));
    });
    if (onTap)
        connect(_series, &QBarSeries::clicked, this, [this, onTap](int index, QBarSet *) {
            // The index counts bars from the left, so it is looked up in _barWeeks and not in the
            // newest-first list.
            if (index >= 0 && index < _barWeeks.size()) onTap(_barWeeks[index]);
        });
}

ReviewMonthsChart::ReviewMonthsChart(const TodoPalette &palette, QList<ReviewMonthRow> monthsOldestFirst,
                                     QString language, QWidget *parent)
    : QChartView(parent), _palette(palette), _months(monthsOldestFirst) {
    setObjectName(QStringLiteral("review-months-chart"));
    QChart *chart = bareChart(150);
    QList<ReviewMonthRow> bars = monthsOldestFirst;
    if (palette.rtl) std::reverse(bars.begin(), bars.end());
    // Kept in drawing order, the one label() walks through; from right to left this is newest
    // first.
    _months = bars;
    auto *set = new QBarSet(QString());
    set->setColor(faded(palette.brand()));
    set->setBorderColor(Qt::transparent);
    set->setSelectedColor(palette.brand());
    qint64 most = 0;
    for (const ReviewMonthRow &m : bars) {
        set->append(double(m.seconds));
        most = std::max(most, m.seconds);
    }
    // The current month is the last bar, or the first one from right to left.
    if (!bars.isEmpty()) set->selectBar(palette.rtl ? 0 : int(bars.size()) - 1);
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.55);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    // The category axis needs distinct names, and months could share a label. Runs of one, two,
    // three spaces and so on differ and show nothing.
    for (int i = 0; i < bars.size(); ++i) x->append(QString(i + 1, QLatin1Char(' ')));
    x->setVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // The scale leaves 30% above the tallest bar, more than the week chart does, as the values
    // stand above these bars.
    QValueAxis *y = hiddenValueAxis(most > 0 ? most * 1.3 : 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Room under the bars for the month labels, which are set by hand: the
    // axis would cut them to a bar's width.
    chart->setMargins(QMargins(0, 0, 0, 20));
    // Must be set before label() runs, which uses the series to find the bars' positions.
    _series = series;
    setUpView(this, chart);
    // The label items have fixed positions, so they are placed anew whenever the plot area moves
    // or changes size.
    connect(chart, &QChart::plotAreaChanged, this, [this] { label(); });
    // The connection is made only after the chart was set up, so the present geometry needs this
    // direct call.
    label();
    // The formatter runs later, so it captures the language by value.
    _labels = alwaysOnBarLabels(
        chart, series, [language](double v) { return days::localDigits(barClock(qint64(std::llround(v))), language); },
        palette.font(9.5, QFont::Bold), palette.text());
}

// Builds the month labels from nothing each time, so it can be called after any change of size.
// _axisLabels gets one entry per bar, empty where no label is shown, while _axisItems holds only
// the items drawn.
void ReviewMonthsChart::label() {
    // Deleting an item also takes it out of the scene; the list must be cleared right after, as it
    // still holds the old pointers.
    qDeleteAll(_axisItems);
    _axisItems.clear();
    _axisLabels.clear();
    const int count = int(_months.size());
    for (int i = 0; i < count; ++i) {
        const int age = _palette.rtl ? i : count - 1 - i;  // 0: the current month
        // reviewMonthLabelled counts from the oldest month, so the age is turned back into that
        // index. With 24 bars from right to left, bar 0 has age 0 and is asked about as 23.
        const bool shown = reviewMonthLabelled(count - 1 - age, count, _narrow);
        _axisLabels << (shown ? _months[i].shortLabel : QString());
        if (!shown || _months[i].shortLabel.isEmpty()) continue;
        auto *item = new QGraphicsSimpleTextItem(_months[i].shortLabel, chart());
        const bool current = age == 0;
        item->setFont(_palette.font(10.5, current ? QFont::Bold : QFont::Normal));
        item->setBrush(current ? _palette.text() : _palette.faint());
        // Category i is centred on the value i, so this is the middle of the bar's foot; the label
        // goes 4 pixels below it.
        const QPointF at = chart()->mapToPosition(QPointF(i, 0), _series);
        const QRectF box = item->boundingRect();
        const QRectF inside = chart()->rect();
        item->setPos(std::clamp(at.x() - box.width() / 2, inside.left(), inside.right() - box.width()), at.y() + 4);
        _axisItems << item;
    }
}

void ReviewMonthsChart::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    const bool narrow = width() < kReviewNarrowWidth;
    // Only crossing the limit changes which months are labelled: 599 is narrow, 600 is not. Other
    // resizes are left to the plot area's signal.
    if (narrow != _narrow) {
        _narrow = narrow;
        label();
    }
}

ReviewHistorySheet::ReviewHistorySheet(ReviewHistoryArgs args, QWidget *parent)
    : QWidget(parent), _args(std::move(args)) {
    setObjectName(QStringLiteral("review-history-sheet"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _args.palette.sheet());
    setPalette(pal);
    _args.palette.wrap(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(10);
    auto *handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("review-history-handle"));
    handle->setFixedSize(40, 5);
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, _args.palette.faint());
    handle->setPalette(hp);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(plain(QStringLiteral("\U0001F4CA"), _args.palette.font(18), _args.palette.brand(), this));
    auto *title = plain(StudyTexts::texts().reviewPastWeeksProgress(), _args.palette.font(17, QFont::Bold),
                        _args.palette.text(), this);
    title->setObjectName(QStringLiteral("review-history-title"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(4);
    auto *byWeek = new Segment(StudyTexts::texts().reviewByWeek(), _args.palette, this);
    byWeek->setObjectName(QStringLiteral("review-by-week"));
    auto *byMonthButton = new Segment(StudyTexts::texts().reviewByMonth(), _args.palette, this);
    byMonthButton->setObjectName(QStringLiteral("review-by-month"));
    _byWeekButton = byWeek;
    _byMonthButton = byMonthButton;
    connect(byWeek, &QAbstractButton::clicked, this, [this] { setByMonth(false); });
    connect(byMonthButton, &QAbstractButton::clicked, this, [this] { setByMonth(true); });
    segments->addWidget(byWeek, 1);
    segments->addWidget(byMonthButton, 1);
    column->addLayout(segments);
    _body = new QVBoxLayout;
    column->addLayout(_body, 1);
    // The segment buttons and _body must exist by now, as rebuild uses them without testing.
    rebuild();
    detach(load(), this, "[Review] history");
}

QCoro::Task<std::optional<QString>> ReviewHistorySheet::show(QWidget *context, ReviewHistoryArgs args) {
    auto *sheet = new ReviewHistorySheet(std::move(args));
    ModalSheetOptions options;
    options.heights = SheetHeights{};
    const QVariant picked = co_await showModalSheet(context, sheet, options);
    // Closing the sheet without a week gives an invalid or empty value, which becomes none, so the
    // caller sees text only for a real choice.
    if (!picked.isValid() || picked.toString().isEmpty()) co_return std::nullopt;
    co_return picked.toString();
}

// Runs at the start and again from the retry button. Clearing the failure and rebuilding first
// puts the waiting mark in place of the button. After the wait the sheet may be gone, so both the
// normal and the failing path test it before touching a member.
QCoro::Task<void> ReviewHistorySheet::load() {
    QPointer<ReviewHistorySheet> self(this);
    _weeksFailed = false;
    rebuild();
    // history() runs on this copy, which the coroutine keeps alive until the reply is there, even
    // if the sheet and its arguments are destroyed.
    const ReviewApi api = _args.api;
    try {
        const QList<ReviewHistoryWeek> weeks = co_await api.history(_args.thisWeek, _args.today, kReviewHistoryWeeks);
        if (!self) co_return;
        _weeks = weeks;
    } catch (...) {
        if (!self) co_return;
        _weeksFailed = true;
    }
    rebuild();
    // Sent after a failure too, once the retry button is in place.
    Q_EMIT weeksShown();
}

void ReviewHistorySheet::setByMonth(bool byMonth) {
    if (byMonth == _byMonth) return;
    Haptics::selectionClick();
    _byMonth = byMonth;
    rebuild();
    // Months that are already loaded are reused. While there are none, each switch to this tab
    // starts a load, so coming back after a failure tries again.
    if (_byMonth && !_months) detach(loadMonths(), this, "[Review] months");
}

// Works as load() does, for the months. A failure at any step of loadReviewMonths discards what it
// had gathered, so the tab shows all months or the retry button. The counter goes up when a load
// starts, not when it succeeds.
QCoro::Task<void> ReviewHistorySheet::loadMonths() {
    QPointer<ReviewHistorySheet> self(this);
    _monthsFailed = false;
    ++_monthLoads;
    rebuild();
    const ReviewCalendar calendar = _args.calendar;
    const ReviewDaySeconds daySeconds = _args.daySeconds;
    const QString today = _args.today;
    try {
        const QList<ReviewMonthRow> months = co_await loadReviewMonths(calendar, daySeconds, today);
        if (!self) co_return;
        _months = months;
    } catch (...) {
        if (!self) co_return;
        _monthsFailed = true;
    }
    rebuild();
    Q_EMIT monthsShown();
}

// The week start becomes the modal's result, which show() waits for and returns.
void ReviewHistorySheet::pick(const QString &weekStart) {
    closeModal(this, weekStart);
}

// The box has no parent yet; rebuild gives it to the scroll area, which then owns it.
QWidget *ReviewHistorySheet::retryOrSpinner(bool failed, std::function<void()> retry) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    if (failed) {
        auto *button = new QPushButton(SharedTexts::texts().commonRetry(), box);
        button->setObjectName(QStringLiteral("review-history-retry"));
        button->setFlat(true);
        button->setFont(_args.palette.font(14, QFont::DemiBold));
        // The box is the connection's context, so the callback, which holds the sheet's bare
        // pointer, is dropped along with the box.
        connect(button, &QAbstractButton::clicked, box, std::move(retry));
        column->addWidget(button, 0, Qt::AlignCenter);
    } else {
        auto *spinner = plain(QStringLiteral("\u2026"), _args.palette.font(18), _args.palette.dim(), box);
        spinner->setObjectName(QStringLiteral("review-history-spinner"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
    return box;
}

QWidget *ReviewHistorySheet::weekTab() {
    // No weeks yet means loading or failed, and the flag tells which.
    if (!_weeks) return retryOrSpinner(_weeksFailed, [this] { detach(load(), this, "[Review] history"); });
    const QString lang = _args.language;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QPointer<ReviewHistorySheet> self(this);
    // The chart gets every week, including those left out of the list below, so that gaps stay
    // visible as empty bars.
    auto *chart = new ReviewHistoryChart(_args.palette, *_weeks, lang, [self](QString week) {
        if (self) self->pick(week);
    });
    chart->setFixedHeight(110);
    column->addWidget(chart);
    const bool empty = std::all_of(_weeks->begin(), _weeks->end(),
                                   [](const ReviewHistoryWeek &w) { return w.focusSeconds == 0 && !w.hasNotes; });
    if (empty) {
        auto *none = plain(StudyTexts::texts().reviewHistoryEmpty(), _args.palette.font(14), _args.palette.dim(), list);
        none->setObjectName(QStringLiteral("review-history-empty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const ReviewHistoryWeek &w : *_weeks) {
        // The list stays newest first, as the weeks were received.
        if (!reviewWeekListed(w)) continue;
        QStringList parts{duration(w.focusSeconds, lang)};
        // A week without planned tasks shows its focus time alone, not "0 of 0".
        if (w.planned >= 1)
            parts << TodoTexts::texts().plannerDoneOf(days::localDigits(QString::number(w.done), lang),
                                                      days::localDigits(QString::number(w.planned), lang));
        if (w.feedbackTitle) parts << *w.feedbackTitle;
        // Feedback comes before notes: a week with both shows the star. A week with neither gets
        // an arrow that points in the reading direction.
        const QString trailing = w.feedbackTitle     ? QStringLiteral("\u2726")
                                 : w.hasNotes        ? QStringLiteral("\u270E")
                                 : _args.palette.rtl ? QStringLiteral("\u2039")
                                                     : QStringLiteral("\u203A");
        auto *row = new Row(reviewWeekTitle(w, lang), parts.join(QStringLiteral(" \u00B7 ")), trailing,
                            _args.selectedWeek == w.weekStart, _args.palette, list);
        row->setObjectName(QStringLiteral("review-week-") + w.weekStart);
        const QString week = w.weekStart;
        // Holds a guarded pointer and its own copy of the week start, as `w` ends with the loop.
        row->onTap = [self, week] {
            if (self) self->pick(week);
        };
        column->addWidget(row);
    }
    column->addStretch(1);
    return list;
}

QWidget *ReviewHistorySheet::monthTab() {
    if (!_months) return retryOrSpinner(_monthsFailed, [this] { detach(loadMonths(), this, "[Review] months"); });
    const QString lang = _args.language;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *chart = new ReviewMonthsChart(_args.palette, *_months, lang, list);
    chart->setFixedHeight(150);
    column->addWidget(chart);
    const QList<ReviewMonthRow> &months = *_months;
    // Without focus in any month the chart stays, but one line of text replaces the rows.
    if (std::all_of(months.begin(), months.end(), [](const ReviewMonthRow &m) { return m.seconds == 0; })) {
        auto *none = plain(StudyTexts::texts().reviewHistoryEmpty(), _args.palette.font(14), _args.palette.dim(), list);
        none->setObjectName(QStringLiteral("review-history-empty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        column->addStretch(1);
        return list;
    }
    // The data is oldest first, so it is walked from the end to list the newest month at the top.
    for (int i = int(months.size()) - 1; i >= 0; --i) {
        if (!reviewMonthListed(months, i)) continue;
        QStringList parts{duration(months[i].seconds, lang)};
        // The oldest month has nothing before it to compare with. For the others no change is
        // added when the month before was empty or the difference rounds to 0.
        if (i > 0)
            if (const auto change = reviewMonthChange(months[i].seconds, months[i - 1].seconds, lang))
                parts << StudyTexts::texts().reviewVsLastMonth(*change);
        auto *row =
            new Row(months[i].title, parts.join(QStringLiteral(" \u00B7 ")), QString(), false, _args.palette, list);
        row->setObjectName(QStringLiteral("review-month-") + months[i].first);
        column->addWidget(row);
    }
    column->addStretch(1);
    return list;
}

void ReviewHistorySheet::rebuild() {
    _byWeekButton->setChecked(!_byMonth);
    _byMonthButton->setChecked(_byMonth);
    // Deleted later and not at once, because this may run inside a click of the retry button,
    // which is part of the old content.
    if (_content) _content->deleteLater();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("review-history-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The tab is built with its layout before it is handed over, as QScrollArea needs the layout
    // in place when it takes the widget.
    QWidget *tab = _byMonth ? monthTab() : weekTab();
    tab->setAutoFillBackground(false);
    // The scroll area now owns the tab, so deleting it at the next rebuild also frees the chart
    // and rows. The new one starts at the top.
    scroll->setWidget(tab);
    _body->addWidget(scroll);
    _content = scroll;
}

}  // namespace quillory
