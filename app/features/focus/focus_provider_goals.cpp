// The focus controller's daily goal and stars: the user's goal, progress,
// the goal-reached announcement and the stars total.
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <exception>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "features/rewards/user_stars.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;

// ---- Goals and stars ------------------------------------------------------

void FocusGoalWatch::setUserGoal(std::optional<FocusUserGoal> next) {
    if (_p.store.disposed) return;
    if (next == _goal) return;
    const std::optional<FocusUserGoal> old = _goal;
    _goal = next;
    // Sent sessions are added on top of the goal's baseSeconds. A new revision may already hold
    // them in its base, so keeping them could count the same time twice.
    if (!next || !old || next->revision != old->revision) _sent.clear();
    // With no earlier result, the next checkReached only records where things stand, so a goal
    // already met when it is set is not announced.
    _reached.reset();
    ++_p.store.revisions.goal;
    if (_p.store.loaded) {
        _p.store.refreshSideEffects();
        Q_EMIT _p.face.changed();
    }
}

void FocusGoalWatch::check() {
    // Identifies the goal by timer and target, such as "*:1500" for a goal of 1500 seconds with no
    // timer. The key is empty without a goal.
    const QString key = _goal ? _goal->timerUgid.value_or(QStringLiteral("*")) + QLatin1Char(':') +
                                    QString::number(_goal->targetSeconds)
                              : QString();
    if (key != _key) {
        _key = key;
        ++_p.store.revisions.goal;
        _reached.reset();
    }
    _armDay();
}

void FocusGoalWatch::_armDay() {
    if (_p.store.disposed || !_p.store.loaded || !_goal) {
        _p.clock.cancel(_day);
        _day = 0;
        return;
    }
    if (_day != 0) return;
    const qint64 now = _p.ticking.systemNowMs();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
    // Midnight is taken from the next calendar date, not by adding 24 hours, so it holds on days
    // when the clocks change. At 23:59:30 the delay is 30,000 + 1000 = 31,000 ms.
    const qint64 midnight = QDateTime(local.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    _day = _p.clock.callLater(std::max<qint64>(0, midnight - now + 1000), [this] {
        // Cleared so that a later check can arm the next midnight; _armDay leaves a nonzero id
        // alone.
        _day = 0;
        if (_p.store.disposed || !_p.store.loaded) return;
        ++_p.store.revisions.goal;
        ++_p.store.revisions.goalRefreshEpoch;
        _p.store.refreshSideEffects();
        Q_EMIT _p.face.changed();
    });
}

std::optional<FocusGoalProgress> FocusGoalWatch::progressAt(qint64 now) const {
    if (!_goal || !_p.store.loaded) return std::nullopt;
    const QString day = localDateOfMs(now);
    // The base belongs to one date, so on another day counting starts from zero.
    qint64 settled = _goal->localDate == day ? _goal->baseSeconds : 0;
    auto add = [&](const QList<FocusSession> &list) {
        for (const FocusSession &s : list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid))
                settled += s.elapsedSeconds;
    };
    // The three lists are summed without looking for duplicates, so a session must be in only one
    // of them at a time.
    add(_p.store.pending);
    add(_p.store.held);
    add(_sent);
    qint64 running = 0;
    for (const FocusTimer &t : _p.store.cache.timers) {
        // A phase counts for the day it started on: one begun before midnight adds nothing to the
        // new day while it runs.
        if (!_goal->counts(t.timerUgid) || t.state == FocusState::idle || t.phase != FocusPhase::focus ||
            !t.phaseStartedAtMs || localDateOfMs(*t.phaseStartedAtMs) != day)
            continue;
        const qint64 until = t.state == FocusState::paused && t.phasePausedAtMs ? *t.phasePausedAtMs : now;
        // Started at 0 with 40,000 ms of pauses, a timer at 100,000 ms adds 60 seconds. A clock
        // set back gives zero, not a negative amount.
        running += std::max<qint64>(0, until - *t.phaseStartedAtMs - t.phasePausedTotalMs) / 1000;
    }
    return FocusGoalProgress{_goal->timerUgid, day, _goal->targetSeconds, settled + running, settled};
}

void FocusGoalWatch::checkReached() {
    if (_p.store.disposed || !_p.store.loaded) return;
    const QString day = localDateOfMs(_p.ticking.systemNowMs());
    // On a new day the first check sets the starting point and announces nothing.
    if (day != _date) {
        _reached.reset();
        _date = day;
    }
    const auto progress = progressAt(_p.ticking.systemNowMs());
    if (!progress) {
        _reached.reset();
        return;
    }
    const std::optional<bool> previous = _reached;
    // Only settled time counts here: with a goal of 1500 seconds, 1200 settled and 300 running
    // fill the progress but do not reach the goal until the phase is completed.
    _reached = progress->settledSeconds >= progress->goalSeconds;
    // Only a step from false to true is announced. An unset previous value, as after loading or a
    // goal change, stays silent.
    if (progress->goalSeconds <= 0 || !*_reached || previous != false) return;
    // The event names the timer whose counted session ended last today, else the goal's own timer,
    // else an empty string.
    const FocusSession *latest = nullptr;
    for (const auto *list : {&_p.store.pending, &_p.store.held, &_sent})
        for (const FocusSession &s : *list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid) &&
                (!latest || s.endedAtMs > latest->endedAtMs))
                latest = &s;
    const QString timer = latest ? latest->timerUgid : _goal->timerUgid.value_or(QString());
    _announce(day, progress->goalSeconds, std::nullopt, false, timer);
}

void FocusGoalWatch::_announce(const QString &localDate, qint64 goalSeconds, std::optional<int> bonusStars,
                               bool fromServer, const QString &timerUgid) {
    // One announcement per date, whether the local check or the server comes first.
    if (_reachedByDate.value(localDate).contains(QStringLiteral("goal"))) return;
    const int bonus = bonusStars ? *bonusStars : (_goal ? _goal->bonusStars : 0);
    const QDate date = QDate::fromString(localDate, QStringLiteral("yyyy-MM-dd"));
    // Keeps the given day and the day before: for the 10th, the 9th stays and the 8th is dropped.
    // Dates written as yyyy-MM-dd sort as text in calendar order, so the keys can be compared
    // directly.
    const QString cutOff = date.isValid() ? date.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) : localDate;
    FocusGoalMap record;
    for (auto it = _reachedByDate.constBegin(); it != _reachedByDate.constEnd(); ++it)
        if (it.key() >= cutOff && it.key() != localDate) record.insert(it.key(), it.value());
    QMap<QString, qint64> entry = _reachedByDate.value(localDate);
    entry.insert(QStringLiteral("goal"), bonus);
    record.insert(localDate, entry);
    _reachedByDate = record;
    FocusRepository &repo = _p.repo;
    // The save runs from a queue, so it captures its own copy of the record and does not see later
    // changes.
    _p.store.queueSave([&repo, record] { repo.saveGoalReached(record); });
    ++_p.store.revisions.goal;
    // Stars are predicted only for a goal found locally; an announcement from the server adds none
    // here.
    if (!fromServer && bonus > 0) UserStars::addPredicted(bonus);
    const FocusGoalReached event{localDate, goalSeconds, timerUgid, bonus};
    // Listeners hear of it after the announcing call has returned.
    QMetaObject::invokeMethod(
        &_p.face,
        [this, event] {
            // The store may have been disposed between queuing and delivery.
            if (_p.store.disposed) return;
            Q_EMIT _p.face.goalReached(event);
            Q_EMIT _p.face.changed();
        },
        Qt::QueuedConnection);
}

void FocusGoalWatch::announceFromServer(QString localDate, int bonusStars, qint64 goalSeconds) {
    if (_p.store.disposed || !_p.store.loaded) return;
    // Marks the day as reached so that checkReached sees no step from false to true. An empty
    // _date means that no local check has run yet.
    if (localDate == _date || _date.isEmpty()) {
        _date = localDate;
        _reached = true;
    }
    if (_goal) goalSeconds = _goal->targetSeconds;
    _announce(localDate, goalSeconds, bonusStars, true, QString());
}

void FocusGoalWatch::noteSessions(const QList<FocusSession> &sessions) {
    if (!_goal) return;
    for (const FocusSession &s : sessions)
        if (s.completed && s.phase == FocusPhase::focus && _goal->counts(s.timerUgid)) {
            ++_p.store.revisions.goal;
            return;
        }
}

QCoro::Task<void> FocusGoalWatch::refreshStarsTotal() {
    // A changed generation after the await means that the answer belongs to an earlier state of
    // the store, and it is dropped.
    const int generation = _p.store.generation;
    QPointer<FocusProvider> self = &_p.face;
    try {
        const qint64 total = co_await _p.api.userStars();
        if (!self || _p.store.disposed || generation != _p.store.generation) co_return;
        co_await UserStars::setServer(int(total));
    } catch (...) {
        log(QStringLiteral("[Focus] stars failed: ") + errorText(std::current_exception()));
    }
}

void FocusGoalWatch::noteSent(const QList<FocusSession> &sessions) {
    // Keeps completed focus time in the progress after it has left the lists to be sent, until a
    // new goal revision clears it.
    for (const FocusSession &s : sessions)
        if (s.completed && s.phase == FocusPhase::focus) _sent << s;
}

void FocusGoalWatch::timeRemoved() {
    _sent.clear();
    ++_p.store.revisions.goal;
    ++_p.store.revisions.goalRefreshEpoch;
}

void FocusGoalWatch::cancelDay() {
    _p.clock.cancel(_day);
    _day = 0;
}

// The goal and the armed midnight delay are left as they are; setUserGoal and cancelDay deal with
// those.
void FocusGoalWatch::reset() {
    _reachedByDate.clear();
    _sent.clear();
    _key.clear();
    _date.clear();
    _reached.reset();
    ++_p.store.revisions.goal;
    ++_p.store.revisions.goalRefreshEpoch;
}

}  // namespace quillory
