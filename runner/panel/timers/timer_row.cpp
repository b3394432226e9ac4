/*
 * Draws one timer as a row and turns clicks on it into calls on the model's timer tab. The
 * constructor builds the widgets once with no timer in them; `showTimer` then stores a copy of
 * each record and updates everything from it, while `tick` updates the clock alone. Handlers read
 * the stored copy when they run, so `showTimer` has to come before any click. Both menus are
 * filled by one function, whose items keep their own copy of the timer.
 */
#include "panel/timers/timer_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "config/app_fonts.h"
#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/panel_model.h"

namespace quillory::runner {

using BrandFont::Weight;

// ---------------------------------------------------------------- tag

TimerTag::TimerTag(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A colour that yields no value falls back to the dim dot. The early return keeps a push with the
// same name and colour from causing a new layout and repaint; a changed name needs both, since the
// width follows the text.
void TimerTag::set(const QString &name, const std::optional<QString> &color) {
    const std::optional<quint32> rgb = Brand::parseHex(color);
    const QColor dot = rgb ? QColor::fromRgb(QRgb(*rgb)) : Brand::dim();
    if (name == text() && dot == _dot) return;
    setText(name);
    setAccessibleName(name);
    _dot = dot;
    updateGeometry();
    update();
}

// The dot is 6 wide and the gap 3, the same 9 that `paintEvent` keeps free beside the text. A name
// 40 pixels wide asks for 49, which leaves a text box of exactly 40, so nothing is elided until
// the layout gives less.
QSize TimerTag::sizeHint() const {
    const QFontMetrics fm(brandFont(this, 11, Weight::semibold));
    return {6 + 3 + fm.horizontalAdvance(text()), fm.height()};
}

void TimerTag::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Paint coordinates are not mirrored by Qt, so both directions are worked out here. At width
    // 49 the dot's centre is at 3 left to right and at 46 right to left, with the text box from 9
    // to 49 or from 0 to 40.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal midY = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(_dot);
    p.drawEllipse(QPointF(rtl ? width() - 3.0 : 3.0, midY), 3, 3);
    p.setFont(brandFont(this, 11, Weight::semibold));
    p.setPen(Brand::text());
    const QRectF box = rtl ? QRectF(0, 0, width() - 9, height()) : QRectF(9, 0, width() - 9, height());
    p.drawText(box, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(box.width())));
}

// ---------------------------------------------------------------- menu

namespace {
// A menu's items act once the menu has closed: what they do may remove the
// row that opened it.
template <typename Signal, typename Fn>
void later(QAction *action, Signal signal, QObject *context, Fn fn) {
    QObject::connect(action, signal, context, std::move(fn), Qt::QueuedConnection);
}
}  // namespace

void TimerMenuItems::fill(QMenu &menu, PanelModel &model, const MenuBarTimer &timer) {
    // The copy of the timer stays valid after the row is gone, and the QPointer turns null with
    // the model, so a late call does nothing.
    QPointer<PanelModel> m = &model;
    const auto run = [m, timer](auto &&fn) {
        return [m, timer, fn] {
            if (m) fn(*m, timer);
        };
    };
    const TimerPrimary primary = TimerPrimary::of(model, timer);
    // Fixed when the menu is filled, so the item does what its title says even if the timer
    // changes state while the menu is open.
    const MenuBarActionKind action = primary.action;
    later(menu.addAction(primary.title), &QAction::triggered, &model,
          run([action](PanelModel &pm, const MenuBarTimer &t) { pm.timerTab().timerAction(action, t); }));
    const bool idle = timer.state == MenuBarTimerState::idle;
    // An idle timer has nothing to stop or skip, so its menu goes straight from Start to the label
    // and edit items. A paused pomodoro gets Resume, Stop, Skip and the menu bar check item.
    if (!idle) {
        later(menu.addAction(model.label(QStringLiteral("stop"))), &QAction::triggered, &model,
              run([](PanelModel &pm, const MenuBarTimer &t) {
                  pm.timerTab().timerAction(MenuBarActionKind::timerStop, t);
              }));
        if (timer.kind == MenuBarTimerKind::pomodoro)
            later(menu.addAction(model.label(QStringLiteral("skip"))), &QAction::triggered, &model,
                  run([](PanelModel &pm, const MenuBarTimer &t) {
                      pm.timerTab().timerAction(MenuBarActionKind::timerSkip, t);
                  }));
        menu.addSeparator();
        QAction *shown = menu.addAction(model.label(QStringLiteral("showInMenuBar")));
        shown->setCheckable(true);
        shown->setChecked(model.timerTab().shownId() == timer.id);
        const QString id = timer.id;
        later(shown, &QAction::toggled, &menu, [m, id](bool on) {
            if (m && on) m->onShowInMenuBar(id);
        });
    }
    menu.addSeparator();
    // With no labels set up, a timer that still carries a label id keeps the item.
    if (!model.timerTab().focusLabels().isEmpty() || !timer.tagId.isEmpty())
        later(menu.addAction(model.label(QStringLiteral("focusLabel")) + QStringLiteral("\u2026")), &QAction::triggered,
              &model, run([](PanelModel &pm, const MenuBarTimer &t) { pm.timerTab().openLabelPicker(t); }));
    later(menu.addAction(model.label(QStringLiteral("editTimer")) + QStringLiteral("\u2026")), &QAction::triggered,
          &model, run([](PanelModel &pm, const MenuBarTimer &t) { pm.timerTab().editTimer(t); }));
    later(menu.addAction(model.label(QStringLiteral("openApp"))), &QAction::triggered, &model,
          run([](PanelModel &pm, const MenuBarTimer &) { pm.onOpenApp(QStringLiteral("timers")); }));
    menu.addSeparator();
    QAction *remove = menu.addAction(model.label(QStringLiteral("deleteTimer")));
    markDestructive(remove);
    later(remove, &QAction::triggered, &model,
          run([](PanelModel &pm, const MenuBarTimer &t) { pm.timerTab().requestDeleteTimer(t); }));
}

// ---------------------------------------------------------------- row

namespace {
class SymbolMark : public QWidget {
public:
    SymbolMark(QString symbol, qreal size, QColor tint, QWidget *parent)
        : QWidget(parent), _symbol(std::move(symbol)), _tint(tint) {
        setFixedSize(qRound(size), qRound(size));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintPanelSymbol(p, QRectF(rect()), _symbol, _tint);
    }

private:
    QString _symbol;
    QColor _tint;
};
}  // namespace

// The first of the phase colours stands for the whole row: the ring, the button and the running
// tints of status and tile derive from it. Blue covers a timer for which no colours come back.
QColor TimerRow::accentOf(const MenuBarTimer &timer) {
    const QList<QColor> colors = Brand::phaseColors(kindKey(timer), timer.phaseKey, timer.color);
    return colors.isEmpty() ? Brand::blue() : colors.first();
}

TimerRow::TimerRow(PanelModel &model, QWidget *parent) : TimerEntry(parent), _model(model) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _tile = new BrandTile(Brand::tile(), Brand::tileBorder(), 12, this);
    _tile->setHoverable(true);
    outer->addWidget(_tile);
    auto *row = new QHBoxLayout(_tile);
    // Layout margins are physical left and right, so they are swapped by hand: 8 falls on the
    // leading side with the ring, 4 on the trailing side with the More button. The direction is
    // read once, when the row is built.
    const bool rtl = model.rtl();
    row->setContentsMargins(rtl ? 4 : 8, 8, rtl ? 8 : 4, 8);
    row->setSpacing(10);

    auto *middle = new QWidget;
    auto *stack = new QHBoxLayout(middle);
    stack->setContentsMargins(0, 0, 0, 0);
    _emoji = new BrandLabel(16, Weight::regular, Brand::text(), middle);
    _emoji->setFont(emojiFont(16));
    _emoji->setAlignment(Qt::AlignCenter);
    _mark = new PomodoroClockMark(24, Brand::blue(), middle);
    stack->addWidget(_emoji);
    stack->addWidget(_mark);
    _ring = new TimerRing(38, 1.5, middle, _tile);
    row->addWidget(_ring, 0, Qt::AlignVCenter);

    _info = new QWidget(_tile);
    _info->setObjectName(QStringLiteral("timer-row-info"));
    _info->setCursor(Qt::PointingHandCursor);
    _info->installEventFilter(this);
    auto *info = new QVBoxLayout(_info);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(2);
    _name = new BrandLabel(13, Weight::semibold, Brand::text(), _info);
    _name->setEliding(true);
    _name->setObjectName(QStringLiteral("timer-row-name"));
    info->addWidget(_name);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    _tag = new TimerTag(_info);
    // The chip is a button of its own and takes its mouse events, so a click on it opens the label
    // picker without also starting an edit.
    connect(_tag, &QAbstractButton::clicked, this, [this] { _model.timerTab().openLabelPicker(_timer); });
    line->addWidget(_tag, 0);
    _status = new BrandLabel(11, Weight::medium, Brand::dim(), _info);
    _status->setObjectName(QStringLiteral("timer-row-status"));
    line->addWidget(_status, 0);
    _shown = new SymbolMark(QStringLiteral("menubar.rectangle"), 10, Brand::faint(), _info);
    line->addWidget(_shown, 0);
    line->addStretch(1);
    info->addLayout(line);
    _taskLine = new QWidget(_info);
    auto *task = new QHBoxLayout(_taskLine);
    task->setContentsMargins(0, 0, 0, 0);
    task->setSpacing(4);
    task->addWidget(new SymbolMark(QStringLiteral("checkmark.circle"), 10, Brand::dim(), _taskLine));
    _task = new BrandLabel(11, Weight::medium, Brand::dim(), _taskLine);
    _task->setEliding(true);
    task->addWidget(_task, 1);
    info->addWidget(_taskLine);
    row->addWidget(_info, 1);

    _clock = new BrandClock(22, Weight::semibold, _tile);
    _clock->setObjectName(QStringLiteral("timer-row-clock"));
    row->addWidget(_clock, 0, Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    _primary = new BrandRoundButton(
        QStringLiteral("play.fill"), QString(), Brand::blue(), std::nullopt, 32, 0.42, std::nullopt,
        [this] {
            // Worked out again at the click from the stored timer, through the same function that
            // gave the button its symbol and title, so the three agree.
            const TimerPrimary primary = TimerPrimary::of(_model, _timer);
            _model.timerTab().timerAction(primary.action, _timer);
        },
        _tile);
    _primary->setObjectName(QStringLiteral("timer-row-primary"));
    buttons->addWidget(_primary);
    _more = new BrandMoreMenu(
        model.label(QStringLiteral("moreActions")), std::nullopt,
        [this](QMenu &menu) { TimerMenuItems::fill(menu, _model, _timer); }, _tile);
    _more->setObjectName(QStringLiteral("timer-row-more"));
    _more->onTracking = [this](bool on) { _model.setMenuTracking(on); };
    buttons->addWidget(_more, 0, Qt::AlignVCenter);
    row->addLayout(buttons);
}

void TimerRow::showTimer(const MenuBarTimer &timer) {
    _timer = timer;
    setObjectName(QStringLiteral("timer-row-") + timer.id);
    const QColor accent = accentOf(timer);
    const bool running = timer.state == MenuBarTimerState::running;
    const bool idle = timer.state == MenuBarTimerState::idle;
    const QString name = timerName(_model, timer);

    _ring->set(stateName(timer), accent, Brand::alpha(accent, 0.16));
    _emoji->setVisible(!timer.emoji.isEmpty());
    _emoji->setFullText(timer.emoji);
    _mark->setVisible(timer.emoji.isEmpty());
    _mark->setFallback(accent);
    // The emoji and the mark can differ in size, so the centre is measured again once one of them
    // is hidden.
    _ring->center()->adjustSize();
    _name->setFullText(name);
    _tag->setVisible(!timer.tagName.isEmpty());
    _tag->set(timer.tagName, timer.tagColor);
    _tag->setToolTip(_model.label(QStringLiteral("labelWhatFor")));
    _status->setFullText(_model.timerTab().status(timer));
    _status->setColour(running ? accent : idle ? Brand::faint() : Brand::dim());
    // An idle timer is never marked as shown, even if the tab still names its id.
    const bool shown = !idle && _model.timerTab().shownId() == timer.id;
    _shown->setVisible(shown);
    _shown->setToolTip(_model.label(QStringLiteral("showInMenuBar")));
    _shown->setAccessibleName(_model.label(QStringLiteral("showInMenuBar")));
    _taskLine->setVisible(!timer.taskTitle.isEmpty());
    _task->setFullText(timer.taskTitle);

    const TimerPrimary primary = TimerPrimary::of(_model, timer);
    _primary->set(primary.symbol, primary.title, accent, Brand::alpha(accent, running ? 0.22 : 0.14), name);
    _more->setSubject(_model.label(QStringLiteral("moreActions")), name);
    _tile->setTile(running ? Brand::alpha(accent, 0.08) : Brand::tile(),
                   running ? Brand::alpha(accent, 0.30) : Brand::tileBorder(), 12);
    // Disabling the row disables its buttons and chip too, so a timer the tab counts as busy takes
    // no second action until a later call finds it free.
    setEnabled(!_model.timerTab().busy().contains(timer.id));
    tick();
}

// Runs when the model's clock moves as well as at the end of `showTimer`, so it touches only the
// clock's text and colour; the status text waits for the next `showTimer`.
void TimerRow::tick() {
    const bool running = _timer.state == MenuBarTimerState::running;
    const bool idle = _timer.state == MenuBarTimerState::idle;
    _clock->set(_model.timerTab().timeText(_timer), running ? Brand::text() : idle ? Brand::faint() : Brand::dim());
}

void TimerRow::contextMenuEvent(QContextMenuEvent *event) {
    BrandMenu menu(this);
    menu.setLayoutDirection(layoutDirection());
    TimerMenuItems::fill(menu, _model, _timer);
    _model.setMenuTracking(true);
    // `exec` runs its own event loop, in which a push can delete this row. `_model` is a member,
    // so it may be read afterwards only while this guard is still set.
    QPointer<TimerRow> self = this;
    menu.exec(event->globalPos());
    if (self) _model.setMenuTracking(false);
}

bool TimerRow::eventFilter(QObject *watched, QEvent *event) {
    // A filter runs before the widget drops events for being disabled, so the row's state is
    // tested here. A press that is dragged off and released outside the rectangle does not edit.
    if (watched == _info && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && _info->rect().contains(mouse->position().toPoint())) {
            _model.timerTab().editTimer(_timer);
            return true;
        }
    }
    return TimerEntry::eventFilter(watched, event);
}

}  // namespace quillory::runner
