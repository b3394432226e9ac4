#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "features/dashboard/home_layout.h"
#include "utils/clock_fwd.h"

namespace quillory {

class ApiClient;
class Clock;
class Preferences;

// The service's copy of the layout; silent, so nothing reaches the user.
class HomeLayoutApi {
public:
    explicit HomeLayoutApi(ApiClient &api) : _api(api) {}
    // The stored layout value as sent, or null when the reply holds none.
    QCoro::Task<Json> fetch() const;
    QCoro::Task<void> save(Json layout) const;

private:
    ApiClient &_api;
};

// The user's home layout for the whole app: restored from the preferences,
// kept there after every edit with a dirty flag, pushed 800 ms after the last
// edit, pulled when the dashboard refreshes; a pull never overwrites an edit
// the service has not confirmed.
class HomeLayoutService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kKey = "home_layout_v1";
    static constexpr qint64 kPushDelayMs = 800;

    HomeLayoutService(Clock &clock, Preferences &preferences, ApiClient &api, QObject *parent = nullptr);
    ~HomeLayoutService() override;

    const HomeLayout &layout() const { return _layout; }
    bool dirty() const { return _dirty; }

    // Reads the local copy once, until the next logout.
    void load();
    // Pushes an unconfirmed edit, else pulls the service's copy.
    QCoro::Task<void> sync();
    // Makes `layout` current; returns at once.
    void update(const HomeLayout &layout);
    void reset() { update(HomeLayout::defaults()); }
    // Forgets the user's layout; the wipes remove the preference themselves.
    void onLogout();

signals:
    void changed();

private:
    QCoro::Task<void> send();
    void store();
    void cancelPush();

    Clock &_clock;
    Preferences &_preferences;
    HomeLayoutApi _api;
    HomeLayout _layout = HomeLayout::defaults();
    bool _dirty = false;
    bool _loaded = false;
    int _generation = 0;
    ClockTimerId _pushTimer{};
    bool _pushPending = false;
};

}  // namespace quillory
