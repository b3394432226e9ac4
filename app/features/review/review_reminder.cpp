/*
 * Plans one alert for the end of the current week and opens that week's review when the alert is
 * tapped. Focus changes reach _onFocus, which starts a short delay through poke; check then runs
 * _check, which reads the week's focus and the stored reviewed weeks and hands the focus
 * controller a list of one alert or none. The alert's id carries the week, and ReviewTapOpener
 * reads it back from there. Most steps are coroutines whose owner may be destroyed while they
 * wait, so guarded pointers are tested after each wait before a member is touched.
 */
#include "features/review/review_reminder.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "services/preferences.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace review_reminder {

void log(const QString &line) {
    qDebug().noquote() << line;
}

}  // namespace review_reminder

QSet<QString> ReviewStateStore::reviewedWeeks() const {
    QSet<QString> weeks;
    try {
        const QJsonDocument doc =
            QJsonDocument::fromJson(_preferences.getString(QString::fromLatin1(kKey), QStringLiteral("{}")).toUtf8());
        if (!doc.isObject()) return weeks;
        const QJsonValue reviewed = doc.object().value(QStringLiteral("reviewed"));
        if (!reviewed.isArray()) return weeks;
        // Entries that are not valid days are skipped singly; the others still count.
        for (const QJsonValue &entry : reviewed.toArray())
            if (entry.isString() && days::isValidPlannerDay(entry.toString())) weeks.insert(entry.toString());
    } catch (...) {
        weeks.clear();
    }
    return weeks;
}

void ReviewStateStore::markReviewed(const QString &weekStart) {
    QSet<QString> weeks = reviewedWeeks();
    weeks.insert(weekStart);
    QStringList sorted(weeks.begin(), weeks.end());
    std::sort(sorted.begin(), sorted.end());
    // The oldest weeks sort first, so the cut takes them from the front: 13 weeks lose one. A week
    // older than 12 stored ones is therefore not kept.
    if (sorted.size() > kKept) sorted = sorted.mid(sorted.size() - kKept);
    QJsonObject state;
    state.insert(QStringLiteral("reviewed"), QJsonArray::fromStringList(sorted));
    if (!_preferences.setString(QString::fromLatin1(kKey),
                                QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact))))
        review_reminder::log(QStringLiteral("[Review] state not saved: the preferences were not written"));
}

QDateTime reviewReminderTime(const QString &weekStart) {
    // Six days after the first is the seventh. Only the date is taken from the UTC value; the hour
    // is then set in local time.
    const QDate day = days::isoToUtc(days::addDays(weekStart, 6)).date();
    return QDateTime(day, QTime(18, 0), Qt::LocalTime);
}

std::optional<FocusAlertSpec> planReviewReminder(const QString &body, qint64 focusSeconds, qint64 nowMs, bool reviewed,
                                                 const QString &title, const QString &weekStart) {
    // Exactly 18,000 seconds plans nothing, 18,001 does.
    if (reviewed || focusSeconds <= ReviewReminder::kFocusNeeded) return std::nullopt;
    const qint64 fireAtMs = reviewReminderTime(weekStart).toMSecsSinceEpoch();
    if (nowMs >= fireAtMs) return std::nullopt;
    FocusAlertSpec spec;
    // The fire time is part of the id, so the same week gets another id when its local 18:00
    // moves, as after a change of time zone.
    spec.id = QStringLiteral("review-") + weekStart + QLatin1Char('_') + QString::number(fireAtMs);
    spec.fireAtMs = fireAtMs;
    spec.title = title;
    spec.body = body;
    spec.kind = FocusAlertKind::goal;
    spec.endsFocus = false;
    return spec;
}

std::optional<QString> reviewWeekOfAlert(const std::optional<QString> &id) {
    if (!id || !id->startsWith(QStringLiteral("review-"))) return std::nullopt;
    // Skips the seven characters of "review-" and stops at the first underscore, so "review-W_99"
    // gives W, which must still be a valid day.
    const QString week = id->mid(7).section(QLatin1Char('_'), 0, 0);
    if (!days::isValidPlannerDay(week)) return std::nullopt;
    return week;
}

// The callbacks hold a guarded pointer and may outlive the controller. Once it is gone, initialize
// and seconds throw, which _check catches and logs, while the others do nothing or return
// placeholders.
ReviewReminder::Focus ReviewReminder::focusOf(FocusProvider &focus) {
    QPointer<FocusProvider> p(&focus);
    Focus f;
    f.initialize = [p]() -> QCoro::Task<void> {
        if (!p) throw std::runtime_error("the focus controller is gone");
        return p->initialize();
    };
    f.seconds = [p](QString from, QString to, bool refresh) -> QCoro::Task<qint64> {
        if (!p) throw std::runtime_error("the focus controller is gone");
        FocusStatsQuery query;
        query.refresh = refresh;
        const FocusStats stats = co_await p->loadStats(from, to, query);
        co_return stats.focusSeconds;
    };
    f.counters = [p]() -> std::array<int, 3> {
        // The same values _seen starts with, so a missing controller does not look like a change
        // at first.
        if (!p) return {-1, -1, -1};
        return {p->historyRevision(), p->removalRevision(), int(p->pendingSessions().size())};
    };
    f.setAlerts = [p](QList<FocusAlertSpec> alerts) {
        if (p) p->setExtraAlerts(std::move(alerts));
    };
    f.listen = [p](QObject *to, std::function<void()> fn) {
        return p ? QObject::connect(p.data(), &FocusProvider::changed, to, std::move(fn)) : QMetaObject::Connection();
    };
    return f;
}

ReviewReminder::ReviewReminder(Focus focus, Preferences &preferences, Clock &clock, TextsSource texts,
                               WeekStartSource weekStart, QObject *parent)
    : QObject(parent),
      _focus(std::move(focus)),
      _clock(clock),
      _texts(std::move(texts)),
      _weekStart(std::move(weekStart)),
      _store(preferences) {}

ReviewReminder::~ReviewReminder() {
    dispose();
}

void ReviewReminder::start() {
    if (_disposed) return;
    // Listening begins before the first check, so a change during that check still leads to
    // another.
    if (_focus.listen) _listener = _focus.listen(this, [this] { _onFocus(); });
    detach(check(), this, "[Review] reminder check");
}

void ReviewReminder::poke() {
    if (_disposed) return;
    // Each poke restarts the delay, so a burst of changes ends in one check 3 s after the last.
    if (_debounce) _clock.cancel(*_debounce);
    QPointer<ReviewReminder> self(this);
    _debounce = _clock.callLater(kPokeDelayMs, [self] {
        if (!self) return;
        // The timer has fired, so its id is dropped before a later poke or dispose could cancel
        // it.
        self->_debounce.reset();
        detach(self->check(), self, "[Review] reminder check");
    });
}

void ReviewReminder::_onFocus() {
    const std::array<int, 3> now = _focus.counters();
    // The controller's signal also comes for changes that leave these counters alone; those start
    // no check.
    if (now == _seen) return;
    _seen = now;
    poke();
}

QCoro::Task<void> ReviewReminder::markReviewed(QString weekStart) {
    // Stored before the check, which then finds the week reviewed and replaces its alert with an
    // empty list.
    _store.markReviewed(weekStart);
    co_await check();
}

void ReviewReminder::dispose() {
    if (_disposed) return;
    // Set first, so waiting checks stop at their next test. The destructor calls this too, and a
    // second call does nothing.
    _disposed = true;
    if (_debounce) _clock.cancel(*_debounce);
    _debounce.reset();
    disconnect(_listener);
}

QCoro::Task<void> ReviewReminder::check() {
    if (_disposed) co_return;
    // Checks never overlap. Calls during a run only set the flag, so three of them lead to one
    // further run, and they return without waiting for it.
    if (_busy) {
        _again = true;
        co_return;
    }
    QPointer<ReviewReminder> self(this);
    while (true) {
        _busy = true;
        co_await _check();
        // _check catches its own errors, so _busy is cleared after a failed run too. The object
        // may be gone by now, hence the test before any member is used.
        if (!self) co_return;
        _busy = false;
        const bool again = _again && !_disposed;
        _again = false;
        ++_checksDone;
        Q_EMIT checked();
        // A slot of checked() may have destroyed the reminder, so it is tested again.
        if (!self || !again) co_return;
    }
}

QCoro::Task<void> ReviewReminder::_check() {
    QPointer<ReviewReminder> self(this);
    // Copies: a disposed reminder may be destroyed while a step waits.
    const Focus focus = _focus;
    const WeekStartSource weekStartOf = _weekStart;
    QString failure;
    try {
        co_await focus.initialize();
        if (!self || _disposed) co_return;
        const std::optional<Texts> texts = _texts ? _texts() : std::nullopt;
        // Leaving here, as on any early return, keeps the alerts handed over earlier.
        if (!texts) co_return;
        const qint64 nowMs = _clock.nowMs();
        const QString today = days::localDate(QDateTime::fromMSecsSinceEpoch(nowMs));
        const int weekday = co_await weekStartOf();
        if (!self || _disposed) co_return;
        const QString weekStart = days::startOfWeek(today, weekday);
        const bool refresh = nowMs - _lastRefreshMs > kRefreshEveryMs;
        // Noted before the request, so a refresh that fails is not asked for again within ten
        // minutes either.
        if (refresh) _lastRefreshMs = nowMs;
        const qint64 seconds = co_await focus.seconds(weekStart, days::addDays(weekStart, 6), refresh);
        if (!self || _disposed) co_return;
        // Read after the waits, so a week marked reviewed in the meantime counts.
        const bool reviewed = _store.reviewedWeeks().contains(weekStart);
        const QString body = texts->body ? texts->body(seconds) : QString();
        const std::optional<FocusAlertSpec> alert =
            planReviewReminder(body, seconds, nowMs, reviewed, texts->title, weekStart);
        QList<FocusAlertSpec> alerts;
        if (alert) alerts.append(*alert);
        // Replaces the whole list: an empty one withdraws the alert of an earlier check.
        focus.setAlerts(alerts);
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    review_reminder::log(QStringLiteral("[Review] reminder check failed: ") + failure);
}

QCoro::Task<void> ReviewTapOpener::take(TakeTap takeTap, CanOpen canOpen, Open open) {
    // The wait may outlast the opener, so the flag is held by its shared pointer and not through
    // `this`.
    const std::shared_ptr<bool> showing = _showing;
    const std::optional<QString> tapped = co_await takeTap();
    const std::optional<QString> week = reviewWeekOfAlert(tapped);
    // Tested after the wait, as the owner may have changed by then. Nothing is awaited between
    // this test and setting the flag, so two takes cannot both pass. A tap refused here is not
    // kept for later.
    if (!week || *showing || !canOpen || !canOpen()) co_return;
    *showing = true;
    try {
        co_await open(*week);
    } catch (...) {
        review_reminder::log(QStringLiteral("[Review] review not opened: ") + errorText(std::current_exception()));
    }
    *showing = false;
}

}  // namespace quillory
