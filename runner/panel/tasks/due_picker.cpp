/*
 * Paints a month by hand and puts it in a due-date card, next to a second card that asks before a
 * timer is started over. The chosen day belongs to the model's task tab: a click or key in the
 * grid goes through pick() to onPick, which hands the day to that tab, and refresh() reads it back
 * into the grid. The grid itself holds only the day to highlight and the month on show. Painting
 * and hit testing share the same rectangle helpers, so a click meets the cell that was drawn. The
 * strip has no texts until show() is given a task.
 */
#include "panel/tasks/due_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"
#include "panel/panel_support.h"

namespace quillory::runner {

using BrandFont::Weight;

namespace {
// The drawing and the clickable areas are both built from these sizes, so they move together when
// one changes. The width comes to 7 * 30 + 12 = 222, which leaves a margin of 6 on either side of
// the seven columns.
constexpr qreal kHeadHeight = 28;
constexpr qreal kNamesHeight = 20;
constexpr qreal kCell = 30;
constexpr qreal kGridWidth = 7 * kCell + 12;
}  // namespace

// ---------------------------------------------------------------- month

MonthGrid::MonthGrid(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("due-grid"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Room for six weeks is kept whatever the month, 222 by 228 in all, so the card does not change
// height while months are browsed.
QSize MonthGrid::sizeHint() const {
    return {int(kGridWidth), int(kHeadHeight + kNamesHeight + 6 * kCell)};
}

// An invalid day is ignored and the old value stays. The month on show moves only when the day
// lies outside it. onPick is not called from here, so a refresh from the model cannot come back to
// the model as a new pick.
void MonthGrid::setValue(QDate day) {
    if (!day.isValid()) return;
    _value = day;
    if (!_month.isValid() || day.year() != _month.year() || day.month() != _month.month()) showMonth(day);
    update();
}

void MonthGrid::showMonth(QDate anyDay) {
    // _month is stored as the first of its month; dayAt() counts its cells from that day.
    _month = QDate(anyDay.year(), anyDay.month(), 1);
    update();
}

QString MonthGrid::title() const {
    return _model.taskTab().monthTitle(_month);
}

QStringList MonthGrid::weekdayTitles() const {
    QStringList out;
    for (int day : _model.reminderTab().weekdayOrder()) out << _model.taskTab().gridWeekday(day);
    return out;
}

QDate MonthGrid::dayAt(int row, int column) const {
    const int first = _model.reminderTab().weekdayOrder().first();
    // The lead is the number of cells before the 1st, and adding 7 keeps the remainder from going
    // negative. With weeks starting on Monday (1) and a 1st on a Saturday (6) it is (6 - 1 + 7) %
    // 7 = 5, so row 0, column 5 is the 1st and column 0 lies five days earlier. A lead of at most
    // 6 plus 31 days needs 37 cells, which the 42 of the grid cover.
    const int lead = (_month.dayOfWeek() - first + 7) % 7;
    return _month.addDays(row * 7 + column - lead);
}

QString MonthGrid::dayText(int row, int column) const {
    // Latin digits whatever the language.
    return QString::number(dayAt(row, column).day());
}

QRectF MonthGrid::cellRect(int row, int column) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x0 = (width() - 7 * kCell) / 2;
    // Columns count from the leading edge, so right-to-left layouts mirror them: column 0 takes
    // slot 6 and starts at 6 + 6 * 30 = 186 instead of 6.
    const int c = rtl ? 6 - column : column;
    return {x0 + c * kCell, kHeadHeight + kNamesHeight + row * kCell, kCell, kCell};
}

QRectF MonthGrid::arrowRect(int step) const {
    // The later month sits at the trailing end.
    const bool trailing = (step > 0) != (layoutDirection() == Qt::RightToLeft);
    // At a width of 222 the trailing arrow starts at 196 and the other at 0. Both end above the
    // day cells, so the two hit areas cannot overlap.
    return {trailing ? width() - 26.0 : 0.0, 1, 26, 26};
}

void MonthGrid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.setFont(brandFont(this, 12.5, Weight::semibold));
    p.setPen(Brand::text());
    const QRectF head(30, 0, width() - 60, kHeadHeight);
    p.drawText(head, Qt::AlignCenter | Qt::TextSingleLine, title());
    // The chevron's file points down; turned a quarter it points along the line.
    for (int step : {-1, 1}) {
        const QRectF box = arrowRect(step).adjusted(8, 8, -8, -8);
        p.save();
        // The origin moves to the centre of the box first, so the quarter turn spins the symbol in
        // place. Qt turns clockwise for positive angles, hence -90 to make a downward chevron
        // point right.
        p.translate(box.center());
        const bool pointsRight = (step > 0) != rtl;
        p.rotate(pointsRight ? -90 : 90);
        paintPanelSymbol(p, QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()),
                         QStringLiteral("chevron.down"), Brand::blue());
        p.restore();
    }
    p.setFont(brandFont(this, 10.5, Weight::semibold));
    p.setPen(Brand::faint());
    const QStringList names = weekdayTitles();
    for (int c = 0; c < 7 && c < names.size(); ++c) {
        const QRectF cell = cellRect(0, c);
        // A long name gets a smaller face before it is cut.
        QFont face = brandFont(this, 10.5, Weight::semibold);
        // The face shrinks by half a pixel at a time until the name fits in 28, and 7.5 is the
        // smallest size tried. A name still too wide at that size is elided to the cell below.
        for (qreal px = 10.5; px > 7.5 && QFontMetricsF(face).horizontalAdvance(names[c]) > kCell - 2; px -= 0.5)
            face = brandFont(this, px - 0.5, Weight::semibold);
        p.setFont(face);
        p.drawText(QRectF(cell.left(), kHeadHeight, kCell, kNamesHeight), Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(face).elidedText(names[c], Qt::ElideRight, int(kCell)));
    }
    const QDate today = panel::localNow(_model.clock()).date();
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            const QDate day = dayAt(r, c);
            const QRectF cell = cellRect(r, c).adjusted(2, 2, -2, -2);
            const bool chosen = day == _value;
            // Comparing month numbers without the year is enough, as 42 days in a row cannot reach
            // the same month of another year.
            const bool inMonth = day.month() == _month.month();
            // The chosen day wins over today: when both fall on one cell it gets the filled disc
            // and no ring.
            if (chosen) {
                p.setPen(Qt::NoPen);
                p.setBrush(Brand::blue());
                p.drawEllipse(cell);
            } else if (day == today) {
                p.setPen(QPen(Brand::alpha(Brand::blue(), 0.7), 1));
                p.setBrush(Qt::NoBrush);
                // Half a pixel of inset keeps the whole one-pixel outline inside the cell's
                // rectangle.
                p.drawEllipse(cell.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            p.setFont(BrandFont::lexend(12, chosen ? Weight::semibold : Weight::medium));
            p.setPen(chosen ? QColor(Qt::white) : inMonth ? Brand::text() : Brand::faint());
            p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, dayText(r, c));
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(Brand::alpha(Brand::blue(), 0.45), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}

// Clicks on days and the navigation keys all end here. The grid is updated before the callback
// runs, so a listener that reads value() sees the new day.
void MonthGrid::pick(QDate day) {
    if (!day.isValid()) return;
    setValue(day);
    if (onPick) onPick(day);
}

void MonthGrid::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

// The place of the release decides, not that of the press. Arrows change only the month on show
// and leave the chosen day alone; a release outside arrows and cells does nothing.
void MonthGrid::mouseReleaseEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    for (int step : {-1, 1})
        if (arrowRect(step).contains(at)) {
            showMonth(_month.addMonths(step));
            return;
        }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (cellRect(r, c).contains(at)) {
                pick(dayAt(r, c));
                return;
            }
}

void MonthGrid::keyPressEvent(QKeyEvent *event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Without a chosen day the keys start from the 1st of the month on show.
    const QDate from = _value.isValid() ? _value : _month;
    switch (event->key()) {
        case Qt::Key_Left:
            // Left and Right follow the screen, so in a right-to-left layout Left goes to the
            // later day. Crossing the edge of a month turns the page through setValue().
            pick(from.addDays(rtl ? 1 : -1));
            return;
        case Qt::Key_Right:
            pick(from.addDays(rtl ? -1 : 1));
            return;
        case Qt::Key_Up:
            pick(from.addDays(-7));
            return;
        case Qt::Key_Down:
            pick(from.addDays(7));
            return;
        case Qt::Key_PageUp:
            // addMonths() clamps to the length of the target month: Page Down from 31 January
            // picks the last day of February.
            pick(from.addMonths(-1));
            return;
        case Qt::Key_PageDown:
            pick(from.addMonths(1));
            return;
        default:
            // Other keys go to the base class, which leaves them unaccepted so that a parent can
            // still handle them.
            QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- picker

DuePicker::DuePicker(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(kId);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::field(), Brand::alpha(Brand::blue(), 0.45), 12, this);
    outer->addWidget(tile);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    _grid = new MonthGrid(model, tile);
    // A pick only updates the pending value in the task tab. Nothing is sent until Save is
    // clicked, and Cancel closes the picker without sending it.
    _grid->onPick = [this](QDate day) { _model.taskTab().setDatePickValue(day); };
    column->addWidget(_grid, 0, Qt::AlignHCenter);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    _caption = new BrandLabel(11.5, Weight::semibold, Brand::dim(), tile);
    _caption->setEliding(true);
    // The caption takes the spare width and elides, so long translations shorten it rather than
    // push the buttons out.
    line->addWidget(_caption, 1);
    line->addSpacing(4);
    _cancel = new BrandButton(BrandButton::Style::secondary, Brand::dim(), tile);
    _cancel->setObjectName(QStringLiteral("due-cancel"));
    connect(_cancel, &QAbstractButton::clicked, this, [this] { _model.taskTab().closeDatePicker(); });
    line->addWidget(_cancel);
    _save = new BrandButton(BrandButton::Style::primary, Brand::blue(), tile);
    _save->setObjectName(QStringLiteral("due-save"));
    connect(_save, &QAbstractButton::clicked, this, [this] { _model.taskTab().saveDatePick(); });
    line->addWidget(_save);
    column->addLayout(line);
    // The caption and both buttons get their first texts here, and the grid its first day and
    // month; until then the grid has no valid month to paint.
    refresh();
}

void DuePicker::refresh() {
    _grid->setValue(_model.taskTab().datePickValue());
    _caption->setFullText(_model.label(QStringLiteral("dueDate")));
    _cancel->setText(_model.label(QStringLiteral("cancel")));
    _save->setText(_model.label(QStringLiteral("save")));
}

// ---------------------------------------------------------------- strip

FocusStartOverStrip::FocusStartOverStrip(PanelModel &model, QWidget *parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("task-start-over"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tile = new BrandTile(Brand::field(), Brand::alpha(Brand::blue(), 0.45), 12, this);
    outer->addWidget(tile);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new BrandSymbol(QStringLiteral("timer"), 13, Brand::blue(), tile);
    icon->setDisc(28, Brand::alpha(Brand::blue(), 0.16));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    _title = new BrandLabel(13, Weight::semibold, Brand::text(), tile);
    _title->setEliding(true);
    words->addWidget(_title);
    _body = new BrandLabel(11.5, Weight::medium, Brand::dim(), tile);
    _body->setObjectName(QStringLiteral("task-start-over-body"));
    _body->setWordWrap(true);
    words->addWidget(_body);
    top->addLayout(words, 1);
    column->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancel = new BrandButton(BrandButton::Style::secondary, Brand::dim(), tile);
    // Cancelling clears the question in the task tab; the strip does not hide itself.
    connect(_cancel, &QAbstractButton::clicked, this, [this] { _model.taskTab().setFocusConfirm(std::nullopt); });
    buttons->addWidget(_cancel);
    _confirm = new BrandButton(BrandButton::Style::primary, Brand::blue(), tile);
    _confirm->setObjectName(QStringLiteral("task-start-over-confirm"));
    connect(_confirm, &QAbstractButton::clicked, this, [this] { _model.taskTab().confirmFocusTask(); });
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
}

// Fills in the texts and does not call QWidget::show(). The body names the timer of the question
// pending in the task tab, so that question has to be set before this is called.
void FocusStartOverStrip::show(const MenuBarTask &task) {
    _title->setFullText(_model.label(QStringLiteral("focusStartOverTitle")));
    _body->setFullText(_model.taskTab().focusConfirmText(task));
    _cancel->setText(_model.label(QStringLiteral("cancel")));
    _confirm->setText(_model.label(QStringLiteral("focusStartOver")));
}

}  // namespace quillory::runner
