/*
 * Shows one week's review, from its figures and notes to the decision and the coach's answer, and
 * saves what is written there. `load` fetches the week's bundle and fills the text fields,
 * `_scheduleBuild` gathers the redraws of one event loop turn, and `_build` replaces the content
 * around fields that live on between builds. Edits set the dirty flags `_notesDirty` and
 * `_decisionDirty`; changing week or leaving first tries to save and stays when a flag remains
 * set. The coroutines can outlast the screen, so they copy what they need before waiting and check
 * a QPointer afterwards. A generation number, or the remembered week, keeps an answer for one week
 * from being shown in another.
 */
#include "features/review/ui/review_screen.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/focus_timer_manager.h"
#include "features/review/review_reminder.h"
#include "features/review/ui/review_coach_button.h"
#include "features/review/ui/review_history_sheet.h"
#include "features/review/ui/week_plan_window.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/focus_texts.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/charts/bar_labels.h"
#include "widgets/common/loading_ring.h"

namespace quillory {

namespace review_screen {

// Gives the change against last week as a signed whole percentage, or nothing when there is no
// base to divide by or the result rounds to 0. For 5400 s after 3600 s it is 1800 * 100 / 3600, so
// "+50%"; 3590 s after 3600 s is -0.28, which rounds to 0 and shows no note. The sign is written
// separately, so the number itself is formatted from the absolute value.
std::optional<QString> change(qint64 seconds, qint64 lastWeek, const QString &language) {
    if (lastWeek <= 0) return std::nullopt;
    const qint64 c = std::llround(double(seconds - lastWeek) * 100.0 / double(lastWeek));
    if (c == 0) return std::nullopt;
    return (c > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + number(std::llabs(c), language) +
           QStringLiteral("%");
}

// Formats with the language's own digit grouping. "no" is looked up as "nb", and a language
// QLocale doesn't know falls back to the C locale, where the plain ungrouped digits are returned
// instead.
QString number(qint64 value, const QString &language) {
    const QString lang = language == QLatin1String("no") ? QStringLiteral("nb") : language;
    const QLocale locale(lang);
    if (locale.language() == QLocale::C) return QString::number(value);
    return days::localDigits(locale.toString(value), language);
}

// Picks text and bar fraction by the goal's period. A "day" goal counts the days met out of 7, so
// 3 days give 3/7; a "week" goal tells what is still missing; other periods show the week's share
// of the target. The fraction can pass 1, for example 45000 s of 36000 s gives 1.25, and
// ReviewGoalBar clamps it.
GoalProgress goalProgress(const ReviewGoal &goal, const QString &language) {
    const StudyTexts &l = StudyTexts::texts();
    auto duration = [&](qint64 s) { return days::localDigits(formatFocusDuration(SharedTexts::texts(), s), language); };
    // A negative goal counts as 0. That keeps the clamp below valid, as its upper bound may not be
    // under its lower one, and sends the fraction down the branch that doesn't divide.
    const qint64 target = std::max<qint64>(0, goal.goalSeconds);
    const double fraction = target > 0 ? double(goal.weekSeconds) / double(target) : 0;
    if (goal.period == QLatin1String("day")) {
        const qint64 met = goal.daysMet.value_or(0);
        return {l.reviewGoalDays(number(met, language), number(7, language)), double(met) / 7.0};
    }
    if (goal.period == QLatin1String("week")) {
        if (goal.reached.value_or(false)) return {l.reviewGoalReached(), fraction};
        // With a target of 36000 s and 27000 s done, 9000 s are missing. The clamp gives 0 rather
        // than a negative time when the seconds are past the target but `reached` isn't set.
        return {l.reviewGoalShort(duration(std::clamp<qint64>(target - goal.weekSeconds, 0, target))), fraction};
    }
    return {l.reviewGoalMonthShare(duration(goal.weekSeconds)), fraction};
}

// Reads the fields in order, trimmed, and leaves out blank ones; equal lines are both kept.
// Saving, asking the coach and the line counters all go through here, so an empty field is neither
// sent nor counted.
QStringList linesOf(const QList<TodoTextField *> &editors) {
    QStringList out;
    for (TodoTextField *e : editors) {
        const QString t = e->text().trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Gives the first day of the week after the shown one, but never a week that has already begun. If
// this week starts on the 13th, showing the 6th leads to the 13th, which isn't later than this
// week, so the 20th is returned. The keys are compared as text, which follows the calendar because
// year, month and day come in that order.
QString nextWeekDay(const QString &shownWeek, const QString &thisWeek) {
    const QString day = days::addDays(shownWeek, 7);
    return day > thisWeek ? day : days::addDays(thisWeek, 7);
}

}  // namespace review_screen

// ---- Code point limit -------------------------------------------------------

namespace {

// Counts through UTF-32, so a character stored as a surrogate pair counts once although it takes
// two QChars.
int codePointsOf(const QString &text) {
    return int(text.toUcs4().size());
}

}  // namespace

// Decides what an edit may leave in the field. Text within the limit passes unchanged. If the
// field was already full and nothing was selected, the edit is refused and the earlier state
// returned, so typing in the middle doesn't push out the end. Otherwise the new text is cut: with
// a limit of 5, "abcd" turned into "abcdefg" by a paste becomes "abcde".
CodePointEdit limitCodePoints(const CodePointEdit &before, const CodePointEdit &after, int limit) {
    if (codePointsOf(after.text) <= limit) return after;
    if (codePointsOf(before.text) == limit && before.selectionBase == before.selectionExtent) return before;
    // Cuts between whole grapheme clusters, so a letter keeps its combining marks and a joined
    // emoji isn't split. The result can therefore be shorter than the limit: with a limit of 3,
    // "ab" followed by a cluster of two code points stays "ab", as 2 + 2 is over 3. `cut` is a
    // QChar offset while `count` is in code points; the two must not be mixed.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, after.text);
    int cut = 0;
    int count = 0;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        const int cluster = codePointsOf(after.text.mid(cut, next - cut));
        if (count + cluster > limit) break;
        count += cluster;
        cut = int(next);
    }
    CodePointEdit out;
    out.text = after.text.left(cut);
    // Both ends are pulled back to the cut, so neither points past the shortened text.
    out.selectionBase = std::min(after.selectionBase, cut);
    out.selectionExtent = std::min(after.selectionExtent, cut);
    // The composing range survives only if it isn't empty and starts before the cut. With the cut
    // at 5, the range 3 to 8 becomes 3 to 5, and the range 5 to 8 is dropped.
    if (after.composing && after.composing->first < after.composing->second && after.composing->first < cut)
        out.composing = std::pair{after.composing->first, std::min(after.composing->second, cut)};
    return out;
}

// Holds a field to the limit by watching its inner editor, which may be a QLineEdit or a
// QPlainTextEdit; for another kind nothing is connected. After each text change the new state is
// compared with the last accepted one through `limitCodePoints`, and written back if it had to
// differ. The connections use the field as their context and so end with it, and the shared state
// lives as long as the lambdas that hold it.
void keepCodePoints(TodoTextField *field, int limit) {
    // Whatever the field held last within the limit, with its selection.
    auto last = std::make_shared<CodePointEdit>();
    QWidget *editor = field->editor();
    // Reads text and selection in one common form. A line edit reports only where its selection
    // starts and ends, so its direction is lost; a plain text edit gives the anchor and the caret
    // separately.
    auto state = [editor]() {
        CodePointEdit e;
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            e.text = line->text();
            const int start = line->hasSelectedText() ? int(line->selectionStart()) : line->cursorPosition();
            e.selectionBase = start;
            e.selectionExtent = line->hasSelectedText() ? int(line->selectionEnd()) : start;
        } else if (auto *reviewText = qobject_cast<QPlainTextEdit *>(editor)) {
            e.text = reviewText->toPlainText();
            const QTextCursor c = reviewText->textCursor();
            e.selectionBase = c.anchor();
            e.selectionExtent = c.position();
        }
        return e;
    };
    *last = state();
    // Writes an accepted state back. A line edit gets only its caret, put at the end of the former
    // selection, while a plain text edit gets the selection too.
    auto apply = [editor](const CodePointEdit &e) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(e.text);
            line->setCursorPosition(e.selectionExtent);
        } else if (auto *reviewText = qobject_cast<QPlainTextEdit *>(editor)) {
            reviewText->setPlainText(e.text);
            QTextCursor c = reviewText->textCursor();
            // The first call moves anchor and caret together, the second moves only the caret, so
            // a selection made backwards stays backwards.
            c.setPosition(e.selectionBase);
            c.setPosition(e.selectionExtent, QTextCursor::KeepAnchor);
            reviewText->setTextCursor(c);
        }
    };
    // `apply` replaces the text, which emits textChanged again before it returns. The flag makes
    // that nested call leave at once, as it would otherwise take the half restored state, with the
    // caret not yet placed, for a new edit.
    auto busy = std::make_shared<bool>(false);
    auto onText = [=] {
        if (*busy) return;
        const CodePointEdit now = state();
        const CodePointEdit kept = limitCodePoints(*last, now, limit);
        if (kept.text != now.text) {
            *busy = true;
            apply(kept);
            *busy = false;
        }
        *last = kept;
    };
    // Follows the caret and selection between edits, so that a refused edit returns to where the
    // user was. It stores a state only while the text equals the accepted one; a cursor signal
    // arriving ahead of textChanged would otherwise make unchecked text the reference for the next
    // comparison.
    auto onCursor = [=] {
        const CodePointEdit now = state();
        if (now.text == last->text) *last = now;
    };
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        QObject::connect(line, &QLineEdit::textChanged, field, onText);
        QObject::connect(line, &QLineEdit::cursorPositionChanged, field, onCursor);
        QObject::connect(line, &QLineEdit::selectionChanged, field, onCursor);
    } else if (auto *reviewText = qobject_cast<QPlainTextEdit *>(editor)) {
        QObject::connect(reviewText, &QPlainTextEdit::textChanged, field, onText);
        QObject::connect(reviewText, &QPlainTextEdit::cursorPositionChanged, field, onCursor);
        QObject::connect(reviewText, &QPlainTextEdit::selectionChanged, field, onCursor);
    }
}

// ---- Blocks -----------------------------------------------------------------

namespace {

const ThemeRoles &reviewRoles(const TodoPalette &p) {
    return Theme::paperOrDark(p.papercraft);
}

// A rounded tile, or the hero's gradient sectionCard.
class ReviewTile : public QWidget {
public:
    ReviewTile(const TodoPalette &palette, bool hero, QWidget *parent) : QWidget(parent), _p(palette), _hero(hero) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the 1 px outline fully inside the widget, where it isn't
        // clipped and falls on whole pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_hero) {
            const ThemeRoles &roles = reviewRoles(_p);
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, roles.reviewHeroStart);
            g.setColorAt(1, roles.reviewHeroEnd);
            p.setBrush(g);
        } else {
            p.setBrush(_p.tile());
        }
        p.setPen(QPen(_p.tileBorder(), 1));
        p.drawRoundedRect(r, 18, 18);
    }

private:
    TodoPalette _p;
    bool _hero;
};

QLabel *reviewText(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool wrap = true) {
    QLabel *l = todoPlainLabel(text, font, color, parent);
    l->setWordWrap(wrap);
    return l;
}

// The review's section sectionCard: title and subtitle over the child.
QWidget *sectionCard(const TodoPalette &p, const std::optional<QString> &title, const std::optional<QString> &subtitle,
                     QWidget *child, QWidget *parent) {
    auto *tile = new ReviewTile(p, false, parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    // The subtitle shares the title's row, so one given without a title isn't shown.
    if (title) {
        auto *row = new QHBoxLayout;
        row->addWidget(reviewText(*title, p.font(15, QFont::Bold), p.text(), tile), 1);
        if (subtitle && !subtitle->isEmpty())
            row->addWidget(reviewText(*subtitle, p.font(12), p.dim(), tile, false), 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    // The card takes the child over, which is why callers can build it without a parent. From here
    // on it is deleted with the card.
    child->setParent(tile);
    column->addWidget(child);
    return tile;
}

QWidget *statTile(const TodoPalette &p, const QString &label, const QString &value, const QString &note,
                  QWidget *parent) {
    auto *tile = new ReviewTile(p, false, parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(reviewText(label, p.font(12), p.dim(), tile, false));
    QLabel *v = reviewText(value, p.font(18, QFont::Bold), p.text(), tile, false);
    v->setObjectName(QStringLiteral("review-stat-value"));
    column->addWidget(v);
    if (!note.isEmpty()) {
        QLabel *n = reviewText(note, p.font(11.5), p.faint(), tile);
        n->setObjectName(QStringLiteral("review-stat-note"));
        column->addWidget(n);
    }
    // The spare height goes below the texts, so labels and values stay level across a row of tiles
    // when only one of them has a note.
    column->addStretch(1);
    return tile;
}

// The progress bar of a goal line: green once reached.
class ReviewGoalBar : public QWidget {
public:
    ReviewGoalBar(const TodoPalette &p, double fraction, QWidget *parent)
        : QWidget(parent), _p(p), _fraction(std::clamp(fraction, 0.0, 1.0)) {
        setFixedHeight(6);
        setObjectName(QStringLiteral("review-goal-bar"));
        setProperty("fraction", _fraction);
    }
    // The fraction is clamped to 1 in the constructor, so a goal that was exceeded and one that
    // was just met both count as done.
    QColor fill() const { return _fraction >= 1 ? TodoPalette::done() : _p.brand(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_p.field());
        p.drawRoundedRect(rect(), 3, 3);
        QRectF done(0, 0, width() * _fraction, height());
        // Right to left the filled part starts at the right edge. At 200 px and a fraction of 0.25
        // the 50 px bar covers 150 to 200 instead of 0 to 50.
        if (layoutDirection() == Qt::RightToLeft) done.moveRight(width());
        p.setBrush(fill());
        p.drawRoundedRect(done, 3, 3);
    }

private:
    TodoPalette _p;
    double _fraction;
};

// The week's days as bars: the best day in the full accent, background
// bars to the axis top, labels always on, weekday names underneath.
class ReviewDaysChart : public QWidget {
public:
    ReviewDaysChart(const TodoPalette &p, const QList<ReviewDay> &daysIn, const std::optional<QString> &best,
                    const QHash<QString, QString> &names, std::function<QString(double)> valueLabel, QWidget *parent)
        : QWidget(parent), _p(p) {
        setObjectName(QStringLiteral("review-days-chart"));
        QList<ReviewDay> list = daysIn;
        // The chart draws its categories left to right whatever the layout direction, so the list
        // itself is reversed. Values, categories, `_days` and the names below are all taken from
        // this one order, and an index means the same day in each of them.
        if (p.rtl) std::reverse(list.begin(), list.end());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        _view = new BackedView(this);
        _view->setFixedHeight(130);
        auto *chart = new QChart;
        chart->legend()->hide();
        // The chart's background is an item painted above the view's own background. It has to
        // stay hidden, or it would cover the bars that `paintBacking` draws there.
        chart->setBackgroundVisible(false);
        chart->setPlotAreaBackgroundVisible(false);
        chart->setMargins(QMargins(0, 18, 0, 0));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        const ThemeRoles &roles = reviewRoles(p);
        const QColor accent = roles.reviewDayBar;
        auto *set = new QBarSet(QString());
        // The days share one bar set, and the best one is told apart by selection: unselected bars
        // have 45% of the accent's opacity, the selected one all of it.
        set->setColor(Theme::alpha(accent, 0.45));
        set->setSelectedColor(accent);
        set->setBorderColor(Qt::transparent);
        qint64 most = 0;
        QStringList categories;
        for (const ReviewDay &d : list) {
            set->append(double(d.seconds));
            most = std::max(most, d.seconds);
            categories << d.date;
            _days << d.date;
        }
        if (best) {
            // A best day that isn't in the list gives -1, and then no bar is highlighted.
            const int at = int(_days.indexOf(*best));
            if (at >= 0) set->selectBar(at);
        }
        auto *series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(categories);
        x->setVisible(false);
        x->setGridLineVisible(false);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        // Leaves 30% of the longest bar free above it, so 10000 s give an axis up to 13000. With
        // no time at all the top is 1, because an axis from 0 to 0 would have no height to scale
        // by.
        _top = most > 0 ? double(most) * 1.3 : 1.0;
        auto *y = new QValueAxis;
        y->setRange(0, _top);
        y->setVisible(false);
        y->setGridLineVisible(false);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        replaceChart(_view, chart);
        _view->setRenderHint(QPainter::Antialiasing);
        _view->setFrameShape(QFrame::NoFrame);
        _view->setBackgroundBrush(Qt::NoBrush);
        _view->setAttribute(Qt::WA_TranslucentBackground);
        _view->setInteractive(false);
        _view->backing = [this](QPainter *painter) { paintBacking(painter); };
        _series = series;
        _labels = alwaysOnBarLabels(chart, series, valueLabel, p.font(10.5, QFont::Bold), p.text());
        // The view fills nothing: the card shows through.
        QPalette clear = _view->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        clear.setColor(QPalette::Window, Qt::transparent);
        _view->setPalette(clear);
        _view->viewport()->setAutoFillBackground(false);
        column->addWidget(_view);
        // The names follow the bars, already in drawing order.
        auto *nameRow = new QWidget(this);
        // `_days` is already reversed for right to left. A mirrored row would turn the names round
        // a second time and put them under the wrong bars.
        nameRow->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(nameRow);
        auto *names_ = new QHBoxLayout(nameRow);
        names_->setContentsMargins(0, 0, 0, 0);
        names_->setSpacing(0);
        for (const QString &day : _days) {
            const bool isBest = best && *best == day;
            QLabel *n = reviewText(names.value(day), p.font(11.5, isBest ? QFont::Bold : QFont::Normal),
                                   isBest ? p.text() : p.faint(), nameRow, false);
            n->setAlignment(Qt::AlignCenter);
            n->setFixedHeight(22);
            n->setObjectName(QStringLiteral("review-day-name"));
            // Equal stretch and no spacing give each name the same share of the width, matching
            // the equal slots of the bars above.
            names_->addWidget(n, 1);
            _names << n;
        }
    }
    const QStringList &days() const { return _days; }
    AlwaysOnBarLabels *labels() const { return _labels; }

private:
    // Own painting: the background bars behind each day's bar.
    class BackedView : public QChartView {
    public:
        using QChartView::QChartView;
        std::function<void(QPainter *)> backing;

    protected:
        void drawBackground(QPainter *painter, const QRectF &rect) override {
            // The base class paints first and the backing bars follow. Both come before the
            // scene's items, so the real bars end up in front.
            QChartView::drawBackground(painter, rect);
            if (backing) backing(painter);
        }
    };

    // Draws one full height bar per day behind the series. A plot 350 px wide with 7 days has
    // slots of 50 px; the first centre lies 25 px in and its bar runs from 12.5 to 37.5. Half a
    // slot is also the default bar width of QBarSeries, which this one keeps, so a width set on
    // the series has to be matched here.
    void paintBacking(QPainter *painter) {
        QChart *chart = _view->chart();
        if (!chart || _days.isEmpty()) return;
        const QRectF area = chart->plotArea();
        const double step = area.width() / double(_days.size());
        // The view goes on to draw its scene with this painter, so pen and brush are put back
        // afterwards.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(reviewRoles(_p).reviewDayBack);
        for (int i = 0; i < _days.size(); ++i) {
            const double cx = area.left() + step * (i + 0.5);
            painter->drawRoundedRect(QRectF(cx - step * 0.25, area.top(), step * 0.5, area.height()), 6, 6);
        }
        painter->restore();
    }

    TodoPalette _p;
    BackedView *_view = nullptr;
    QBarSeries *_series = nullptr;
    AlwaysOnBarLabels *_labels = nullptr;
    QStringList _days;
    QList<QLabel *> _names;
    double _top = 1;
};

// The coach's pill: a gradient with a sparkle, or a spinner while busy.
class ReviewCoachPill : public QAbstractButton {
public:
    // Busy and refused both disable the button but look different. Only a pill that can't be used
    // for another reason is dimmed; while the coach is thinking it keeps its full colour and shows
    // the arc and the busy text. The accessible name is set after the text, so it tells the same
    // state.
    ReviewCoachPill(const TodoPalette &p, QString label, QString busyLabel, bool busy, bool enabled, QWidget *parent)
        : QAbstractButton(parent), _p(p), _busy(busy) {
        setObjectName(QStringLiteral("review-ask-coach"));
        setText(busy ? busyLabel : label);
        setEnabled(enabled && !busy);
        setProperty("dimmed", !enabled && !busy);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(46);
        setAccessibleName(text());
    }
    QSize sizeHint() const override {
        // The 64 px here and in `paintEvent` belong together: at the hinted width the text fits
        // without being shortened.
        return {QFontMetrics(_p.font(15, QFont::Bold)).horizontalAdvance(text()) + 64, 46};
    }
    QSize minimumSizeHint() const override { return {120, 46}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (property("dimmed").toBool()) p.setOpacity(0.5);
        const ThemeRoles &roles = reviewRoles(_p);
        QLinearGradient g(0, 0, width(), 0);
        // The two gradient stops trade places right to left, so the start colour stays on the side
        // where reading begins.
        g.setColorAt(layoutDirection() == Qt::RightToLeft ? 1 : 0, roles.coachStart);
        g.setColorAt(layoutDirection() == Qt::RightToLeft ? 0 : 1, roles.coachEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QFont f = _p.font(15, QFont::Bold);
        const QFontMetrics fm(f);
        const QString shown = fm.elidedText(text(), Qt::ElideRight, width() - 64);
        // Icon, gap and text are centred as one group. In a pill of 200 px the text gets at most
        // 136, the group is then 160 wide and 20 px remain on each side.
        const int w = 16 + 8 + fm.horizontalAdvance(shown);
        const int x = (width() - w) / 2;
        const QRectF icon(x, (height() - 16) / 2.0, 16, 16);
        if (_busy) {
            p.setPen(QPen(roles.onCoach, 2));
            p.setBrush(Qt::NoBrush);
            // Qt counts these angles in sixteenths of a degree: the arc starts at twelve o'clock
            // and runs 270 degrees anticlockwise, leaving a quarter open.
            p.drawArc(icon.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
        } else {
            paintSparkle(p, icon, roles.onCoach);
        }
        p.setPen(roles.onCoach);
        p.setFont(f);
        p.drawText(QRectF(x + 24, 0, fm.horizontalAdvance(shown) + 2, height()), Qt::AlignVCenter, shown);
    }

private:
    TodoPalette _p;
    bool _busy;
};

// The coach's answer: a gradient border round its sections.
class ReviewCoachFrame : public QWidget {
public:
    ReviewCoachFrame(const TodoPalette &p, QWidget *parent) : QWidget(parent), _p(p) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &roles = reviewRoles(_p);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, roles.coachBorderStart);
        g.setColorAt(1, roles.coachBorderEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        // The border isn't a pen stroke. The whole shape is filled with the gradient first, and
        // the surface colour laid 1.4 px further in leaves only its rim visible.
        p.setBrush(roles.coachSurface);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.4, 1.4, -1.4, -1.4), 19, 19);
    }

private:
    TodoPalette _p;
};

// A round glyph in a colour: the sections' icons.
class ReviewGlyph : public QWidget {
public:
    // Some kinds share a drawing: insights and trendingUp give the same rising line, and thumbsUp
    // is shown as a circle with a check mark.
    enum class Kind { sparkle, insights, heart, flag, thumbsUp, trendingUp, lock };
    ReviewGlyph(Kind kind, QColor color, int size, QWidget *parent, std::optional<QColor> disc = std::nullopt)
        : QWidget(parent), _kind(kind), _color(color), _disc(disc) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r = QRectF(rect());
        if (_disc) {
            p.setPen(Qt::NoPen);
            p.setBrush(*_disc);
            p.drawEllipse(r);
            // On a disc the glyph moves in by 22% on each side, so a disc of 30 px leaves 16.8 px
            // for it.
            r = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
        }
        switch (_kind) {
            case Kind::sparkle:
                paintSparkle(p, r, _color);
                break;
            case Kind::flag:
                paintTodoIcon(p, TodoIcon::flag, r, _color);
                break;
            case Kind::lock: {
                p.setPen(QPen(_color, 1.6));
                p.setBrush(Qt::NoBrush);
                const QRectF body(r.left() + r.width() * 0.2, r.center().y(), r.width() * 0.6, r.height() * 0.4);
                p.drawRoundedRect(body, 2, 2);
                p.drawArc(QRectF(r.left() + r.width() * 0.32, r.top() + r.height() * 0.15, r.width() * 0.36,
                                 r.height() * 0.6),
                          0, 180 * 16);
                break;
            }
            case Kind::heart: {
                QPainterPath path;
                const double w = r.width(), h = r.height(), x = r.left(), y = r.top();
                // The path starts at the lower tip, curves up the left side to the notch in the
                // middle and returns down the right side with mirrored control points.
                path.moveTo(x + w / 2, y + h * 0.9);
                path.cubicTo(x - w * 0.1, y + h * 0.45, x + w * 0.2, y - h * 0.05, x + w / 2, y + h * 0.3);
                path.cubicTo(x + w * 0.8, y - h * 0.05, x + w * 1.1, y + h * 0.45, x + w / 2, y + h * 0.9);
                p.setPen(Qt::NoPen);
                p.setBrush(_color);
                p.drawPath(path);
                break;
            }
            case Kind::insights:
            case Kind::trendingUp: {
                p.setPen(QPen(_color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QPolygonF line;
                line << QPointF(r.left(), r.bottom() - r.height() * 0.2)
                     << QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.5)
                     << QPointF(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7)
                     << QPointF(r.right(), r.top() + r.height() * 0.2);
                p.drawPolyline(line);
                break;
            }
            case Kind::thumbsUp:
                paintTodoIcon(p, TodoIcon::checkCircle, r, _color);
                break;
        }
    }

private:
    Kind _kind;
    QColor _color;
    std::optional<QColor> _disc;
};

// An absent body leaves just the icon and heading, which is how the suggestions get a heading with
// their own rows below it.
QWidget *coachSection(const TodoPalette &p, ReviewGlyph::Kind icon, QColor color, const QString &heading,
                      const std::optional<QString> &body, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ReviewGlyph(icon, color, 18, w), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(reviewText(heading, p.font(14, QFont::Bold), color, w));
    if (body) column->addWidget(reviewText(*body, p.font(14), p.text(), w));
    row->addLayout(column, 1);
    return w;
}

}  // namespace

// The coach's answer with its suggestions, each added to next week once.
QWidget *coachCard(const TodoPalette &p, const CoachFeedback &feedback, const QSet<QString> &added,
                   std::function<void(QString)> add, QWidget *parent) {
    const StudyTexts &l = StudyTexts::texts();
    const ThemeRoles &roles = reviewRoles(p);
    auto *frame = new ReviewCoachFrame(p, parent);
    frame->setObjectName(QStringLiteral("review-coach-card"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ReviewGlyph(ReviewGlyph::Kind::sparkle, roles.onCoach, 30, frame, roles.coachStart), 0,
                      Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QFont small = p.font(12);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    names->addWidget(reviewText(l.reviewCoachName(), small, p.faint(), frame));
    // Title, status, feedback and suggestions are each left out when empty, so a partial answer
    // shows no bare headings.
    if (!feedback.title.isEmpty()) {
        QLabel *title = reviewText(feedback.title, p.font(19, QFont::Bold), p.text(), frame);
        title->setObjectName(QStringLiteral("review-coach-title"));
        names->addWidget(title);
    }
    header->addLayout(names, 1);
    column->addLayout(header);
    if (!feedback.status.isEmpty())
        column->addWidget(coachSection(p, ReviewGlyph::Kind::insights, roles.reviewStatus, l.reviewCoachStatus(),
                                       feedback.status, frame));
    if (!feedback.feedback.isEmpty())
        column->addWidget(coachSection(p, ReviewGlyph::Kind::heart, roles.reviewDecision, l.reviewCoachFeedback(),
                                       feedback.feedback, frame));
    if (!feedback.suggestions.isEmpty()) {
        column->addWidget(
            coachSection(p, ReviewGlyph::Kind::flag, roles.reviewWentWell, l.reviewCoachNext(), std::nullopt, frame));
        for (const QString &s : feedback.suggestions) {
            auto *row = new QHBoxLayout;
            // The 28 px are the 18 px glyph and the 10 px spacing of `coachSection`, which lines
            // the suggestions up with the heading's text. A change there has to be repeated here.
            row->setContentsMargins(28, 0, 0, 0);
            row->addWidget(reviewText(QStringLiteral("• ") + s, p.font(14), p.text(), frame), 1);
            // A suggestion is known by its text alone, so two with the same wording switch to the
            // check mark together.
            if (added.contains(s)) {
                auto *mark = new TodoSquareGlyph(TodoIcon::check, TodoPalette::done(), 22, frame);
                mark->setObjectName(QStringLiteral("review-suggestion-added"));
                row->addWidget(mark);
            } else {
                auto *button = new TodoIconButton(TodoIcon::add, p.brand(), l.reviewAddToNextWeek(), frame);
                button->setObjectName(QStringLiteral("review-suggestion-add"));
                button->setProperty("suggestion", s);
                // The lambda keeps its own copies of the callback and the text, since the feedback
                // passed in belongs to a bundle that can be replaced while the card is still on
                // screen.
                QObject::connect(button, &QAbstractButton::clicked, frame, [add, s] { add(s); });
                row->addWidget(button);
            }
            column->addLayout(row);
        }
    }
    return frame;
}

// ---- The screen -------------------------------------------------------------

namespace {

// The floating bar that offers to undo a saved plan for `ms` on the clock;
// a new one replaces it, and it goes once used.
void showUndoSnack(QWidget *host, const TodoPalette &p, const QString &text, const QString &action, qint64 ms,
                   Clock &clock, std::function<void()> undo) {
    const QString key = QStringLiteral("review-plan-snack");
    // The bar is found again by its object name among the direct children of the host. The old one
    // goes when control returns to the event loop, and the new one is raised above it until then.
    if (QWidget *old = host->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly)) old->deleteLater();
    // The button, the timer and a later bar can all end this one, in whatever order, so it is
    // tracked with a QPointer that turns null once it is gone.
    auto bar = QPointer<TodoUndoBar>();
    bar = new TodoUndoBar(p, text, action, {}, host);
    bar->setObjectName(key);
    QObject::connect(bar->actionButton(), &QAbstractButton::clicked, bar, [bar, undo] {
        undo();
        if (bar) bar->deleteLater();
    });
    const QSize size = bar->sizeHint().boundedTo(QSize(host->width() - 32, 200));
    // The bar is at least 360 px wide where the host has room and always keeps 16 px free on each
    // side. A host of 400 px gives a bar of 360 placed at 20; one of 300 px gives 268 at 16.
    bar->resize(std::max(size.width(), std::min(360, host->width() - 32)), size.height());
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 24);
    bar->show();
    bar->raise();
    // The timer isn't cancelled when the bar goes early; it then finds a null pointer and does
    // nothing. As it knows only its own bar, the timer of a replaced one can't close its
    // successor.
    clock.callLater(ms, [bar] {
        if (bar) bar->deleteLater();
    });
}

}  // namespace

ReviewScreen::ReviewScreen(ReviewScreenArgs args, QWidget *parent)
    : QWidget(parent), _args(std::move(args)), _api(_args.request), _week(_args.weekStart) {
    setObjectName(QStringLiteral("reviewScreen"));
    setProperty("weekStart", _week);
    _args.palette.wrap(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The app bar: back, the title, the history.
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto *back =
        new TodoIconButton(TodoIcon::chevronBack, _args.palette.text(), SharedTexts::texts().commonBack(), bar);
    back->setObjectName(QStringLiteral("pageBack"));
    connect(back, &QAbstractButton::clicked, this, [this] { this->back(); });
    row->addWidget(back);
    row->addWidget(todoPlainLabel(StudyTexts::texts().reviewTitle(), _args.palette.font(18, QFont::Bold),
                                  _args.palette.text(), bar),
                   1);
    auto *history =
        new TodoIconButton(TodoIcon::calendar, _args.palette.text(), StudyTexts::texts().reviewHistory(), bar);
    history->setObjectName(QStringLiteral("review-history-action"));
    connect(history, &QAbstractButton::clicked, this, [this] { detach(openHistory(), this, "[Review] history"); });
    row->addWidget(history);
    outer->addWidget(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("review-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 4, 16, 24);
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(720);
    // This layout and the app bar above it stay for the life of the screen. `_build` swaps the
    // single content widget inside it, so the scroll area itself is never rebuilt.
    _column = new QVBoxLayout(holder);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    centre->addWidget(holder, 1);
    scroll->setWidget(page);
    // The screen paints the background; the area would fill its own.
    page->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    _decision = new TodoTextField(_args.palette,
                                  {StudyTexts::texts().reviewDecisionHint(),
                                   nullptr,
                                   false,
                                   400,
                                   1,
                                   1,
                                   15,
                                   std::nullopt,
                                   {},
                                   {},
                                   nullptr,
                                   nullptr},
                                  this);
    _decision->setObjectName(QStringLiteral("review-decision-field"));
    keepCodePoints(_decision, kDecisionCodePoints);
    connect(_decision, &TodoTextField::textChanged, this, [this] { _decisionChanged(); });
    // Lets `eventFilter` save the decision as soon as the field loses focus, without waiting for
    // the delay timer.
    _decision->editor()->installEventFilter(this);
    // Each list gets one blank field now, and the decision field was made above. `_build`
    // reparents all of them without asking whether they exist, so they must be there before its
    // first run.
    _fill(_wentWell, {}, kWentWellLines);
    _fill(_toImprove, {}, kToImproveLines);
    installEscapeBack(this, [this] { this->back(); });
    _build();
    QPointer<ReviewScreen> self(this);
    // The first load waits for the next turn of the event loop, so that whoever creates the screen
    // can connect to `weekLoaded` or `loadFailed` first. With the screen as context it doesn't run
    // once the screen is gone.
    QTimer::singleShot(0, this, [this] { detach(load(), this, "[Review] week"); });
}

// Only stops the delay timer. Sending what is still unsaved is the work of `_close`, while the
// fields can still be read.
ReviewScreen::~ReviewScreen() {
    if (_decisionTimer) _clock().cancel(*_decisionTimer);
}

// Completes when the pushed route does, so the caller can await the whole visit; it returns at
// once without a navigator or a route.
QCoro::Task<void> ReviewScreen::route(QWidget *from, ReviewScreenArgs args) {
    Navigator *nav = Navigator::of(from);
    if (!nav) co_return;
    Route *route = nav->push(new ReviewScreen(std::move(args)), QStringLiteral("review"));
    if (!route) co_return;
    co_await waitForSignal(route, &Route::completed, nullptr, std::chrono::milliseconds(-1));
}

TodoProvider *ReviewScreen::_todos() const {
    return _args.todo ? &_args.todo->todoProvider() : nullptr;
}

// Timers are started and cancelled through this one function, so both go to the same clock: the
// module's if there is one, else the system's.
Clock &ReviewScreen::_clock() const {
    return _args.todo ? static_cast<Core &>(*_args.todo).clock() : systemClock();
}

bool ReviewScreen::canGoBack() const {
    return days::diffDays(days::addDays(_week, -7), _args.thisWeek) < kWeeksBack;
}

// The current week is the last one that can be shown. Week keys compare as text in calendar order.
bool ReviewScreen::canGoForward() const {
    return _week < _args.thisWeek;
}

QString ReviewScreen::_date(const QDateTime &moment) const {
    const QDate d = moment.toLocalTime().date();
    const QString day = d.toString(Qt::ISODate);
    const QString text = reviewShortDay(day, _args.language);
    // Getting the key back unchanged means there is no short form for the language. The day is
    // then written as month and day, such as 3/9 for the ninth of March.
    if (text == day) return QString::number(d.month()) + QLatin1Char('/') + QString::number(d.day());
    return text;
}

// The reminder comes from a callback that may be unset and may itself return null; in both cases
// there is nothing to mark. The task is tied to the reminder instead of the screen, which may be
// closing.
void ReviewScreen::_markReviewed(const QString &week) {
    if (!_args.reminder) return;
    if (ReviewReminder *reminder = _args.reminder()) detach(reminder->markReviewed(week), reminder, "[Review] mark");
}

TodoTextField *ReviewScreen::_lineEditor(const QString &hint) {
    auto *field = new TodoTextField(
        _args.palette, {hint, nullptr, false, 2 * kLineCodePoints, 1, 3, 14.5, std::nullopt, {}, {}, nullptr, nullptr},
        this);
    // This holds the exact limit. The doubled figure in the field's options leaves room for text
    // in which every code point takes two QChars.
    keepCodePoints(field, kLineCodePoints);
    connect(field, &TodoTextField::textChanged, this, [this] { _changed(); });
    return field;
}

// Replaces all fields of one list, takes at most `maximum` lines and always leaves at least one
// field to type in. The hint is chosen by the address of the list, so callers have to pass
// `_wentWell` or `_toImprove` itself; a copy would get the wrong hint. The old fields leave the
// list at once, so the next build no longer touches them, and are deleted by the event loop.
void ReviewScreen::_fill(QList<TodoTextField *> &editors, const QStringList &lines, int maximum) {
    for (TodoTextField *e : editors) e->deleteLater();
    editors.clear();
    const StudyTexts &l = StudyTexts::texts();
    const QString hint = &editors == &_wentWell ? l.reviewWentWellHint() : l.reviewToImproveHint();
    for (const QString &line : lines.mid(0, maximum)) {
        TodoTextField *e = _lineEditor(hint);
        e->setText(line);
        editors.append(e);
    }
    if (editors.isEmpty()) editors.append(_lineEditor(hint));
}

void ReviewScreen::_showReview(const WeekBundle &held, const WeekReview &review,
                               const std::optional<CoachUsage> &usage) {
    _notesDirty = false;
    // `held` may be `_bundle` itself, as it is when `save` calls, so the new bundle is put
    // together in a copy before it is assigned. Without new usage figures the held ones remain.
    WeekBundle next = held;
    next.week = review;
    if (usage) next.ai = *usage;
    _bundle = next;
    _fill(_wentWell, review.positives, kWentWellLines);
    _fill(_toImprove, review.negatives, kToImproveLines);
    _scheduleBuild();
}

// Fetches the shown week and replaces bundle and fields on success. The title is fetched alongside
// and can arrive before or after, so neither waits for the other. On failure the bundle is left as
// it was: a week that is already visible stays visible, and the retry box appears only when there
// is nothing to show.
QCoro::Task<void> ReviewScreen::load() {
    QPointer<ReviewScreen> self(this);
    // Each load takes a new number, and an answer whose number is no longer current is dropped.
    // Going quickly from week A to week B, a slow answer for A then can't overwrite B. After the
    // wait `self` has to be tested first, since reading `_generation` needs a living screen.
    const int generation = ++_generation;
    _loading = true;
    _failed = false;
    _scheduleBuild();
    const QString week = _week;
    detach(_loadTitles(week, generation), this, "[Review] titles");
    const ReviewApi api = _api;
    const QString today = _args.today;
    try {
        const WeekBundle bundle = co_await api.week(week, today);
        if (!self || generation != _generation) co_return;
        _bundle = bundle;
        _loading = false;
        _notesDirty = false;
        _fill(_wentWell, bundle.week.positives, kWentWellLines);
        _fill(_toImprove, bundle.week.negatives, kToImproveLines);
        // A decision still being written is worth more than the one fetched, so a reload doesn't
        // overwrite it.
        if (!_decisionDirty) {
            // Without the blocker, setting the fetched text would run `_decisionChanged`, mark the
            // decision dirty and schedule a save of what has just come in. Only the field's own
            // signals are held back; `keepCodePoints` listens to the inner editor and still learns
            // the new text.
            const QSignalBlocker quiet(_decision);
            _decision->setText(bundle.week.decision.value_or(QString()));
        }
        // The week may already be done when it is opened, so the reminder is told here as well as
        // after a save.
        if (bundle.week.isDone()) _markReviewed(week);
        _scheduleBuild();
        Q_EMIT weekLoaded();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] week failed: ") + errorText(std::current_exception());
        if (!self || generation != _generation) co_return;
        _loading = false;
        _failed = true;
        _scheduleBuild();
        Q_EMIT loadFailed();
    }
}

// Fetches the week's title and works out its weekday names. Both are applied together after the
// wait, under the generation of the load that started it, so a late title can't land on another
// week.
QCoro::Task<void> ReviewScreen::_loadTitles(QString week, int generation) {
    QPointer<ReviewScreen> self(this);
    QString title;
    try {
        if (_args.calendar.rangeTitle) title = co_await _args.calendar.rangeTitle(week, days::addDays(week, 6));
    } catch (...) {
        // A failed title isn't fatal: it stays empty, and the weekday names are filled in all the
        // same.
        qDebug().noquote() << QStringLiteral("[Review] week title failed: ") + errorText(std::current_exception());
    }
    if (!self || generation != _generation) co_return;
    _title = title;
    _weekdays.clear();
    for (int i = 0; i < 7; ++i) {
        // The names are stored under their day keys, so the chart finds them by day whichever way
        // the bars run.
        const QString day = days::addDays(week, i);
        _weekdays.insert(day, days::weekdayName(day, _args.language));
    }
    _scheduleBuild();
}

// Saves first and moves afterwards, because both saves write to the week in `_week`. If something
// is still dirty after its save, whether the request failed or another save was running, the
// screen stays on the old week with its text. The week comes by value, as it has to last across
// the waits.
QCoro::Task<void> ReviewScreen::goWeek(QString week) {
    QPointer<ReviewScreen> self(this);
    if (_notesDirty) {
        co_await save();
        if (!self || _notesDirty) co_return;
    }
    if (_decisionDirty) {
        co_await saveDecision(false);
        if (!self || _decisionDirty) co_return;
    }
    _allowLeave = false;
    _week = week;
    setProperty("weekStart", week);
    // With the bundle gone the next build shows the loading ring and not the former week under a
    // new title. The marks of added suggestions belong to that former week and go with it.
    _bundle.reset();
    _title.clear();
    _added.clear();
    co_await load();
}

// Sends the non-blank lines of both lists. A second call during a running save returns at once
// without waiting for it, so callers have to look at `_notesDirty` for the outcome and not at the
// return. `silent` leaves out the haptics and the toasts but changes nothing else.
QCoro::Task<void> ReviewScreen::save(bool silent) {
    if (_saving) co_return;
    QPointer<ReviewScreen> self(this);
    const QString week = _week;
    _saving = true;
    _scheduleBuild();
    const QStringList positives = review_screen::linesOf(_wentWell);
    const QStringList negatives = review_screen::linesOf(_toImprove);
    const ReviewApi api = _api;
    // The callback is copied because it is used after the wait and ahead of the check on `self`: a
    // finished week is marked even when the screen has closed meanwhile.
    const auto reminder = _args.reminder;
    try {
        const WeekReview review = co_await api.save(week, negatives, positives, _args.today);
        if (review.isDone() && reminder)
            if (ReviewReminder *r = reminder()) detach(r->markReviewed(week), r, "[Review] mark");
        if (!self) co_return;
        _saving = false;
        // If another week is showing by now, the flags and the bundle are that week's and must not
        // be touched by this answer.
        if (_week == week) {
            _notesDirty = false;
            _allowLeave = false;
            // Feedback in the reply means the coach has already answered this week. The review is
            // taken over as it came, and the next build then shows the notes locked.
            if (review.feedback && _bundle) _showReview(*_bundle, review, std::nullopt);
        }
        _scheduleBuild();
        if (!silent) {
            Haptics::lightImpact();
            ToastService::show(this, StudyTexts::texts().reviewSaved(), ToastIcon::Success, std::chrono::seconds(2));
        }
        Q_EMIT saved();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] save failed: ") + errorText(std::current_exception());
        if (!self) co_return;
        _saving = false;
        _scheduleBuild();
        if (!silent)
            ToastService::show(this, SharedTexts::texts().errorConnectionFailed(), ToastIcon::WifiOff,
                               std::chrono::seconds(3));
        // The signal is sent after a failure too, so it means that the attempt has ended, not that
        // it worked.
        Q_EMIT saved();
    }
}

// The decision follows the notes and is tried even when they failed, with each of the two
// reporting its own error.
QCoro::Task<void> ReviewScreen::saveAll() {
    QPointer<ReviewScreen> self(this);
    co_await save();
    if (self && _decisionDirty) co_await saveDecision(false);
}

void ReviewScreen::_changed() {
    const bool wasClean = !_notesDirty;
    _notesDirty = true;
    // The counters and remove buttons follow the filled lines.
    int filled = int(review_screen::linesOf(_wentWell).size() * 10 + review_screen::linesOf(_toImprove).size());
    // Two line counts are packed into one number, so 2 and 1 give 21; this tells them apart while
    // the second stays below ten. A rebuild is needed only when the notes first become dirty or a
    // line turns filled or blank. Typing within a filled line changes neither and leaves the
    // layout alone.
    if (wasClean || filled != property("filled").toInt()) _scheduleBuild();
    setProperty("filled", filled);
}

// Each keystroke cancels the timer and starts it again, so the decision is sent once typing has
// paused for `kDecisionDelayMs`.
void ReviewScreen::_decisionChanged() {
    _decisionDirty = true;
    if (_decisionTimer) _clock().cancel(*_decisionTimer);
    QPointer<ReviewScreen> self(this);
    _decisionTimer = _clock().callLater(kDecisionDelayMs, [self] {
        if (!self) return;
        // The timer has fired, so its handle is dropped before the save; `saveDecision` would
        // otherwise try to cancel it.
        self->_decisionTimer.reset();
        detach(self->saveDecision(true), self, "[Review] decision");
    });
}

// Saves the decision and returns true if that worked or nothing had changed. A pending timer is
// cancelled, as this call does its work. Week, text and callbacks are copied before the first
// wait, because the user may type on, change week or close the screen while it runs.
QCoro::Task<bool> ReviewScreen::saveDecision(bool silent) {
    if (_decisionTimer) {
        _clock().cancel(*_decisionTimer);
        _decisionTimer.reset();
    }
    if (!_decisionDirty) co_return true;
    QPointer<ReviewScreen> self(this);
    const QString week = _week;
    const QString today = _args.today;
    const QString text = _decision->text().trimmed();
    const ReviewApi api = _api;
    const auto reminder = _args.reminder;
    const auto changed = _args.decisionChanged;
    // Wait for the save asked before this one.
    std::shared_ptr<AsyncEvent> before = _decisionLast;
    // Every save leaves its own event in `_decisionLast` and waits for the one it found there. Of
    // three saves A, B and C, C waits for B and B for A, so the texts go out in the order they
    // were written and an older one can't land on top of a newer one. The shared pointer keeps the
    // earlier event alive for the waiting save.
    auto mine = std::make_shared<AsyncEvent>();
    _decisionLast = mine;
    // An event that has already fired won't signal again, so waiting for it would never end.
    if (before && !before->isFired())
        co_await waitForSignal(before.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    bool ok = false;
    try {
        const WeekReview review = co_await api.saveDecision(week, text, today);
        if (review.isDone() && reminder)
            if (ReviewReminder *r = reminder()) detach(r->markReviewed(week), r, "[Review] mark");
        if (changed) changed();
        // The decision counts as saved only if the same week is showing and the field still holds
        // the text that was sent. Words typed during the request leave it dirty, and the timer
        // they started will send them.
        if (self && self->_week == week && self->_decision->text().trimmed() == text) self->_decisionDirty = false;
        ok = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Review] decision failed: ") + errorText(std::current_exception());
        if (self && !silent)
            ToastService::show(self, SharedTexts::texts().errorConnectionFailed(), ToastIcon::WifiOff,
                               std::chrono::seconds(3));
    }
    // Fired after success and failure alike, as the next save in the queue is waiting for it and
    // would otherwise never start.
    mine->fire();
    if (self) Q_EMIT self->decisionSaved();
    co_return ok;
}

// Asks the coach about the lines as they stand in the fields, saved or not. It needs a loaded
// bundle and allows one question at a time.
QCoro::Task<void> ReviewScreen::ask() {
    if (_asking || !_bundle) co_return;
    QPointer<ReviewScreen> self(this);
    const QString lang = _args.language;
    const QString week = _week;
    // If the decision field has the focus, taking it away makes `eventFilter` start its save.
    if (QWidget *f = focusWidget()) f->clearFocus();
    _asking = true;
    _scheduleBuild();
    // A copy, because the bundle can be reset or reloaded while the coach is thinking, and the
    // answer is merged into the state it was asked about.
    const WeekBundle held = *_bundle;
    const ReviewApi api = _api;
    const auto reminder = _args.reminder;
    // The lines to improve come first and those that went well second, in the same order as in
    // `save`. Both have the same type, so a swap would compile unnoticed.
    const CoachResult result = co_await api.feedback(week, lang, review_screen::linesOf(_toImprove),
                                                     review_screen::linesOf(_wentWell), _args.today);
    if (!self) co_return;
    _asking = false;
    _scheduleBuild();
    // The week has changed during the wait, so the answer isn't shown; it is part of the other
    // week's review.
    if (_week != week) co_return;
    const StudyTexts &l = StudyTexts::texts();
    auto toast = [this](const QString &text) {
        ToastService::show(this, text, ToastIcon::Info, std::chrono::seconds(4));
    };
    // The result holds one of these outcomes. Both answered cases replace the review, which locks
    // the notes, but only a fresh answer brings new usage figures and marks the week. A limit
    // refreshes the usage, an unusable answer does so if it carries any, and the busy and failed
    // cases change nothing but the toast.
    if (const auto *a = std::get_if<CoachAnswered>(&result)) {
        Haptics::mediumImpact();
        if (reminder)
            if (ReviewReminder *r = reminder()) detach(r->markReviewed(week), r, "[Review] mark");
        _showReview(held, a->week, a->ai);
    } else if (const auto *b = std::get_if<CoachAnsweredBefore>(&result)) {
        _showReview(held, b->week, std::nullopt);
    } else if (const auto *c = std::get_if<CoachLimited>(&result)) {
        if (_bundle) _bundle->ai = c->ai;
        // With a known reset time the toast names the day; otherwise it uses the text without one.
        toast(c->ai.resetsAt ? l.reviewCoachLimit(_date(*c->ai.resetsAt)) : l.reviewCoachLimitSoon());
    } else if (std::holds_alternative<CoachBusy>(result)) {
        toast(l.reviewCoachBusy());
    } else if (const auto *u = std::get_if<CoachUnusable>(&result)) {
        if (u->ai && _bundle) _bundle->ai = *u->ai;
        toast(l.reviewCoachUnusable());
    } else if (const auto *f = std::get_if<CoachFailed>(&result)) {
        toast(f->offline ? SharedTexts::texts().errorConnectionFailed() : l.reviewCoachFailed());
    }
    _scheduleBuild();
    Q_EMIT answered();
}

QCoro::Task<void> ReviewScreen::openHistory() {
    QPointer<ReviewScreen> self(this);
    // Filled by position, in the order of the struct's members. Several neighbours are strings, so
    // reordering the struct would still compile and pass the wrong days.
    ReviewHistoryArgs args{_api,           _args.thisWeek, _week,          _args.today,
                           _args.language, _args.palette,  _args.calendar, _args.daySeconds};
    const std::optional<QString> picked = co_await ReviewHistorySheet::show(this, std::move(args));
    // Closing the sheet without a choice, or choosing the week already shown, changes nothing.
    // Otherwise `goWeek` saves first and may decide to stay.
    if (self && picked && *picked != _week) co_await goWeek(*picked);
}

QCoro::Task<void> ReviewScreen::openPlan() {
    if (!_bundle || !_args.todo) co_return;
    QPointer<ReviewScreen> self(this);
    if (QWidget *f = focusWidget()) f->clearFocus();
    const QString decision = _decision->text().trimmed();
    WeekPlanArgs args;
    args.api = _api;
    args.week = _week;
    if (!decision.isEmpty()) args.decision = decision;
    args.ideas = _bundle->week.feedback ? _bundle->week.feedback->suggestions : QStringList();
    args.today = _args.today;
    args.language = _args.language;
    args.palette = _args.palette;
    args.calendar = _args.calendar;
    args.todo = _args.todo;
    const std::optional<WeekPlanUndo> plan = co_await showWeekPlan(this, std::move(args));
    if (!self || !plan) co_return;
    // The screen holds the only strong reference and the snack a weak one. A newer plan, or the
    // end of the screen, therefore makes an older undo do nothing instead of reverting the wrong
    // plan.
    _planUndo = std::make_shared<WeekPlanUndo>(*plan);
    std::weak_ptr<WeekPlanUndo> undo = _planUndo;
    TodoModule *todo = _args.todo;
    showUndoSnack(this, _args.palette, todoTexts().planSaved(), SharedTexts::texts().pdfEditorUndo(), 5'000, _clock(),
                  [undo, todo] {
                      if (auto u = undo.lock()) u->undo(todo->todoProvider());
                  });
}

void ReviewScreen::addToNextWeek(const QString &suggestion) {
    TodoProvider *todos = _todos();
    if (!todos) return;
    todos->add(suggestion, true, review_screen::nextWeekDay(_week, _args.thisWeek));
    Haptics::lightImpact();
    _added.insert(suggestion);
    _scheduleBuild();
    ToastService::show(this, StudyTexts::texts().reviewAddedToNextWeek(), ToastIcon::Success, std::chrono::seconds(2));
}

QCoro::Task<void> ReviewScreen::setGoal() {
    if (!_args.todo) co_return;
    QPointer<ReviewScreen> self(this);
    FocusModule &focus = *_args.todo;
    co_await showFocusTimerManager(this, focus);
    if (!self) co_return;
    // The goal lines are drawn from the bundle that `load` fetches and not from the focus
    // provider, so the timers are synced before the reload; the other way round the old goals
    // would show.
    co_await focus.focusProvider().syncNow();
    if (!self) co_return;
    co_await load();
}

// ---- Leaving ------------------------------------------------------------------

void ReviewScreen::back() {
    // Closes at once if nothing is unsaved, or if an earlier attempt to leave couldn't save. A
    // first back with a failing connection thus stays and shows the error, and a second one
    // leaves.
    if ((!_notesDirty && !_decisionDirty) || _allowLeave) return _close();
    detach(_leave(), this, "[Review] leave");
}

QCoro::Task<void> ReviewScreen::_leave() {
    // Further presses of back are ignored while a save or an earlier leave is under way.
    if (_saving || _leaving) co_return;
    QPointer<ReviewScreen> self(this);
    _leaving = true;
    try {
        if (_notesDirty) co_await save();
        if (self && _decisionDirty) co_await saveDecision(false);
    } catch (...) {
        // Logged and the screen stays; never thrown into the event loop.
        qDebug().noquote() << QStringLiteral("[Review] leave failed: ") + errorText(std::current_exception());
        if (self) _leaving = false;
        co_return;
    }
    if (!self) co_return;
    _leaving = false;
    // Something couldn't be saved. The screen stays so that the text isn't lost unnoticed, and the
    // flag lets the next back go through.
    if (_notesDirty || _decisionDirty) {
        _allowLeave = true;
        co_return;
    }
    // Something may have opened on top while the saves ran, so the screen closes only if its route
    // is still the front one.
    if (Route *route = Navigator::routeOf(this); route && route->isCurrent()) _close();
}

// Removes the route once, however often it is called. Whatever is still dirty gets a last silent
// save; a QCoro task runs up to its first wait as soon as it is called, so the fields are read
// before the route goes.
void ReviewScreen::_close() {
    if (_closing) return;
    if (_notesDirty) detach(save(true), this, "[Review] last save");
    if (_decisionDirty) detach(saveDecision(true), this, "[Review] last decision");
    _closing = true;
    if (Navigator *nav = Navigator::of(this)) {
        Route *route = Navigator::routeOf(this);
        if (route) nav->removeRoute(route);
    }
}

void ReviewScreen::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton) {
        back();
        return;
    }
    // A click that no child has taken ends the editing, which also saves a focused decision
    // through `eventFilter`.
    if (QWidget *f = focusWidget()) f->clearFocus();
    QWidget::mousePressEvent(event);
}

void ReviewScreen::paintEvent(QPaintEvent *) {
    // Flat paper, or the focus screens' dark blue gradient.
    QPainter p(this);
    const ThemeRoles &roles = reviewRoles(_args.palette);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, roles.screenTop);
    g.setColorAt(1, roles.screenBottom);
    p.fillRect(rect(), g);
}

bool ReviewScreen::eventFilter(QObject *watched, QEvent *event) {
    // Saves when the decision field loses focus, silently, as the user is busy elsewhere. A
    // rebuild that hides the focused field counts as well. The call costs nothing when the text is
    // unchanged, and the event is still passed on.
    if (_decision && watched == _decision->editor() && event->type() == QEvent::FocusOut)
        detach(saveDecision(true), this, "[Review] decision");
    return QWidget::eventFilter(watched, event);
}

// ---- Building -------------------------------------------------------------------

void ReviewScreen::_scheduleBuild() {
    // Many changes in one turn of the event loop lead to a single build. The flag is cleared
    // before the build runs, so a request made during it leads to another one instead of being
    // lost.
    if (_buildPending) return;
    _buildPending = true;
    QTimer::singleShot(0, this, [this] {
        _buildPending = false;
        _build();
    });
}

// Swaps the content for a new one built from the current state. The fields are first moved out to
// the screen itself, since as children of the old content they would be deleted with it, losing
// their text and undo history. They stay hidden until `_content` places them again, so during
// loading or after a failure they are kept but not seen.
void ReviewScreen::_build() {
    QWidget *focused = QApplication::focusWidget();
    // The editors live on; only what holds them is rebuilt.
    for (TodoTextField *e : _wentWell) e->setParent(this), e->hide();
    for (TodoTextField *e : _toImprove) e->setParent(this), e->hide();
    _decision->setParent(this);
    _decision->hide();
    if (_shown) {
        _column->removeWidget(_shown);
        _shown->hide();
        _shown->deleteLater();
    }
    auto *content = new QWidget(_column->parentWidget());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_weekBar());
    // Ring and error box are only for a screen without a bundle. While a visible week is loaded
    // again, its content stays.
    if (_loading && !_bundle) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("review-loading"));
        box->setFixedSize(40, 60);
        new LoadingRing(box, content, _args.palette.brand());
        column->addWidget(box, 0, Qt::AlignHCenter);
    } else if (_failed && !_bundle) {
        column->addWidget(_failedBox());
    } else if (_bundle) {
        column->addWidget(_content());
    }
    column->addStretch(1);
    _column->addWidget(content);
    _shown = content;
    // Moving and hiding the fields took the focus away, so it is given back; otherwise the first
    // letter typed into a blank line would end the typing. A focus outside this screen is left
    // alone.
    if (focused && (isAncestorOf(focused))) focused->setFocus();
    Q_EMIT rebuilt();
}

QWidget *ReviewScreen::_weekBar() {
    const TodoPalette &p = _args.palette;
    const TodoTexts &l = todoTexts();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("review-week-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const bool back = canGoBack(), forward = canGoForward();
    auto *prev = new TodoIconButton(TodoIcon::chevronBack, back ? p.text() : p.faint(), l.plannerPrevious(), bar);
    prev->setObjectName(QStringLiteral("review-week-prev"));
    prev->setEnabled(back);
    // The target is worked out from `_week` at the click, not fixed when the bar was built.
    connect(prev, &QAbstractButton::clicked, this,
            [this] { detach(goWeek(days::addDays(_week, -7)), this, "[Review] week"); });
    auto *next = new TodoIconButton(TodoIcon::chevron, forward ? p.text() : p.faint(), l.plannerNext(), bar);
    next->setObjectName(QStringLiteral("review-week-next"));
    next->setEnabled(forward);
    connect(next, &QAbstractButton::clicked, this,
            [this] { detach(goWeek(days::addDays(_week, 7)), this, "[Review] week"); });
    // Empty until `_loadTitles` has finished, which then asks for another build.
    QLabel *title = reviewText(_title, p.font(15, QFont::DemiBold), p.text(), bar, false);
    title->setObjectName(QStringLiteral("review-week-title"));
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(prev);
    row->addWidget(title, 1);
    row->addWidget(next);
    return bar;
}

QWidget *ReviewScreen::_failedBox() {
    const TodoPalette &p = _args.palette;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("review-failed"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(12);
    column->addWidget(new TodoSquareGlyph(TodoIcon::cross, p.faint(), 40, box), 0, Qt::AlignHCenter);
    QLabel *text = reviewText(SharedTexts::texts().errorConnectionFailed(), p.font(14), p.dim(), box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *retry = new TodoTextButton(TodoIcon::undo, SharedTexts::texts().commonRetry(), p.brand(),
                                     p.font(14, QFont::DemiBold), box);
    retry->setOutlined(true);
    retry->setObjectName(QStringLiteral("review-retry"));
    connect(retry, &QAbstractButton::clicked, this, [this] { detach(load(), this, "[Review] week"); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

// Shows the button for the coach with the remaining uses and the privacy line. It reads `_bundle`
// without a check, so it may be called only once a week is loaded. After an answer the notes are
// locked, and the save button beside it is dropped.
QWidget *ReviewScreen::_coachRow(int width) {
    const TodoPalette &p = _args.palette;
    const StudyTexts &l = StudyTexts::texts();
    const WeekReview &review = _bundle->week;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("review-coach-row"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *coach = new ReviewCoachPill(p, review.feedback ? l.reviewAskInThisLanguage() : l.reviewAskCoach(),
                                      l.reviewCoachThinking(), _asking, _bundle->ai.remaining > 0, box);
    connect(coach, &QAbstractButton::clicked, this, [this] { detach(ask(), this, "[Review] coach"); });
    if (review.feedback) {
        column->addWidget(coach);
    } else {
        auto *save = new TodoTextButton(std::nullopt, SharedTexts::texts().commonSave(), p.brand(),
                                        p.font(15, QFont::DemiBold), box);
        save->setOutlined(true);
        save->setMinimumHeight(46);
        save->setEnabled(!_saving);
        save->setObjectName(QStringLiteral("review-save"));
        connect(save, &QAbstractButton::clicked, this, [this] { detach(saveAll(), this, "[Review] save"); });
        // Both buttons share a row only if the width and the measured fonts allow it. Otherwise
        // they are stacked with the coach on top.
        const bool roomy =
            width >= 420 && QFontMetricsF(p.font(10)).height() * 1.5 >= QFontMetricsF(p.font(15)).height();
        if (roomy) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(save);
            row->addWidget(coach, 1);
            column->addLayout(row);
        } else {
            column->addWidget(coach);
            column->addWidget(save);
        }
    }
    const CoachUsage &ai = _bundle->ai;
    // Three cases: uses are left, as in 2 of 5; none are left and the day of the reset is known;
    // or none are left and it isn't.
    const QString left = ai.remaining > 0
                             ? l.reviewCoachLeft(review_screen::number(ai.remaining, _args.language),
                                                 review_screen::number(ai.limit, _args.language))
                             : (ai.resetsAt ? l.reviewCoachLimit(_date(*ai.resetsAt)) : l.reviewCoachLimitSoon());
    for (const QString &line : {left, l.reviewCoachPrivacy()}) {
        QLabel *t = reviewText(line, p.font(12), p.faint(), box);
        t->setAlignment(Qt::AlignCenter);
        t->setObjectName(QStringLiteral("review-coach-line"));
        column->addWidget(t);
    }
    return box;
}

// Builds the loaded week from top to bottom and needs `_bundle` to be set. The widget has no
// parent yet; `_build` puts it into its column.
QWidget *ReviewScreen::_content() {
    const TodoPalette &p = _args.palette;
    const StudyTexts &l = StudyTexts::texts();
    const TodoTexts &t = todoTexts();
    const FocusTexts &f = FocusTexts::texts();
    const ThemeRoles &roles = reviewRoles(p);
    const QString &lang = _args.language;
    // This reference and the locals around it last only for this call, while the buttons react
    // later. Their lambdas therefore capture `this`, members or copies, and a new one has to do
    // the same.
    const WeekBundle &b = *_bundle;
    const WeekStats &s = b.stats;
    auto num = [&](qint64 v) { return review_screen::number(v, lang); };
    auto dur = [&](qint64 v) { return days::localDigits(formatFocusDuration(SharedTexts::texts(), v), lang); };
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Hero.
    auto *hero = new ReviewTile(p, true, content);
    hero->setObjectName(QStringLiteral("review-hero"));
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(18, 16, 18, 16);
    heroColumn->setSpacing(6);
    heroColumn->addWidget(reviewText(t.reviewHowWasWeek(), p.font(22, QFont::Black), p.text(), hero));
    heroColumn->addWidget(reviewText(l.reviewHowWasWeekHint(), p.font(12.5), p.dim(), hero));
    auto *stats = new QHBoxLayout;
    stats->setSpacing(8);
    const std::optional<QString> ch = review_screen::change(s.focusSeconds, b.previous.focusSeconds, lang);
    // Joined with a dot between them. If nothing was left or skipped the string is empty, and
    // `statTile` then adds no note.
    QStringList taskNotes;
    if (s.tasks.left > 0) taskNotes << t.plannerLeftCount(num(s.tasks.left));
    if (s.tasks.skipped > 0) taskNotes << t.plannerSkippedCount(num(s.tasks.skipped));
    stats->addWidget(
        statTile(p, l.reviewFocusTime(), dur(s.focusSeconds), ch ? l.reviewVsLastWeek(*ch) : QString(), hero), 1);
    stats->addWidget(statTile(p, l.reviewTasks(), t.plannerDoneOf(num(s.tasks.done), num(s.tasks.planned)),
                              taskNotes.join(QStringLiteral(" · ")), hero),
                     1);
    stats->addWidget(statTile(p, f.focusPomodorosLabel(), num(s.pomodoros), QString(), hero), 1);
    heroColumn->addSpacing(6);
    heroColumn->addLayout(stats);
    column->addWidget(hero);

    // Focus by day.
    if (s.focusSeconds < 1) {
        QLabel *none = reviewText(l.reviewNoFocusYet(), p.font(14), p.dim(), nullptr);
        QWidget *c = sectionCard(p, std::nullopt, std::nullopt, none, content);
        c->setObjectName(QStringLiteral("review-no-focus"));
        column->addWidget(c);
    } else {
        std::optional<QString> sub;
        // The weekday names come with the title and may not be there yet. The day's key stands in
        // until the build that follows them.
        if (s.bestDay) sub = l.reviewBestDay(_weekdays.value(*s.bestDay, *s.bestDay));
        auto *chart = new ReviewDaysChart(
            p, s.days, s.bestDay, _weekdays,
            [lang](double v) { return days::localDigits(barClock(std::llround(v)), lang); }, nullptr);
        column->addWidget(sectionCard(p, l.reviewFocusByDay(), sub, chart, content));
    }

    // By label.
    FocusProvider *focus = _args.todo ? &static_cast<FocusModule &>(*_args.todo).focusProvider() : nullptr;
    auto *labels = new QWidget;
    auto *labelColumn = new QVBoxLayout(labels);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(10);
    for (const ReviewLabelRow &row : s.byLabel) {
        // A label without focus time and without planned tasks has nothing to show in this week.
        if (row.focusSeconds <= 0 && row.tasksPlanned <= 0) continue;
        const std::optional<FocusLabel> live = focus ? focus->labelById(row.labelUgid) : std::nullopt;
        // The colour sent with the week comes first and the label's present one only fills a gap.
        // For the name it is the other way round, so a renamed label appears under its new name.
        std::optional<QColor> colour = parseFocusColor(row.color);
        if (!colour && live) colour = parseFocusColor(live->color);
        const QColor dot = colour.value_or(roles.reviewNoLabel);
        // Tried in this order: no label at all, the present name, the name sent with the week, and
        // last the text for a deleted label.
        QString name = !row.labelUgid ? SharedTexts::texts().focusLabelNone()
                       : live         ? live->name
                       : row.name     ? *row.name
                                      : f.focusLabelDeleted();
        auto *line = new QWidget(labels);
        line->setObjectName(QStringLiteral("review-label-line"));
        auto *r = new QHBoxLayout(line);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(10);
        r->addWidget(new TodoDot(9, dot, 0, line), 0, Qt::AlignVCenter);
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(reviewText(name, p.font(14, QFont::DemiBold), p.text(), line, false));
        if (row.tasksPlanned >= 1)
            names->addWidget(reviewText(t.plannerDoneOf(num(row.tasksDone), num(row.tasksPlanned)), p.font(12),
                                        p.faint(), line, false));
        r->addLayout(names, 1);
        if (row.focusSeconds >= 1) {
            QLabel *time = reviewText(dur(row.focusSeconds), p.font(14, QFont::Bold), p.text(), line, false);
            // The time takes at most about a third of the window, 137 px at 400, so that the
            // label's name keeps its room when fonts are large.
            time->setMaximumWidth(int(window()->width() * 0.34) + 1);
            r->addWidget(time);
        }
        labelColumn->addWidget(line);
    }
    // A card is made only if at least one line was added. Otherwise the holder has found no parent
    // that would delete it, so it is deleted here.
    if (labelColumn->count() > 0)
        column->addWidget(sectionCard(p, f.focusByLabel(), std::nullopt, labels, content));
    else
        delete labels;

    // Goals.
    auto *goals = new QWidget;
    auto *goalColumn = new QVBoxLayout(goals);
    goalColumn->setContentsMargins(0, 0, 0, 0);
    goalColumn->setSpacing(12);
    if (s.goals.isEmpty()) {
        goals->setObjectName(QStringLiteral("review-goals-hint"));
        goalColumn->addWidget(reviewText(l.reviewGoalsHint(), p.font(13.5), p.dim(), goals));
        auto *set =
            new TodoTextButton(TodoIcon::flag, l.reviewSetGoal(), p.brand(), p.font(14, QFont::DemiBold), goals);
        set->setObjectName(QStringLiteral("review-set-goal"));
        connect(set, &QAbstractButton::clicked, this, [this] { detach(setGoal(), this, "[Review] goal"); });
        goalColumn->addWidget(set, 0, Qt::AlignLeading);
    } else {
        for (const ReviewGoal &g : s.goals) {
            const review_screen::GoalProgress progress = review_screen::goalProgress(g, lang);
            auto *line = new QWidget(goals);
            line->setObjectName(QStringLiteral("review-goal-line"));
            auto *lc = new QVBoxLayout(line);
            lc->setContentsMargins(0, 0, 0, 0);
            lc->setSpacing(6);
            auto *r = new QHBoxLayout;
            r->addWidget(
                reviewText(g.name.value_or(f.focusDeletedTimer()), p.font(14, QFont::DemiBold), p.text(), line, false),
                1);
            r->addWidget(reviewText(progress.text, p.font(12), p.dim(), line, false));
            lc->addLayout(r);
            lc->addWidget(new ReviewGoalBar(p, progress.fraction, line));
            goalColumn->addWidget(line);
        }
    }
    column->addWidget(sectionCard(p, t.todoIconGoals(), std::nullopt, goals, content));

    // Notes.
    const bool locked = b.week.feedback.has_value();
    auto notes = [&](const QString &title, ReviewGlyph::Kind icon, QColor accent, QList<TodoTextField *> &editors,
                     int limit, const char *key) {
        auto *block = new QWidget;
        auto *bc = new QVBoxLayout(block);
        bc->setContentsMargins(0, 0, 0, 0);
        bc->setSpacing(8);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(new ReviewGlyph(icon, accent, 18, block));
        head->addWidget(reviewText(title, p.font(15, QFont::Bold), p.text(), block, false), 1);
        const QStringList filled = review_screen::linesOf(editors);
        if (locked) {
            block->setObjectName(QStringLiteral("review-notes-locked-") + title);
            head->addWidget(new ReviewGlyph(ReviewGlyph::Kind::lock, p.faint(), 14, block));
            bc->addLayout(head);
            for (const QString &line : filled) {
                auto *r = new QHBoxLayout;
                r->addWidget(new TodoDot(6, Theme::alpha(accent, 0.8), 0, block), 0, Qt::AlignVCenter);
                r->addWidget(reviewText(line, p.font(14), p.text(), block), 1);
                bc->addLayout(r);
            }
            if (filled.isEmpty()) bc->addWidget(reviewText(QStringLiteral("—"), p.font(14), p.faint(), block));
            return block;
        }
        block->setObjectName(QString::fromLatin1(key));
        // Counts the filled lines and not the fields. With a limit of 3, one filled and two blank
        // fields show "1/3" although no further line can be added.
        QLabel *count = reviewText(
            days::localDigits(QString::number(filled.size()) + QStringLiteral("/") + QString::number(limit), lang),
            p.font(12), p.faint(), block, false);
        count->setObjectName(QStringLiteral("review-notes-count"));
        head->addWidget(count);
        bc->addLayout(head);
        for (int i = 0; i < editors.size(); ++i) {
            TodoTextField *e = editors[i];
            auto *r = new QHBoxLayout;
            r->setSpacing(8);
            r->addWidget(new TodoDot(6, Theme::alpha(accent, 0.8), 0, block), 0, Qt::AlignVCenter);
            e->setParent(block);
            e->show();
            r->addWidget(e, 1);
            // A single blank line has nothing to remove. It gets an empty space of 32 px instead,
            // so its field ends where a button would begin.
            if (editors.size() > 1 || !e->text().trimmed().isEmpty()) {
                auto *remove =
                    new TodoIconButton(TodoIcon::close, p.faint(), SharedTexts::texts().commonClose(), block);
                remove->setObjectName(QStringLiteral("review-line-remove"));
                // `editors` refers to one of the two member lists, which outlast this build, so
                // the reference can be kept for the click.
                connect(remove, &QAbstractButton::clicked, this, [this, &editors, e] {
                    const int at = int(editors.indexOf(e));
                    // The rebuild comes only after the click, so the button can be pressed again
                    // while its field has already left the list; then there is nothing to do.
                    if (at < 0) return;
                    _notesDirty = true;
                    editors.removeAt(at);
                    e->deleteLater();
                    // The list never stays empty: removing the last line brings a blank one.
                    if (editors.isEmpty())
                        editors.append(_lineEditor(&editors == &_wentWell ? StudyTexts::texts().reviewWentWellHint()
                                                                          : StudyTexts::texts().reviewToImproveHint()));
                    _scheduleBuild();
                });
                r->addWidget(remove);
            } else {
                auto *space = new QWidget(block);
                space->setFixedSize(32, 32);
                r->addWidget(space);
            }
            bc->addLayout(r);
        }
        // The limit applies to fields, blank ones included.
        if (editors.size() < limit) {
            auto *add =
                new TodoTextButton(TodoIcon::add, l.reviewAddLine(), p.brand(), p.font(14, QFont::DemiBold), block);
            add->setObjectName(QStringLiteral("review-add-line"));
            // A new blank line doesn't mark the notes dirty, since `linesOf` skips it and there is
            // nothing new to save.
            connect(add, &QAbstractButton::clicked, this, [this, &editors] {
                editors.append(_lineEditor(&editors == &_wentWell ? StudyTexts::texts().reviewWentWellHint()
                                                                  : StudyTexts::texts().reviewToImproveHint()));
                _scheduleBuild();
            });
            bc->addWidget(add, 0, Qt::AlignLeading);
        }
        return block;
    };
    column->addWidget(sectionCard(p, std::nullopt, std::nullopt,
                                  notes(l.reviewWentWell(), ReviewGlyph::Kind::thumbsUp, roles.reviewWentWell,
                                        _wentWell, kWentWellLines, "review-went-well"),
                                  content));
    column->addWidget(sectionCard(p, std::nullopt, std::nullopt,
                                  notes(l.reviewToImprove(), ReviewGlyph::Kind::trendingUp, roles.reviewToImprove,
                                        _toImprove, kToImproveLines, "review-to-improve"),
                                  content));

    // Decision.
    auto *decision = new QWidget;
    decision->setObjectName(QStringLiteral("review-decision"));
    auto *dc = new QVBoxLayout(decision);
    dc->setContentsMargins(0, 0, 0, 0);
    dc->setSpacing(8);
    auto *dh = new QHBoxLayout;
    dh->addWidget(new ReviewGlyph(ReviewGlyph::Kind::flag, roles.reviewDecision, 18, decision));
    dh->addWidget(reviewText(l.reviewDecision(), p.font(15, QFont::Bold), p.text(), decision, false), 1);
    dc->addLayout(dh);
    // The decision is not bound to the lock on the notes and can still be changed after the coach
    // has answered.
    _decision->setParent(decision);
    _decision->show();
    dc->addWidget(_decision);
    column->addWidget(sectionCard(p, std::nullopt, std::nullopt, decision, content));

    // Coach.
    if (b.week.canAskIn(lang)) {
        // The new content has no size yet, so the width is taken from the holder it will go into,
        // whose own maximum is also 720.
        column->addWidget(_coachRow(std::min(720, _column->parentWidget()->width())));
    } else {
        auto *note = new QWidget;
        note->setObjectName(QStringLiteral("review-answered-locked"));
        auto *r = new QHBoxLayout(note);
        r->setContentsMargins(4, 0, 4, 0);
        r->addWidget(new ReviewGlyph(ReviewGlyph::Kind::lock, p.faint(), 14, note), 0, Qt::AlignTop);
        r->addWidget(reviewText(l.reviewAnsweredLocked(), p.font(12.5), p.faint(), note), 1);
        column->addWidget(note);
    }
    if (b.week.feedback)
        column->addWidget(coachCard(
            p, *b.week.feedback, _added, [this](QString s) { addToNextWeek(s); }, content));

    // The next week's plan and the earlier weeks.
    if (_week == _args.thisWeek && isPlanNextWeekTime(_args.today, _args.weekStartDay)) {
        // Offered only while the current week is shown and `isPlanNextWeekTime` agrees for today;
        // an earlier week has no following week left to plan.
        auto *plan =
            new TodoTextButton(TodoIcon::calendar, t.planNextWeek(), p.brand(), p.font(15, QFont::DemiBold), content);
        plan->setOutlined(true);
        plan->setMinimumHeight(44);
        plan->setObjectName(QStringLiteral("review-plan-next-week"));
        connect(plan, &QAbstractButton::clicked, this, [this] { detach(openPlan(), this, "[Review] plan"); });
        column->addWidget(plan);
    }
    auto *past = new TodoTextButton(TodoIcon::calendar, l.reviewPastWeeksProgress(), p.brand(),
                                    p.font(15, QFont::DemiBold), content);
    past->setOutlined(true);
    past->setMinimumHeight(44);
    past->setObjectName(QStringLiteral("review-open-history"));
    connect(past, &QAbstractButton::clicked, this, [this] { detach(openHistory(), this, "[Review] history"); });
    column->addWidget(past);
    return content;
}

}  // namespace quillory
