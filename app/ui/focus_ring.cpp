/*
 * An application-wide event filter boils key, mouse, touch and focus events down to one flag,
 * keyboard or pointer, and puts a transparent ring widget around the control that takes the focus
 * while the flag is set. The ring is a sibling of its control: it follows that control's move and
 * resize events and is rebuilt when the focus goes to a control with another parent. The flag is
 * shared by all instances, while the target and the ring belong to one. The filter lets every
 * event through to its receiver.
 */
#include "ui/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillory {

namespace {

constexpr int kGap = 3;  // between the control and the ring

// Whether the keyboard is what moves the focus now: one for the app, as
// there is one keyboard.
bool keyboardMoves = false;
constexpr qreal kPen = 2;

class RingWidget : public QWidget {
public:
    explicit RingWidget(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        // The ring lies on top of its control, so clicks must fall through it and it must not take
        // the focus itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path: inset by half the pen, the 2 px line fills the outer 2
        // px of the widget without being clipped. With a kGap of 3, that leaves 1 px clear around
        // the control.
        const QRectF r = QRectF(rect()).adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2);
        // Low controls get round ends: a control 10 px high has a ring widget of 16, a path of 14
        // and so a radius of 7.
        const qreal radius = std::min<qreal>(10, r.height() / 2);
        p.setPen(QPen(color, kPen));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }
};

}  // namespace

FocusRing::FocusRing(QWidget *root) : QObject(root), _root(root) {
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
    // The ring is a child of the target's parent, not of this object, so it has to be deleted
    // here. The pointer is null when that parent has already deleted it.
    delete _ring.data();
}

void FocusRing::setColor(const QColor &color) {
    _color = color;
    if (auto *ring = static_cast<RingWidget *>(_ring.data())) {
        ring->color = color;
        ring->update();
    }
}

bool FocusRing::keyboardFocused(const QWidget *widget) {
    return keyboardMoves && widget && widget->hasFocus();
}

bool FocusRing::tabbedIn(const QFocusEvent *event) {
    return keyboardMoves && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

QWidget *FocusRing::target() const {
    return _ring && _ring->isVisible() ? _target.data() : nullptr;
}

QWidget *FocusRing::ringWidget() const {
    return _ring;
}

bool FocusRing::_belongs(QWidget *widget) const {
    if (!_root) return false;
    const QWidget *window = _root->window();
    // The climb goes on through dialogs to the widgets that own them, so a window opened from
    // below the root belongs as well.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (w == _root || w == window) return true;
    return false;
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Application filters run before the receiver, so the flag is up by the time this
            // key's own focus change arrives.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) keyboardMoves = true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            // Controls that tint while focused by the keyboard drop the tint.
            if (keyboardMoves)
                if (QWidget *focused = QApplication::focusWidget()) focused->update();
            // The update() above only schedules a paint, so the control repaints with the flag
            // already down.
            keyboardMoves = false;
            if (_target) _hide();
            break;
        case QEvent::FocusIn: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || w == _ring) break;
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A Tab press has said so already. Tab is also the reason Qt
            // gives when a hidden control hands the focus on, after a click
            // that closed a sheet as well.
            if (reason == Qt::ShortcutFocusReason)
                keyboardMoves = true;
            else if (reason == Qt::MouseFocusReason)
                keyboardMoves = false;
            // A control without a parent widget is left out, as the ring needs that parent to live
            // in.
            if (keyboardMoves && _belongs(w) && !w->property("ownFocusRing").toBool() && w->parentWidget())
                _show(w);
            else if (_target)
                _hide();
            break;
        }
        case QEvent::FocusOut:
            if (watched == _target) _hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The geometry is relative to the shared parent, so a moving ancestor carries the ring
            // along and only the target's own events matter.
            if (watched == _target) _place();
            break;
        case QEvent::Hide:
        case QEvent::ParentChange:
            // After a change of parent the ring would be left behind in the old one.
            if (watched == _target) _hide();
            break;
        default:
            break;
    }
    return false;
}

void FocusRing::_show(QWidget *widget) {
    _target = widget;
    QWidget *parent = widget->parentWidget();
    if (!_ring || _ring->parentWidget() != parent) {
        delete _ring.data();
        auto *ring = new RingWidget(parent);
        ring->color = _color;
        _ring = ring;
    }
    _place();
    _ring->show();
    // Raised on each show, since a sibling created later would otherwise cover it.
    _ring->raise();
}

void FocusRing::_hide() {
    _target = nullptr;
    if (_ring) _ring->hide();
}

void FocusRing::_place() {
    if (!_ring || !_target) return;
    // A control at (10, 20) of 100 by 30 gets a ring at (7, 17) of 106 by 36.
    _ring->setGeometry(_target->geometry().adjusted(-kGap, -kGap, kGap, kGap));
}

}  // namespace quillory
