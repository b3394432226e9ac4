/*
 * Draws the task attached to a timer and builds the rows and lists of the timer sheets.
 * FocusAttachedTask listens to the provider and rebuilds its FocusTaskLine when the task changes;
 * the line lays out and paints the mark, the title and the remove button by hand. focusTimerRow()
 * joins an emoji badge and two text lines into one clickable row. FocusSheetList holds such rows
 * in a scroll area that is emptied with clear() and sized with fit().
 */
#include "features/focus/ui/focus_task_line.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextOption>
#include <QVBoxLayout>
#include <cmath>

#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "l10n/texts/focus_texts.h"
#include "services/text.service.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"

namespace quillory {

namespace {

// A ring with a check mark, the sign of a task.
void paintTaskDone(QPainter &p, const QRectF &box, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The mark is drawn in the largest square that fits, centred in the box, and its points are
    // fractions of the side `s`.
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    p.setPen(QPen(color, std::max(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at 60 degrees and runs 300, leaving the upper right open for the long stroke of the check
    // mark to pass through.
    p.drawArc(r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1), 60 * 16, 300 * 16);
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    p.drawPolyline(QList<QPointF>{at(0.3, 0.48), at(0.47, 0.65), at(0.9, 0.2)});
    p.restore();
}

}  // namespace

// ---- FocusTaskLine ------------------------------------------------------------

FocusTaskLine::FocusTaskLine(QString title, const FocusPalette &palette, qreal textSize, QColor textColor,
                             std::optional<QColor> accent, std::function<void()> onRemove, bool centred,
                             QWidget *parent)
    : QWidget(parent),
      _title(std::move(title)),
      _textColor(textColor),
      _accent(accent.value_or(textColor)),
      _onRemove(std::move(onRemove)),
      _centred(centred) {
    setObjectName(QStringLiteral("focusTaskLine"));
    _font.setFamilies({palette.font});
    // Qt accepts only pixel sizes above zero, hence the lower limit of 1.
    _font.setPixelSize(std::max(1, int(std::lround(textSize))));
    _font.setWeight(QFont::Medium);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(_title);
    // The button exists only when there is a callback, and the size and layout methods take a
    // non-null _remove as the sign to keep room for it. A text size of 14 gives a 17 px icon in a
    // 25 px button.
    if (_onRemove) {
        const int icon = int(std::lround(textSize)) + 3;
        _remove = new FocusRoundButton(icon + 8, icon, this);
        _remove->setObjectName(QStringLiteral("focus-task-remove"));
        _remove->setLook(FocusIcon::remove, palette.dim(), Qt::transparent);
        _remove->setLabel(focusTexts().focusRemoveTask());
        connect(_remove, &QAbstractButton::clicked, this, [this] {
            if (_onRemove) _onRemove();
        });
    }
}

int FocusTaskLine::_iconSize() const {
    return _font.pixelSize() + 2;
}

QSize FocusTaskLine::sizeHint() const {
    const QFontMetrics fm(_font);
    // The spare pixel leaves the title slightly more room than it measures, so at its full size it
    // is not elided.
    int w = _iconSize() + _gap() + fm.horizontalAdvance(_title) + 1;
    int h = std::max(fm.height(), _iconSize());
    if (_remove) {
        w += _gap() + _remove->width();
        h = std::max(h, _remove->height());
    }
    return {w, h};
}

// The line can shrink to the mark, an ellipsis and the remove button. A title narrower than the
// ellipsis keeps its full width as the minimum instead, so the minimum never exceeds the size
// hint.
QSize FocusTaskLine::minimumSizeHint() const {
    const QSize full = sizeHint();
    return {std::min(full.width(), _iconSize() + _gap() + QFontMetrics(_font).horizontalAdvance(QStringLiteral("…")) +
                                       (_remove ? _gap() + _remove->width() : 0)),
            full.height()};
}

// The mark, title and button form one block that is no wider than its content, so the button stays
// beside the title and not at the widget's far edge. With 300 px of width and a block of 200, x is
// 50 when centred, 100 from right to left and 0 otherwise. Painting and button placement both
// start from this box.
QRect FocusTaskLine::_contentRect() const {
    const int w = std::min(sizeHint().width(), width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    if (_centred)
        x = (width() - w) / 2;
    else if (rtl)
        x = width() - w;
    return {x, 0, w, height()};
}

QString FocusTaskLine::shownTitle() const {
    const QRect box = _contentRect();
    // The same sum as the text width in paintEvent(); change both together, or this title will
    // differ from the painted one.
    const int room = box.width() - _iconSize() - _gap() - (_remove ? _gap() + _remove->width() : 0);
    return QFontMetrics(_font).elidedText(_title, Qt::ElideRight, std::max(0, room));
}

void FocusTaskLine::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!_remove) return;
    const QRect box = _contentRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - _remove->height()) / 2;
    // QRect::right() is left + width - 1, so the 1 is added back to make the button end flush with
    // the block.
    _remove->move(rtl ? box.left() : box.right() + 1 - _remove->width(), y);
}

void FocusTaskLine::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A change of direction does not alter the size, so no resize event need follow. The handler
    // is run by hand to move the button to the other side.
    if (event->type() == QEvent::LayoutDirectionChange) {
        QResizeEvent again(size(), size());
        resizeEvent(&again);
        update();
    }
}

void FocusTaskLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = _contentRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int icon = _iconSize();
    const int iconX = rtl ? box.right() + 1 - icon : box.left();
    paintTaskDone(p, QRectF(iconX, (height() - icon) / 2.0, icon, icon), _accent);
    const int removeW = _remove ? _gap() + _remove->width() : 0;
    const int textW = box.width() - icon - _gap() - removeW;
    // From right to left the order is mirrored: button, title, mark, counted from the left. The
    // title then starts after the button's width and gap instead of after the mark's.
    const int textX = rtl ? box.left() + removeW : box.left() + icon + _gap();
    const QString shown = QFontMetrics(_font).elidedText(_title, Qt::ElideRight, std::max(0, textW));
    p.setFont(_font);
    p.setPen(_textColor);
    QTextOption option;
    // The reading order comes from the full title and not from the layout, so a Hebrew title in an
    // English window still reads correctly. The elided text could have lost the part that decides
    // it.
    const Qt::LayoutDirection own = TextService::getTextDirection(_title);
    option.setTextDirection(own);
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(textX, 0, std::max(0, textW), height()), shown, option);
}

// ---- FocusEmojiBadge ----------------------------------------------------------

FocusEmojiBadge::FocusEmojiBadge(std::optional<QString> emoji, QColor color, int diameter, bool paper, QWidget *parent)
    : QWidget(parent), _emoji(emoji ? emoji->trimmed() : QString()), _color(color), _diameter(diameter), _paper(paper) {
    setObjectName(QStringLiteral("focusEmojiBadge"));
    setFixedSize(diameter, diameter);
    // Clicks go through the badge to the row button it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An emoji that is missing or only spaces counts as none, and a clock icon takes its place as
    // a child widget centred in the circle. paintEvent() then stops after the circle.
    if (_emoji.isEmpty()) {
        _clockIcon = new PomodoroClockIcon(0.64 * diameter, paper, this);
        _clockIcon->move((diameter - _clockIcon->width()) / 2, (diameter - _clockIcon->height()) / 2);
    }
}

void FocusEmojiBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(focusAlpha(_color, 0.16));
    p.drawEllipse(QRectF(0, 0, _diameter, _diameter));
    if (_emoji.isEmpty()) return;
    // Pixel sizes: the emoji keeps its size whatever the system text size.
    p.setFont(emojiFont(_diameter / 2));
    const qreal line = std::max(1, _diameter / 2) * 1.1;
    // Colour emoji ignore the pen; a plain glyph takes the text colour.
    p.setPen(_paper ? QColor(0x3E, 0x27, 0x23) : QColor(Qt::white));
    p.drawText(QRectF(0, (_diameter - line) / 2, _diameter, line), Qt::AlignCenter, _emoji);
}

// ---- FocusAttachedTask --------------------------------------------------------

FocusAttachedTask::FocusAttachedTask(FocusProvider &focus, QString timerUgid, const FocusPalette &palette,
                                     qreal fontSize, QColor color, bool centred, bool removable, QWidget *parent)
    : QWidget(parent),
      _focus(&focus),
      _timerUgid(std::move(timerUgid)),
      _palette(palette),
      _fontSize(fontSize),
      _color(color),
      _centred(centred),
      _removable(removable) {
    setObjectName(QStringLiteral("focusAttachedTask"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // With this widget as the context object the connection ends when the widget is destroyed. The
    // direct sync() afterwards loads the current task without waiting for a signal.
    connect(&focus, &FocusProvider::changed, this, [this] { sync(); });
    sync();
}

void FocusAttachedTask::sync() {
    const auto task = _focus ? _focus->attachedTask(_timerUgid) : std::nullopt;
    const QString title = task ? task->title : QString();
    // Only a new title rebuilds; the clock's ticks leave the line alone.
    if (title == _shown && (_line != nullptr) == task.has_value()) return;
    _shown = title;
    delete _line;
    _line = nullptr;
    if (task) {
        std::function<void()> remove;
        if (_removable)
            remove = [this] {
                // The line is not removed here. The provider's next change signal brings sync()
                // back, which finds no task and drops it.
                if (_focus) detach(_focus->detachTask(_timerUgid), this, "Focus: detach task");
            };
        // Without an accent the mark takes the text colour, and an empty callback leaves out the
        // remove button.
        _line = new FocusTaskLine(title, _palette, _fontSize, _color, std::nullopt, std::move(remove), _centred, this);
        layout()->addWidget(_line);
    }
    setVisible(task.has_value());
    updateGeometry();
    // Reached only after a rebuild, so the listener is not called for changes that leave the title
    // as it was.
    if (_onChanged) _onChanged();
}

// ---- Rows of the timer sheets ---------------------------------------------------

QPushButton *focusSheetRow(const QString &name, const FocusPalette &palette, int minHeight, QWidget *parent) {
    auto *row = new QPushButton(parent);
    row->setObjectName(name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(minHeight);
    // The background shows only on hover, so the sheet is seen through a resting row.
    row->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:12px;}"
                                      "QPushButton:hover{background:%1;}")
                           .arg(Theme::css(palette.field())));
    return row;
}

ElidedLabel *focusRowLine(const QString &text, const FocusPalette &palette, int px, QFont::Weight weight,
                          const QColor &color, QWidget *parent) {
    auto *label = new ElidedLabel(parent);
    label->setFont(quillory::font(px, weight, palette.font));
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Theme::css(color)));
    label->setLayoutDirection(TextService::getTextDirection(text));
    // The side follows the app's direction, while the text direction above follows the text.
    // AlignAbsolute stops Qt from swapping left and right for a right-to-left label, so names in
    // mixed scripts line up on one edge.
    label->setAlignment((palette.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setFullText(text);
    // The label covers part of the row button, so mouse events must pass through it for the row to
    // be clicked there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

FocusTimerRow focusTimerRow(const QString &name, const FocusTimer &timer, const QString &summary,
                            const FocusPalette &palette, int badge, int minHeight, QWidget *parent) {
    FocusTimerRow out;
    // The colour is asked for the focus phase whatever phase the timer is in, so a row keeps its
    // colour during a break.
    out.color = focusPhaseColors(palette, timer.kind, FocusPhase::focus, timer.color).first;
    out.row = focusSheetRow(name, palette, minHeight, parent);
    out.row->setAccessibleName(timer.name);
    out.line = new QHBoxLayout(out.row);
    out.line->setContentsMargins(8, 6, 6, 6);
    out.line->setSpacing(12);
    out.line->addWidget(new FocusEmojiBadge(timer.emoji, out.color, badge, palette.paper, out.row));
    out.texts = new QVBoxLayout;
    out.texts->setSpacing(1);
    auto *title = focusRowLine(timer.name, palette, 15, QFont::DemiBold, palette.text(), out.row);
    title->setObjectName(QStringLiteral("focusTimerRowName"));
    out.texts->addWidget(title);
    auto *second = focusRowLine(summary, palette, 12, QFont::Normal, palette.dim(), out.row);
    second->setObjectName(QStringLiteral("focusTimerRowSummary"));
    out.texts->addWidget(second);
    // The texts take all spare width, so a widget the caller adds to `line` later ends up at the
    // far end of the row. The returned struct hands out the layouts for that purpose.
    out.line->addLayout(out.texts, 1);
    return out;
}

// The list builds its parts inside a sheet the caller supplies. The scroll area and the row holder
// get their names from `name`, and the stylesheet relies on the "Rows" suffix to make the holder
// transparent.
FocusSheetList::FocusSheetList(QWidget *sheet, const QString &title, const FocusPalette &palette, const QString &name) {
    sheet->setObjectName(name);
    sheet->setMinimumWidth(380);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(18, 8, 18, 14);
    column->addWidget(new FocusSheetTitle(title, palette, sheet));
    _scroll = new QScrollArea(sheet);
    _scroll->setObjectName(name + QStringLiteral("Scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea,#%1Rows{background:transparent;}").arg(name));
    _rows = new QWidget;
    _rows->setObjectName(name + QStringLiteral("Rows"));
    _list = new QVBoxLayout(_rows);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(2);
    _scroll->setWidget(_rows);
    column->addWidget(_scroll, 1);
}

void FocusSheetList::clear() {
    while (QLayoutItem *item = _list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Rows vanish at once but are deleted from the event loop, so clear() can run inside a
            // signal sent by one of them.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete its widget. The
        // stretch added by fit() has no widget and goes here too.
        delete item;
    }
}

// Call it once after each refill. The stretch keeps a few rows at the top of a tall sheet, and
// clear() removes it again. Rows of 288 px in all ask for a minimum of 288; rows of 600 px ask for
// 440 and scroll when the sheet gives no more.
void FocusSheetList::fit() {
    _list->addStretch(1);
    _scroll->setMinimumHeight(std::min(440, _list->sizeHint().height()));
}

}  // namespace quillory
