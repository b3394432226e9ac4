/*
 * Keeps the planner's settings per language, the events of outside calendars and the week's
 * decision, and emits changed() when listeners should read them again. Requests go through one
 * replaceable transport. Callers who ask for the same settings load, event span or decision while
 * it is running wait on a shared AsyncEvent instead of sending another request. Logout empties the
 * state and raises the generation counters; coroutines that store what they loaded compare these
 * after an await, so a late reply for the old account is dropped. View changes made before the
 * settings are loaded wait as overrides and are merged in afterwards.
 */
#include "features/planner/planner.provider.h"

#include <QDebug>
#include <QUrlQuery>

#include "channels/binary_messenger.h"
#include "features/common/day_keys.h"
#include "features/planner/planner_calendar_client.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Without noquote() a QString would be printed in quotation marks with its special characters
// escaped.
void plannerLog(const QString &line) {
    qDebug().noquote() << line;
}

// Equal member by member, whatever their order.
bool sameEntry(const Json &a, const Json &b) {
    // With equal sizes a walk over one side is enough: if each member of a is in b, then b has no
    // room for another.
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || *other != it.value()) return false;
    }
    return true;
}

// The pointer leads into the reply, so it is valid only while the reply lives. It is null when the
// reply is not an object or has no data member.
const Json *dataOf(const Json &reply) {
    if (!reply.is_object()) return nullptr;
    const auto it = reply.find("data");
    return it == reply.end() ? nullptr : &*it;
}

// Callers can loop over the result without checks: missing data, a missing key or a value that is
// not an array gives a shared empty array. Otherwise the reference leads into the data and must
// not outlive it.
const Json &listIn(const Json *data, const char *key) {
    static const Json empty = Json::array();
    if (!data || !data->is_object()) return empty;
    const auto it = data->find(key);
    return it != data->end() && it->is_array() ? *it : empty;
}

// Rethrows the stored error to tell its type. An ApiException whose data holds a string under code
// gives that string; other errors, and a code of another type, give generic.
QString refusalCode(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (e.data() && e.data()->is_object()) {
            const auto code = e.data()->find("code");
            if (code != e.data()->end() && code->is_string()) return QString::fromStdString(code->get<std::string>());
        }
    } catch (...) {
    }
    return QStringLiteral("generic");
}

Json subscriptionBody(const QString &subUgid) {
    Json body = Json::object();
    body["sub_ugid"] = subUgid.toStdString();
    return body;
}

}  // namespace

// Passes empty seams, so each of them falls back to its default.
PlannerProvider::PlannerProvider(Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup, QObject *parent)
    : PlannerProvider(clock, prefs, sessionCleanup, Seams{}, parent) {}

// A seam that is set replaces its default: the store over the given preferences, the API
// transport, the current token or the shared messenger. The default store refers to prefs, which
// must therefore stay alive as long as the store is used.
PlannerProvider::PlannerProvider(Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup, Seams seams,
                                 QObject *parent)
    : QObject(parent),
      _clock(clock),
      _sessionCleanup(sessionCleanup),
      _settingsStore(seams.settingsStore.value_or(PlannerSettingsStore([&prefs]() -> Preferences & { return prefs; }))),
      _transport(seams.transport ? seams.transport : TodoSyncClient::apiTransport()),
      _token(seams.token ? seams.token : [] { return ApiService::token().value_or(QString()); }),
      _calendar(new PlannerCalendar(seams.messenger ? *seams.messenger : BinaryMessenger::instance(), this)) {
    // The reset captures this, so the destructor has to unregister it, and the cleanup object must
    // outlive the provider.
    _cleanupId = _sessionCleanup.registerReset(ResetStage::StateObjects, 31, QStringLiteral("planner"),
                                               SessionCleanup::SyncReset([this] { resetForLogout(); }));
}

PlannerProvider::~PlannerProvider() {
    dispose();
    _sessionCleanup.unregisterReset(_cleanupId);
}

// Silences changed() and makes the loads that check the flag drop their replies. It frees nothing
// and can be called twice.
void PlannerProvider::dispose() {
    _disposed = true;
}

void PlannerProvider::_notify() {
    if (!_disposed) Q_EMIT changed();
}

// The token is asked for at each call, so a login or logout counts from the next request.
bool PlannerProvider::_signedIn() const {
    return !_token().isEmpty();
}

// ---- Settings ---------------------------------------------------------------

QCoro::Task<void> PlannerProvider::ensureLoaded() {
    if (_loaded) co_return;
    // The first caller makes the event and starts the load; later callers find the event and wait
    // on it.
    QPointer<AsyncEvent> event = _pendingLoad;
    if (!event) {
        _pendingLoad = new AsyncEvent(this);
        event = _pendingLoad;
        detach(_load(), this, "[Planner] settings load");
    }
    // The load may have finished before this point. Its event has then fired or is gone, and a
    // wait without a timeout would not end.
    if (event && !event->isFired())
        co_await waitForSignal(event.data(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
}

QCoro::Task<void> PlannerProvider::_load() {
    QPointer<PlannerProvider> self(this);
    const int generation = _accountGeneration;
    // Held locally because a logout clears _pendingLoad; this load must still release the callers
    // that wait on its own event.
    QPointer<AsyncEvent> event = _pendingLoad;
    auto settle = [&] {
        if (!event) return;
        event->fire();
        event->deleteLater();
    };
    // A copy in the coroutine's frame, so the store stays valid if the provider is destroyed
    // during the await.
    const PlannerSettingsStore store = _settingsStore;
    const Json entries = co_await store.load();
    if (!self) co_return;
    const QStringList supported = co_await _calendar->supported();
    if (!self) co_return;
    if (generation != _accountGeneration || _disposed) {
        // A logout came first: what was read belongs to the old account.
        settle();
        co_return;
    }
    _stored = entries.is_object() ? entries : Json::object();
    _supported = supported;
    _loaded = true;
    if (_pendingLoad == event) _pendingLoad = nullptr;
    // The early changes are taken out first and then laid over what was read, member by member. A
    // stored entry a=1, b=2 with an early a=3 becomes a=3, b=2.
    const Json overrides = _overrides;
    _overrides = Json::object();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        Json entry = _storedEntry(QString::fromStdString(it.key()));
        if (it.value().is_object())
            for (auto k = it.value().begin(); k != it.value().end(); ++k) entry[k.key()] = k.value();
        _stored[it.key()] = entry;
    }
    // Writes back only when early changes were merged; a plain load leaves the store as it was.
    if (!overrides.empty()) _saveStored();
    _notify();
    // Comes last, so that waiting callers resume with the settings in place.
    settle();
}

// Gives a copy that callers can change freely; an unknown language or a damaged entry gives an
// empty object.
Json PlannerProvider::_storedEntry(const QString &language) const {
    const auto it = _stored.find(language.toStdString());
    return it != _stored.end() && it->is_object() ? *it : Json::object();
}

// Hands over the entries of all languages, not just the changed one, and does not wait for the
// result.
void PlannerProvider::_saveStored() {
    detach(_settingsStore.save(_stored), this, "[Planner] settings save");
}

// Three layers, the later ones winning: the defaults, the stored entry, then the overrides. Before
// the load there is no stored entry, so the result is the defaults with any early changes. It does
// not start a load itself.
PlannerSettings PlannerProvider::settingsFor(const QString &language, int fallbackWeekStart) const {
    const PlannerSettings d = PlannerSettings::defaults(language, fallbackWeekStart, _supported);
    Json m = _storedEntry(language);
    const auto override = _overrides.find(language.toStdString());
    if (override != _overrides.end() && override->is_object())
        for (auto it = override->begin(); it != override->end(); ++it) m[it.key()] = it.value();
    return PlannerSettings::fromJson(m, d, _supported);
}

void PlannerProvider::setView(const QString &language, PlannerView view) {
    Json entry = Json::object();
    const std::string name = plannerViewName(view).toStdString();
    entry["view"] = name;
    // Choosing the lists leaves calendarView as it was, so the last calendar view is still known
    // when the user comes back from them.
    if (view != PlannerView::lists) entry["calendarView"] = name;
    const std::string lang = language.toStdString();
    if (_loaded) {
        Json merged = _storedEntry(language);
        for (auto it = entry.begin(); it != entry.end(); ++it) merged[it.key()] = it.value();
        const auto stored = _stored.find(lang);
        // Choosing the view that is already stored neither notifies nor writes.
        if (stored != _stored.end() && sameEntry(*stored, merged)) return;
        _stored[lang] = merged;
        _notify();
        _saveStored();
        return;
    }
    // Before the load the change is added to earlier ones for the same language. settingsFor()
    // shows it at once, and _load() merges and saves it.
    Json early = _overrides.contains(lang) && _overrides[lang].is_object() ? _overrides[lang] : Json::object();
    for (auto it = entry.begin(); it != entry.end(); ++it) early[it.key()] = it.value();
    _overrides[lang] = early;
    _notify();
    detach(ensureLoaded(), this, "[Planner] settings load");
}

// Needs loaded settings: an earlier call only starts the load and does not take the values. The
// entry is replaced as a whole, where setView() merges into it.
void PlannerProvider::saveSettings(const QString &language, const PlannerSettings &settings) {
    if (!_loaded) {
        detach(ensureLoaded(), this, "[Planner] settings load");
        return;
    }
    const Json entry = settings.toJson();
    const std::string lang = language.toStdString();
    const auto stored = _stored.find(lang);
    if (stored != _stored.end() && sameEntry(*stored, entry)) return;
    _stored[lang] = entry;
    _notify();
    _saveStored();
}

// ---- Lists request ----------------------------------------------------------

void PlannerProvider::requestLists() {
    // Stays set until somebody takes it, so a listener that appears after the signal can still
    // find the request.
    _listsRequest = true;
    _notify();
}

// Reading clears the request, so one request is answered once; a second call gives false.
bool PlannerProvider::takeListsRequest() {
    const bool wanted = _listsRequest;
    _listsRequest = false;
    return wanted;
}

// ---- Outside calendars ------------------------------------------------------

std::optional<PlannerEvents> PlannerProvider::peekEvents(const QString &from, const QString &to) const {
    // Gives what is cached for exactly this span, whatever its age, and sends nothing. Use
    // loadEvents() to get fresh data.
    const auto it = _eventsCache.constFind(from + QLatin1Char('|') + to);
    if (it == _eventsCache.constEnd()) return std::nullopt;
    return it->data;
}

// Tries a fresh cache entry first, then a running load for the same span, and only then starts its
// own. A failed load gives nullopt and is not cached, so the next call tries again.
QCoro::Task<std::optional<PlannerEvents>> PlannerProvider::loadEvents(QString from, QString to) {
    const QString key = from + QLatin1Char('|') + to;
    if (const auto hit = _eventsCache.constFind(key);
        hit != _eventsCache.constEnd() && _clock.nowMs() - hit->fetchedAtMs < kEventsFreshMs)
        co_return hit->data;
    // The generation is part of the key: after a change at generation 4, callers look for the span
    // under 5 and do not join a load that began with the old calendars.
    const QString flightKey = key + QLatin1Char('|') + QString::number(_eventsGeneration);
    if (const auto running = _eventsInFlight.value(flightKey)) {
        // Waits only while the signal is still to come; for a finished load the result is read
        // straight away.
        if (!running->finished && running->done)
            co_await waitForSignal(running->done.data(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
        // co_return moves from an lvalue: every waiter takes its own copy.
        co_return std::optional<PlannerEvents>(running->result);
    }
    // Shared with the waiters, who can still read the result after the entry has left the map.
    auto load = std::make_shared<EventsLoad>();
    load->done = new AsyncEvent(this);
    _eventsInFlight.insert(flightKey, load);
    QPointer<PlannerProvider> self(this);
    load->result = co_await _loadEvents(from, to, key);
    // Set before the event fires, so a caller arriving in between does not wait for a signal
    // already sent.
    load->finished = true;
    // A logout or calendar change may have emptied the map during the await, so the entry is
    // removed only if it is still this load.
    if (self && _eventsInFlight.value(flightKey) == load) _eventsInFlight.remove(flightKey);
    if (load->done) {
        load->done->fire();
        load->done->deleteLater();
    }
    co_return std::optional<PlannerEvents>(load->result);
}

QCoro::Task<std::optional<PlannerEvents>> PlannerProvider::_loadEvents(QString from, QString to, QString key) {
    QPointer<PlannerProvider> self(this);
    const int accountGeneration = _accountGeneration;
    // The two counters act differently: a changed account discards the reply, while changed
    // calendars only keep it out of the cache and the caller still gets it.
    const int eventsGeneration = _eventsGeneration;
    if (!_signedIn()) co_return std::nullopt;
    // Only real days reach the query.
    if (!days::isValidPlannerDay(from) || !days::isValidPlannerDay(to)) {
        plannerLog(QStringLiteral("[Planner] events failed: not a span: ") + from + QLatin1Char(' ') + to);
        co_return std::nullopt;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), from);
    query.addQueryItem(QStringLiteral("to"), to);
    // Copied into the coroutine's frame, so the callable lasts for the whole request even if the
    // provider goes.
    const Transport transport = _transport;
    try {
        const Json reply =
            co_await transport(QStringLiteral("/v1/calendar/events?") + query.toString(QUrl::FullyEncoded),
                               QStringLiteral("GET"), std::nullopt);
        if (!self || accountGeneration != _accountGeneration || _disposed) co_return std::nullopt;
        const Json *data = dataOf(reply);
        PlannerEvents result;
        // A row that cannot be parsed is skipped, and the rest of the reply is still used.
        for (const Json &row : listIn(data, "events"))
            if (auto e = CalendarEvent::fromJson(row)) result.events << *e;
        for (const Json &row : listIn(data, "calendars"))
            if (auto c = OutsideCalendar::fromJson(row)) result.calendars.insert(c->subUgid, *c);
        if (eventsGeneration == _eventsGeneration) {
            // The size is checked before the insert, so the cache can reach one span more than
            // kMaxEventSpans. The next insert then drops all the spans, not just the oldest.
            if (_eventsCache.size() > kMaxEventSpans) _eventsCache.clear();
            _eventsCache.insert(key, CachedEvents{_clock.nowMs(), result});
        }
        co_return result;
    } catch (...) {
        plannerLog(QStringLiteral("[Planner] events failed: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Not cached or shared: each call sends a request. nullopt means a failure or a changed account,
// while an empty list is a real answer.
QCoro::Task<std::optional<PlannerSubscriptions>> PlannerProvider::loadSubscriptions() {
    QPointer<PlannerProvider> self(this);
    const int generation = _accountGeneration;
    const Transport transport = _transport;
    try {
        const Json reply =
            co_await transport(QStringLiteral("/v1/calendar/subscriptions"), QStringLiteral("GET"), std::nullopt);
        if (!self || generation != _accountGeneration) co_return std::nullopt;
        const Json *data = dataOf(reply);
        PlannerSubscriptions out;
        for (const Json &row : listIn(data, "calendars"))
            if (auto c = OutsideCalendar::fromJson(row)) out.calendars << *c;
        if (data && data->is_object()) {
            const auto max = data->find("max");
            // Only a whole number of at least 1 replaces the default limit, and it is capped
            // before the cast so that it fits an int: 5,000,000 becomes 1,000,000, while 0 or a
            // string leaves the default.
            if (max != data->end() && max->is_number_integer() && max->get<long long>() >= 1)
                out.max = int(std::min<long long>(max->get<long long>(), 1'000'000));
        }
        co_return out;
    } catch (...) {
        plannerLog(QStringLiteral("[Planner] calendars failed: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Touches no member after the await, so it needs no check that the provider still lives. A reply
// without data means a disabled feed; nullopt means that the request failed.
QCoro::Task<std::optional<CalendarFeed>> PlannerProvider::loadFeed() {
    const Transport transport = _transport;
    try {
        const Json reply = co_await transport(QStringLiteral("/v1/calendar/feed"), QStringLiteral("GET"), std::nullopt);
        const Json *data = dataOf(reply);
        co_return data ? CalendarFeed::fromJson(*data) : CalendarFeed::disabled();
    } catch (...) {
        plannerLog(QStringLiteral("[Planner] link failed: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Called after each successful change to the subscriptions. Running event loads still serve those
// who wait on them, but the raised generation keeps their results out of the cache.
void PlannerProvider::_calendarsChanged() {
    _eventsCache.clear();
    _eventsInFlight.clear();
    ++_eventsGeneration;
    _notify();
}

// Returns nothing on success and a refusal code on failure, so a value here means that the
// calendar was not added.
QCoro::Task<std::optional<QString>> PlannerProvider::addSubscription(QString url, QString color) {
    QPointer<PlannerProvider> self(this);
    Json body = Json::object();
    // Spaces around a pasted address are cut off before it is sent.
    body["url"] = url.trimmed().toStdString();
    body["color"] = color.toStdString();
    const Transport transport = _transport;
    std::exception_ptr failure;
    try {
        co_await transport(QStringLiteral("/v1/calendar/subscriptions"), QStringLiteral("POST"), std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return refusalCode(failure);
    // The change has been made on the server even if the provider is gone; then there is just no
    // cache left to clear.
    if (self) _calendarsChanged();
    co_return std::nullopt;
}

// Only the values that are given go into the body, so a caller can change the colour without
// stating whether the calendar is enabled. Any error gives false, with no reason.
QCoro::Task<bool> PlannerProvider::updateSubscription(QString subUgid, std::optional<QString> color,
                                                      std::optional<bool> isEnabled) {
    QPointer<PlannerProvider> self(this);
    Json body = subscriptionBody(subUgid);
    if (color) body["color"] = color->toStdString();
    if (isEnabled) body["is_enabled"] = *isEnabled;
    const Transport transport = _transport;
    try {
        co_await transport(QStringLiteral("/v1/calendar/subscriptions/update"), QStringLiteral("POST"),
                           std::move(body));
    } catch (...) {
        co_return false;
    }
    if (self) _calendarsChanged();
    co_return true;
}

// The cached events are dropped only after the server has agreed; on failure they stay and the
// result is false.
QCoro::Task<bool> PlannerProvider::removeSubscription(QString subUgid) {
    QPointer<PlannerProvider> self(this);
    const Transport transport = _transport;
    try {
        co_await transport(QStringLiteral("/v1/calendar/subscriptions/delete"), QStringLiteral("POST"),
                           subscriptionBody(subUgid));
    } catch (...) {
        co_return false;
    }
    if (self) _calendarsChanged();
    co_return true;
}

// The cached events are dropped as soon as the request succeeds, even when the reply holds no
// calendar to return. nullopt therefore does not prove that the refresh failed.
QCoro::Task<std::optional<OutsideCalendar>> PlannerProvider::refreshSubscription(QString subUgid) {
    QPointer<PlannerProvider> self(this);
    const Transport transport = _transport;
    Json reply;
    try {
        reply = co_await transport(QStringLiteral("/v1/calendar/subscriptions/refresh"), QStringLiteral("POST"),
                                   subscriptionBody(subUgid));
    } catch (...) {
        co_return std::nullopt;
    }
    if (self) _calendarsChanged();
    const Json *data = dataOf(reply);
    co_return data ? OutsideCalendar::fromJson(*data) : std::nullopt;
}

// The action becomes the last part of the path. The reply is read as in loadFeed(): no data means
// disabled, an error gives nullopt.
QCoro::Task<std::optional<CalendarFeed>> PlannerProvider::feedAction(QString action) {
    const Transport transport = _transport;
    try {
        const Json reply =
            co_await transport(QStringLiteral("/v1/calendar/feed/") + action, QStringLiteral("POST"), Json::object());
        const Json *data = dataOf(reply);
        co_return data ? CalendarFeed::fromJson(*data) : CalendarFeed::disabled();
    } catch (...) {
        plannerLog(QStringLiteral("[Planner] link %1 failed: %2").arg(action, errorText(std::current_exception())));
    }
    co_return std::nullopt;
}

// ---- The week's decision ----------------------------------------------------

ReviewApi &PlannerProvider::reviewApi() {
    // Made at first use and kept. The lambda holds a copy of the transport and not this, so a copy
    // of the API can be used across an await without the provider.
    if (!_reviewApi) {
        const Transport transport = _transport;
        _reviewApi.emplace([transport](QString path, QString method, std::optional<Json> body) {
            return transport(std::move(path), std::move(method), std::move(body));
        });
    }
    return *_reviewApi;
}

QCoro::Task<void> PlannerProvider::loadDecision(QString weekStart, QString today) {
    // The revision is in the key so that a call after decisionChanged() starts a new load instead
    // of joining one that began before the change.
    const QString key = weekStart + QLatin1Char('|') + today + QLatin1Char('|') + QString::number(_decisionRevision);
    // Only a running load is joined. Once it has finished, the same week and day are requested
    // again.
    if (_decisionFuture && _decisionKey == key) {
        const auto pending = _decisionFuture;
        if (!pending->finished && pending->done)
            co_await waitForSignal(pending->done.data(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
        co_return;
    }
    // A new key also outdates the load before it: if week B is asked for while week A is loading,
    // A's reply finds another key and is not stored.
    _decisionKey = key;
    auto pending = std::make_shared<DecisionLoad>();
    pending->done = new AsyncEvent(this);
    _decisionFuture = pending;
    QPointer<PlannerProvider> self(this);
    co_await _loadDecision(weekStart, today, key);
    pending->finished = true;
    // Cleared only if it is still this load's; a newer one may have taken its place during the
    // await.
    if (self && _decisionKey == key && _decisionFuture == pending) _decisionFuture.reset();
    if (pending->done) {
        pending->done->fire();
        pending->done->deleteLater();
    }
}

QCoro::Task<void> PlannerProvider::_loadDecision(QString weekStart, QString today, QString key) {
    QPointer<PlannerProvider> self(this);
    const int generation = _accountGeneration;
    if (!_signedIn()) co_return;
    // A copy, because the member may be destroyed with the provider while the request runs.
    const ReviewApi api = reviewApi();
    try {
        std::optional<WeekDecision> decision = co_await api.decision(weekStart, today);
        if (!self || generation != _accountGeneration || _disposed || _decisionKey != key) co_return;
        // A week the user has hidden stays hidden even if the reply still calls it visible.
        if (decision && _hiddenWeeks.contains(decision->weekStart)) decision = decision->withHidden(true);
        // An empty reply is stored too and replaces the old decision; after an error the old one
        // stays.
        _decision = decision;
        _decisionWeek = weekStart;
        _notify();
    } catch (...) {
        plannerLog(QStringLiteral("[Planner] decision failed: ") + errorText(std::current_exception()));
    }
}

// Gives nothing while the stored decision belongs to another week, so a view does not show the
// previous week's during a load.
std::optional<WeekDecision> PlannerProvider::decisionFor(const QString &weekStart) const {
    if (_decisionWeek != weekStart || !_decision || _decision->hidden) return std::nullopt;
    return _decision;
}

// Hides at once and tells the server afterwards; if that fails, the decision is shown again. With
// nothing to hide the answer is true and no request is sent.
QCoro::Task<bool> PlannerProvider::hideDecision(QString today) {
    if (!_decision || _decision->hidden) co_return true;
    QPointer<PlannerProvider> self(this);
    const int generation = _accountGeneration;
    const QString week = _decision->weekStart;
    // Recorded before the request, so that a decision load finishing meanwhile does not bring the
    // week back.
    _hiddenWeeks.insert(week);
    _decision = _decision->withHidden(true);
    _notify();
    const ReviewApi api = reviewApi();
    QString failure;
    try {
        co_await api.hideDecision(week, today);
        co_return true;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    plannerLog(QStringLiteral("[Planner] decision not hidden: ") + failure);
    // After a logout the hidden weeks are already cleared, and undoing the change could touch the
    // next account's state.
    if (!self || generation != _accountGeneration || _disposed) co_return false;
    _hiddenWeeks.remove(week);
    // Another week's decision may have been loaded during the request; that one is left as it is.
    if (_decision && _decision->weekStart == week) {
        _decision = _decision->withHidden(false);
        _notify();
    }
    co_return false;
}

// Loads nothing itself: it makes the next loadDecision() key a new one and tells the listeners.
void PlannerProvider::decisionChanged() {
    if (_disposed) return;
    ++_decisionRevision;
    _notify();
}

// ---- Logout -----------------------------------------------------------------

void PlannerProvider::resetForLogout() {
    // Raised for the coroutines still running, which compare it with the value they started with
    // once their await ends.
    ++_accountGeneration;
    _stored = Json::object();
    _overrides = Json::object();
    _loaded = false;
    // A load still running settles its own waiters and stores nothing.
    _pendingLoad = nullptr;
    _listsRequest = false;
    _decision.reset();
    _decisionWeek.reset();
    // Callers still waiting hold their own pointer to the load, so dropping it here does not
    // strand them.
    _decisionFuture.reset();
    _decisionKey.reset();
    _hiddenWeeks.clear();
    _eventsCache.clear();
    _eventsInFlight.clear();
    // Keeps an event load begun before the logout from being joined afterwards under the same
    // span.
    ++_eventsGeneration;
    _calendar->clear();
    detach(_settingsStore.clear(), this, "[Planner] settings clear");
    // Comes after the clearing, so that listeners read the emptied state.
    _notify();
}

}  // namespace quillory
