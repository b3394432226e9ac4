/*
 * Keeps the user's daily goals and the day's record, and combines them with live focus time and
 * card answers into today's progress. State is loaded from preferences first, then replaced by
 * fetches that pass through one runner, and each accepted change is stored and announced with
 * changed(). Answer counts are measured against bases taken at a fetch or a day change, so local
 * answers show before the service reports them. Coroutines check after each network wait that the
 * object still lives and that no logout has raised the generation.
 */
#include "features/goal/daily_goal.service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <exception>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/focus/focus.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// The error text is appended directly, so the caller's text has to end with its own separator.
void goalLog(const QString &what, const std::exception_ptr &error) {
    qDebug().noquote() << QStringLiteral("[Goal] ") + what + errorText(error);
}

}  // namespace

double DailyGoalLive::fraction() const {
    // A target below 1 counts as complete, which also avoids a division by zero. Otherwise 30 of
    // 60 gives 0.5, and 90 of 60 is held at 1.0.
    if (target < 1) return 1.0;
    return std::clamp(double(value) / double(target), 0.0, 1.0);
}

// Focus comes before cards, and a goal that is off has no row because live() leaves it unset.
QList<DailyGoalLive> DailyGoalLiveDay::rows() const {
    QList<DailyGoalLive> out;
    if (focus) out << *focus;
    if (cards) out << *cards;
    return out;
}

QString goalMoodName(GoalMood mood) {
    switch (mood) {
        case GoalMood::sad:
            return QStringLiteral("sad");
        case GoalMood::sadder:
            return QStringLiteral("sadder");
        case GoalMood::happy:
            break;
    }
    return QStringLiteral("happy");
}

DailyGoalService::DailyGoalService(Pieces pieces, AnswerCountSource &answers, QObject *parent)
    : QObject(parent),
      _testAnswers(answers),
      _clock(pieces.clock),
      _preferences(pieces.preferences),
      _sessionCleanup(pieces.sessionCleanup),
      _api(pieces.api),
      _runner([this] { return _refreshPass(); }, refreshSettings(), _clock) {
    // Taken before connecting, so the first signal is compared with the counts at construction and
    // not with zero.
    _lastAnswers = answers.answerCounts();
    connect(&answers, &AnswerCountSource::answerCountsChanged, this,
            [this](TestAnswerCounts counts) { _onAnswers(counts); });
    // The cleanup callback holds a guarded pointer and does nothing once the service is gone.
    QPointer<DailyGoalService> self = this;
    _cleanupId = _sessionCleanup.registerReset(ResetStage::StateObjects, 80, QStringLiteral("daily goal"),
                                               SessionCleanup::SyncReset([self] {
                                                   if (self) self->resetForLogout();
                                               }));
}

DailyGoalService::~DailyGoalService() {
    // The timer and the cleanup entry live in objects outside this one, so they are withdrawn
    // here.
    _clock.cancel(_midnight);
    if (_focusConnection) disconnect(_focusConnection);
    if (_goalPush) disconnect(_goalPush);
    _sessionCleanup.unregisterReset(_cleanupId);
}

bool DailyGoalService::_signedIn() const {
    const auto token = ApiService::token();
    return token && !token->isEmpty();
}

TestAnswerCounts DailyGoalService::_answers() const {
    return _testAnswers.answerCounts();
}

// ---- Focus binding -------------------------------------------------------------

void DailyGoalService::watchFocus(FocusProvider &focus) {
    // Binding the same provider again does nothing; otherwise the bases would be reset and a
    // pending change missed. A different provider first loses its old connections.
    if (_focus == &focus) return;
    if (_focusConnection) disconnect(_focusConnection);
    if (_goalPush) disconnect(_goalPush);
    _focus = &focus;
    // Both counters are read before connecting, so that revisions from before the binding do not
    // count as changes.
    _goalCounterBase = focus.goalRevision();
    _serverCounterBase = focus.goalRefreshEpoch();
    _focusConnection = connect(&focus, &FocusProvider::changed, this, [this] { _onFocus(); });
    // The controller hears of the goal from here; it never calls back.
    _goalPush = connect(this, &DailyGoalService::changed, &focus, [this] {
        if (_focus) _focus->setUserGoal(focusGoal());
    });
    // Hands over the current goal at once, without waiting for the next changed().
    focus.setUserGoal(focusGoal());
}

void DailyGoalService::_onFocus() {
    if (!_focus) return;
    // A moved epoch asks for new data from the service, while a moved goal revision further down
    // only redraws from what is known here.
    if (_focus->goalRefreshEpoch() != _serverCounterBase) {
        _serverCounterBase = _focus->goalRefreshEpoch();
        _refreshSoon();
    }
    // The live figures also move when a running phase starts, stops or
    // arrives from the service (a sign-in loads the timers) while the clock
    // stands still: the views hear of that too.
    QString running;
    // Builds a fingerprint of the timers that are not idle: id, state, phase, phase start and
    // paused total, closed by a semicolon. Comparing it as text shows whether one of these has
    // moved; with no such timer it is empty.
    for (const FocusTimer &t : _focus->timers()) {
        if (t.state == FocusState::idle) continue;
        running += t.timerUgid + QLatin1Char(':') + QString::number(int(t.state)) + QLatin1Char(':') +
                   QString::number(int(t.phase)) + QLatin1Char(':') + QString::number(t.phaseStartedAtMs.value_or(0)) +
                   QLatin1Char(':') + QString::number(t.phasePausedTotalMs) + QLatin1Char(';');
    }
    const bool goalMoved = _focus->goalRevision() != _goalCounterBase;
    if (goalMoved || running != _runningShown) {
        // Both are stored before the signal, so a nested call during the emit compares with the
        // new state and does not announce the same change again.
        _goalCounterBase = _focus->goalRevision();
        _runningShown = running;
        Q_EMIT changed();
    }
}

// ---- Loading and fetching ------------------------------------------------------

QCoro::Task<void> DailyGoalService::load() {
    if (_loaded) co_return;
    // Set before reading, because _loadLocal emits changed() and a listener that calls load() in
    // turn must not start a second read.
    _loaded = true;
    _loadLocal();
}

void DailyGoalService::_loadLocal() {
    Preferences &prefs = _preferences;
    _sheetDay = prefs.getString(QLatin1String(kSheetKey));
    if (prefs.contains(QLatin1String(kTodayKey))) {
        try {
            const Json copy = Json::parse(prefs.getString(QLatin1String(kTodayKey)).toStdString());
            if (copy.is_object()) {
                const Json *today = goal_json::entry(copy, "today");
                // Assigned only after the whole record has been read, so a throw leaves _day as it
                // was.
                if (today && today->is_object()) _day = DailyGoalToday::fromJson(*today);
                const Json *known = goal_json::entry(copy, "known");
                if (known && known->is_boolean() && known->get<bool>()) {
                    const Json *goals = goal_json::entry(copy, "goals");
                    // Without separate goals, those inside the day's record stand in for them.
                    if (goals && !goals->is_null())
                        _goals = DailyGoals::fromJson(goals, nullptr);
                    else if (_day)
                        _goals = _day->goals;
                    const Json *source = goal_json::entry(copy, "source");
                    const std::string name = source && source->is_string() ? source->get<std::string>() : "";
                    // A text other than "user" or "derived" is taken as defaults. Whether the
                    // source counts as known depends only on the entry being present and not null.
                    _source = name == "user"      ? DailyGoalSource::user
                              : name == "derived" ? DailyGoalSource::derived
                                                  : DailyGoalSource::defaults;
                    _sourceKnown = source && !source->is_null();
                }
            }
        } catch (...) {
            // An unreadable copy does not stop loading: the midnight timer is still armed and
            // changed() still sent, and the next _store() overwrites the copy.
            goalLog(QStringLiteral("local copy unreadable: "), std::current_exception());
        }
    }
    _armMidnight();
    Q_EMIT changed();
}

void DailyGoalService::_store() {
    Json copy = Json::object();
    copy["today"] = _day ? _day->toJson() : Json(nullptr);
    copy["goals"] = _goals ? _goals->toJson() : Json(nullptr);
    copy["known"] = _goals.has_value();
    // An unknown source is written as null, so after a reload _sourceKnown is false again and the
    // next fetch asks for the source.
    copy["source"] = _sourceKnown ? Json(dailyGoalSourceName(_source).toStdString()) : Json(nullptr);
    _preferences.setString(QLatin1String(kTodayKey), QString::fromStdString(copy.dump()));
}

SyncRunner::Settings DailyGoalService::refreshSettings() {
    SyncRunner::Settings s;
    s.debounceMs = kSoonMs;
    // No back-off: a failed fetch lets the next refresh go at once, and one
    // asked for during it follows it.
    s.baseBackoffMs = s.maxBackoffMs = s.rejectedWaitMs = 0;
    s.retryAfterRejected = true;
    // A soon refresh asked for before a fetch still runs after it.
    s.passServesDebounce = false;
    s.starterWaits = SyncRunner::Wait::run;
    s.joinerWaits = SyncRunner::Wait::pass;
    return s;
}

QCoro::Task<void> DailyGoalService::refresh(bool force) {
    QPointer<DailyGoalService> self = this;
    co_await load();
    if (!self || !_signedIn()) co_return;
    // Only a successful fetch of the day sets _lastRefresh, so after a failure the time limit does
    // not hold back the next try.
    const bool due = force || !_lastRefresh || _clock.nowMs() - *_lastRefresh >= kMinRefreshMs;
    if (!due) co_return;
    // A request during a fetch asks for one forced fetch after it.
    co_await _runner.trigger();
}

QCoro::Task<SyncOutcome> DailyGoalService::_refreshPass() {
    QPointer<DailyGoalService> self = this;
    try {
        // A re-run is a forced refresh of its own: load and sign-in count again.
        co_await load();
        if (!self || !_signedIn()) co_return SyncOutcome::skipped;
        co_await _refresh();
    } catch (...) {
        // Errors end here and the pass still reports ok; what went wrong shows only in the log.
        if (self) goalLog(QStringLiteral("refresh failed: "), std::current_exception());
    }
    co_return SyncOutcome::ok;
}

void DailyGoalService::_refreshLogged(bool force) {
    // refresh() logs its own failures; whatever else escapes is logged here.
    detach(refresh(force), this, "[Goal] refresh");
}

QCoro::Task<void> DailyGoalService::_refresh() {
    QPointer<DailyGoalService> self = this;
    // Remembered to notice a logout during a wait: a reply meant for the earlier session is then
    // dropped.
    const int generation = _generation;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
    const QString day = days::localDate(now);
    // In minutes, from the same instant as the day, so the two agree: UTC+5:30 is 19800 seconds
    // and gives 330, UTC-3:30 gives -210.
    const int offset = now.offsetFromUtc() / 60;  // truncated toward zero
    DailyGoalToday record;
    try {
        const Json reply = co_await _api.today(day, offset);
        if (!self || generation != _generation) co_return;
        // Read inside the try, so a malformed reply is logged like a failed request and the
        // current record stays in place.
        record = DailyGoalToday::fromJson(reply);
    } catch (...) {
        if (self) goalLog(QStringLiteral("today failed: "), std::current_exception());
        co_return;
    }
    // Must be worked out before _goals is overwritten below.
    const bool goalsChanged = !_goals || *_goals != record.goals;
    _day = record;
    _lastRefresh = _clock.nowMs();
    ++_refreshCount;
    const TestAnswerCounts counts = _answers();
    // From here on, answers are counted as the difference from these counts. Both bases start
    // equal; the day base alone moves when the date changes.
    _refreshBase = _dayBase = Counts{counts.recorded, counts.pending};
    _answersDay = day;
    _goals = record.goals;
    // The day's record does not say where the goals came from, so the source is fetched when they
    // differ or it is still unknown. A failure there is only logged, and the new record is stored
    // all the same.
    if (goalsChanged || !_sourceKnown) {
        co_await refreshSource();
        if (!self || generation != _generation) co_return;
    }
    _store();
    Q_EMIT changed();
}

QCoro::Task<void> DailyGoalService::refreshSource() {
    if (!_signedIn()) co_return;
    QPointer<DailyGoalService> self = this;
    const int generation = _generation;
    DailyGoalFetch fetched;
    try {
        fetched = co_await _api.fetchGoal();
    } catch (...) {
        if (self) goalLog(QStringLiteral("goal failed: "), std::current_exception());
        co_return;
    }
    if (!self || generation != _generation) co_return;
    // Compared before the assignments. A source not known until now counts as a change even if it
    // equals the default, so that it gets stored.
    const bool changed_ = !_goals || *_goals != fetched.goals || _source != fetched.source || !_sourceKnown;
    _goals = fetched.goals;
    _source = fetched.source;
    _sourceKnown = true;
    if (changed_) {
        _store();
        Q_EMIT changed();
    }
}

QCoro::Task<void> DailyGoalService::save(DailyGoals goals) {
    QPointer<DailyGoalService> self = this;
    const int generation = _generation;
    // A failure here passes to the caller and leaves the goals untouched. On success the service's
    // reply is kept, which may differ from what was sent.
    const DailyGoals stored = co_await _api.putGoals(goals);
    if (!self || generation != _generation) co_return;
    _goals = stored;
    _source = DailyGoalSource::user;
    _sourceKnown = true;
    // The day's record gets the same goals, so that the stored copy does not hold two different
    // sets.
    if (_day) _day->goals = stored;
    _store();
    Q_EMIT changed();
    // Forced, because a fetch made shortly before would otherwise hold this one back.
    _refreshLogged(true);
}

QCoro::Task<void> DailyGoalService::markSheetShown(QString day) {
    _sheetDay = day;
    _preferences.setString(QLatin1String(kSheetKey), day);
    co_return;
}

// ---- Timers ----------------------------------------------------------------

void DailyGoalService::_refreshSoon() {
    // Goes straight to the runner without the minimum interval of refresh(). The sign-in is
    // checked again when the pass runs.
    if (!_signedIn()) return;
    _runner.schedule();
}

void DailyGoalService::_armMidnight() {
    // Cancelling first keeps a single timer even when loading happens again after a logout.
    _clock.cancel(_midnight);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    // At 23:59:50 this waits 10000 ms plus the margin, so the callback runs after the date has
    // changed.
    const qint64 wait = std::max<qint64>(0, now.msecsTo(next)) + kAfterMidnightMs;
    QPointer<DailyGoalService> self = this;
    _midnight = _clock.callLater(wait, [self] {
        if (!self) return;
        // The timer has fired, so its id is cleared before _armMidnight() would try to cancel it.
        // The signal goes out before the fetch, which lets views move to the new day at once.
        self->_midnight = 0;
        Q_EMIT self->changed();
        self->_refreshLogged(true);
        self->_armMidnight();
    });
}

// ---- Answers ----------------------------------------------------------------

void DailyGoalService::_onAnswers(TestAnswerCounts current) {
    const TestAnswerCounts previous = _lastAnswers;
    _lastAnswers = current;
    const QString day = todayDate();
    if (_answersDay != day) {
        _answersDay = day;
        // The previous counts become the base because the current ones may already hold the new
        // day's first answer. Going from 40 to 41 recorded just after midnight thus counts as 1
        // today. This runs even with the cards goal off, to keep the base right if it is switched
        // on later.
        _dayBase = Counts{previous.recorded, previous.pending};
    }
    if (!goals().cards.on) return;
    Q_EMIT changed();
    if (reachedToday()) return;
    // An answer shows as more recorded or fewer pending; other moves of the counts do not lead to
    // a fetch.
    const bool answered = current.recorded > previous.recorded || current.pending < previous.pending;
    if (!answered) return;
    const DailyGoalLiveDay now = live();
    // Asks for a fetch once the local count meets the cards goal and the stored record does not
    // yet show the day as reached.
    if (now.cards && now.cards->reached) _refreshSoon();
}

int DailyGoalService::_extraCards() const {
    const TestAnswerCounts c = _answers();
    // Cards to add to the record's own count. With a base of 10 recorded and 2 pending, and now 13
    // and 1, this is max(1, 3 + 2) = 5. A recorded count below its base adds 0, not a negative
    // number.
    return std::max(c.pending, std::max(c.recorded - _refreshBase.recorded, 0) + _refreshBase.pending);
}

int DailyGoalService::_extraCardsToday() const {
    const TestAnswerCounts c = _answers();
    // Without a base for today, recorded answers cannot be placed in a day, so only the pending
    // ones count.
    if (_answersDay != todayDate()) return c.pending;
    return std::max(c.pending, std::max(c.recorded - _dayBase.recorded, 0) + _dayBase.pending);
}

// ---- Reading ----------------------------------------------------------------

QString DailyGoalService::todayDate() const {
    return days::localDate(QDateTime::fromMSecsSinceEpoch(_clock.nowMs()));
}

// Empty when there is no record or its date is no calendar day. An older record is carried forward
// on each call, and _day itself stays as fetched.
std::optional<DailyGoalToday> DailyGoalService::today() const {
    if (!_day) return std::nullopt;
    const QString day = todayDate();
    if (_day->date == day) return _day;
    return _day->carriedTo(day);
}

// Tells only what the stored record says; live() also counts local progress.
bool DailyGoalService::reachedToday() const {
    return _day && _day->date == todayDate() && _day->reached;
}

DailyGoalStreak DailyGoalService::streak() const {
    const auto t = today();
    return t ? t->streak : DailyGoalStreak{};
}

DailyGoalLiveDay DailyGoalService::live(std::optional<qint64> nowMs) const {
    const DailyGoals g = goals();
    const QString day = todayDate();
    const bool isToday = _day && _day->date == day;
    DailyGoalLiveDay out;
    if (g.focus.on) {
        // Focus rows are in seconds: a target of 60 minutes is 3600, and 25 recorded minutes are
        // 1500.
        DailyGoalLive row{g.focus, 0, g.focus.target * 60, false};
        const int server = (isToday ? _day->focusMinutes : 0) * 60;
        const auto progress = _focus ? _focus->goalProgress(nowMs) : std::nullopt;
        // Progress for another date would credit that day's time to today, so only the record
        // counts then.
        if (!progress || progress->localDate != day) {
            row.value = server;
            row.reached = server >= row.target;
        } else {
            row.value = int(std::max<qint64>(server, progress->doneSeconds));
            // The shown value follows done seconds, but reaching the goal needs settled ones. With
            // a target of 3600, 3700 done and 3300 settled, the row shows 3700 and is not yet
            // reached.
            row.reached = std::max<qint64>(server, progress->settledSeconds) >= row.target;
        }
        out.focus = row;
    }
    if (g.cards.on) {
        // With today's record the extras are added to its count, 45 + 5 = 50; without it, the
        // locally known answers of today stand alone.
        DailyGoalLive row{g.cards, isToday ? _day->cardsDone + _extraCards() : _extraCardsToday(), g.cards.target,
                          false};
        row.reached = row.value >= row.target;
        out.cards = row;
    }
    // One reached goal is enough for the day, even if the other is still open.
    out.reached = (isToday && _day->reached) || (out.focus && out.focus->reached) || (out.cards && out.cards->reached);
    return out;
}

GoalMood DailyGoalService::mood() const {
    // Checked first, so reaching a goal today outweighs a broken streak. A day merely unfinished,
    // with no broken streak, is happy as well.
    if (live().reached) return GoalMood::happy;
    const DailyGoalStreak s = streak();
    if (s.broken) return s.hadGoal ? GoalMood::sadder : GoalMood::sad;
    return GoalMood::happy;
}

std::optional<FocusUserGoal> DailyGoalService::focusGoal() const {
    const DailyGoal focus = goals().focus;
    if (!focus.on) return std::nullopt;
    FocusUserGoal goal;
    // Widened before multiplying, so that a large target does not overflow int.
    goal.targetSeconds = qint64(focus.target) * 60;
    goal.timerUgid = focus.timer();
    goal.bonusStars = _source == DailyGoalSource::derived ? 0 : 15;
    // The date belongs to baseSeconds and may be older than today; the two have to be used
    // together.
    if (_day) goal.localDate = _day->date;
    goal.baseSeconds = _day ? qint64(_day->focusMinutes) * 60 : 0;
    // Rises with each fetched record, so the receiver can tell a new base from a repeated one.
    goal.revision = _refreshCount;
    goal.explicit_ = _source != DailyGoalSource::defaults;
    return goal;
}

// ---- Logout ----------------------------------------------------------------

void DailyGoalService::resetForLogout() {
    // Raised so that requests still under way drop their replies and do not fill the cleared state
    // again.
    ++_generation;
    _runner.unschedule();
    _goals.reset();
    _source = DailyGoalSource::defaults;
    _sourceKnown = false;
    _day.reset();
    // Lets the next load() read the preferences again.
    _loaded = false;
    _lastRefresh.reset();
    _refreshBase = _dayBase = Counts{};
    _answersDay.clear();
    _sheetDay.clear();
    // Sent last, when everything is cleared, so views and the bound focus provider pick up the
    // reset state.
    Q_EMIT changed();
}

}  // namespace quillory
