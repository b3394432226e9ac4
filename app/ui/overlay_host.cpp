/*
 * Shows banners, sheets, dialogs and caller-placed widgets above a host widget's own children.
 * Each show call makes an entry, parents its content to the host or to a new backdrop, appends it
 * to `_entries` and restacks by layer. While a modal is up, an application-wide event filter keeps
 * focus, keys and shortcuts away from what lies under it. Closing runs through
 * OverlayEntry::close(), which either removes the widgets at once or plays the exit first and
 * removes them when that reports done; release() then passes the keyboard to the next modal or
 * ends the guard.
 */
#include "ui/overlay_host.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "utils/clock.h"

namespace quillory {

namespace {

QPointer<OverlayHost> g_rootOverlay;
const char *const kOverlayProperty = "_quilloryOverlay";

// The dimmed backdrop behind a sheet or dialog: it swallows input meant for
// the screens below and closes a dismissible entry on a click outside it.
class Barrier : public QWidget {
public:
    // The entry is held in a QPointer because this widget is deleted with deleteLater() and may
    // outlive it; every use checks it for null.
    Barrier(QWidget *parent, OverlayEntry *entry, QColor colour) : QWidget(parent), _entry(entry), _colour(colour) {
        setObjectName(QStringLiteral("OverlayBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setShade(qreal opacity) {
        _shade = std::clamp(opacity, 0.0, 1.0);
        update();
    }

protected:
    // The shade scales the colour's own alpha: with alpha 138, a shade of 0.5 paints at about 69,
    // and 0 leaves the screens below undimmed.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QColor c = _colour;
        c.setAlphaF(c.alphaF() * _shade);
        p.fillRect(rect(), c);
    }
    // Presses that the content leaves unhandled bubble up here too; only
    // those outside the content count as a click on the backdrop.
    bool outsideContent(const QPoint &pos) const {
        const QWidget *content = _entry ? _entry->content() : nullptr;
        return rect().contains(pos) && !(content && content->geometry().contains(pos));
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        _pressedOutside = outsideContent(event->position().toPoint());
    }
    // Both ends of the click must lie outside the content, so a drag that starts in a text field
    // and ends on the backdrop, or the reverse, closes nothing. Accepting the event even then
    // keeps it from bubbling on to the host.
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        const QPoint pos = mapFromGlobal(event->globalPosition().toPoint());
        if (_pressedOutside && _entry && _entry->isDismissible() && outsideContent(pos)) _entry->close();
        _pressedOutside = false;
    }
    // Keys the content leaves unhandled end here: the screens below and the
    // window's own handlers never see them.
    void keyPressEvent(QKeyEvent *event) override {
        event->accept();
        if (event->key() == Qt::Key_Escape && _entry && _entry->isDismissible()) _entry->close();
    }
    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }

private:
    QPointer<OverlayEntry> _entry;
    QColor _colour;
    qreal _shade = 1;
    bool _pressedOutside = false;
};

// A widget with wrapping content gives its height for the width it will get; the size hint serves
// when it has none or reports zero or less.
int preferredHeight(QWidget *w, int width) {
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    return h > 0 ? h : w->sizeHint().height();
}

}  // namespace

OverlayEntry::OverlayEntry(OverlayHost *host, Kind kind, int layer, QWidget *content)
    : QObject(host), _host(host), _kind(kind), _layer(layer), _content(content) {}

// Only the first call has an effect. `_open` drops before anything else, so a nested close()
// returns at once and topModal() already skips this entry when release() looks for the next modal.
void OverlayEntry::close(const QVariant &result) {
    if (!_open) return;
    _open = false;
    if (_exit && _content && _barrier) {
        _leaving = true;
        // Releasing before the exit plays lets the modal below take the keyboard at once instead
        // of after the animation. `_released` makes the second release(), from remove(), do
        // nothing.
        _host->release(this);
        // Input goes to what lies below while the entry leaves.
        _barrier->setAttribute(Qt::WA_TransparentForMouseEvents);
        // If release() found another modal, focus has moved there already; this matters when none
        // is left. The barrier needs its own test below because isAncestorOf() is false for the
        // widget itself.
        if (QWidget *focused = QApplication::focusWidget(); focused && _barrier->isAncestorOf(focused))
            focused->clearFocus();
        if (_barrier->hasFocus()) _barrier->clearFocus();
        const auto exit = std::move(_exit);
        _exit = nullptr;
        // `done` may be called long after this, when the host and its entries are gone, hence the
        // QPointer. It may also be called right inside exit(); the entry still survives to emit
        // closed(), since _finish() only schedules the deletion.
        QPointer<OverlayEntry> self(this);
        exit([self] {
            if (self) self->_finish();
        });
        Q_EMIT closed(result);
        return;
    }
    // The entry leaves the host's list before closed() is emitted, so listeners no longer find it
    // there, while deleteLater() keeps the entry itself valid for them.
    _host->remove(this);
    Q_EMIT closed(result);
    deleteLater();
}

// Runs once per exit: a late `done` after the content was destroyed midway finds `_leaving` false
// and returns.
void OverlayEntry::_finish() {
    if (!_leaving) return;
    _leaving = false;
    _host->remove(this);
    deleteLater();
}

// By the time destroyed() is emitted the QPointer to the content is null, so close() skips the
// exit and removes the backdrop directly. An entry already leaving has sent closed() and only
// needs finishing.
void OverlayEntry::_contentGone() {
    if (_leaving)
        _finish();
    else
        close();
}

void OverlayEntry::setBarrierOpacity(qreal opacity) {
    if (_barrier) static_cast<Barrier *>(_barrier.data())->setShade(opacity);
}

OverlayHost::OverlayHost(QWidget *host, Clock &clock) : QObject(host), _host(host), _clock(&clock) {
    host->setProperty(kOverlayProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    host->installEventFilter(this);
}

Clock &OverlayHost::clock() const {
    return _clock ? *_clock : Clock::system();
}

OverlayHost::~OverlayHost() {
    if (_guarding) qApp->removeEventFilter(this);
    if (g_rootOverlay == this) g_rootOverlay = nullptr;
}

// With no barrier, a banner never counts as a modal and does not start the guard. It is laid out
// before show() so that it first appears in place.
OverlayEntry *OverlayHost::showBanner(QWidget *content, Qt::Edge edge) {
    auto *entry = new OverlayEntry(this, OverlayEntry::Kind::Banner, BannerLayer, content);
    content->setParent(_host);
    content->setProperty("_overlayEdge", int(edge));
    connect(content, &QObject::destroyed, entry, [entry] { entry->close(); });
    _entries.append(entry);
    layout(entry);
    content->show();
    restack();
    return entry;
}

OverlayEntry *OverlayHost::showBottomSheet(QWidget *content, const ModalOptions &options, int maxWidth) {
    return addModal(OverlayEntry::Kind::BottomSheet, content, options, maxWidth);
}

OverlayEntry *OverlayHost::showDialog(QWidget *content, const ModalOptions &options) {
    return addModal(OverlayEntry::Kind::Dialog, content, options, 0);
}

OverlayEntry *OverlayHost::addModal(OverlayEntry::Kind kind, QWidget *content, const ModalOptions &options,
                                    int maxWidth) {
    auto *entry = new OverlayEntry(this, kind, ModalLayer, content);
    entry->_dismissible = options.dismissible;
    auto *barrier = new Barrier(_host, entry, options.barrierColor);
    entry->_barrier = barrier;
    content->setParent(barrier);
    content->setProperty("_overlayMaxWidth", maxWidth);
    // The entry is the connection's context, which lets remove() cut it with disconnect(entry)
    // before deleting the content itself.
    connect(content, &QObject::destroyed, entry, [entry] { entry->_contentGone(); });
    _entries.append(entry);
    // A dialog follows its content: what it holds may grow or shrink.
    if (kind == OverlayEntry::Kind::Dialog) content->installEventFilter(this);
    // One filter serves all open modals; release() takes it off when the last one closes.
    if (!_guarding) {
        // While a modal shows, focus and shortcuts stay with it.
        _guarding = true;
        qApp->installEventFilter(this);
    }
    layout(entry);
    barrier->show();
    content->show();
    restack();
    // A field the content focused as it showed keeps the keyboard. The
    // window's own focus widget is asked: while the window is not active
    // (another window has the keyboard) the application has none.
    const QWidget *focused = content->window() ? content->window()->focusWidget() : nullptr;
    if (!content->isAncestorOf(focused)) barrier->setFocus(Qt::OtherFocusReason);
    return entry;
}

// layout() leaves floating entries alone, so the caller sets the geometry and can follow
// hostResized() to keep it right.
OverlayEntry *OverlayHost::insertFloating(QWidget *widget, int layer) {
    auto *entry = new OverlayEntry(this, OverlayEntry::Kind::Floating, layer, widget);
    widget->setParent(_host);
    connect(widget, &QObject::destroyed, entry, [entry] { entry->close(); });
    _entries.append(entry);
    widget->show();
    restack();
    return entry;
}

// Walks from the newest entry back. Entries playing their exit still have a barrier but are no
// longer open, so they are passed over.
OverlayEntry *OverlayHost::topModal() const {
    for (auto it = _entries.crbegin(); it != _entries.crend(); ++it)
        if ((*it)->barrier() && (*it)->isOpen()) return *it;
    return nullptr;
}

// The entry is taken off the list and its content disconnected first; otherwise deleting the
// content would call back into the entry. For an entry without an exit, release() here is the
// first and only one that counts.
void OverlayHost::remove(OverlayEntry *entry) {
    _entries.removeOne(entry);
    QWidget *content = entry->_content;
    QWidget *barrier = entry->_barrier;
    if (content) {
        content->disconnect(entry);
        content->hide();
        content->deleteLater();
    }
    if (barrier) {
        barrier->hide();
        barrier->deleteLater();
    }
    release(entry);
}

void OverlayHost::focusModal(OverlayEntry *entry) {
    QWidget *barrier = entry->barrier();
    if (!barrier) return;
    QWidget *focused = QApplication::focusWidget();
    if (focused && barrier->isAncestorOf(focused)) return;
    // Another entry going (a toast, a dialog over a sheet) must not take the
    // keyboard from the field the user types in.
    QWidget *content = entry->content();
    QWidget *inner = content ? content->focusWidget() : nullptr;
    if (inner && content->isAncestorOf(inner) && inner->isVisible() && inner->isEnabled())
        inner->setFocus(Qt::OtherFocusReason);
    else
        barrier->setFocus(Qt::OtherFocusReason);
}

void OverlayHost::release(OverlayEntry *entry) {
    if (entry->_released) return;
    entry->_released = true;
    // This also runs when a banner or floating widget closes: with a modal still open the guard
    // stays on and the modal keeps the keyboard.
    if (OverlayEntry *next = topModal(); next && next->barrier()) {
        focusModal(next);
    } else if (_guarding) {
        _guarding = false;
        qApp->removeEventFilter(this);
    }
}

// Widgets in other windows, such as popup menus, are not below. With a dialog (layer 30) opened
// over a sheet (30), the sheet, a banner (20) and the screens are below, while a toast (40) is
// not.
bool OverlayHost::isBelowModal(const QWidget *widget) const {
    const OverlayEntry *top = topModal();
    if (!top || !_host || !widget || widget->window() != _host->window()) return false;
    for (const OverlayEntry *e : _entries) {
        const QWidget *own = e->_barrier ? e->_barrier.data() : e->_content.data();
        if (!own || (e != top && e->_layer <= top->_layer)) continue;
        if (own == widget || own->isAncestorOf(widget)) return false;
    }
    return true;
}

void OverlayHost::layout(OverlayEntry *entry) {
    if (!_host) return;
    const QRect area = _host->rect();
    QWidget *content = entry->_content;
    if (!content) return;
    switch (entry->_kind) {
        case OverlayEntry::Kind::Floating:
            break;
        case OverlayEntry::Kind::Banner: {
            const int h = std::min(preferredHeight(content, area.width()), area.height());
            const bool bottom = content->property("_overlayEdge").toInt() == Qt::BottomEdge;
            content->setGeometry(0, bottom ? area.height() - h : 0, area.width(), h);
            break;
        }
        case OverlayEntry::Kind::BottomSheet: {
            entry->_barrier->setGeometry(area);
            if (entry->_leaving) break;  // its way out places it
            const int maxWidth = content->property("_overlayMaxWidth").toInt();
            const int w = maxWidth > 0 ? std::min(area.width(), maxWidth) : area.width();
            // A sheet of a draggable height takes its share of the window.
            const double share = content->property("_overlayHeightShare").toDouble();
            // In an 800 px high host a share of 0.5 gives 400; without a share the preferred
            // height is capped at 720. At 1000 px wide with a 640 limit, the sheet starts at x =
            // 180.
            const int h = share > 0 ? int(area.height() * std::min(share, 1.0))
                                    : std::min(preferredHeight(content, w), area.height() * 9 / 10);
            content->setGeometry((area.width() - w) / 2, area.height() - h, w, h);
            break;
        }
        case OverlayEntry::Kind::Dialog: {
            entry->_barrier->setGeometry(area);
            const int margin = 40;
            // An 800 by 600 host leaves 720 by 520 for the dialog. The lower bound of 1 keeps the
            // size positive in a host narrower than both margins.
            const QSize room = (area.size() - QSize(2 * margin, 2 * margin)).expandedTo(QSize(1, 1));
            // The height is asked at the width the dialog will have.
            const int w = std::min({std::max(content->sizeHint().width(), content->minimumWidth()), room.width(),
                                    content->maximumWidth()});
            const int h = std::min({preferredHeight(content, w), room.height(), content->maximumHeight()});
            content->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
            break;
        }
    }
}

void OverlayHost::restack() {
    if (_restacking) return;
    _restacking = true;
    QList<OverlayEntry *> ordered = _entries;
    // The sort must be stable: within a layer the newest entry has to end up on top, matching the
    // one topModal() picks. Raising from lowest to highest then gives that order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const OverlayEntry *a, const OverlayEntry *b) { return a->_layer < b->_layer; });
    for (OverlayEntry *e : std::as_const(ordered)) {
        if (e->_barrier)
            e->_barrier->raise();
        else if (e->_content)
            e->_content->raise();
    }
    _restacking = false;
}

// Serves as filter for the host, for dialog contents and, while guarding, for the whole
// application, so most events pass through the first branch and must leave it quickly.
bool OverlayHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _host) {
        if (event->type() == QEvent::LayoutRequest) {
            for (OverlayEntry *e : std::as_const(_entries))
                if (e->_content == watched && e->isOpen() && e->_kind == OverlayEntry::Kind::Dialog) layout(e);
        }
        if (!_guarding) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
            isBelowModal(static_cast<QWidget *>(watched))) {
            // A screen below took the focus (a page shown late, say): give it
            // back to the modal, so keys go on reaching only the modal.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (OverlayEntry *top = topModal(); top && top->barrier()) {
                        QWidget *focused = QApplication::focusWidget();
                        if (!focused || isBelowModal(focused)) focusModal(top);
                    }
                },
                Qt::QueuedConnection);
        } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                    event->type() == QEvent::InputMethod) &&
                   watched->isWidgetType() && isBelowModal(static_cast<QWidget *>(watched))) {
            // A key on its way to a field below (it had the keyboard a moment
            // ago) goes to the modal instead.
            if (OverlayEntry *top = topModal(); top && top->barrier()) {
                QWidget *to = top->barrier();
                if (QWidget *inner = to->focusWidget(); inner && to->isAncestorOf(inner)) to = inner;
                // The resent event passes this filter again, but its target lies inside the top
                // modal, so isBelowModal() is false and it is not redirected twice.
                QCoreApplication::sendEvent(to, event);
                return true;
            }
        } else if (event->type() == QEvent::Shortcut) {
            // A shortcut object is not a widget, so its nearest widget ancestor decides whether it
            // belongs to a covered screen.
            QObject *owner = watched;
            while (owner && !owner->isWidgetType()) owner = owner->parent();
            if (owner && isBelowModal(static_cast<QWidget *>(owner))) return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == _host) {
        if (event->type() == QEvent::Resize) {
            for (OverlayEntry *e : std::as_const(_entries)) layout(e);
            Q_EMIT hostResized(_host->size());
        } else if (event->type() == QEvent::ChildAdded && !_restacking && !_entries.isEmpty()) {
            // A screen added later must not cover the overlay.
            QMetaObject::invokeMethod(this, &OverlayHost::restack, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

// The nearest ancestor carrying an overlay wins; a widget under none, or null, gets the root
// overlay, which may itself be null.
OverlayHost *OverlayHost::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kOverlayProperty);
        if (v.isValid())
            if (auto *host = qobject_cast<OverlayHost *>(v.value<QObject *>())) return host;
    }
    return g_rootOverlay;
}

OverlayHost *rootOverlay() {
    return g_rootOverlay;
}

void setRootOverlay(OverlayHost *overlay) {
    g_rootOverlay = overlay;
}

}  // namespace quillory
