/*
 * Builds the reports page as a tree of widgets from one ReportsCardsInput, and implements the
 * charts and small widgets it is made of. buildReportsContent stacks the header, period bar and
 * filters first, then the cards that need loaded statistics, so the card functions read
 * view.stats() and view.range() without checking them. Cards read the ReportsView, turn its
 * figures into ReportsShare rows or bars, and hand user actions back to the view, to the focus
 * module or to the onBack callback. Parts are often built without a parent and adopted by the
 * card, pair or row that takes them in.
 */
#include "features/reports/ui/reports_cards.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "features/common/day_keys.h"
#include "features/common/ui/focus_palette.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/focus_timer_manager.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "features/review/ui/review_coach_button.h"
#include "features/review/ui/review_history_sheet.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/focus_texts.h"
#include "l10n/texts/menu_bar_texts.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "l10n/texts/todo_texts.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/charts/bar_labels.h"

namespace quillory {

namespace reports_cards {

const QColor kGreen = QColor::fromRgba(0xFF22C55E);

const QColor kRed = QColor::fromRgba(0xFFEF4444);

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent,
              Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter) {
    QLabel *l = todoPlainLabel(text, font, color, parent);
    l->setAlignment(align);
    return l;
}

// One line, cut with an ellipsis at its width.
class ElidedLabel : public QLabel {
public:
    // The horizontal policy is Ignored so that a long name does not widen its row: the layout
    // decides the width and resizeEvent cuts the text to it. The full text stays in _full, since
    // text() returns the cut form once the label has been resized.
    ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
        : QLabel(parent), _full(text) {
        setTextFormat(Qt::PlainText);
        setFont(font);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        setPalette(pal);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(20);
        setText(text);
        setToolTip(QString());
    }
    const QString &full() const { return _full; }

protected:
    // Cuts _full again at each resize rather than the shown text, so a label that grows gets its
    // lost letters back.
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

QString dur(qint64 seconds, const QString &language) {
    return days::localDigits(reportsDuration(SharedTexts::texts(), seconds), language);
}

// A rounded tile-coloured box with its title line and child.
QWidget *card(const TodoPalette &pal, const QString &title, QWidget *child, QWidget *manage, QWidget *parent,
              const QString &key = {}) {
    auto *box = new TodoCard(pal.tile(), pal.tileBorder(), 16, parent);
    if (!key.isEmpty()) box->setObjectName(key);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->addWidget(label(title, pal.font(15, QFont::Bold), pal.text(), box), 1);
    if (manage) line->addWidget(manage);
    col->addLayout(line);
    // Takes over the child, so callers may build it without a parent; from here the box owns it
    // and deletes it with itself.
    child->setParent(box);
    col->addWidget(child);
    return box;
}

QWidget *empty(const TodoPalette &pal, QWidget *parent) {
    return label(focusTexts().reportsNoFocus(), pal.font(13), pal.dim(), parent, Qt::AlignCenter);
}

// The click is connected with the button itself as context, so the callback goes away with the
// button. Callers pass a null parent and leave it to card to adopt the button through its title
// line.
QWidget *manageButton(const TodoPalette &pal, const QString &text, const QString &key, std::function<void()> tap,
                      QWidget *parent) {
    auto *b = new TodoTextButton(TodoIcon::pencil, text, pal.brand(), pal.font(12, QFont::DemiBold), parent);
    b->setOutlined(true);
    b->setObjectName(key);
    QObject::connect(b, &QAbstractButton::clicked, b, [tap = std::move(tap)] { tap(); });
    return b;
}

// One entry of a row's menu. The cards fill these by position, so the order of the members
// matters; destructive only changes the icon to red, and asking before deleting is left to the
// action.
struct MenuItem {
    TodoIcon icon;
    QString label;
    std::function<void()> action;
    bool destructive = false;
};

QIcon iconOf(TodoIcon icon, const QColor &color) {
    // The glyph is drawn 24 wide inside a 32 pixmap, which leaves a margin of 4 on each side. The
    // fill is needed because a new QPixmap has undefined content.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintTodoIcon(p, icon, QRectF(4, 4, 24, 24), color);
    return QIcon(pm);
}

class Bar : public QWidget {
public:
    // The share is clamped to 0 to 1, so the fill cannot run past the track. The fixed height of 5
    // is only a start value: the session list reuses the widget as an upright stripe and sets its
    // own size.
    Bar(double share, QColor track, QColor fill, QWidget *parent)
        : QWidget(parent), _share(std::clamp(share, 0.0, 1.0)), _track(track), _fill(fill) {
        setFixedHeight(5);
    }
    double share() const { return _share; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_track);
        p.drawRoundedRect(rect(), 2.5, 2.5);
        // The fill grows from the reading side: at width 200 and share 0.25 it covers 0 to 50 left
        // to right, and 150 to 200 right to left.
        QRectF f(0, 0, width() * _share, height());
        if (layoutDirection() == Qt::RightToLeft) f.moveRight(width());
        p.setBrush(_fill);
        p.drawRoundedRect(f, 2.5, 2.5);
    }

private:
    double _share;
    QColor _track, _fill;
};

class Dot : public QWidget {
public:
    Dot(QColor color, QWidget *parent) : QWidget(parent), _color(color) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(1, 1, 10, 10));
    }

private:
    QColor _color;
};

// One row of a breakdown card.
QWidget *shareRow(const TodoPalette &pal, const QString &key, QWidget *lead, const QString &name,
                  const QString &duration, double share, const QColor &barColor, const QList<MenuItem> &menu,
                  std::function<void()> tap, bool done, QWidget *parent) {
    // Lays out the lead in a slot, then name, optional check mark and duration above the bar, and
    // the menu at the end. Label and timer rows pass a menu and no tap, task rows a tap and no
    // menu; the tap button lies over the whole row, so a menu in the same row would lie beneath
    // it.
    auto *row = new QWidget(parent);
    row->setObjectName(key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(10);
    auto *slot = new QWidget(row);
    slot->setFixedWidth(24);
    auto *sl = new QHBoxLayout(slot);
    sl->setContentsMargins(0, 0, 0, 0);
    lead->setParent(slot);
    sl->addWidget(lead, 0, Qt::AlignCenter);
    h->addWidget(slot);
    auto *col = new QVBoxLayout;
    col->setSpacing(5);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    auto *nameLabel = new ElidedLabel(name, pal.font(14, QFont::DemiBold), pal.text(), row);
    nameLabel->setObjectName(QStringLiteral("name"));
    line->addWidget(nameLabel, 1);
    if (done) {
        auto *check = new TodoSquareGlyph(TodoIcon::check, kGreen, 14, row);
        check->setObjectName(QStringLiteral("done"));
        line->addWidget(check);
    }
    auto *time = new ReportsTimeText(duration, pal.font(13, QFont::DemiBold), pal.dim(), row);
    time->setObjectName(QStringLiteral("duration"));
    line->addWidget(time);
    col->addLayout(line);
    col->addWidget(new Bar(share, pal.field(), barColor, row));
    h->addLayout(col, 1);
    if (!menu.isEmpty()) {
        auto *more = new QToolButton(row);
        more->setObjectName(QStringLiteral("menu"));
        more->setAutoRaise(true);
        more->setToolTip(MenuBarTexts::texts().menuBarMoreActions());
        more->setIcon(iconOf(TodoIcon::more, pal.dim()));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; } "
                           "QToolButton::menu-indicator { image: none; }"));
        // setMenu does not take ownership, so the menu is given the button as its parent and is
        // deleted with it.
        auto *m = new QMenu(more);
        for (const MenuItem &item : menu) {
            QAction *a = m->addAction(iconOf(item.icon, item.destructive ? kRed : pal.text()), item.label);
            // The row is the context object, so the action can no longer run once the row is
            // deleted.
            QObject::connect(a, &QAction::triggered, row, item.action);
        }
        more->setMenu(m);
        h->addWidget(more);
    }
    if (tap) {
        auto *button = new QPushButton(row);
        button->setObjectName(QStringLiteral("tap"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QPushButton::clicked, row, tap);
        // Lies over the row, so the whole row takes the tap.
        class Cover : public QObject {
        public:
            Cover(QWidget *row, QWidget *button) : QObject(row), _button(button) { row->installEventFilter(this); }
            bool eventFilter(QObject *, QEvent *e) override {
                // The button is in no layout, so its size has to follow the row by hand. Returning
                // false lets the row handle the event as usual.
                if (e->type() == QEvent::Resize) _button->setGeometry(static_cast<QWidget *>(parent())->rect());
                return false;
            }

        private:
            QWidget *_button;
        };
        new Cover(row, button);
        button->raise();
    }
    return row;
}

// The small label, the big value and a sub-line.
QWidget *tile(const TodoPalette &pal, const QString &key, const QString &caption, const QString &value,
              const QString &sub, const QColor &subColor, QWidget *parent) {
    // An empty sub leaves the line out; the stretch at the end keeps caption and value at the top
    // when a neighbour tile with a sub-line makes the row taller.
    auto *box = new TodoCard(pal.tile(), pal.tileBorder(), 14, parent);
    box->setObjectName(key);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    col->addWidget(new ElidedLabel(caption, pal.font(12.5, QFont::DemiBold), pal.dim(), box));
    // A long duration is scaled down to the tile, never cut.
    auto *v = new ReportsTimeText(value, pal.font(22, QFont::Bold), pal.text(), box, ReportsTimeText::Fit::width);
    v->setObjectName(QStringLiteral("value"));
    col->addWidget(v);
    if (!sub.isEmpty()) {
        auto *s = new ElidedLabel(sub, pal.font(12, QFont::DemiBold), subColor, box);
        s->setObjectName(QStringLiteral("sub"));
        col->addWidget(s);
    }
    col->addStretch(1);
    return box;
}

// Four tiles in a row from 640 of its own width, else two rows of two.
class Totals : public QWidget {
public:
    // Adopts the tiles, which come without a parent, and starts with one row; a later resize
    // corrects this to the real width.
    Totals(QList<QWidget *> tiles, QWidget *parent) : QWidget(parent), _tiles(std::move(tiles)) {
        setObjectName(QStringLiteral("reports-totals"));
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setSpacing(10);
        for (QWidget *t : _tiles) t->setParent(this);
        _arrange(true);
    }
    bool oneRow() const { return _oneRow; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        if (reportsTotalsInOneRow(width()) != _oneRow) _arrange(!_oneRow);
    }

private:
    void _arrange(bool oneRow) {
        _oneRow = oneRow;
        // removeWidget takes the tiles out of the grid without deleting them. The stretch of all
        // four columns is reset first, as columns 2 and 3 would otherwise keep their share of the
        // width when empty.
        for (QWidget *t : _tiles) _grid->removeWidget(t);
        for (int c = 0; c < 4; ++c) _grid->setColumnStretch(c, 0);
        // With two columns, tile 3 goes to row 3 / 2 = 1 and column 3 % 2 = 1.
        for (int i = 0; i < _tiles.size(); ++i) {
            if (oneRow)
                _grid->addWidget(_tiles[i], 0, i);
            else
                _grid->addWidget(_tiles[i], i / 2, i % 2);
        }
        for (int c = 0; c < (oneRow ? 4 : 2); ++c) _grid->setColumnStretch(c, 1);
        setProperty("oneRow", oneRow);
    }
    QList<QWidget *> _tiles;
    QGridLayout *_grid;
    bool _oneRow = true;
};

QWidget *pair(bool wide, QWidget *a, QWidget *b, const QString &key, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    box->setProperty("wide", wide);
    // The cast gives both branches of the conditional a common type, which two different layout
    // classes lack.
    QBoxLayout *l = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    a->setParent(box);
    b->setParent(box);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    return box;
}

QToolButton *chip(const TodoPalette &pal, TodoIcon icon, const QString &key, const QString &value,
                  const QList<std::pair<QString, QString>> &options, std::function<void(QString)> onSelected,
                  QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    // Starts with the first option's text, so a value that matches no option still shows
    // something; with no options at all the chip is blank.
    QString shown = options.isEmpty() ? QString() : options.first().second;
    for (const auto &[v, text] : options)
        if (v == value) shown = text;
    // An empty value means no filter is set, and this one test decides icon, fill, border and text
    // colour together.
    const bool active = !value.isEmpty();
    b->setIcon(iconOf(icon, active ? pal.brand() : pal.dim()));
    b->setFont(pal.font(13, QFont::DemiBold));
    b->setText(QFontMetrics(b->font()).elidedText(shown, Qt::ElideRight, 170));
    b->setProperty("shown", shown);
    const QColor fill = active ? focusAlpha(pal.brand(), 0.16) : pal.field();
    const QColor border = active ? focusAlpha(pal.brand(), 0.5) : pal.tileBorder();
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 15px; "
                       "padding: 5px 12px; color: %3; } QToolButton::menu-indicator { image: none; }")
            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), (active ? pal.brand() : pal.text()).name()));
    auto *menu = new QMenu(b);
    auto *group = new QActionGroup(menu);
    for (const auto &[v, text] : options) {
        QAction *a = menu->addAction(text);
        a->setCheckable(true);
        a->setChecked(v == value);
        a->setData(v);
        group->addAction(a);
        // onSelected is copied into each handler, since the parameter is gone when an option is
        // chosen.
        QObject::connect(a, &QAction::triggered, b, [onSelected, v] { onSelected(v); });
    }
    b->setMenu(menu);
    return b;
}

// ---- The parts of the view ------------------------------------------------------------

QWidget *header(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reports-header"));
    auto *titleLine = new QWidget(box);
    auto *t = new QHBoxLayout(titleLine);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(8);
    auto *back = new QToolButton(titleLine);
    back->setObjectName(QStringLiteral("pageBack"));
    back->setAutoRaise(true);
    back->setToolTip(SharedTexts::texts().commonBack());
    back->setIcon(iconOf(TodoIcon::chevronBack, pal.text()));
    back->setIconSize(QSize(22, 22));
    // Copies the callback rather than holding in, a reference that may be gone by the time of the
    // click; an empty callback does nothing.
    QObject::connect(back, &QToolButton::clicked, back, [onBack = in.onBack] {
        if (onBack) onBack();
    });
    t->addWidget(back);
    t->addWidget(new TodoSquareGlyph(TodoIcon::checklist, pal.brand(), 20, titleLine));
    t->addWidget(new ElidedLabel(SharedTexts::texts().reportsTitle(), pal.font(20, QFont::Bold), pal.text(), titleLine),
                 1);

    const QList<std::pair<ReportsPeriod, QString>> options{{ReportsPeriod::week, todoTexts().plannerWeek()},
                                                           {ReportsPeriod::month, todoTexts().plannerMonth()},
                                                           {ReportsPeriod::year, focusTexts().reportsYear()}};
    // Stacked segments also get expand, so they share the full width; beside the title they take
    // their natural size.
    auto *segs = new ReportsSegments(view, pal, options, in.shape.headerStacked, box);
    if (in.shape.headerStacked) {
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(titleLine);
        col->addWidget(segs);
    } else {
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(titleLine, 1);
        row->addWidget(segs);
    }
    box->setProperty("stacked", in.shape.headerStacked);
    return box;
}

QWidget *periodBar(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reports-period-bar"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Builds either arrow. The connection's context is the view, and the lambda refers to the view
    // itself rather than to in, so it does not depend on the input struct after the call.
    auto arrow = [&](bool next) {
        auto *b = new QToolButton(box);
        b->setObjectName(next ? QStringLiteral("reports-next") : QStringLiteral("reports-previous"));
        b->setAutoRaise(true);
        b->setToolTip(next ? todoTexts().plannerNext() : todoTexts().plannerPrevious());
        // The previous arrow is always enabled, the next one only while the view is not at today.
        const bool enabled = !next || !view.atToday();
        b->setEnabled(enabled);
        // "Next" points to the reading direction's end.
        b->setIcon(iconOf(next ? TodoIcon::chevron : TodoIcon::chevronBack, enabled ? pal.text() : pal.faint()));
        QObject::connect(b, &QToolButton::clicked, &view, [&view, next] { view.step(next ? 1 : -1); });
        return b;
    };
    row->addWidget(arrow(false));
    auto *title =
        new ElidedLabel(view.range() ? view.range()->title : QString(), pal.font(15, QFont::Bold), pal.text(), box);
    title->setObjectName(QStringLiteral("reports-range-title"));
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);
    row->addWidget(arrow(true));
    if (view.range() && !view.atToday()) {
        auto *today = new TodoTextButton(std::nullopt, SharedTexts::texts().todoToday(), pal.brand(),
                                         pal.font(12.5, QFont::DemiBold), box);
        today->setObjectName(QStringLiteral("reports-today"));
        today->setOutlined(true);
        QObject::connect(today, &QAbstractButton::clicked, &view, [&view] { view.toToday(); });
        row->addWidget(today);
    }
    return box;
}

QWidget *filters(const ReportsCardsInput &in, QWidget *parent) {
    ReportsView &view = in.view;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reports-filters"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The unlabelled scope needs a value of its own, because chip takes an empty string to mean
    // that no filter is set. It comes before the label filter here, as in reportsMatches.
    const QString labelValue =
        view.unlabelled() ? QStringLiteral("label:none") : view.labelFilter().value_or(QString());
    row->addWidget(chip(
        in.palette, TodoIcon::flag, QStringLiteral("reports-label-chip"), labelValue, view.labelOptions(),
        [&view](QString v) { view.chooseLabel(v); }, box));
    row->addWidget(chip(
        in.palette, TodoIcon::timer, QStringLiteral("reports-timer-chip"), view.timerFilter().value_or(QString()),
        view.timerOptions(), [&view](QString v) { view.chooseTimer(v); }, box));
    row->addStretch(1);
    return box;
}

QWidget *totals(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    const ReportsView &view = in.view;
    // Both stats and range are dereferenced here, so this may only be called after
    // buildReportsContent has checked them.
    const FocusStats &stats = *view.stats();
    QString sub;
    QColor subColor = pal.faint();
    // Without a change to compare, the sub-line stays empty and tile leaves it out. A change of 1
    // or more is green; anything less takes the amber that goes with the palette.
    if (const auto change = percentChange(stats.focusSeconds, view.prevSeconds())) {
        sub = focusTexts().reportsVsBefore(reportsPercent(*change, in.language));
        subColor = *change >= 1 ? kGreen : QColor::fromRgba(pal.papercraft ? 0xFFD97706 : 0xFFFBBF24);
    }
    // The quotient is cut to whole seconds: 100 seconds over 7 days give 14. The day count must
    // not be 0 here.
    const qint64 average = stats.focusSeconds / reportsAverageDays(*view.range(), view.today());
    QList<QWidget *> tiles{tile(pal, QStringLiteral("reports-total-focus"), StudyTexts::texts().reviewFocusTime(),
                                dur(stats.focusSeconds, in.language), sub, subColor, nullptr),
                           tile(pal, QStringLiteral("reports-total-average"), focusTexts().reportsDailyAverage(),
                                dur(average, in.language), {}, {}, nullptr),
                           tile(pal, QStringLiteral("reports-total-sessions"), focusTexts().focusSessionsLabel(),
                                reportsNumber(stats.focusSessions, in.language), {}, {}, nullptr),
                           tile(pal, QStringLiteral("reports-total-pomodoros"), focusTexts().focusPomodorosLabel(),
                                reportsNumber(stats.completedPomodoros, in.language), {}, {}, nullptr)};
    return new Totals(tiles, parent);
}

QWidget *growthCard(const ReportsCardsInput &in, QWidget *parent) {
    const ReportsView &view = in.view;
    const ReportsRange &range = *view.range();
    // The list has to hold one figure per bucket in the same order, because the loop below pairs
    // them by index.
    const QList<qint64> seconds = bucketSeconds(view.stats()->days, range.buckets);
    const QString today = view.today();
    QList<ReportsGrowthChart::Bar> bars;
    for (int i = 0; i < range.buckets.size(); ++i) {
        const ReportsBucket &b = range.buckets[i];
        // Both ends belong to the bucket, so its first and its last day also mark it as today's.
        bars.append({seconds[i], b.label, b.from <= today && today <= b.to});
    }
    // The chart itself stays left to right, so the bars are put into reading order here.
    if (in.palette.rtl) std::reverse(bars.begin(), bars.end());
    // More than eight bars switch to the dense style: 7 bars stay roomy, 12 are dense. Sparse
    // labels need both a dense chart and the shape's flag.
    const bool dense = bars.size() > 8;
    auto *chart = new ReportsGrowthChart(bars, dense, dense && in.shape.sparseYear, in.palette, in.language);
    chart->setObjectName(QStringLiteral("reports-growth-chart"));
    chart->setFixedHeight(170);
    return card(in.palette, focusTexts().reportsGrowth(), chart, nullptr, parent, QStringLiteral("reports-growth"));
}

QWidget *donutCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    const ReportsView &view = in.view;
    const QList<ReportsShare> entries =
        reportsDonut(*view.stats(), view.lookup(), view.labelFilter().has_value() || view.unlabelled());
    qint64 total = 0;
    for (const ReportsShare &e : entries) total += e.seconds;
    QWidget *body;
    // A total of 0 also stands for an empty list. Stopping here keeps the percentages below from
    // dividing by 0; the minimum height equals the donut's 128, so the body does not shrink below
    // it.
    if (total == 0) {
        body = empty(pal, nullptr);
        body->setMinimumHeight(128);
    } else {
        body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto *donut = new ReportsDonut(entries, dur(total, in.language), pal, body);
        donut->setObjectName(QStringLiteral("reports-donut-chart"));
        row->addWidget(donut);
        auto *legend = new QWidget(body);
        legend->setObjectName(QStringLiteral("reports-legend"));
        auto *col = new QVBoxLayout(legend);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        // The legend stops at six lines while the donut draws all entries: with 9 entries the last
        // line reads +3.
        for (int i = 0; i < std::min<int>(6, entries.size()); ++i) {
            const ReportsShare &e = entries[i];
            auto *line = new QWidget(legend);
            line->setObjectName(QStringLiteral("reports-legend-line"));
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            h->addWidget(new Dot(e.color, line));
            auto *name = new ElidedLabel(e.name, pal.font(13), pal.text(), line);
            name->setObjectName(QStringLiteral("name"));
            h->addWidget(name, 1);
            // Percentages are taken of all entries, listed or not, and rounded one by one, so they
            // need not add up to 100.
            auto *share = label(
                reportsNumber(reportsRound(double(e.seconds) * 100.0 / double(total)), in.language) + QLatin1Char('%'),
                pal.font(13, QFont::DemiBold), pal.dim(), line);
            share->setObjectName(QStringLiteral("share"));
            h->addWidget(share);
            col->addWidget(line);
        }
        if (entries.size() > 6) {
            auto *more = label(QStringLiteral("+") + reportsNumber(entries.size() - 6, in.language), pal.font(13),
                               pal.dim(), legend);
            more->setObjectName(QStringLiteral("reports-legend-more"));
            col->addWidget(more);
        }
        col->addStretch(1);
        row->addWidget(legend, 1);
    }
    return card(pal, focusTexts().reportsWhereTimeWent(), body, nullptr, parent, QStringLiteral("reports-donut"));
}

// The view rebuilds when the label went.
QCoro::Task<void> deleteLabel(QPointer<ReportsView> view, FocusProvider *focus, FocusPalette palette,
                              FocusLabel label) {
    // The wait can outlast the view, so it is held in a QPointer and tested again before load.
    // Palette and label are taken by value, which keeps them in the coroutine's frame after the
    // calling handler has returned.
    const bool gone = co_await deleteFocusLabelAsking(view, *focus, palette, label);
    if (gone && view) view->load(false);
}

QWidget *labelsCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    FocusModule &focusModule = *in.deps.focus;
    FocusProvider &focus = focusModule.focusProvider();
    const QList<ReportsShare> rows = reportsLabelRows(*view.stats(), view.lookup());
    QWidget *manage = nullptr;
    // The button depends on the labels that exist, not on the rows, so labels can be managed in a
    // period without any time.
    if (!focus.sortedLabels().isEmpty())
        manage = manageButton(
            pal, focusTexts().focusLabelsManage(), QStringLiteral("reports-manage-labels"),
            [&view, &focusModule] { showFocusLabelManager(&view, focusModule); }, nullptr);
    QWidget *body;
    if (rows.isEmpty()) {
        body = empty(pal, nullptr);
    } else {
        body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        // Bars are relative to the largest row, not to the total: with a top of 3600, a row of 900
        // fills a quarter.
        qint64 top = 0;
        for (const ReportsShare &r : rows) top = std::max(top, r.seconds);
        for (const ReportsShare &r : rows) {
            // Turns the empty id of the unlabelled row back into no id, the form that labelById
            // and clearScope are given.
            const std::optional<QString> id = r.id.isEmpty() ? std::nullopt : std::optional<QString>(r.id);
            QList<MenuItem> menu;
            const std::optional<FocusLabel> label = focus.labelById(id);
            const FocusPalette fp = FocusPalette::of(focusModule.core());
            // Edit and delete need an existing label, so the unlabelled row offers clearing only.
            // The handlers copy the label, as this local is gone when the menu is used.
            if (label)
                menu.append({TodoIcon::pencil, focusTexts().reportsEdit(),
                             [&view, &focus, fp, l = *label] { editFocusLabel(&view, focus, fp, l); }});
            // The last argument is true just for the row without an id. The timer card also passes
            // no label id, but false, so a missing id alone does not mean the unlabelled scope.
            menu.append({TodoIcon::sweep, focusTexts().reportsClearSessions(),
                         [&view, name = r.name, id] { view.clearScope(name, id, std::nullopt, !id); }});
            if (label)
                menu.append({TodoIcon::trash, SharedTexts::texts().commonDelete(),
                             [&view, &focus, fp, l = *label] { deleteLabel(&view, &focus, fp, l); }, true});
            col->addWidget(shareRow(pal, QStringLiteral("reports-label-") + (id ? *id : QStringLiteral("none")),
                                    new Dot(r.color, nullptr), r.name, dur(r.seconds, in.language),
                                    top > 0 ? double(r.seconds) / double(top) : 0, r.color, menu, {}, false, body));
        }
    }
    return card(pal, focusTexts().focusByLabel(), body, manage, parent, QStringLiteral("reports-labels"));
}

QWidget *timersCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    FocusModule &focusModule = *in.deps.focus;
    FocusProvider &focus = focusModule.focusProvider();
    const QList<ReportsShare> rows = reportsTimerRows(*view.stats(), view.lookup());
    QWidget *manage = nullptr;
    if (!focus.timers().isEmpty())
        manage = manageButton(
            pal, focusTexts().focusTimersManage(), QStringLiteral("reports-manage-timers"),
            [&view, &focusModule] { showFocusTimerManager(&view, focusModule); }, nullptr);
    QWidget *body;
    if (rows.isEmpty()) {
        body = empty(pal, nullptr);
    } else {
        body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        qint64 top = 0;
        for (const ReportsShare &r : rows) top = std::max(top, r.seconds);
        const FocusPalette fp = FocusPalette::of(focusModule.core());
        for (const ReportsShare &r : rows) {
            const std::optional<FocusTimer> timer = focus.timerById(r.id);
            QWidget *lead;
            // The timer's emoji leads the row, and a clock icon takes its place when there is
            // none. shareRow adopts either one into its slot.
            if (!r.emoji.isEmpty())
                lead = label(r.emoji, pal.font(16), pal.text(), nullptr, Qt::AlignCenter);
            else
                lead = new PomodoroClockIcon(18, pal.papercraft);
            QList<MenuItem> menu;
            // The rows come from the view's lookup and the timer from the provider, so the two may
            // differ; without a timer the row has no menu at all.
            if (timer) {
                menu.append({TodoIcon::pencil, focusTexts().reportsEdit(),
                             [&view, &focusModule, t = *timer] { showFocusEditor(&view, focusModule, t); }});
                menu.append({TodoIcon::sweep, focusTexts().reportsClearSessions(),
                             [&view, name = r.name, id = r.id] { view.clearScope(name, std::nullopt, id, false); }});
                menu.append({TodoIcon::trash, SharedTexts::texts().commonDelete(),
                             [&view, &focus, fp, t = *timer] { deleteFocusTimerAsking(&view, focus, fp, t); }, true});
            }
            col->addWidget(shareRow(pal, QStringLiteral("reports-timer-") + r.id, lead, r.name,
                                    dur(r.seconds, in.language), top > 0 ? double(r.seconds) / double(top) : 0, r.color,
                                    menu, {}, false, body));
        }
    }
    return card(pal, focusTexts().focusByTimer(), body, manage, parent, QStringLiteral("reports-timers"));
}

QWidget *tasksCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    const QList<ReportsShare> rows = reportsTaskRows(*view.stats(), view.lookup());
    // Null tells buildReportsContent to leave the card out, unlike the label and timer cards,
    // which show an empty text.
    if (rows.isEmpty()) return nullptr;
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    qint64 top = 0;
    for (const ReportsShare &r : rows) top = std::max(top, r.seconds);
    // Five rows at first, all once the view says so. The bar scale above still counts the hidden
    // rows, so bars keep their length when the list opens.
    const int shown = view.allTasks() ? int(rows.size()) : std::min<int>(5, rows.size());
    for (int i = 0; i < shown; ++i) {
        const ReportsShare &r = rows[i];
        std::function<void()> tap;
        if (in.deps.todo) tap = [&view, id = r.id] { view.openTask(id); };
        col->addWidget(shareRow(pal, QStringLiteral("reports-task-") + r.id, new Dot(r.color, nullptr), r.name,
                                dur(r.seconds, in.language), top > 0 ? double(r.seconds) / double(top) : 0, r.color, {},
                                tap, r.done, body));
    }
    if (!view.allTasks() && rows.size() > 5) {
        auto *all = new TodoTextButton(std::nullopt, todoTexts().todoSeeAll(), pal.brand(),
                                       pal.font(13, QFont::DemiBold), body);
        all->setObjectName(QStringLiteral("reports-tasks-all"));
        QObject::connect(all, &QAbstractButton::clicked, &view, [&view] { view.setAllTasks(); });
        col->addWidget(all, 0, Qt::AlignLeading);
    }
    return card(pal, focusTexts().focusByTask(), body, nullptr, parent, QStringLiteral("reports-tasks"));
}

// The weeks of the review history as small bars, as the history sheet draws them.
QWidget *historyChart(const QList<ReportsHistoryWeek> &weeks, const TodoPalette &pal, const QString &language,
                      QWidget *parent) {
    QList<ReviewHistoryWeek> rows;
    for (const ReportsHistoryWeek &w : weeks) {
        ReviewHistoryWeek row;
        row.weekStart = w.weekStart;
        row.focusSeconds = w.focusSeconds;
        rows.append(row);
    }
    auto *view = new ReviewHistoryChart(pal, rows, language, {}, parent);
    view->setObjectName(QStringLiteral("reports-history-chart"));
    view->setFixedHeight(70);
    return view;
}

QWidget *reviewCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    class Box : public QWidget {
    public:
        Box(bool paper, QWidget *parent) : QWidget(parent), _paper(paper) {}

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(rect().topLeft(), rect().bottomRight());
            if (_paper) {
                g.setColorAt(0, QColor::fromRgba(0xFFF3EAFF));
                g.setColorAt(1, QColor::fromRgba(0xFFE8F7F3));
            } else {
                g.setColorAt(0, focusAlpha(QColor::fromRgba(0xFF4F46E5), 0.30));
                g.setColorAt(1, focusAlpha(QColor::fromRgba(0xFF0D9488), 0.22));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(rect()), 16, 16);
        }

    private:
        bool _paper;
    };
    auto *box = new Box(pal.papercraft, parent);
    box->setObjectName(QStringLiteral("reports-review"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    auto *line = new QHBoxLayout;
    line->addWidget(new TodoSquareGlyph(TodoIcon::checkCircle, pal.brand(), 18, box));
    line->addWidget(label(todoTexts().reviewHowWasWeek(), pal.font(16, QFont::Bold), pal.text(), box), 1);
    col->addLayout(line);
    QLabel *hint = label(focusTexts().reportsReviewHint(), pal.font(13), pal.dim(), box);
    hint->setWordWrap(true);
    col->addWidget(hint);
    // The history chart needs loaded weeks with some focus time in at least one; otherwise the
    // card goes straight on to the buttons.
    if (const auto &history = view.history()) {
        const bool any = std::any_of(history->begin(), history->end(),
                                     [](const ReportsHistoryWeek &w) { return w.focusSeconds > 0; });
        if (any) {
            col->addWidget(label(StudyTexts::texts().reviewHistory(), pal.font(11.5, QFont::DemiBold), pal.dim(), box));
            col->addWidget(historyChart(*history, pal, in.language, box));
        }
    }
    // The entry to the review, open from the fifth day of the week on.
    std::function<void()> press;
    // While the review is locked, press stays empty and the button gets no action. The tasks
    // returned by openReview and openHistory are handed to detach, as these plain click handlers
    // do not await them.
    if (view.reviewUnlocked()) press = [&view] { detach(view.openReview(), &view, "[Reports] review"); };
    auto *open = new ReviewCoachButton(pal, press, 16, pal.dim(), box);
    open->setKey(QStringLiteral("reports-review-open"));
    col->addWidget(open);
    auto *weeks = new TodoTextButton(TodoIcon::calendar, StudyTexts::texts().reviewHistory(), pal.brand(),
                                     pal.font(13.5, QFont::DemiBold), box);
    weeks->setOutlined(true);
    weeks->setObjectName(QStringLiteral("reports-review-history"));
    QObject::connect(weeks, &QAbstractButton::clicked, &view,
                     [&view] { detach(view.openHistory(), &view, "[Reports] your weeks"); });
    col->addWidget(weeks, 0, Qt::AlignLeading);
    return box;
}

QString sessionDay(const FocusSession &s, const QString &language) {
    // QLocale is asked for "nb", Norwegian Bokmål, where the app uses "no"; other codes pass
    // unchanged.
    const QLocale locale(language == QLatin1String("no") ? QStringLiteral("nb") : language);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(s.startedAtMs);
    if (!at.isValid()) return s.localDate;
    return locale.toString(at, QStringLiteral("MMM d")) + QStringLiteral(" · ") +
           locale.toString(at, QStringLiteral("HH:mm"));
}

QWidget *sessionsCard(const ReportsCardsInput &in, QWidget *parent) {
    const TodoPalette &pal = in.palette;
    ReportsView &view = in.view;
    FocusProvider &focus = in.deps.focus->focusProvider();
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (view.sessions().isEmpty()) {
        col->addWidget(label(focusTexts().focusNoSessions(), pal.font(13), pal.dim(), body, Qt::AlignCenter));
    }
    for (const FocusSession &s : view.sessions()) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        const std::optional<FocusLabel> label = focus.labelById(s.labelUgid);
        const std::optional<FocusTimer> timer = focus.timerById(s.timerUgid);
        std::optional<QString> colorText;
        // One colour is picked before it is parsed: a label with a colour text wins over the
        // timer, and if that text does not parse the stripe is faint, not the timer's colour.
        if (label && label->color)
            colorText = label->color;
        else if (timer)
            colorText = timer->color;
        const QColor barColor = reportsColor(colorText).value_or(pal.faint());
        // The stripe is a full Bar whose track and fill have the same colour; setFixedSize
        // replaces the usual height of 5.
        auto *stripe = new Bar(1.0, barColor, barColor, row);
        stripe->setFixedSize(4, 30);
        h->addWidget(stripe);
        QStringList parts;
        if (s.todoUgid) {
            std::optional<TodoItem> item;
            if (in.deps.todo) item = in.deps.todo->todoProvider().byId(*s.todoUgid);
            const QString title = item ? item->title : s.todoTitle.value_or(QString());
            if (!title.isEmpty()) parts.append(title);
        }
        // The timer's part is added in any case, with a text for a deleted timer, while title and
        // label are optional.
        parts.append(timer ? timer->name : focusTexts().focusDeletedTimer());
        if (label) parts.append(label->name);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *first =
            new ElidedLabel(parts.join(QStringLiteral(" · ")), pal.font(13.5, QFont::DemiBold), pal.text(), row);
        first->setObjectName(QStringLiteral("name"));
        text->addWidget(first);
        text->addWidget(new ElidedLabel(days::localDigits(sessionDay(s, in.language), in.language), pal.font(11.5),
                                        pal.faint(), row));
        h->addLayout(text, 1);
        auto *time =
            new ReportsTimeText(dur(s.elapsedSeconds, in.language), pal.font(13, QFont::DemiBold), pal.dim(), row);
        time->setObjectName(QStringLiteral("duration"));
        h->addWidget(time);
        auto *bin = new QToolButton(row);
        bin->setObjectName(QStringLiteral("delete"));
        bin->setAutoRaise(true);
        bin->setToolTip(SharedTexts::texts().commonDelete());
        bin->setIcon(iconOf(TodoIcon::trash, pal.dim()));
        // The session is copied into the handler, because the loop variable refers to the view's
        // list, which may change before the click.
        QObject::connect(bin, &QToolButton::clicked, &view, [&view, s] { view.deleteSession(s); });
        h->addWidget(bin);
        // The fade wrapper takes over the row and goes into the column in its place; its own name
        // carries the session id.
        auto *fade = new ReportsFadeIn(row, body);
        fade->setObjectName(QStringLiteral("reports-session-") + s.sessionUgid);
        col->addWidget(fade);
    }
    // The order of the branches matters: with more sessions and the list not yet opened comes See
    // all; once opened, a running load shows the ring in place of Show more; with nothing further
    // there is no footer.
    if (view.hasMore() && !view.sessionsOpen()) {
        auto *all = new TodoTextButton(std::nullopt, todoTexts().todoSeeAll(), pal.brand(),
                                       pal.font(13, QFont::DemiBold), body);
        all->setObjectName(QStringLiteral("reports-sessions-all"));
        QObject::connect(all, &QAbstractButton::clicked, &view, [&view] { view.seeAllSessions(); });
        col->addWidget(all, 0, Qt::AlignCenter);
    } else if (view.loadingMore()) {
        auto *ring = new QProgressBar(body);
        ring->setObjectName(QStringLiteral("reports-sessions-loading"));
        ring->setRange(0, 0);
        ring->setMaximumWidth(80);
        ring->setTextVisible(false);
        col->addWidget(ring, 0, Qt::AlignCenter);
    } else if (view.hasMore()) {
        auto *more = new TodoTextButton(std::nullopt, focusTexts().focusShowMore(), pal.dim(),
                                        pal.font(13, QFont::DemiBold), body);
        more->setObjectName(QStringLiteral("reports-sessions-more"));
        QObject::connect(more, &QAbstractButton::clicked, &view, [&view] { view.loadMoreSessions(); });
        col->addWidget(more, 0, Qt::AlignCenter);
    }
    return card(pal, focusTexts().focusRecentSessions(), body, nullptr, parent, QStringLiteral("reports-sessions"));
}

}  // namespace reports_cards

QWidget *buildReportsContent(const ReportsCardsInput &in) {
    using namespace reports_cards;
    // The returned widget has no parent, so the caller has to take it over.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reports-content"));
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, in.bottomPadding);
    auto *column = new QWidget(content);
    column->setMaximumWidth(1100);
    outer->addWidget(column, 1);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(header(in, column));
    col->addWidget(periodBar(in, column));
    col->addWidget(filters(in, column));
    const ReportsView &view = in.view;
    // The sections above cope with missing figures; those below dereference stats and range, so
    // this return has to stay ahead of them. The header and filters are already in place while the
    // ring is shown.
    if (!view.stats() || !view.range()) {
        auto *ring = new QProgressBar(column);
        ring->setObjectName(QStringLiteral("reports-loading"));
        ring->setRange(0, 0);
        ring->setMaximumWidth(120);
        ring->setTextVisible(false);
        col->addWidget(ring, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return content;
    }
    col->addWidget(totals(in, column));
    // The cards of a pair are built without a parent; card passes the null on and pair adopts
    // them.
    col->addWidget(pair(in.shape.wide, growthCard(in, nullptr), donutCard(in, nullptr),
                        QStringLiteral("reports-pair-charts"), column));
    col->addWidget(pair(in.shape.wide, labelsCard(in, nullptr), timersCard(in, nullptr),
                        QStringLiteral("reports-pair-breakdown"), column));
    if (QWidget *tasks = tasksCard(in, column)) col->addWidget(tasks);
    col->addWidget(reviewCard(in, column));
    col->addWidget(sessionsCard(in, column));
    auto *clear = new TodoTextButton(TodoIcon::sweep, focusTexts().focusClearHistory(), kRed,
                                     in.palette.font(13.5, QFont::DemiBold), column);
    clear->setObjectName(QStringLiteral("focus-clear-history"));
    clear->setEnabled(!view.busy());
    ReportsView &v = in.view;
    QObject::connect(clear, &QAbstractButton::clicked, &v, [&v] { v.clearHistory(); });
    col->addWidget(clear, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return content;
}

// ---- Charts ------------------------------------------------------------------------------

ReportsGrowthChart::ReportsGrowthChart(QList<Bar> bars, bool dense, bool sparse, const TodoPalette &palette,
                                       const QString &language, QWidget *parent)
    : QChartView(parent),
      _bars(std::move(bars)),
      _dense(dense),
      _sparse(sparse),
      _palette(palette),
      _language(language) {
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setLayoutDirection(Qt::LeftToRight);  // the order is already the reading order
    _chart = new QChart;
    _chart->legend()->hide();
    _chart->setBackgroundVisible(false);
    // The bottom margin leaves room for the labels drawn under the plot, which take a gap of 4 and
    // a height of 16, so 20 of the 22.
    _chart->setMargins(QMargins(0, 18, 0, 22));
    _chart->setBackgroundRoundness(0);
    if (MotionPrefs::reduceMotion()) {
        _chart->setAnimationOptions(QChart::NoAnimation);
    } else {
        _chart->setAnimationOptions(QChart::SeriesAnimations);
        _chart->setAnimationDuration(150);
        _chart->setAnimationEasingCurve(QEasingCurve::Linear);
    }
    auto *set = new QBarSet(QString());
    for (const Bar &b : _bars) set->append(double(b.seconds));
    // The brand colour, full at the top and 55 % at the bottom of each bar.
    QLinearGradient g(0, 1, 0, 0);
    // Object mode measures the gradient within each bar, with y 1 at the bottom, so short and tall
    // bars alike run through both colours.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, focusAlpha(palette.brand(), 0.55));
    g.setColorAt(1, palette.brand());
    set->setBrush(g);
    set->setPen(Qt::NoPen);
    auto *series = new QBarSeries;
    series->append(set);
    _chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    QStringList categories;
    // Categories must be unique, and labels may repeat, so the positions serve as names. They stay
    // hidden; bottomLabels supplies the visible texts.
    for (int i = 0; i < _bars.size(); ++i) categories.append(QString::number(i));
    x->append(categories);
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    _chart->addAxis(x, Qt::AlignBottom);
    // An axis has to belong to the chart before a series can be attached to it, which is why
    // addAxis comes first.
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(0, axisMax());
    y->setTickCount(4);
    y->setLabelsVisible(false);
    y->setLineVisible(false);
    QPen grid(focusAlpha(palette.faint(), 0.35));
    grid.setWidthF(0.6);
    y->setGridLinePen(grid);
    _chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    replaceChart(this, _chart);
    connect(_chart, &QChart::plotAreaChanged, this, [this] { _fitBarWidth(); });
}

double ReportsGrowthChart::axisMax() const {
    qint64 top = 0;
    for (const Bar &b : _bars) top = std::max(top, b.seconds);
    // The extra 30 percent leaves space for the value above the tallest bar: 3600 gives 4680. With
    // no time at all the range is 1, so it is not empty and drawForeground does not divide by 0.
    return top > 0 ? double(top) * 1.3 : 1.0;
}

QStringList ReportsGrowthChart::valueLabels() const {
    QStringList out;
    // Keeps one entry per bar, with an empty text under one second, because drawForeground looks
    // the labels up by index.
    for (const Bar &b : _bars)
        out.append(b.seconds >= 1 ? days::localDigits(barClock(b.seconds), _language) : QString());
    return out;
}

QStringList ReportsGrowthChart::bottomLabels() const {
    QStringList out;
    // Sparse blanks the odd positions, so of 12 labels those at 0, 2, 4 and so on remain.
    // Positions count in the drawn order, which is reversed for right-to-left.
    for (int i = 0; i < _bars.size(); ++i) out.append(_sparse && i % 2 == 1 ? QString() : _bars[i].label);
    return out;
}

QPointF ReportsGrowthChart::barCentre(int position) const {
    const QRectF plot = _chart->plotArea();
    // Each bar sits in the middle of an equal slot: with a plot 350 wide and 7 bars the step is
    // 50, and position 3 is centred at 3.5 * 50 = 175 from the left. The minimum of 1 avoids a
    // division by 0 without bars.
    const double step = plot.width() / std::max<qsizetype>(1, _bars.size());
    return mapFromScene(_chart->mapToScene(QPointF(plot.left() + step * (position + 0.5), plot.bottom())));
}

void ReportsGrowthChart::_fitBarWidth() {
    const auto series = _chart->series();
    if (series.isEmpty() || _bars.isEmpty()) return;
    // Qt takes the bar width as a fraction of a category, so the pixel width is divided by the
    // step: 18 at a step of 50 gives 0.36, and 12 at a step of 10 is capped at 0.9. A plot without
    // width is left alone.
    const double step = _chart->plotArea().width() / double(_bars.size());
    if (step <= 0) return;
    static_cast<QBarSeries *>(series.first())->setBarWidth(std::min(0.9, (_dense ? 12.0 : 18.0) / step));
}

void ReportsGrowthChart::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    _fitBarWidth();
}

// Paints values and labels over the chart, from the same equal slots and axisMax that place the
// bars; changing either there without here would move the texts off their bars.
void ReportsGrowthChart::drawForeground(QPainter *p, const QRectF &) {
    const QRectF plot = _chart->plotArea();
    if (_bars.isEmpty() || plot.isEmpty()) return;
    p->save();
    const double step = plot.width() / double(_bars.size());
    const double top = axisMax();
    QFont valueFont = _palette.font(_dense ? 9 : 10.5, QFont::Bold);
    const QStringList values = valueLabels(), bottoms = bottomLabels();
    for (int i = 0; i < _bars.size(); ++i) {
        const double cx = plot.left() + step * (i + 0.5);
        if (!values[i].isEmpty()) {
            // The bar's top edge follows from the axis range: with a plot 130 high and axisMax
            // 4680, 3600 seconds stand 100 above the bottom.
            const double y = plot.bottom() - plot.height() * double(_bars[i].seconds) / top;
            p->setFont(valueFont);
            p->setPen(_palette.text());
            const QRectF box(cx - 30, y - 3 - 14, 60, 14);
            QRectF inside = box;
            // The box is moved, not cut, when it crosses an edge: a centre at 20 gives a left side
            // of -10, and the box shifts to 0.
            if (inside.left() < 0) inside.moveLeft(0);
            if (inside.right() > width()) inside.moveRight(width());
            if (inside.top() < 0) inside.moveTop(0);
            p->drawText(inside, Qt::AlignHCenter | Qt::AlignBottom, values[i]);
        }
        if (!bottoms[i].isEmpty()) {
            p->setFont(_palette.font(_dense ? 10 : 11.5, _bars[i].today ? QFont::Bold : QFont::Normal));
            p->setPen(_bars[i].today ? _palette.text() : _palette.faint());
            const QRectF box(cx - step / 2 - 8, plot.bottom() + 4, step + 16, 16);
            p->drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                        QFontMetrics(p->font()).elidedText(bottoms[i], Qt::ElideRight, int(step + 16)));
        }
    }
    p->restore();
}

ReportsDonut::ReportsDonut(const QList<ReportsShare> &entries, const QString &centre, const TodoPalette &palette,
                           QWidget *parent)
    : QChartView(parent), _centre(centre), _palette(palette) {
    setFixedSize(128, 128);
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    // Without margins the pie's size is measured against the full 128 box, which the two fractions
    // below count on.
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (MotionPrefs::reduceMotion()) {
        chart->setAnimationOptions(QChart::NoAnimation);
    } else {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve::Linear);
    }
    auto *series = new QPieSeries;
    // A ring 20 thick around a hole of radius 38, in a 128 box.
    series->setPieSize(58.0 / 64.0);
    series->setHoleSize(38.0 / 64.0);
    series->setPieStartAngle(0);  // the first slice starts at the top
    series->setPieEndAngle(360);
    for (const ReportsShare &e : entries) {
        QPieSlice *slice = series->append(e.name, double(e.seconds));
        slice->setBrush(e.color);
        // The gaps between slices are the card's colour.
        QPen gap(palette.tile());
        gap.setWidthF(2);
        slice->setPen(gap);
        slice->setLabelVisible(false);
    }
    chart->addSeries(series);
    replaceChart(this, chart);
}

void ReportsDonut::drawForeground(QPainter *p, const QRectF &) {
    p->save();
    p->setPen(_palette.text());
    p->setFont(_palette.font(13, QFont::Bold));
    // A long total is scaled down to the hole, never cut.
    const qreal k = centreScale();
    p->translate(width() / 2.0, height() / 2.0);
    p->scale(k, k);
    // After moving to the centre and scaling, the rectangle is widened by 1 / k so that it covers
    // the widget's width again: at k 0.5 it is 256 wide and appears as 128. The height is not
    // adjusted; the rectangle stays symmetric about the centre, so the text does too.
    p->drawText(QRectF(-width() / 2.0 / k, -height() / 2.0, width() / k, height()), Qt::AlignCenter, _centre);
    p->restore();
}

qreal ReportsDonut::centreScale() const {
    // Measures with the same font as drawForeground; the two must change together or the total no
    // longer fits. Texts that fit are not enlarged.
    const qreal natural = QFontMetricsF(_palette.font(13, QFont::Bold)).horizontalAdvance(_centre);
    return natural > kCentreWidth ? kCentreWidth / natural : 1.0;
}

// ---- The fade of a session row ------------------------------------------------------------

ReportsFadeIn::ReportsFadeIn(QWidget *child, QWidget *parent)
    : QWidget(parent),
      _child(child),
      _run(new AnimationController(260, this)),
      _opacity(new QGraphicsOpacityEffect(this)) {
    // The wrapper has no layout: it owns the child, passes its size hints on and places it by hand
    // in _place.
    child->setParent(this);
    child->setGraphicsEffect(_opacity);
    connect(_run, &AnimationController::valueChanged, this, [this] { _place(); });
    // With reduced motion the value jumps to 1, so the child appears in its final place. The call
    // to _place after this sets the first frame in both cases, whether or not the controller has
    // signalled a change.
    if (MotionPrefs::reduceMotion())
        _run->setValue(1);
    else
        _run->forward();
    _place();
}

qreal ReportsFadeIn::progress() const {
    return _run->value();
}

QSize ReportsFadeIn::sizeHint() const {
    return _child->sizeHint();
}

QSize ReportsFadeIn::minimumSizeHint() const {
    return _child->minimumSizeHint();
}

int ReportsFadeIn::heightForWidth(int width) const {
    return _child->hasHeightForWidth() ? _child->heightForWidth(width) : _child->sizeHint().height();
}

void ReportsFadeIn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _place();
}

void ReportsFadeIn::_place() {
    const qreal t = Curves::easeOutCubic().valueForProgress(_run->value());
    _opacity->setOpacity(t);
    // The child starts a quarter of the height lower and rises as it fades in: at height 40 it is
    // 10 down at the start, 5 at t 0.5 and 0 at the end. resizeEvent calls this too, as no layout
    // gives the child its size.
    _child->setGeometry(0, int((1.0 - t) * height() / 4.0), width(), height());
}

// ---- Period segments and time texts -------------------------------------------------------

namespace {

// One segment: its text alone; the track and the highlight are the box's.
class PeriodSegment : public QAbstractButton {
public:
    PeriodSegment(const QString &text, bool on, const TodoPalette &palette, QWidget *parent)
        : QAbstractButton(parent), _palette(palette) {
        setText(text);
        setCheckable(true);
        setChecked(on);
        setFont(palette.font(13, on ? QFont::Bold : QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The extra 28 and 12 are padding, 14 and 6 on each side. The minimum below keeps only the
        // 28, so segments can shrink and paintEvent then shortens the text.
        return {fm.horizontalAdvance(text()) + 28, fm.height() + 12};
    }
    QSize minimumSizeHint() const override { return {28, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(isChecked() ? _palette.text() : _palette.dim());
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(0, width() - 12));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    TodoPalette _palette;
};

}  // namespace

ReportsSegments::ReportsSegments(ReportsView &view, const TodoPalette &palette,
                                 const QList<std::pair<ReportsPeriod, QString>> &options, bool expand, QWidget *parent)
    : QWidget(parent), _view(view), _palette(palette) {
    setObjectName(QStringLiteral("reports-segments"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (const auto &[period, text] : options) {
        auto *b = new PeriodSegment(text, period == view.period(), palette, this);
        b->setObjectName(QLatin1String(period == ReportsPeriod::week    ? "reports-period-week"
                                       : period == ReportsPeriod::month ? "reports-period-month"
                                                                        : "reports-period-year"));
        connect(b, &QAbstractButton::clicked, &view, [&view, period] { view.setPeriod(period); });
        row->addWidget(b, expand ? 1 : 0);
        // Segments report to the view, and the view's period in turn decides which one is
        // highlighted; _segments keeps the buttons so that highlight can read their geometry.
        _segments.append({period, b});
    }
    // The empty qOverload picks the update without arguments, as update has several overloads.
    // Each step of the motion repaints the box and so moves the highlight.
    connect(&view.periodMotion(), &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

QRectF ReportsSegments::highlight() const {
    const auto at = [this](ReportsPeriod period) -> QRectF {
        for (const auto &[p, b] : _segments)
            if (p == period) return QRectF(b->geometry());
        return {};
    };
    // Moves from the previous segment to the current one: from x 0 and width 60 to x 100 and width
    // 80, an eased t of 0.5 gives x 50 and width 70. Only x and width are blended; y and height
    // are the target's.
    const QRectF to = at(_view.period());
    const QRectF from = at(_view.periodBefore());
    const qreal t = Curves::easeInOut().valueForProgress(_view.periodMotion().value());
    if (from.isNull() || t >= 1) return to;
    return QRectF(from.x() + (to.x() - from.x()) * t, to.y(), from.width() + (to.width() - from.width()) * t,
                  to.height());
}

void ReportsSegments::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_palette.field());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setBrush(focusAlpha(_palette.brand(), 0.22));
    // Drawn here, the highlight lies beneath the segments, because children are painted after
    // their parent.
    p.drawRoundedRect(highlight(), 9, 9);
}

ReportsTimeText::ReportsTimeText(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, Fit fit)
    : QLabel(parent), _colour(colour), _fit(fit) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setAccessibleName(text);
    // Tile values take any width the layout gives and scale to it; row texts keep to their hint.
    setSizePolicy(fit == Fit::width ? QSizePolicy::Ignored : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal ReportsTimeText::naturalWidth() const {
    return QFontMetricsF(font()).horizontalAdvance(text());
}

QSize ReportsTimeText::sizeHint() const {
    const int natural = int(std::ceil(naturalWidth()));
    const int h = QFontMetrics(font()).height();
    if (_fit == Fit::width) return {natural, h};
    // At most a third of the window, never under 56.
    const QWidget *w = window();
    // With a window 400 wide the cap is 136, so a natural 150 becomes 136 and a natural 30 rises
    // to 56. Before the label sits in a window, window() returns the label itself and no cap
    // applies.
    const int cap = w && w != this ? std::max(56, int(w->width() * 0.34)) : natural;
    return {std::max(56, std::min(natural, cap)), h};
}

QSize ReportsTimeText::minimumSizeHint() const {
    // 20 lets a tile shrink well below its value; a row text gives its hint, so the layout does
    // not squeeze it.
    return _fit == Fit::width ? QSize(20, sizeHint().height()) : sizeHint();
}

qreal ReportsTimeText::scale() const {
    const qreal natural = naturalWidth();
    // Only shrinks: a natural 120 in a width of 90 gives 0.75, and a text that fits stays at 1.
    // The second test keeps the divisor above 0.
    return natural > width() && natural > 0 ? qreal(width()) / natural : 1.0;
}

void ReportsTimeText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(_colour);
    const qreal k = scale();
    const qreal natural = naturalWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A time text keeps to the end of its line, a tile's value to its start.
    const bool atRight = rtl == (_fit == Fit::width);
    // Left to right, a row text gives false == false and goes to the right edge, a tile false ==
    // true and stays left; right to left swaps both. The scaled width is subtracted, so the text's
    // end meets the edge after scaling.
    const qreal x = atRight ? width() - natural * k : 0;
    p.translate(x, height() / 2.0);
    p.scale(k, k);
    const QFontMetricsF fm(font());
    // The origin is the vertical middle, so the baseline lies half of ascent minus descent below
    // it: ascent 12 and descent 4 put it at 4, and the text spans -8 to 8.
    p.drawText(QPointF(0, (fm.ascent() - fm.descent()) / 2.0), text());
}

}  // namespace quillory
