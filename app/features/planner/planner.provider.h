#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "features/planner/planner_events.h"
#include "features/planner/planner_settings.h"
#include "features/review/review.api.h"
#include "features/todo/todo.sync.h"

namespace quillory {

class AsyncEvent;
class BinaryMessenger;
class Clock;
class PlannerCalendar;
class Preferences;
class SessionCleanup;

// The planner's app-wide state: the settings of each language, the chosen
// view, the request to open the lists, the events of the outside calendars
// by span and the week's decision. It lives for the process; logout resets it.
class PlannerProvider : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kEventsFreshMs = 300'000;
    static constexpr int kMaxEventSpans = 40;
    static constexpr int kDefaultMaxCalendars = 10;

    using Transport = TodoSyncClient::Transport;

    // What the provider needs from outside; unset members take the app's.
    struct Seams {
        std::optional<PlannerSettingsStore> settingsStore;
        Transport transport;
        // The session token, empty when signed out.
        std::function<QString()> token;
        BinaryMessenger *messenger = nullptr;
    };

    // Of the core it reads the clock and registers with the session cleanup.
    PlannerProvider(Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup, QObject *parent = nullptr);
    PlannerProvider(Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup, Seams seams,
                    QObject *parent = nullptr);
    ~PlannerProvider() override;

    // The calendar-system client, one for the process.
    PlannerCalendar &calendar() { return *_calendar; }

    // Settings.
    bool isLoaded() const { return _loaded; }
    // Completes once the stored settings and the supported calendars are
    // read; every caller shares one load.
    QCoro::Task<void> ensureLoaded();
    // `fallbackWeekStart` is the locale's first weekday, 0 = Sunday.
    PlannerSettings settingsFor(const QString &language, int fallbackWeekStart) const;
    QStringList supportedCalendars() const { return _supported; }
    void setView(const QString &language, PlannerView view);
    void saveSettings(const QString &language, const PlannerSettings &settings);

    // The one-shot request to open the planner on its lists.
    void requestLists();
    bool takeListsRequest();

    // Outside calendars. Reads give none on any failure.
    QCoro::Task<std::optional<PlannerEvents>> loadEvents(QString from, QString to);
    std::optional<PlannerEvents> peekEvents(const QString &from, const QString &to) const;
    QCoro::Task<std::optional<PlannerSubscriptions>> loadSubscriptions();
    QCoro::Task<std::optional<CalendarFeed>> loadFeed();
    // None on success, else the refusal's code ("generic" when it has none).
    QCoro::Task<std::optional<QString>> addSubscription(QString url, QString color);
    QCoro::Task<bool> updateSubscription(QString subUgid, std::optional<QString> color, std::optional<bool> isEnabled);
    QCoro::Task<bool> removeSubscription(QString subUgid);
    QCoro::Task<std::optional<OutsideCalendar>> refreshSubscription(QString subUgid);
    // "enable", "disable" or "reset".
    QCoro::Task<std::optional<CalendarFeed>> feedAction(QString action);

    // The week's decision.
    ReviewApi &reviewApi();
    QCoro::Task<void> loadDecision(QString weekStart, QString today);
    std::optional<WeekDecision> decisionFor(const QString &weekStart) const;
    // False when the server call failed.
    QCoro::Task<bool> hideDecision(QString today);
    void decisionChanged();
    int decisionRevision() const { return _decisionRevision; }

    void resetForLogout();
    void dispose();

    int accountGeneration() const { return _accountGeneration; }
    int eventsGeneration() const { return _eventsGeneration; }

Q_SIGNALS:
    void changed();

private:
    struct CachedEvents {
        qint64 fetchedAtMs = 0;
        PlannerEvents data;
    };
    struct EventsLoad {
        QPointer<AsyncEvent> done;
        bool finished = false;
        std::optional<PlannerEvents> result;
    };
    struct DecisionLoad {
        QPointer<AsyncEvent> done;
        bool finished = false;
    };

    QCoro::Task<void> _load();
    Json _storedEntry(const QString &language) const;
    void _saveStored();
    void _notify();
    bool _signedIn() const;
    QCoro::Task<std::optional<PlannerEvents>> _loadEvents(QString from, QString to, QString key);
    QCoro::Task<void> _loadDecision(QString weekStart, QString today, QString key);
    void _calendarsChanged();

    Clock &_clock;
    SessionCleanup &_sessionCleanup;
    PlannerSettingsStore _settingsStore;
    Transport _transport;
    std::function<QString()> _token;
    PlannerCalendar *_calendar = nullptr;

    Json _stored = Json::object();
    Json _overrides = Json::object();
    QStringList _supported{QStringLiteral("gregory")};
    bool _loaded = false;
    QPointer<AsyncEvent> _pendingLoad;
    bool _disposed = false;
    int _accountGeneration = 0;
    bool _listsRequest = false;

    QHash<QString, CachedEvents> _eventsCache;
    QHash<QString, std::shared_ptr<EventsLoad>> _eventsInFlight;
    int _eventsGeneration = 0;

    std::optional<ReviewApi> _reviewApi;
    std::optional<WeekDecision> _decision;
    std::optional<QString> _decisionWeek;
    std::shared_ptr<DecisionLoad> _decisionFuture;
    std::optional<QString> _decisionKey;
    QSet<QString> _hiddenWeeks;
    int _decisionRevision = 0;

    int _cleanupId = -1;
};

}  // namespace quillory
