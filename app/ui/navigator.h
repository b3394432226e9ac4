#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace quillory {

class Navigator;

// One page on a navigator's stack. Lives while the page is on the stack;
// `completed` carries the result it was closed with.
class Route : public QObject {
    Q_OBJECT
public:
    const QString &name() const { return _name; }
    const QVariant &arguments() const { return _arguments; }
    QWidget *page() const { return _page; }
    Navigator *navigator() const { return _navigator; }

    bool isActive() const { return _active; }  // still on the stack
    bool isCurrent() const;                    // the top-most route
    bool isFirst() const;

Q_SIGNALS:
    void completed(const QVariant &result);

private:
    friend class Navigator;
    Route(Navigator *navigator, QWidget *page, QString name, QVariant arguments);

    QPointer<Navigator> _navigator;
    QPointer<QWidget> _page;
    QString _name;
    QVariant _arguments;
    bool _active = true;
};

// Told about every change of the stack, in the order the changes happen.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route *route, Route *previous) {
        Q_UNUSED(route);
        Q_UNUSED(previous);
    }
    virtual void didPop(Route *route, Route *previous) {
        Q_UNUSED(route);
        Q_UNUSED(previous);
    }
    virtual void didRemove(Route *route, Route *previous) {
        Q_UNUSED(route);
        Q_UNUSED(previous);
    }
    virtual void didReplace(Route *newRoute, Route *oldRoute) {
        Q_UNUSED(newRoute);
        Q_UNUSED(oldRoute);
    }
};

// A stack of full-screen pages: only the top one is shown. Pages are owned by
// the navigator and deleted when their route leaves the stack.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using RouteFactory = std::function<QWidget *(const QVariant &arguments)>;
    using RoutePredicate = std::function<bool(const Route *)>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void registerRoute(const QString &name, RouteFactory factory);
    bool hasRoute(const QString &name) const { return _factories.contains(name); }

    Route *push(QWidget *page, const QString &name = {}, const QVariant &arguments = {});
    // Lays `page` out behind the current page, shown, so it can draw its
    // first frame unseen; push() it once it is ready. Until then the page is
    // the navigator's child and on no route.
    void prepare(QWidget *page);
    // nullptr when no route of that name is registered.
    Route *pushNamed(const QString &name, const QVariant &arguments = {});
    // Puts `page` in place of the top route, which completes with `result`.
    Route *pushReplacement(QWidget *page, const QString &name = {}, const QVariant &arguments = {},
                           const QVariant &result = {});
    Route *pushReplacementNamed(const QString &name, const QVariant &arguments = {}, const QVariant &result = {});
    // Pushes `page`, then removes the routes below it until `keep` holds for
    // one (a predicate that never holds empties the stack below the new page).
    Route *pushAndRemoveUntil(QWidget *page, const RoutePredicate &keep, const QString &name = {},
                              const QVariant &arguments = {});
    Route *pushNamedAndRemoveUntil(const QString &name, const RoutePredicate &keep, const QVariant &arguments = {});

    bool canPop() const { return _routes.size() > 1; }
    // Pops the top route; refused (false) when it is the only one.
    bool pop(const QVariant &result = {});
    // Pops routes until `predicate` holds for the top one (the first route is never popped).
    void popUntil(const RoutePredicate &predicate);
    // Removes a route wherever it is; the routes above it stay.
    void removeRoute(Route *route, const QVariant &result = {});

    Route *currentRoute() const { return _routes.isEmpty() ? nullptr : _routes.constLast(); }
    const QList<Route *> &routes() const { return _routes; }
    int depth() const { return int(_routes.size()); }
    // True when another route lies above the page's route.
    bool isCovered(const QWidget *page) const;

    void addObserver(NavigatorObserver *observer);
    void removeObserver(NavigatorObserver *observer);

    // The route whose page holds `widget` (the page itself or any descendant).
    static Route *routeOf(const QWidget *widget);
    // Whether the page was shown by a navigator and has been taken off its
    // stack since (its deletion may still be pending).
    static bool wasRemoved(const QWidget *page);
    static Navigator *of(const QWidget *widget);

    static RoutePredicate withName(const QString &name);
    static bool isFirstRoute(const Route *route) { return route && route->isFirst(); }

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Route *attach(QWidget *page, const QString &name, const QVariant &arguments);
    void detach(Route *route, const QVariant &result);
    void showTop();

    QStackedLayout *_stack;
    QList<Route *> _routes;
    QHash<QString, RouteFactory> _factories;
    QList<NavigatorObserver *> _observers;
    QList<QPointer<QWidget>> _prepared;
};

// Pushes `page` on the navigator holding `from` (else the root one); null,
// with `page` deleted, when there is none.
Route *pushPage(const QWidget *from, QWidget *page, const QString &name);

// Escape leaves `page` (its route is popped, or `back` runs) while the page or
// a child of it has the keyboard; the page takes the keyboard when shown.
void installEscapeBack(QWidget *page, std::function<void()> back = {});

// The app-wide root navigator, for code outside any screen (null before the
// root view exists).
Navigator *rootNavigator();
void setRootNavigator(Navigator *navigator);

}  // namespace quillory
