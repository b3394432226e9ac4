/*
 * Pages are stacked, each paired with a Route that knows its name, its arguments and whether it is
 * still in use. attach() and detach() change the route list and the stacked layout together; the
 * push, pop, replace and remove methods combine them with showTop() and then tell the observers. A
 * property on the page points back to its route, which is how routeOf() finds it from a widget
 * inside. Removed pages and routes are deleted from the event loop, so observers still receive
 * live pointers.
 */
#include "ui/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>

#include "ui/overlay_host.h"

namespace quillory {

namespace {
// The property has three states: absent on a page that was never attached, a route while the page
// is on the stack, and a null object once it was removed. wasRemoved() depends on the difference
// between the first and the last.
const char *const kRouteProperty = "_quilloryRoute";
QPointer<Navigator> g_rootNavigator;
}  // namespace

Route::Route(Navigator *navigator, QWidget *page, QString name, QVariant arguments)
    : QObject(navigator),
      _navigator(navigator),
      _page(page),
      _name(std::move(name)),
      _arguments(std::move(arguments)) {}

bool Route::isCurrent() const {
    return _active && _navigator && _navigator->currentRoute() == this;
}

bool Route::isFirst() const {
    // value(0) gives null on an empty list, where at(0) would assert.
    return _active && _navigator && _navigator->routes().value(0) == this;
}

Navigator::Navigator(QWidget *parent) : QWidget(parent), _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("Navigator"));
    _stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    if (g_rootNavigator == this) g_rootNavigator = nullptr;
    // The routes are children and outlive the members here by a moment. Marked inactive, they
    // answer isCurrent() and isFirst() without asking a navigator that is half destroyed.
    for (Route *route : std::as_const(_routes)) route->_active = false;
}

void Navigator::registerRoute(const QString &name, RouteFactory factory) {
    _factories.insert(name, std::move(factory));
}

// Shows a page at full size beneath the others before it has a route, so that it can be laid out
// ahead of its push. attach() takes it off this list.
void Navigator::prepare(QWidget *page) {
    Q_ASSERT(page);
    page->setParent(this);
    page->setGeometry(rect());
    page->lower();
    page->show();
    _prepared.append(page);
}

void Navigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _prepared.removeAll(nullptr);
    // Prepared pages are not in the stacked layout yet, so nothing else resizes them.
    for (QWidget *page : std::as_const(_prepared)) page->setGeometry(rect());
}

Route *Navigator::attach(QWidget *page, const QString &name, const QVariant &arguments) {
    Q_ASSERT(page);
    _prepared.removeAll(page);
    auto *route = new Route(this, page, name, arguments);
    // Stored as a plain QObject pointer, the type that routeOf() and wasRemoved() read back.
    page->setProperty(kRouteProperty, QVariant::fromValue(static_cast<QObject *>(route)));
    // On the stack first: the first page is shown as it is added, and what it
    // asks of its route then must find it the current one.
    _routes.append(route);
    _stack->addWidget(page);
    return route;
}

void Navigator::detach(Route *route, const QVariant &result) {
    _routes.removeOne(route);
    route->_active = false;
    if (QWidget *page = route->page()) {
        // A page on its way out belongs to no route any more.
        page->setProperty(kRouteProperty, QVariant::fromValue(static_cast<QObject *>(nullptr)));
        _stack->removeWidget(page);
        page->hide();
        // Deleted later, since a pop often comes from a button on this very page.
        page->deleteLater();
    }
    // By now the route is off the list and inactive, so a slot that asks for the current route
    // does not get this one.
    Q_EMIT route->completed(result);
    route->deleteLater();
}

void Navigator::showTop() {
    if (Route *top = currentRoute(); top && top->page()) _stack->setCurrentWidget(top->page());
    Q_EMIT routesChanged();
}

Route *Navigator::push(QWidget *page, const QString &name, const QVariant &arguments) {
    // Read before attach() appends, as the new route is the current one afterwards.
    Route *previous = currentRoute();
    Route *route = attach(page, name, arguments);
    showTop();
    for (NavigatorObserver *o : std::as_const(_observers)) o->didPush(route, previous);
    return route;
}

Route *Navigator::pushNamed(const QString &name, const QVariant &arguments) {
    const auto it = _factories.constFind(name);
    // An unknown name returns null and leaves the stack as it was.
    if (it == _factories.constEnd()) return nullptr;
    return push((*it)(arguments), name, arguments);
}

Route *Navigator::pushReplacement(QWidget *page, const QString &name, const QVariant &arguments,
                                  const QVariant &result) {
    Route *old = currentRoute();
    if (!old) return push(page, name, arguments);
    // The new page is attached and shown before the old one goes, so the page beneath does not
    // flash up in between.
    Route *route = attach(page, name, arguments);
    showTop();
    detach(old, result);
    // showTop() signalled while both routes were still on the list; this signal reports the final
    // one.
    Q_EMIT routesChanged();
    // The old route is already inactive and lives only until the event loop deletes it, so an
    // observer must not keep the pointer.
    for (NavigatorObserver *o : std::as_const(_observers)) o->didReplace(route, old);
    return route;
}

Route *Navigator::pushReplacementNamed(const QString &name, const QVariant &arguments, const QVariant &result) {
    const auto it = _factories.constFind(name);
    if (it == _factories.constEnd()) return nullptr;
    return pushReplacement((*it)(arguments), name, arguments, result);
}

// With A, B and C on the stack, pushing D and keeping A removes C, then B, and leaves A and D.
// Observers hear of the push first, then of each removal from the top down. Without a predicate
// only the new route remains.
Route *Navigator::pushAndRemoveUntil(QWidget *page, const RoutePredicate &keep, const QString &name,
                                     const QVariant &arguments) {
    Route *route = push(page, name, arguments);
    // Walk down from the route below the new one.
    while (_routes.size() > 1) {
        Route *below = _routes.at(_routes.size() - 2);
        if (keep && keep(below)) break;
        // Looked up before detach() shortens the list and shifts the positions.
        Route *beneath = _routes.size() > 2 ? _routes.at(_routes.size() - 3) : nullptr;
        detach(below, {});
        for (NavigatorObserver *o : std::as_const(_observers)) o->didRemove(below, beneath);
    }
    Q_EMIT routesChanged();
    return route;
}

Route *Navigator::pushNamedAndRemoveUntil(const QString &name, const RoutePredicate &keep, const QVariant &arguments) {
    const auto it = _factories.constFind(name);
    if (it == _factories.constEnd()) return nullptr;
    return pushAndRemoveUntil((*it)(arguments), keep, name, arguments);
}

bool Navigator::pop(const QVariant &result) {
    if (!canPop()) return false;
    Route *route = _routes.constLast();
    detach(route, result);
    // Read after the detach, so this is the route that comes back into view.
    Route *previous = currentRoute();
    showTop();
    for (NavigatorObserver *o : std::as_const(_observers)) o->didPop(route, previous);
    return true;
}

// Without a predicate, or with one that no route meets, this pops as far as canPop() allows.
void Navigator::popUntil(const RoutePredicate &predicate) {
    while (canPop() && !(predicate && predicate(currentRoute()))) pop();
}

void Navigator::removeRoute(Route *route, const QVariant &result) {
    // A route that has already left the stack is ignored, so removing it again before it is
    // deleted does nothing.
    if (!route || !route->isActive() || route->navigator() != this) return;
    if (route == currentRoute()) {
        if (!pop(result)) {
            // The only route: removing it leaves an empty navigator.
            detach(route, result);
            showTop();
            for (NavigatorObserver *o : std::as_const(_observers)) o->didRemove(route, nullptr);
        }
        return;
    }
    const qsizetype index = _routes.indexOf(route);
    Route *beneath = index > 0 ? _routes.at(index - 1) : nullptr;
    detach(route, result);
    // The page on top stays the same here; the call is needed for its routesChanged signal.
    showTop();
    for (NavigatorObserver *o : std::as_const(_observers)) o->didRemove(route, beneath);
}

// A page without a route, or one already removed, does not count as covered.
bool Navigator::isCovered(const QWidget *page) const {
    const Route *route = routeOf(page);
    return route && route->navigator() == this && route->isActive() && !route->isCurrent();
}

void Navigator::addObserver(NavigatorObserver *observer) {
    if (observer && !_observers.contains(observer)) _observers.append(observer);
}

void Navigator::removeObserver(NavigatorObserver *observer) {
    _observers.removeAll(observer);
}

Route *Navigator::routeOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRouteProperty);
        if (v.isValid()) {
            auto *route = qobject_cast<Route *>(v.value<QObject *>());
            // The nearest widget with the property decides. A removed page ends the search with
            // null, so that its widgets are not taken for part of an outer navigator's route.
            if (route && route->isActive()) return route;
            return nullptr;
        }
    }
    return nullptr;
}

bool Navigator::wasRemoved(const QWidget *page) {
    if (!page) return true;
    const QVariant v = page->property(kRouteProperty);
    return v.isValid() && !qobject_cast<Route *>(v.value<QObject *>());
}

Navigator *Navigator::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w))) return nav;
    return nullptr;
}

Navigator::RoutePredicate Navigator::withName(const QString &name) {
    return [name](const Route *route) { return route && route->name() == name; };
}

// Takes over the page in either case: without a navigator it is deleted and null comes back, so
// the caller must not touch the page after that.
Route *pushPage(const QWidget *from, QWidget *page, const QString &name) {
    Navigator *navigator = Navigator::of(from);
    if (!navigator) navigator = rootNavigator();
    if (!navigator) {
        delete page;
        return nullptr;
    }
    return navigator->push(page, name);
}

namespace {

// Gives a page the keyboard when it shows, unless something in it has it.
class TakeKeysOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            // Runs from the event loop, so a focus that the page sets while it is being shown is
            // found and left alone. The guarded pointer covers a page deleted in the meantime.
            QMetaObject::invokeMethod(
                this,
                [page = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                    QWidget *focused = QApplication::focusWidget();
                    if (!page || !page->isVisible() || page == focused || page->isAncestorOf(focused)) return;
                    // Not while another route is on top or a sheet covers the page.
                    if (Route *route = Navigator::routeOf(page); route && !route->isCurrent()) return;
                    if (const OverlayHost *host = OverlayHost::of(page); host && host->isBelowModal(page)) return;
                    // This reason counts as neither keyboard nor mouse for the focus ring, so
                    // opening a page by a click does not bring the ring up.
                    page->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void installEscapeBack(QWidget *page, std::function<void()> back) {
    if (!page) return;
    if (page->focusPolicy() == Qt::NoFocus) page->setFocusPolicy(Qt::StrongFocus);
    page->installEventFilter(new TakeKeysOnShow(page));
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // Escape works only while the focus is in the page or its children, which is why the filter
    // above hands the page the keyboard.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, [page, back = std::move(back)] {
        // A callback replaces the pop altogether; a caller that still wants to leave the page pops
        // it there.
        if (back) {
            back();
            return;
        }
        Route *route = Navigator::routeOf(page);
        // Pops only when this page's route is on top, so that Escape on a covered page does not
        // close another one.
        if (Navigator *nav = Navigator::of(page); nav && route && route->isCurrent()) nav->pop();
    });
}

Navigator *rootNavigator() {
    return g_rootNavigator;
}

void setRootNavigator(Navigator *navigator) {
    g_rootNavigator = navigator;
}

}  // namespace quillory
