// The focus controller's daily goal and stars: the user's goal, progress,
// the goal-reached announcement and the stars total.
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <exception>

#include "features/common/user_stars.service.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_support.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;

// ---- Goals and stars ------------------------------------------------------

void FocusProvider::setUserGoal(std::optional<FocusUserGoal> next) {
    if (_disposed) return;
    if (next == _goal) return;
    const std::optional<FocusUserGoal> old = _goal;
    _goal = next;
    if (!next || !old || next->revision != old->revision) _sentGoalSessions.clear();
    _reached.reset();
    ++_goalRevision;
    if (_loaded) {
        _refreshSideEffects();
        Q_EMIT changed();
    }
}

void FocusProvider::_checkGoals() {
    const QString key = _goal ? _goal->timerUgid.value_or(QStringLiteral("*")) + QLatin1Char(':') +
                                    QString::number(_goal->targetSeconds)
                              : QString();
    if (key != _goalKey) {
        _goalKey = key;
        ++_goalRevision;
        _reached.reset();
    }
    _armGoalDay();
}

void FocusProvider::_armGoalDay() {
    if (_disposed || !_loaded || !_goal) {
        _clock.cancel(_goalDay);
        _goalDay = 0;
        return;
    }
    if (_goalDay != 0) return;
    const qint64 now = _systemNowMs();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
    const qint64 midnight = QDateTime(local.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    _goalDay = _clock.callLater(std::max<qint64>(0, midnight - now + 1000), [this] {
        _goalDay = 0;
        if (_disposed || !_loaded) return;
        ++_goalRevision;
        ++_goalRefreshEpoch;
        _refreshSideEffects();
        Q_EMIT changed();
    });
}

std::optional<FocusGoalProgress> FocusProvider::goalProgress(std::optional<qint64> now) const {
    return _goalProgressAt(now.value_or(_systemNowMs()));
}

std::optional<FocusGoalProgress> FocusProvider::_goalProgressAt(qint64 now) const {
    if (!_goal || !_loaded) return std::nullopt;
    const QString day = localDateOfMs(now);
    qint64 settled = _goal->localDate == day ? _goal->baseSeconds : 0;
    auto add = [&](const QList<FocusSession> &list) {
        for (const FocusSession &s : list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid))
                settled += s.elapsedSeconds;
    };
    add(_pending);
    add(_held);
    add(_sentGoalSessions);
    qint64 running = 0;
    for (const FocusTimer &t : _cache.timers) {
        if (!_goal->counts(t.timerUgid) || t.state == FocusState::idle || t.phase != FocusPhase::focus ||
            !t.phaseStartedAtMs || localDateOfMs(*t.phaseStartedAtMs) != day)
            continue;
        const qint64 until = t.state == FocusState::paused && t.phasePausedAtMs ? *t.phasePausedAtMs : now;
        running += std::max<qint64>(0, until - *t.phaseStartedAtMs - t.phasePausedTotalMs) / 1000;
    }
    return FocusGoalProgress{_goal->timerUgid, day, _goal->targetSeconds, settled + running, settled};
}

void FocusProvider::_checkGoalReached() {
    if (_disposed || !_loaded) return;
    const QString day = localDateOfMs(_systemNowMs());
    if (day != _goalDate) {
        _reached.reset();
        _goalDate = day;
    }
    const auto progress = _goalProgressAt(_systemNowMs());
    if (!progress) {
        _reached.reset();
        return;
    }
    const std::optional<bool> previous = _reached;
    _reached = progress->settledSeconds >= progress->goalSeconds;
    if (progress->goalSeconds <= 0 || !*_reached || previous != false) return;
    const FocusSession *latest = nullptr;
    for (const auto *list : {&_pending, &_held, &_sentGoalSessions})
        for (const FocusSession &s : *list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid) &&
                (!latest || s.endedAtMs > latest->endedAtMs))
                latest = &s;
    const QString timer = latest ? latest->timerUgid : _goal->timerUgid.value_or(QString());
    _announceGoal(day, progress->goalSeconds, std::nullopt, false, timer);
}

void FocusProvider::_announceGoal(const QString &localDate, qint64 goalSeconds, std::optional<int> bonusStars,
                                  bool fromServer, const QString &timerUgid) {
    if (_goalReachedByDate.value(localDate).contains(QStringLiteral("goal"))) return;
    const int bonus = bonusStars ? *bonusStars : (_goal ? _goal->bonusStars : 0);
    const QDate date = QDate::fromString(localDate, QStringLiteral("yyyy-MM-dd"));
    const QString cutOff = date.isValid() ? date.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) : localDate;
    FocusGoalMap record;
    for (auto it = _goalReachedByDate.constBegin(); it != _goalReachedByDate.constEnd(); ++it)
        if (it.key() >= cutOff && it.key() != localDate) record.insert(it.key(), it.value());
    QMap<QString, qint64> entry = _goalReachedByDate.value(localDate);
    entry.insert(QStringLiteral("goal"), bonus);
    record.insert(localDate, entry);
    _goalReachedByDate = record;
    _queueSave([this, record] { _repo.saveGoalReached(record); });
    ++_goalRevision;
    if (!fromServer && bonus > 0) UserStars::addPredicted(bonus);
    const FocusGoalReached event{localDate, goalSeconds, timerUgid, bonus};
    // Listeners hear of it after the announcing call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (_disposed) return;
            Q_EMIT goalReached(event);
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void FocusProvider::announceGoalFromServer(QString localDate, int bonusStars, qint64 goalSeconds) {
    if (_disposed || !_loaded) return;
    if (localDate == _goalDate || _goalDate.isEmpty()) {
        _goalDate = localDate;
        _reached = true;
    }
    if (_goal) goalSeconds = _goal->targetSeconds;
    _announceGoal(localDate, goalSeconds, bonusStars, true, QString());
}

void FocusProvider::_noteGoalSessions(const QList<FocusSession> &sessions) {
    if (!_goal) return;
    for (const FocusSession &s : sessions)
        if (s.completed && s.phase == FocusPhase::focus && _goal->counts(s.timerUgid)) {
            ++_goalRevision;
            return;
        }
}

QCoro::Task<void> FocusProvider::refreshStarsTotal() {
    const int generation = _generation;
    QPointer<FocusProvider> self = this;
    try {
        const qint64 total = co_await _api.userStars();
        if (!self || self->_disposed || generation != self->_generation) co_return;
        co_await UserStars::setServer(int(total));
    } catch (...) {
        log(QStringLiteral("[Focus] stars failed: ") + errorText(std::current_exception()));
    }
}

}  // namespace quillory
