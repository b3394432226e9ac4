/*
 * Turns show, hide, reparent and route changes of a host widget into attaching to or detaching
 * from its controller's ticker, and keeps, per controller, the set of owners that count as a
 * visible focus screen. Each change goes through _dependenciesChanged, which records the new mode
 * at once but leaves attaching and detaching to a queued _syncTicker. The destructor undoes an
 * attachment directly, since no queued call would reach it any more.
 */
#include "features/focus/ui/focus_ticker.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "features/focus/focus.provider.h"
#include "ui/navigator.h"

namespace quillory {

namespace FocusScreenPresence {

namespace {
// Keyed by the controller; an entry goes with its controller.
QHash<const FocusProvider *, QSet<const void *>> &owners() {
    static QHash<const FocusProvider *, QSet<const void *>> map;
    return map;
}
}  // namespace

void set(FocusProvider &provider, const void *owner, bool present) {
    auto &map = owners();
    // The test must come before map[&provider], which creates the entry. An emptied set stays in
    // the map, so the cleanup is connected once per controller.
    if (!map.contains(&provider))
        QObject::connect(&provider, &QObject::destroyed, [p = &provider] { owners().remove(p); });
    QSet<const void *> &set = map[&provider];
    if (present)
        set.insert(owner);
    else
        set.remove(owner);
    provider.setFocusScreenVisible(!set.isEmpty());
}

int ownerCount(const FocusProvider &provider) {
    // value() yields an empty set for an unknown controller and adds no entry; an entry made here
    // would keep set() from connecting the cleanup.
    return int(owners().value(&provider).size());
}

}  // namespace FocusScreenPresence

FocusTickerMixin::FocusTickerMixin(QWidget *host, FocusProvider &provider, bool screen)
    : QObject(host), _host(host), _provider(&provider), _screen(screen) {
    host->installEventFilter(this);
    _dependenciesChanged();
}

FocusTickerMixin::~FocusTickerMixin() {
    _dying = true;
    if (_attached && _provider) {
        _provider->detachTicker(_host);
        if (_screen) FocusScreenPresence::set(*_provider, _host, false);
    }
    _attached = false;
}

bool FocusTickerMixin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _host) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
                _dependenciesChanged();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool FocusTickerMixin::_readTickerMode() const {
    if (!_host->isVisible()) return false;
    Navigator *nav = Navigator::of(_host);
    Route *route = Navigator::routeOf(_host);
    // A host without a navigator, route or page can't be covered, so being visible is enough.
    return !(nav && route && route->page() && nav->isCovered(route->page()));
}

void FocusTickerMixin::_watchNavigator() {
    Navigator *nav = Navigator::of(_host);
    if (nav == _navigator) return;
    if (_navigator) disconnect(_navigator, nullptr, this, nullptr);
    _navigator = nav;
    if (nav) connect(nav, &Navigator::routesChanged, this, [this] { _dependenciesChanged(); });
}

void FocusTickerMixin::_dependenciesChanged() {
    if (_dying) return;
    _watchNavigator();
    const bool enabled = _readTickerMode();
    // _tickerEnabled starts true, so a host visible from the start shows no change; the !_attached
    // test still gets its first sync queued.
    if (enabled != _tickerEnabled || !_attached) {
        const bool changed = enabled != _tickerEnabled;
        _tickerEnabled = enabled;
        _scheduleTickerSync();
        if (changed && onTickerModeChanged) onTickerModeChanged();
    }
}

void FocusTickerMixin::_scheduleTickerSync() {
    if (_syncQueued) return;
    _syncQueued = true;
    // After the current work: a change seen mid-layout never changes the
    // owners in the middle of it.
    QTimer::singleShot(0, this, [this] {
        _syncQueued = false;
        _syncTicker();
    });
}

void FocusTickerMixin::_syncTicker() {
    if (!_provider || _dying) return;
    // The mode is read afresh because the host may have been hidden or covered since the sync was
    // queued.
    const bool want = _tickerEnabled && _readTickerMode();
    if (want == _attached) return;
    _attached = want;
    if (want)
        _provider->attachTicker(_host);
    else
        _provider->detachTicker(_host);
    if (_screen) FocusScreenPresence::set(*_provider, _host, want);
}

}  // namespace quillory
