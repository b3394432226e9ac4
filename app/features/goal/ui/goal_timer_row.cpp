/*
 * Shows the focus timers as hand-painted radio rows and reports which one was clicked. A row does
 * not change its own selection: the owner takes the reported id and calls setTimers() again, which
 * rebuilds the whole list. Size hints, mirrored positions and the name box of a row are all
 * computed from the same few metrics, so they have to change together.
 */
#include "features/goal/ui/goal_timer_row.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTextOption>
#include <QVBoxLayout>

#include "config/app_fonts.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "l10n/texts/shared_texts.h"
#include "services/text.service.h"
#include "ui/haptics.h"
#include "ui/text_width.h"

namespace quillory {

namespace {

constexpr int kPad = 10;
constexpr int kMark = 20;
constexpr int kIcon = 22;
constexpr int kGap = 10;

}  // namespace

GoalTimerRow::GoalTimerRow(const FocusPalette &palette, const FocusTimer &timer, bool selected,
                           std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent),
      _palette(palette),
      _name(timer.name),
      _emoji(timer.emoji ? timer.emoji->trimmed() : QString()),
      _selected(selected) {
    setObjectName(QStringLiteral("goal-timer-") + timer.timerUgid);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(selected);
    // The editor decides what is selected; a click only reports.
    setAutoExclusive(false);
    _font.setFamilies({palette.font});
    _font.setPixelSize(14);
    // sizeHint() and shownName() measure with this same font, so the bolder selected name is given
    // its true width.
    _font.setWeight(selected ? QFont::Bold : QFont::Medium);
    setAccessibleName(_emoji.isEmpty() ? _name : _emoji + QLatin1Char(' ') + _name);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A blank emoji was trimmed to nothing and gets the clock too. Otherwise paintEvent() draws
    // the emoji in this place.
    if (_emoji.isEmpty()) _clockIcon = new PomodoroClockIcon(kIcon, palette.paper, this);
    connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
        // A checkable button has already toggled itself when `clicked` arrives, so the given state
        // is put back.
        setChecked(_selected);
        Haptics::selectionClick();
        if (onTap) onTap();
    });
}

QSize GoalTimerRow::sizeHint() const {
    return {kPad + kMark + kGap + kIcon + kGap + textWidth(_font, _name) + kPad, 44};
}

QSize GoalTimerRow::minimumSizeHint() const {
    // Leaves the name out: 10 + 20 + 10 + 22 + 10 + 10 = 82. A narrow row shortens the name
    // instead of forcing the list wider.
    return {kPad + kMark + kGap + kIcon + kGap + kPad, 44};
}

int GoalTimerRow::_markX() const {
    return layoutDirection() == Qt::RightToLeft ? width() - kPad - kMark : kPad;
}

int GoalTimerRow::_iconX() const {
    // In a row 300 wide the mark and icon start at 10 and 40, or mirrored at 270 and 238.
    return layoutDirection() == Qt::RightToLeft ? width() - kPad - kMark - kGap - kIcon : kPad + kMark + kGap;
}

QRect GoalTimerRow::nameBox() const {
    const int used = kPad + kMark + kGap + kIcon + kGap;
    // A row of 300 leaves 300 - 72 - 10 = 218 for the name. Below 82 the width stays 0 instead of
    // turning negative.
    const int w = std::max(0, width() - used - kPad);
    return layoutDirection() == Qt::RightToLeft ? QRect(kPad, 0, w, height()) : QRect(used, 0, w, height());
}

Qt::LayoutDirection GoalTimerRow::nameDirection() const {
    return TextService::getTextDirection(_name);
}

QString GoalTimerRow::shownName() const {
    // Only the painted text is shortened; the accessible name keeps the whole of it.
    return QFontMetrics(_font).elidedText(_name, Qt::ElideRight, nameBox().width());
}

void GoalTimerRow::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    if (_clockIcon) _clockIcon->move(_iconX(), (height() - kIcon) / 2);
}

void GoalTimerRow::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    // The icon is in no layout, and a change of direction need not bring a resize, so it is moved
    // here as well.
    if (event->type() == QEvent::LayoutDirectionChange && _clockIcon)
        _clockIcon->move(_iconX(), (height() - kIcon) / 2);
}

void GoalTimerRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(focusAlpha(_palette.text(), isDown() ? 0.12 : 0.06));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // The radio mark.
    const QRectF mark(_markX() + 1, (height() - kMark) / 2.0 + 1, kMark - 2, kMark - 2);
    // The ring is 18 across with a 2 px pen, which fills the 20 px mark exactly. The dot's radius
    // is 20 × 0.26 = 5.2.
    if (_selected) {
        p.setPen(QPen(_palette.brand(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark);
        p.setPen(Qt::NoPen);
        p.setBrush(_palette.brand());
        p.drawEllipse(mark.center(), kMark * 0.26, kMark * 0.26);
    } else {
        p.setPen(QPen(_palette.faint(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark);
    }
    if (!_emoji.isEmpty()) {
        p.setFont(emojiFont(16));
        p.setPen(_palette.text());
        // The box reaches 4 px past the icon slot on both sides, leaving room for wide glyphs.
        p.drawText(QRect(_iconX() - 4, 0, kIcon + 8, height()), Qt::AlignCenter, _emoji);
    }
    // The name keeps the row's start side and its own direction.
    const bool rtlRow = layoutDirection() == Qt::RightToLeft;
    QTextOption option;
    option.setTextDirection(nameDirection());
    // Without AlignAbsolute, Qt would swap left and right for a right-to-left name, and it would
    // leave the row's start side.
    option.setAlignment((rtlRow ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    p.setFont(_font);
    p.setPen(_palette.text());
    p.drawText(QRectF(nameBox()), shownName(), option);
}

// ---- GoalTimerRows ------------------------------------------------------------

GoalTimerRows::GoalTimerRows(const FocusPalette &palette, QWidget *parent) : QWidget(parent), _palette(palette) {
    setObjectName(QStringLiteral("goalTimerRows"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(2);
}

void GoalTimerRows::setTimers(const QList<FocusTimer> &timers, const std::optional<QString> &chosen,
                              std::function<void(const QString &)> onChoose) {
    while (QLayoutItem *item = _column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once because deletion waits for the event loop. That wait also keeps a
            // clicked row alive if its own callback leads to this rebuild.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget and must be freed
        // here.
        delete item;
    }
    if (timers.isEmpty()) {
        auto *none = new QLabel(SharedTexts::texts().goalNoTimers(), this);
        none->setObjectName(QStringLiteral("goalNoTimers"));
        none->setTextFormat(Qt::PlainText);
        none->setWordWrap(true);
        none->setFont(quillory::font(13, QFont::Normal, _palette.font));
        none->setStyleSheet(QStringLiteral("color:%1;padding:8px 10px;").arg(Theme::css(_palette.dim())));
        _column->addWidget(none);
        return;
    }
    for (const FocusTimer &timer : timers) {
        const QString id = timer.timerUgid;
        // With no timer chosen, the empty optional equals no id and every row stays unselected.
        _column->addWidget(new GoalTimerRow(_palette, timer, chosen == id, [onChoose, id] {
            if (onChoose) onChoose(id);
        }));
    }
}

QList<GoalTimerRow *> GoalTimerRows::rows() const {
    QList<GoalTimerRow *> out;
    // The cast skips the label of an empty list. Rows awaiting deletion have already left the
    // layout, so they are not returned.
    for (int i = 0; i < _column->count(); ++i)
        if (auto *row = dynamic_cast<GoalTimerRow *>(_column->itemAt(i)->widget())) out << row;
    return out;
}

}  // namespace quillory
