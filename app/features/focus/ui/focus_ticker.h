#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace quillory {

class FocusProvider;

// Keeps the focus controller's one-second ticker running while `host` is on
// show: attached from the first queued sync after the host is shown, detached
// while another page covers it or it is hidden, and at its end. A screen host
// also counts as a visible focus screen (FocusScreenPresence).
class FocusTickerMixin : public QObject {
public:
    FocusTickerMixin(QWidget *host, FocusProvider &provider, bool screen);
    ~FocusTickerMixin() override;

    bool attached() const { return _attached; }
    bool tickerEnabled() const { return _tickerEnabled; }
    FocusProvider *provider() const { return _provider; }
    // Told when the host is covered or uncovered (hidden or shown).
    std::function<void()> onTickerModeChanged;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _dependenciesChanged();
    bool _readTickerMode() const;
    void _scheduleTickerSync();
    void _syncTicker();
    void _watchNavigator();

    QWidget *_host;
    QPointer<FocusProvider> _provider;
    bool _screen;
    bool _tickerEnabled = true;
    bool _attached = false;
    bool _syncQueued = false;
    bool _dying = false;
    QPointer<QObject> _navigator;
};

// Which views count as a visible focus screen, per controller.
namespace FocusScreenPresence {
void set(FocusProvider &provider, const void *owner, bool present);
int ownerCount(const FocusProvider &provider);
}  // namespace FocusScreenPresence

}  // namespace quillory
