/*
 * Plans notifications for the coming phase ends of the running timers and keeps the runner's
 * schedule in step with that plan. A change calls sync, which queues a job or joins a waiting one;
 * a single loop takes the jobs in turn. A job builds the whole wanted list, cancels what has gone
 * from it and sends what is new or different. The map of scheduled alerts is the memory between
 * jobs, and a job whose generation no longer matches the store's stops early.
 */
#include "features/focus/focus_alerts.h"

#include <QDateTime>
#include <QHashFunctions>
#include <algorithm>
#include <exception>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus_engine.h"
#include "features/focus/focus_goals.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "utils/async.h"

namespace quillory {

using focus_support::log;

// What goes in here decides whether a known alert is sent again: a renamed timer gives a new
// title, so a new signature, and the next job schedules the alert anew under the same id.
QString FocusAlertSpec::signature() const {
    return QString::number(fireAtMs) + QLatin1Char('|') + focusAlertKindName(kind) + QLatin1Char('|') + title +
           QLatin1Char('|') + body;
}

QVariantMap FocusAlertSpec::toMap() const {
    return FocusAlertMessage{id, fireAtMs, title, body, kind, endsFocus}.toMap();
}

// Hashes just what operator== compares, so equal specs hash alike. A field added to one of them
// has to go into the other too.
size_t qHash(const FocusAlertSpec &spec, size_t seed) noexcept {
    return qHashMulti(seed, spec.id, spec.signature());
}

namespace focus_alert_plan {

using Getter = QString (FocusTexts::*)() const;

// Keeps the order of the getters, because a line is later picked by its index.
QStringList linesOf(const FocusTexts &catalogue, std::initializer_list<Getter> getters) {
    QStringList out;
    for (Getter g : getters) out << (catalogue.*g)();
    return out;
}

}  // namespace focus_alert_plan

// The length of this list goes into the choice of a line, so adding or removing one can change the
// line a given phase end gets.
QStringList focusRoundDoneLines(const FocusTexts &catalogue) {
    return focus_alert_plan::linesOf(
        catalogue, {
                       &FocusTexts::focusDoneLine01, &FocusTexts::focusDoneLine02, &FocusTexts::focusDoneLine03,
                       &FocusTexts::focusDoneLine04, &FocusTexts::focusDoneLine05, &FocusTexts::focusDoneLine06,
                       &FocusTexts::focusDoneLine07, &FocusTexts::focusDoneLine08, &FocusTexts::focusDoneLine09,
                       &FocusTexts::focusDoneLine10, &FocusTexts::focusDoneLine11, &FocusTexts::focusDoneLine12,
                       &FocusTexts::focusDoneLine13, &FocusTexts::focusDoneLine14, &FocusTexts::focusDoneLine15,
                       &FocusTexts::focusDoneLine16, &FocusTexts::focusDoneLine17, &FocusTexts::focusDoneLine18,
                       &FocusTexts::focusDoneLine19, &FocusTexts::focusDoneLine20, &FocusTexts::focusDoneLine21,
                       &FocusTexts::focusDoneLine22, &FocusTexts::focusDoneLine23, &FocusTexts::focusDoneLine24,
                   });
}

QStringList focusBreakDoneLines(const FocusTexts &catalogue) {
    return focus_alert_plan::linesOf(catalogue, {
                                                    &FocusTexts::focusBreakDoneLine01,
                                                    &FocusTexts::focusBreakDoneLine02,
                                                    &FocusTexts::focusBreakDoneLine03,
                                                    &FocusTexts::focusBreakDoneLine04,
                                                    &FocusTexts::focusBreakDoneLine05,
                                                    &FocusTexts::focusBreakDoneLine06,
                                                    &FocusTexts::focusBreakDoneLine07,
                                                    &FocusTexts::focusBreakDoneLine08,
                                                    &FocusTexts::focusBreakDoneLine09,
                                                    &FocusTexts::focusBreakDoneLine10,
                                                    &FocusTexts::focusBreakDoneLine11,
                                                    &FocusTexts::focusBreakDoneLine12,
                                                    &FocusTexts::focusBreakDoneLine13,
                                                    &FocusTexts::focusBreakDoneLine14,
                                                    &FocusTexts::focusBreakDoneLine15,
                                                    &FocusTexts::focusBreakDoneLine16,
                                                });
}

// Copies every string out, so the result stays valid after the catalogue is replaced.
FocusAlertTexts FocusAlertTexts::fromCatalogue(const FocusTexts &c) {
    FocusAlertTexts t;
    t.focusDone = c.focusAlertFocusDone();
    t.breakDone = c.focusAlertBreakDone();
    t.timeUp = c.focusAlertTimeUp();
    t.phaseFocus = c.focusPhaseFocus();
    t.phaseShortBreak = c.focusPhaseShortBreak();
    t.phaseLongBreak = c.focusPhaseLongBreak();
    t.roundDoneLines = focusRoundDoneLines(c);
    t.breakDoneLines = focusBreakDoneLines(c);
    return t;
}

QString FocusAlertTexts::phaseName(FocusPhase phase) const {
    switch (phase) {
        case FocusPhase::focus:
            return phaseFocus;
        case FocusPhase::shortBreak:
            return phaseShortBreak;
        case FocusPhase::longBreak:
            return phaseLongBreak;
    }
    // Reached only by a value outside the three enumerators.
    return phaseFocus;
}

// An emoji made of blanks only counts as none, so the title never starts with a stray space from
// it.
QString focusTimerTitle(const FocusTimer &timer) {
    const QString emoji = timer.emoji.value_or(QString()).trimmed();
    return emoji.isEmpty() ? timer.name : emoji + QLatin1Char(' ') + timer.name;
}

namespace focus_alert_plan {

// Picks the text from what ends and what follows. Timers without rounds, and ends with no next
// phase, get the plain "time is up" text.
QString alertBody(const FocusTimer &timer, const FocusBoundary &end, const FocusAlertTexts &texts) {
    if (timer.kind != FocusKind::pomodoro || !end.nextPhase) return texts.timeUp;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(end.endsAtMs);
    auto line = [&](const QStringList &lines, const QString &fallback) {
        if (lines.isEmpty()) return fallback;
        // The index is asked for with the timer, the end time and the round, not with the current
        // time. A later replan of the same end thus passes the same values; a text that varied
        // between plans would make each job send the alert again.
        return lines[focusRoundLineIndex(timer.timerUgid, at, end.round, int(lines.size()))];
    };
    const bool focusEnds = end.phase == FocusPhase::focus;
    const bool focusNext = *end.nextPhase == FocusPhase::focus;
    // Focus follows focus when the break has no length. The round lines are passed over here, as
    // their fallback announces a break.
    if (focusEnds && focusNext) return texts.timeUp;
    if (focusEnds) return line(texts.roundDoneLines, texts.focusDone);
    return line(texts.breakDoneLines, texts.breakDone);
}

}  // namespace focus_alert_plan

// Works on the timers as given and changes nothing. Paused and idle timers have no fixed end and
// give no alerts; they are planned again once they run.
QList<FocusAlertSpec> planFocusAlerts(qint64 nowMs, const FocusAlertTexts &texts, const QList<FocusTimer> &timers,
                                      std::optional<int> perTimer) {
    QList<FocusAlertSpec> out;
    for (const FocusTimer &t : timers) {
        if (t.state != FocusState::running) continue;
        int n = 1;
        if (perTimer)
            n = *perTimer;
        else if (t.kind == FocusKind::pomodoro)
            n = int(std::clamp<qint64>(2 * t.roundsBeforeLongBreak + 1, 1, 25));
        n = std::clamp(n, 0, 25);
        for (const FocusBoundary &end : FocusEngine::upcoming(t, nowMs, n)) {
            FocusAlertSpec spec;
            // The end time is part of the id, so an end moved by a pause is a new alert: "a_5000"
            // goes and "a_8000" comes, and the job cancels the first by its missing id.
            spec.id = t.timerUgid + QLatin1Char('_') + QString::number(end.endsAtMs);
            spec.fireAtMs = end.endsAtMs;
            spec.title = focusTimerTitle(t);
            spec.body = focus_alert_plan::alertBody(t, end, texts);
            spec.kind = FocusAlertKind::alarm;
            spec.endsFocus = end.phase == FocusPhase::focus;
            out << spec;
        }
    }
    // Sorting has to come before the cut, so that the latest alerts are the ones dropped and not
    // those of the last timers. Equal times keep the order of the timers.
    std::stable_sort(out.begin(), out.end(),
                     [](const FocusAlertSpec &a, const FocusAlertSpec &b) { return a.fireAtMs < b.fireAtMs; });
    if (out.size() > 24) out.resize(24);
    return out;
}

// ---- The bridge -------------------------------------------------------------

FocusAlertsMacos::FocusAlertsMacos(BinaryMessenger *messenger)
    : _messenger(messenger ? messenger : &BinaryMessenger::instance()) {}

// Gives true only when the runner answers with a boolean true. Another reply type or a failed call
// reads as false, and the planner then keeps the alert out of its map.
QCoro::Task<bool> FocusAlertsMacos::schedule(FocusAlertSpec spec) const {
    const QVariantMap args = spec.toMap();
    try {
        const QVariant reply = co_await MethodChannel(channels::kFocusAlerts, *_messenger)
                                   .invokeMethod(QStringLiteral("scheduleFocusAlert"), args);
        co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
    } catch (...) {
        log(QStringLiteral("[FocusAlerts] schedule failed: ") + errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<void> FocusAlertsMacos::cancel(QString id) const {
    // A named local: a temporary inside the co_await is not safe with this compiler.
    const QVariantMap args = FocusAlertCancel{id}.toMap();
    try {
        co_await MethodChannel(channels::kFocusAlerts, *_messenger)
            .invokeMethod(QStringLiteral("cancelFocusAlert"), args);
    } catch (...) {
        log(QStringLiteral("[FocusAlerts] cancel failed: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> FocusAlertsMacos::cancelAll() const {
    try {
        co_await MethodChannel(channels::kFocusAlerts, *_messenger)
            .invokeMethod(QStringLiteral("cancelAllFocusAlerts"));
    } catch (...) {
        log(QStringLiteral("[FocusAlerts] cancelAll failed: ") + errorText(std::current_exception()));
    }
}

// No tap and a failed call look the same to the caller.
QCoro::Task<std::optional<QString>> FocusAlertsMacos::takeTap() const {
    try {
        const QVariant reply = co_await MethodChannel(channels::kFocusAlerts, *_messenger)
                                   .invokeMethod(QStringLiteral("takeNotificationTap"));
        co_return FocusAlertTap::fromWire(reply).payload;
    } catch (...) {
        log(QStringLiteral("[FocusAlerts] take tap failed: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// ---- The controller's side ------------------------------------------------

FocusAlertPlanner::FocusAlertPlanner(FocusParts &parts) : _p(parts) {
    // The face is the context object, so the connection ends with it and the lambda can't run
    // after it is gone.
    QObject::connect(&_p.switches.revision(), &IntNotifier::valueChanged, &_p.face, [this] { _onSwitches(); });
}

FocusAlertPlanner::~FocusAlertPlanner() = default;

// Only puts the loaded values in place; no job is queued here.
void FocusAlertPlanner::restore(QMap<FocusPermission, bool> switches, FocusGoalMap goalSlots) {
    _switches = std::move(switches);
    _goalSlots = std::move(goalSlots);
}

// With notifications switched off, the next plan holds no timer alerts and the job cancels those
// still scheduled. The replan is forced, so alerts that look unchanged are sent again as well.
void FocusAlertPlanner::_onSwitches() {
    if (_p.store.disposed || !_p.store.loaded) return;
    _switches = _p.switches.load();
    _p.store.refreshSideEffects();
    replan();
}

// The old locale is disconnected first, or its changes would still reach this planner. Passing
// null only unbinds; the current texts stay.
void FocusAlertPlanner::bindLocale(LocaleProvider *locale) {
    if (_locale) QObject::disconnect(_locale, nullptr, &_p.face, nullptr);
    _locale = locale;
    if (locale) QObject::connect(locale, &LocaleProvider::changed, &_p.face, [this] { _onLocaleChanged(); });
    _onLocaleChanged();
}

void FocusAlertPlanner::_onLocaleChanged() {
    if (!_locale) return;
    _setLocale(_locale->languageCode());
    if (_p.store.loaded) _p.store.refreshSideEffects();
}

// Used until a locale has been set: an existing catalogue wins over the stored preference. If
// reading the preference throws, the texts stay as they are.
void FocusAlertPlanner::loadLocaleFromPrefs() {
    if (_catalogue) return;
    try {
        _setLocale(LocaleProvider::getInitialLocale(_p.prefs));
    } catch (...) {
    }
}

// An unknown language falls back to English.
void FocusAlertPlanner::_setLocale(const QString &code) {
    std::unique_ptr<FocusTexts> catalogue;
    try {
        catalogue = FocusTexts::lookup(code);
    } catch (...) {
        catalogue = FocusTexts::lookup(QStringLiteral("en"));
    }
    // Has to come before the move below, which leaves the local pointer null.
    _texts = FocusAlertTexts::fromCatalogue(*catalogue);
    _catalogue = std::move(catalogue);
}

// A permission without an entry counts as switched on.
bool FocusAlertPlanner::_on(FocusPermission permission) const {
    return _switches.value(permission, true);
}

// Compares item by item in order, so handing in the same list again queues no job. Before the
// store is loaded the list is only kept, and the first job after that reads it.
void FocusAlertPlanner::setExtra(QList<FocusAlertSpec> alerts) {
    if (alerts.size() == _extra.size() && std::equal(alerts.begin(), alerts.end(), _extra.begin())) return;
    _extra = std::move(alerts);
    if (_p.store.loaded) sync();
}

// Forces every wanted alert to be sent again, even when the map says that it is already scheduled.
void FocusAlertPlanner::replan() {
    if (!_p.store.disposed && _p.store.loaded) sync(true);
}

// Returns before anything is planned. A plain call followed by a forced one in the same turn
// leaves one job with force set, because force is only ever added to a waiting job.
void FocusAlertPlanner::sync(bool force) {
    if (_p.store.disposed) return;
    // A job that waits has not read the timers yet: what it will plan
    // already holds this change, so the two are one job.
    if (!_jobs.empty() && _jobs.back().generation == _p.store.generation)
        _jobs.back().force = _jobs.back().force || force;
    else
        _jobs.push_back(Job{_p.store.generation, force});
    // The loop already under way looks at the queue again after each job, so it will find this
    // one.
    if (_running) return;
    _running = true;
    // Starts on the next turn, so that the changes of one action (a timer
    // created and started, its permission granted) are planned together.
    // The section lives as long as the face the guard follows.
    auto run = [](QPointer<FocusProvider> face, FocusAlertPlanner *self) -> QCoro::Task<void> {
        // The face is tested first: once it is gone, self must not be touched either.
        while (face && !self->_jobs.empty()) {
            const Job job = self->_jobs.front();
            // Taken off the queue before it runs. A change that arrives during the run then gets a
            // job of its own instead of joining one that may have read the timers already.
            self->_jobs.pop_front();
            try {
                co_await self->_runJob(job);
            } catch (...) {
                log(QStringLiteral("[Focus] alerts failed: ") + errorText(std::current_exception()));
            }
        }
        if (face) {
            // Cleared before the signal, so that a listener which calls sync can start a new loop.
            self->_running = false;
            Q_EMIT face->alertsIdle();
        }
    };
    QMetaObject::invokeMethod(
        &_p.face, [this, run] { detach(run(&_p.face, this), &_p.face, "[Focus] alerts"); }, Qt::QueuedConnection);
}

// Waits for the whole queue, including jobs added meanwhile, since the signal comes only when the
// queue is empty.
QCoro::Task<void> FocusAlertPlanner::flush() {
    if (!_running) co_return;
    co_await waitForSignal(&_p.face, &FocusProvider::alertsIdle, nullptr, std::chrono::milliseconds(-1), _p.clock);
}

// Each wait can outlive the face or the account, so self is tested before members are used again.
// The timers are read after the first wait, so the plan holds their state at that moment.
QCoro::Task<void> FocusAlertPlanner::_runJob(Job job) {
    QPointer<FocusProvider> self = &_p.face;
    if (job.generation != _p.store.generation || _p.store.disposed) co_return;
    const FocusAlerts alerts;
    if (!_reset) {
        // Alerts an earlier run or account left behind.
        co_await alerts.cancelAll();
        if (!self) co_return;
        _scheduled.clear();
        _reset = true;
    }
    const qint64 now = _p.ticking.systemNowMs();
    QList<FocusAlertSpec> wanted;
    // The switch governs timer alerts only. The extra alerts are added whatever it says, as long
    // as they lie in the future.
    if (_on(FocusPermission::notifications)) wanted = planFocusAlerts(now, _texts, _p.store.cache.timers);
    for (const FocusAlertSpec &extra : _extra)
        if (extra.fireAtMs > now) wanted << extra;
    _pruneGoalSlots();

    QHash<QString, FocusAlertSpec> byId;
    QStringList order;
    for (const FocusAlertSpec &spec : wanted) {
        // For a repeated id the first one sets the place and the last one the content, so an extra
        // alert replaces a timer alert with the same id.
        if (!byId.contains(spec.id)) order << spec.id;
        byId.insert(spec.id, spec);
    }
    // A copy of the keys, because the loop takes entries out of the map.
    const QStringList scheduled = _scheduled.keys();
    for (const QString &id : scheduled) {
        if (byId.contains(id)) continue;
        const FocusAlertSpec gone = _scheduled.take(id);
        // One due within the grace is left to ring.
        if (now + FocusAlerts::cancelGraceMs < gone.fireAtMs) {
            co_await alerts.cancel(id);
            if (!self) co_return;
        }
    }
    for (const QString &id : order) {
        if (job.generation != _p.store.generation) co_return;
        const FocusAlertSpec spec = byId.value(id);
        const auto known = _scheduled.constFind(id);
        // The iterator is used only up to here; during the wait below the map may change and make
        // it invalid.
        if (!job.force && known != _scheduled.constEnd() && *known == spec) continue;
        const bool ok = co_await alerts.schedule(spec);
        if (!self || job.generation != _p.store.generation) co_return;
        // An alert that failed has no entry, so the next job tries it again even without force.
        if (ok)
            _scheduled.insert(id, spec);
        else
            _scheduled.remove(id);
    }
}

// Keeps the entries from yesterday on. The keys compare as text, which matches date order because
// year, month and day have fixed widths and stand in that order.
void FocusAlertPlanner::_pruneGoalSlots() {
    const QString yesterday = QDate::fromString(localDateOfMs(_p.ticking.systemNowMs()), QStringLiteral("yyyy-MM-dd"))
                                  .addDays(-1)
                                  .toString(QStringLiteral("yyyy-MM-dd"));
    FocusGoalMap kept;
    for (auto it = _goalSlots.constBegin(); it != _goalSlots.constEnd(); ++it)
        if (it.key() >= yesterday) kept.insert(it.key(), it.value());
    // Nothing dropped means nothing to write.
    if (kept == _goalSlots) return;
    _goalSlots = kept;
    FocusRepository &repo = _p.repo;
    _p.store.queueSave([&repo, kept] { repo.saveGoalSlots(kept); });
}

// Doesn't wait for the runner and leaves the planner's own map alone; reset clears that.
void FocusAlertPlanner::cancelAll() {
    if (_p.sideEffects.cancelAllAlerts) _p.sideEffects.cancelAllAlerts();
    detach(FocusAlerts().cancelAll(), &_p.face, "[Focus] alerts");
}

// Forgets all planned state. Clearing the _reset flag makes the next job begin with a cancelAll of
// its own, and a loop under way ends by itself once it finds the queue empty.
void FocusAlertPlanner::reset() {
    _extra.clear();
    _scheduled.clear();
    _reset = false;
    _jobs.clear();
    _goalSlots.clear();
    cancelAll();
}

}  // namespace quillory
