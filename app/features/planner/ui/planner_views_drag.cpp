/*
 * Carries a planner task from the start of a drag to its drop on a day, and adds a row of chips
 * that scrolls when pulled with the mouse. A draggable wrapper fades its child and runs a session,
 * which shows a ghost on the window, filters the application's events inside a nested event loop
 * and marks the day target under the pointer. The session ends once, by release or cancel, and a
 * successful drop is posted to the event loop so that the target's move callback runs after the
 * drag has returned. The chip row shares none of this state: it filters its children's mouse
 * events and paints its own scroll indicator.
 */
#include <QApplication>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "config/look.h"
#include "features/planner/ui/planner_views.h"
#include "services/text.service.h"
#include "ui/haptics.h"
#include "ui/text_width.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// The ghost's host is the top-level window, so the ghost can travel over the whole window and the
// search for a target starts above all of its views. A null widget gives a null host, which makes
// the session's exec() return false.
QWidget *overlayFor(QWidget *widget) {
    return widget ? widget->window() : nullptr;
}

}  // namespace

void plannerSeeThrough(QScrollArea *area) {
    // The area and its viewport are separate widgets with their own palettes and fill flags, so
    // both are changed; either one left alone could still cover what lies behind.
    for (QWidget *w : {static_cast<QWidget *>(area), area->viewport()}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 0, 0));
        pal.setColor(QPalette::Base, QColor(0, 0, 0, 0));
        w->setPalette(pal);
        w->setAutoFillBackground(false);
    }
}

// ---- Ghost ----------------------------------------------------------------

PlannerDragGhost::PlannerDragGhost(const TodoItem &task, std::optional<QColor> ring, const TodoPalette &palette,
                                   QWidget *parent)
    : QWidget(parent),
      _title(task.title),
      _ring(ring.value_or(palette.faint())),
      _palette(palette),
      _direction(TextService::getTextDirection(task.title)),
      _font(palette.font(13)) {
    setObjectName(QStringLiteral("plannerDragGhost"));
    // Besides letting events through, this keeps childAt() from returning the ghost. The ghost is
    // raised above everything under the pointer, so without it the session would find the ghost
    // instead of the day below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

// The circle takes 12, the gap 8 and the padding 12 on each side; the last 8 is the shadow margin
// that paintEvent takes off again. A title 100 wide gives inner 120, a card of 144 and a widget of
// 152, provided kMaxWidth is at least 144. Longer titles are elided when painted.
QSize PlannerDragGhost::sizeHint() const {
    const QFontMetrics fm(_font);
    const int inner = 12 + 8 + textWidth(_font, _title);
    return {std::min(kMaxWidth, inner + 2 * 12) + 8, fm.height() + 2 * 9 + 8};
}

void PlannerDragGhost::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets add up to 8 in each direction, matching the extra 8 in sizeHint(). The larger
    // part is at the right and bottom, where the shadow needs room.
    const QRectF card = QRectF(rect()).adjusted(3, 2, -5, -6);
    // A soft shadow under the card.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Four translucent layers, each with alpha 16 (255 * 0.38 / 6, cut to an int), overlap and
        // so darken towards the card. The widest is drawn first.
        p.setBrush(QColor(0, 0, 0, int(255 * 0.38 / 6)));
        p.drawRoundedRect(card.translated(0, i * 0.8).adjusted(-i * 0.5, -i * 0.2, i * 0.5, i * 0.5), 10 + i, 10 + i);
    }
    p.setBrush(_palette.sheet());
    p.setPen(QPen(Theme::alpha(_palette.brand(), 0.7), 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The card follows the direction of the title, not of the application: a right-to-left title
    // puts the circle at the right in either layout.
    const bool rtl = _direction == Qt::RightToLeft;
    const QRectF inner = card.adjusted(12, 0, -12, 0);
    const QRectF circle(rtl ? inner.right() - 12 : inner.left(), card.center().y() - 6, 12, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(_ring, 2));
    // The 2 px pen is centred on its path, so the inset of 1 keeps the ring inside its 12 px box.
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    p.setPen(_palette.text());
    p.setFont(_font);
    // The 20 is the circle's 12 plus the gap of 8, the same sum that sizeHint() starts from.
    const QRectF textBox = rtl ? QRectF(inner.left(), card.top(), inner.width() - 20, card.height())
                               : QRectF(inner.left() + 20, card.top(), inner.width() - 20, card.height());
    const QString shown = p.fontMetrics().elidedText(_title, Qt::ElideRight, int(textBox.width()));
    QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(_direction);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(textBox, shown, option);
}

// ---- Session --------------------------------------------------------------

PlannerDragSession::PlannerDragSession(const PlannerCtx &ctx, const TodoItem &task, QWidget *host, QPoint anchor,
                                       QWidget *source)
    : _ctx(ctx), _task(task), _host(host), _anchor(anchor), _source(source) {
    if (_host) {
        _ghost = new PlannerDragGhost(task, ctx.labelColor(task), ctx.palette, _host);
        ctx.palette.wrap(_ghost);
        _ghost->setLayoutDirection(ctx.palette.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        _ghost->hide();
    }
}

// By now exec() has taken the event filter off, so the deletions asked for again here are no
// longer held back. After a normal finish the target is already cleared; the last line covers a
// session that never finished.
PlannerDragSession::~PlannerDragSession() {
    // What asked to go during the drag goes once the drag has unwound.
    for (const QPointer<QObject> &object : std::as_const(_postponed))
        if (object) object->deleteLater();
    if (_ghost) delete _ghost.data();
    if (_target) _target->setHovering(false);
}

// Blocks in a nested event loop until release() or cancel(), and returns whether the task was let
// go over a day. The drop itself has not run yet when this returns.
bool PlannerDragSession::exec() {
    if (!_host) return false;
    qApp->installEventFilter(this);
    // Shows the ghost and finds the first target before any mouse event arrives.
    move(QCursor::pos());
    QEventLoop loop;
    _loop = &loop;
    // The move above calls out through onDragMoved, which may already have ended the session. With
    // _loop not yet running, quit() would have no effect and the loop would then wait for an end
    // that had passed.
    if (!_done) loop.exec();
    // The loop is a local, so the pointer must not outlive this function.
    _loop = nullptr;
    qApp->removeEventFilter(this);
    return _dropped;
}

void PlannerDragSession::move(const QPoint &globalPos) {
    if (_done || !_host) return;
    if (_ghost) {
        // Subtracting the anchor keeps the ghost at a fixed offset from the pointer, in the host's
        // coordinates.
        _ghost->move(_host->mapFromGlobal(globalPos) - _anchor);
        _ghost->show();
        _ghost->raise();
    }
    PlannerDayDrop *found = nullptr;
    // Starts at the deepest child under the pointer and climbs to the nearest day target, so a
    // tile or label inside a day counts as that day. The host is tested too, and the climb stops
    // there.
    for (QWidget *w = _host->childAt(_host->mapFromGlobal(globalPos)); w; w = w->parentWidget()) {
        if (auto *drop = dynamic_cast<PlannerDayDrop *>(w)) {
            found = drop;
            break;
        }
        if (w == _host) break;
    }
    // Hover changes only when the target does, and the old day is cleared before the new one is
    // marked.
    if (found != _target) {
        if (_target) _target->setHovering(false);
        _target = found;
        if (_target) _target->setHovering(true);
    }
    if (_ctx.onDragMoved) _ctx.onDragMoved(globalPos);
}

void PlannerDragSession::release() {
    _finish(true);
}

void PlannerDragSession::cancel() {
    _finish(false);
}

void PlannerDragSession::_finish(bool drop) {
    // The first ending wins: a release after Escape changes nothing, and move() ignores later
    // positions as well.
    if (_done) return;
    _done = true;
    // Copied before _target is cleared, because the decision and the posted drop still need it.
    QPointer<PlannerDayDrop> target = _target;
    if (_target) _target->setHovering(false);
    _target.clear();
    if (_ghost) _ghost->hide();
    _dropped = drop && target;
    if (_dropped) {
        // The move may rebuild the views around the dragged tile; it runs once
        // the drag has unwound.
        const TodoItem task = _task;
        // The target is also the timer's context object, so the call is dropped if that widget is
        // destroyed first. The task is captured by value because the session and its _task will be
        // gone by then.
        QTimer::singleShot(0, target.data(), [target, task] {
            if (target) target->drop(task);
        });
    }
    if (_ctx.onDragStopped) _ctx.onDragStopped();
    if (_loop) _loop->quit();
}

// Installed on the application, so it sees events for any object in it, not just the source.
// Returning true keeps an event from its receiver, which is how the rest of the interface stays
// still during a drag.
bool PlannerDragSession::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::DeferredDelete:
            // A rebuild during the drag would delete the tile under the drag
            // loop's feet.
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && _source && (w == _source || w->isAncestorOf(_source))) {
                // An eaten deletion does not come back by itself, so the object is noted here and
                // the session's destructor calls deleteLater() on it again. Widgets unrelated to
                // the source are deleted as usual.
                _postponed << QPointer<QObject>(watched);
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (auto *e = dynamic_cast<QMouseEvent *>(event)) move(e->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // Moves once more before releasing, so the day is chosen from the release point and
            // not from the last move event.
            if (auto *e = dynamic_cast<QMouseEvent *>(event)) move(e->globalPosition().toPoint());
            release();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
            // Escape cancels; other key presses are swallowed too, so shortcuts and text fields do
            // not react during the drag.
            if (auto *e = dynamic_cast<QKeyEvent *>(event); e && e->key() == Qt::Key_Escape) cancel();
            return true;
        case QEvent::ApplicationDeactivate:
            // Once the application loses focus the release may never arrive, so the drag ends
            // without a drop. The event itself is passed on.
            cancel();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- Source ---------------------------------------------------------------

QPoint PlannerDraggable::anchorFor(std::optional<PointerKind> kind) {
    // The offset that move() subtracts. With the pointer at (200, 100) in the host, a mouse or
    // trackpad puts the ghost at (188, 84). Any other kind, or none, puts it at (176, 56), higher
    // above the contact point.
    if (kind == PointerKind::Mouse || kind == PointerKind::Trackpad) return {12, 16};
    return {24, 44};
}

PlannerDraggable::PlannerDraggable(const PlannerCtx &ctx, const TodoItem &task, QWidget *child, QWidget *parent)
    : QWidget(parent),
      _ctx(ctx),
      _task(task),
      _child(child),
      _source(new PointerAdaptiveDraggable(child, ctx.clock ? *ctx.clock : Clock::system())) {
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
    // The source decides when a drag starts and calls this hook; the origin it passes is not used,
    // since the session reads the cursor position itself.
    _source->runDrag = [this](QPoint origin) { return _runDrag(origin); };
}

// Runs the whole drag inside this call. The session gets this widget as its source, so a rebuild
// meanwhile cannot delete it before the members below are touched.
bool PlannerDraggable::_runDrag(QPoint) {
    _dragging = true;
    // Unlike _dragging, this is not reset at the end, so it still tells afterwards that a drag
    // took place.
    _dragged = true;
    auto *fade = new QGraphicsOpacityEffect(_child);
    fade->setOpacity(kDraggedOpacity);
    _child->setGraphicsEffect(fade);
    // The nested loop runs arbitrary code that may destroy the child by itself, hence the guarded
    // pointer for the cleanup.
    QPointer<QWidget> child(_child);
    bool dropped = false;
    {
        PlannerDragSession session(_ctx, _task, overlayFor(this), anchorFor(lastDragPointerKind()), this);
        dropped = session.exec();
    }
    // Removing the effect also deletes it, since the widget owns its graphics effect.
    if (child) child->setGraphicsEffect(nullptr);
    _dragging = false;
    return dropped;
}

// ---- Drop target ----------------------------------------------------------

PlannerDayDrop::PlannerDayDrop(const PlannerCtx &ctx, QString day, Look look, QWidget *parent)
    : QWidget(parent), _ctx(ctx), _day(std::move(day)), _look(std::move(look)) {
    setObjectName(QStringLiteral("plannerDrop-") + _day);
}

void PlannerDayDrop::setHovering(bool hovering) {
    // Repeated calls with the same value neither repaint nor notify.
    if (_hovering == hovering) return;
    _hovering = hovering;
    update();
    if (onHoverChanged) onHoverChanged();
}

void PlannerDayDrop::drop(const TodoItem &task) {
    Haptics::selectionClick();
    if (_ctx.onMove) _ctx.onMove(task, _day);
}

void PlannerDayDrop::setOpacity(qreal opacity) {
    _opacity = opacity;
    if (opacity >= 1) {
        // Full opacity drops the effect altogether instead of rendering through one at 1. Setting
        // a new effect deletes the one before it, so repeated calls do not pile up.
        setGraphicsEffect(nullptr);
        return;
    }
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(opacity);
    setGraphicsEffect(fade);
}

void PlannerDayDrop::paintEvent(QPaintEvent *) {
    const Surface s = surface();
    if (s.fill.alpha() == 0 && s.border.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on its path, so half its width is taken off on each side: a border of
    // 2 is inset by 1 and stays inside the widget.
    const qreal half = s.borderWidth / 2;
    p.setPen(s.border.alpha() ? QPen(s.border, s.borderWidth) : Qt::NoPen);
    p.setBrush(s.fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), s.radius, s.radius);
}

// ---- Mouse-draggable row --------------------------------------------------

MouseDragRow::MouseDragRow(int itemHeight, const QList<QWidget *> &children, const TodoPalette &palette,
                           QWidget *parent)
    : QWidget(parent), _area(new QScrollArea(this)), _palette(palette) {
    // The extra 7 holds the scroll indicator. With itemHeight 30 the chips fill 0 to 30, then come
    // 4 free pixels and the 3 px bar from 34 to 37.
    setFixedHeight(itemHeight + 7);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip must keep its natural width; resized to the viewport it would leave nothing to
    // scroll.
    _area->setWidgetResizable(false);
    plannerSeeThrough(_area);
    auto *strip = new QWidget(_area);
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QWidget *child : children) {
        child->setParent(strip);
        child->setFixedHeight(itemHeight);
        row->addWidget(child);
        // Presses land on the chips, not on the row, so each chip is filtered as well as the
        // viewport.
        child->installEventFilter(this);
    }
    strip->adjustSize();
    strip->setFixedHeight(itemHeight);
    _area->setWidget(strip);
    _area->setGeometry(0, 0, width(), itemHeight);
    _area->viewport()->installEventFilter(this);
    // The indicator is painted by this widget and not by the scroll bar, so changes of value and
    // range have to trigger its repaint.
    connect(_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    connect(_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { update(); });
}

int MouseDragRow::scrollValue() const {
    return _area->horizontalScrollBar()->value();
}

// Turns a pull with the left button, or the wheel, into scrolling. The press itself is passed on,
// so a chip still reacts to a plain click.
bool MouseDragRow::eventFilter(QObject *watched, QEvent *event) {
    QScrollBar *bar = _area->horizontalScrollBar();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (auto *e = dynamic_cast<QMouseEvent *>(event); e && e->button() == Qt::LeftButton) {
                _press = e->globalPosition().toPoint();
                _pressValue = bar->value();
                _pulling = false;
            }
            break;
        case QEvent::MouseMove:
            if (auto *e = dynamic_cast<QMouseEvent *>(event); e && _press && (e->buttons() & Qt::LeftButton)) {
                const int dx = e->globalPosition().toPoint().x() - _press->x();
                // Movement of up to 4 px still counts as a click; beyond that the gesture stays a
                // pull until release.
                if (!_pulling && std::abs(dx) > 4) _pulling = true;
                if (_pulling) {
                    // Measured from the press, so rounding does not add up. A press at x 100 with
                    // value 50, moved to x 90, gives dx -10 and value 60; right to left the sign
                    // flips and the value becomes 40.
                    bar->setValue(_pressValue - (layoutDirection() == Qt::RightToLeft ? -dx : dx));
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonRelease: {
            const bool pulled = _pulling;
            _press.reset();
            _pulling = false;
            if (pulled) {
                // A pull is not a tap: the chip under it sees no click.
                if (auto *button = dynamic_cast<QAbstractButton *>(watched)) button->setDown(false);
                return true;
            }
            break;
        }
        case QEvent::Wheel:
            if (auto *e = dynamic_cast<QWheelEvent *>(event)) {
                const QPoint d = e->angleDelta();
                // A horizontal delta wins over a vertical one, so an ordinary wheel scrolls the
                // row too. A notch of 120 moves it by 60.
                bar->setValue(bar->value() - (d.x() != 0 ? d.x() : d.y()) / 2);
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void MouseDragRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _area->setGeometry(0, 0, width(), height() - 7);
}

void MouseDragRow::paintEvent(QPaintEvent *) {
    QScrollBar *bar = _area->horizontalScrollBar();
    if (bar->maximum() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Maximum plus page step is the full content width. With width and page step 300 and maximum
    // 300, the total is 600 and the bar is 150 long; at value 150 it starts at x 75.
    const qreal total = bar->maximum() + bar->pageStep();
    const qreal length = width() * bar->pageStep() / total;
    qreal x = (width() - length) * bar->value() / qMax(1, bar->maximum());
    if (layoutDirection() == Qt::RightToLeft) x = width() - length - x;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(_palette.faint(), 0.6));
    p.drawRoundedRect(QRectF(x, height() - 3, length, 3), 2, 2);
}

}  // namespace quillory
