/*
 * Produces the focus statistics for a range of days by combining server figures with sessions the
 * server hasn't counted yet. A load takes the figures from the memory cache or the stored copy,
 * replaces them with a fresh server answer when asked to and able to, and then adds the local
 * sessions to a copy. The cache itself holds figures without those local sessions, which is why
 * delivered ones are folded into it once they leave the queue. Generation and revision counters
 * are compared across each wait, so an answer from before a reset or a history clear isn't used.
 */
#include "features/focus/focus_stats.h"

#include <QCoro/QCoroFuture>
#include <QDate>
#include <algorithm>
#include <exception>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/focus/focus.sync.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "utils/async.h"

namespace quillory {

using namespace focus_json;

namespace {

// A missing key and a value that can't be read as a whole number both count as 0, so one bad
// figure doesn't spoil the rest.
qint64 lenient(const Json &object, const char *key) {
    const Json *v = member(object, key);
    return v ? lenientInteger(*v).value_or(0) : 0;
}

QString text(const Json &object, const char *key) {
    const Json *v = member(object, key);
    return v && !v->is_null() ? textOf(*v) : QString();
}

// Turns empty text into no value, the form unlabelled sessions carry, so that withPending can
// match the two.
std::optional<QString> nonEmpty(const Json &object, const char *key) {
    const auto v = optTextOf(object, key);
    return v && !v->isEmpty() ? v : std::nullopt;
}

// An absent or null list is an empty one, but any other type that isn't an array throws and fails
// the whole parse. The function returns a reference, so the empty array is static to outlive the
// call; otherwise the result points into the object passed in.
const Json &rows(const Json &object, const char *key) {
    static const Json empty = Json::array();
    const Json *v = member(object, key);
    if (!v || v->is_null()) return empty;
    if (!v->is_array()) throw FocusFormatError();
    return *v;
}

Json opt(const std::optional<QString> &v) {
    return optionalText(v);
}

// One object a row, in the list's order.
template <typename Row, typename Fields>
Json rowsJson(const QList<Row> &list, Fields fields) {
    Json out = Json::array();
    for (const Row &r : list) out.push_back(fields(r));
    return out;
}

template <typename Row>
void sortBySeconds(QList<Row> &list) {
    // A stable sort keeps rows with equal seconds in their previous order, so they don't swap
    // places from one load to the next.
    std::stable_sort(list.begin(), list.end(),
                     [](const Row &a, const Row &b) { return a.focusSeconds > b.focusSeconds; });
}

}  // namespace

// Tolerates bad rows but not bad lists: a row that isn't an object is skipped, while a list of the
// wrong type throws out of this function. Totals that are missing or not an object read as zeros.
FocusStats FocusStats::fromJson(const Json &value) {
    FocusStats s;
    const Json *totalsMember = member(value, "totals");
    const Json totals = totalsMember && totalsMember->is_object() ? *totalsMember : Json::object();
    s.focusSeconds = lenient(totals, "focus_seconds");
    s.focusSessions = lenient(totals, "focus_sessions");
    s.completedPomodoros = lenient(totals, "completed_pomodoros");
    s.from = text(value, "from");
    s.to = text(value, "to");
    const Json &days = rows(value, "days");
    const Json &timers = rows(value, "by_timer");
    const Json &labels = rows(value, "by_label");
    const Json &todos = rows(value, "by_todo");
    for (const Json &d : days) {
        if (!d.is_object()) continue;
        s.days << FocusStatsDay{text(d, "date"), lenient(d, "focus_seconds"), lenient(d, "sessions"),
                                lenient(d, "completed")};
    }
    for (const Json &t : timers) {
        if (!t.is_object()) continue;
        const Json *removed = member(t, "is_removed");
        // Only a real boolean true marks the timer as removed, unlike is_completed below, which
        // also accepts 1 and "true".
        s.byTimer << FocusStatsTimer{text(t, "timer_ugid"),
                                     optTextOf(t, "name"),
                                     optTextOf(t, "emoji"),
                                     optTextOf(t, "color"),
                                     lenient(t, "focus_seconds"),
                                     lenient(t, "sessions"),
                                     removed && removed->is_boolean() && removed->get<bool>()};
    }
    for (const Json &l : labels) {
        if (!l.is_object()) continue;
        // A row with an empty or missing label id is the one for unlabelled time.
        s.byLabel << FocusStatsLabel{nonEmpty(l, "label_ugid"), optTextOf(l, "name"),        optTextOf(l, "color"),
                                     optTextOf(l, "emoji"),     lenient(l, "focus_seconds"), lenient(l, "sessions")};
    }
    for (const Json &t : todos) {
        if (!t.is_object()) continue;
        const QString id = text(t, "todo_ugid");
        if (id.isEmpty()) continue;
        const Json *done = member(t, "is_completed");
        const bool completed =
            done && ((done->is_boolean() && done->get<bool>()) || (done->is_number() && done->get<double>() == 1) ||
                     (done->is_string() && done->get<std::string>() == "true"));
        s.byTodo << FocusStatsTodo{id,        optTextOf(t, "title"),       nonEmpty(t, "label_ugid"),
                                   completed, lenient(t, "focus_seconds"), lenient(t, "sessions")};
    }
    return s;
}

// Writes the same keys fromJson reads, so a stored copy can be read back. A field added to one has
// to be added to the other.
Json FocusStats::toJson() const {
    Json out = Json::object();
    out["from"] = utf8(from);
    out["to"] = utf8(to);
    out["totals"] = Json::object();
    out["totals"]["focus_seconds"] = focusSeconds;
    out["totals"]["focus_sessions"] = focusSessions;
    out["totals"]["completed_pomodoros"] = completedPomodoros;
    out["days"] = rowsJson(days, [](const FocusStatsDay &r) {
        // A braced list in which each element is a pair starting with text becomes a JSON object,
        // not an array.
        return Json{{"date", utf8(r.date)},
                    {"focus_seconds", r.focusSeconds},
                    {"sessions", r.sessions},
                    {"completed", r.completed}};
    });
    out["by_timer"] = rowsJson(byTimer, [](const FocusStatsTimer &r) {
        return Json{{"timer_ugid", utf8(r.timerUgid)}, {"name", opt(r.name)},
                    {"emoji", opt(r.emoji)},           {"color", opt(r.color)},
                    {"focus_seconds", r.focusSeconds}, {"sessions", r.sessions},
                    {"is_removed", r.isRemoved}};
    });
    out["by_label"] = rowsJson(byLabel, [](const FocusStatsLabel &r) {
        return Json{{"label_ugid", opt(r.labelUgid)},  {"name", opt(r.name)},
                    {"color", opt(r.color)},           {"emoji", opt(r.emoji)},
                    {"focus_seconds", r.focusSeconds}, {"sessions", r.sessions}};
    });
    out["by_todo"] = rowsJson(byTodo, [](const FocusStatsTodo &r) {
        return Json{{"todo_ugid", utf8(r.todoUgid)},   {"title", opt(r.title)},
                    {"label_ugid", opt(r.labelUgid)},  {"is_completed", r.isCompleted},
                    {"focus_seconds", r.focusSeconds}, {"sessions", r.sessions}};
    });
    return out;
}

// Gives nullopt for a day that has no row, which differs from a row of zeros.
std::optional<FocusStatsDay> FocusStats::day(const QString &localDate) const {
    for (const FocusStatsDay &d : days)
        if (d.date == localDate) return d;
    return std::nullopt;
}

// Returns a copy with the given sessions added to the totals and to each breakdown. Nothing here
// recognises a session that is already counted, so callers must pass only those the figures lack.
FocusStats FocusStats::withPending(const QList<FocusSession> &sessions, const QHash<QString, FocusLabel> &labels,
                                   const std::function<std::optional<FocusTask>(const QString &)> &task,
                                   const QHash<QString, FocusTimer> &timers) const {
    // Holds pointers into the caller's list, which stays unchanged during the call, so no session
    // is copied.
    QList<const FocusSession *> kept;
    // Dates are YYYY-MM-DD text, for which alphabetical order is date order, and both ends of the
    // range are included. Breaks don't count as focus time.
    for (const FocusSession &s : sessions)
        if (s.phase == FocusPhase::focus && s.localDate >= from && s.localDate <= to) kept << &s;
    if (kept.isEmpty()) return *this;
    FocusStats out = *this;
    for (const FocusSession *s : kept) {
        const qint64 seconds = s->elapsedSeconds;
        // A stopped stopwatch is marked completed too, so the kind has to be checked or it would
        // count as a finished pomodoro.
        const qint64 completed = s->kind == FocusKind::pomodoro && s->completed ? 1 : 0;
        // Only an existing day row is raised; no row is added for a day the list lacks.
        for (FocusStatsDay &d : out.days)
            if (d.date == s->localDate) {
                d.focusSeconds += seconds;
                d.sessions += 1;
                d.completed += completed;
                break;
            }
        auto timer = std::find_if(out.byTimer.begin(), out.byTimer.end(),
                                  [&](const FocusStatsTimer &r) { return r.timerUgid == s->timerUgid; });
        if (timer != out.byTimer.end()) {
            timer->focusSeconds += seconds;
            timer->sessions += 1;
        } else {
            // A timer's first session in the range needs a new row. Name, emoji and color come
            // from the known timers and stay empty if the timer isn't among them.
            const auto known = timers.constFind(s->timerUgid);
            FocusStatsTimer row{s->timerUgid, std::nullopt, std::nullopt, std::nullopt, seconds, 1, false};
            if (known != timers.constEnd()) {
                row.name = known->name;
                row.emoji = known->emoji;
                row.color = known->color;
            }
            out.byTimer << row;
        }
        // Two empty optionals compare equal, so all unlabelled sessions gather in one row.
        auto label = std::find_if(out.byLabel.begin(), out.byLabel.end(),
                                  [&](const FocusStatsLabel &r) { return r.labelUgid == s->labelUgid; });
        if (label != out.byLabel.end()) {
            label->focusSeconds += seconds;
            label->sessions += 1;
        } else {
            FocusStatsLabel row{s->labelUgid, std::nullopt, std::nullopt, std::nullopt, seconds, 1};
            if (s->labelUgid) {
                const auto known = labels.constFind(*s->labelUgid);
                if (known != labels.constEnd()) {
                    row.name = known->name;
                    row.color = known->color;
                    row.emoji = known->emoji;
                }
            }
            out.byLabel << row;
        }
        if (s->todoUgid) {
            auto todo = std::find_if(out.byTodo.begin(), out.byTodo.end(),
                                     [&](const FocusStatsTodo &r) { return r.todoUgid == *s->todoUgid; });
            if (todo != out.byTodo.end()) {
                todo->focusSeconds += seconds;
                todo->sessions += 1;
            } else {
                const auto known = task ? task(*s->todoUgid) : std::nullopt;
                out.byTodo << FocusStatsTodo{*s->todoUgid,
                                             known ? std::optional<QString>(known->title) : std::nullopt,
                                             known ? known->labelUgid : std::nullopt,
                                             known && known->completed,
                                             seconds,
                                             1};
            }
        }
        // A finished pomodoro of 1500 seconds adds 1500, 1 and 1 to these three; a stopwatch run
        // of 600 seconds adds 600, 1 and 0.
        out.focusSeconds += seconds;
        out.focusSessions += 1;
        out.completedPomodoros += completed;
    }
    // Sorted once after all additions, since both raised and appended rows can change the order.
    // Days stay in the order they had.
    sortBySeconds(out.byTimer);
    sortBySeconds(out.byLabel);
    sortBySeconds(out.byTodo);
    return out;
}

// Gives each day of the range a row of zeros, so sessions added later find their day. Monday to
// Wednesday yields three rows.
FocusStats emptyFocusStats(const QString &from, const QString &to) {
    FocusStats s;
    s.from = from;
    s.to = to;
    const auto first = days::parseLocalDate(from);
    const auto last = days::parseLocalDate(to);
    // Dates that don't parse or run backwards give no rows, but the result still carries the range
    // as asked.
    if (!first || !last || last->date() < first->date()) return s;
    QDate day = first->date();
    // The count limit keeps a very long range from building an endless list. Noon is used because
    // a clock change can skip the hours around midnight, while the date at noon is unambiguous.
    for (int i = 0; i < kMaxFocusStatsDays && day <= last->date(); ++i, day = day.addDays(1))
        s.days << FocusStatsDay{days::localDate(QDateTime(day, QTime(12, 0))), 0, 0, 0};
    return s;
}

// ---- The controller's side ------------------------------------------------

QCoro::Task<FocusStats> FocusStatsPart::load(QString fromDate, QString toDate, FocusStatsQuery query) {
    // The word "none" asks for unlabelled time, whereas an empty optional means no label filter at
    // all. The unlabelled flag wins if a label is given as well. The same word is tested again in
    // _load and foldDelivered.
    const std::optional<QString> label =
        query.unlabelled ? std::optional<QString>(QStringLiteral("none")) : query.labelUgid;
    return _load(fromDate, label, query.refresh, query.timerUgid, toDate);
}

QCoro::Task<FocusStats> FocusStatsPart::_load(QString fromDate, std::optional<QString> label, bool refresh,
                                              std::optional<QString> timer, QString toDate) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self) co_return emptyFocusStats(fromDate, toDate);
    // Both counters are noted before the waits below. If the generation differs afterwards, what
    // was read belongs to an earlier state of the store and is thrown away.
    const int generation = _p.store.generation;
    int history = _p.store.revisions.history;
    const bool filtered = label || timer;
    // An unfiltered key has two parts and a filtered one always four, even when a part is empty:
    // unlabelled time over all timers gives "from|to|none|". The foldDelivered method relies on
    // these counts when it splits the key.
    const QString key = filtered ? fromDate + QLatin1Char('|') + toDate + QLatin1Char('|') + label.value_or(QString()) +
                                       QLatin1Char('|') + timer.value_or(QString())
                                 : fromDate + QLatin1Char('|') + toDate;
    std::optional<FocusStats> stats;
    if (const auto it = _cache.constFind(key); it != _cache.constEnd()) stats = *it;
    // Only unfiltered ranges are kept in the repository, so a filtered one has just the memory
    // cache to start from. Waiting for queued saves first makes sure that the newest copy is the
    // one read.
    if (!stats && !filtered) {
        co_await _p.store.flushSaves();
        if (!self) co_return emptyFocusStats(fromDate, toDate);
        try {
            // A stored copy that can't be read is treated as if there were none, and the load goes
            // on.
            if (const auto stored = _p.repo.loadStats(fromDate, toDate)) stats = FocusStats::fromJson(*stored);
        } catch (...) {
        }
    }
    // Without a refresh, a signed-in user or a connection, the load goes on with whatever the
    // cache or the stored copy gave.
    if (refresh && focus_support::signedIn() && _p.isOnline() && generation == _p.store.generation) {
        try {
            // Queued sessions reach the server first.
            co_await _p.sync.trigger();
            if (!self) co_return emptyFocusStats(fromDate, toDate);
            // Noted after the sync and just before the request, so that a history clear or a
            // removal during the request shows up as a difference and the answer is dropped.
            const int historyBefore = _p.store.revisions.history, removalBefore = _p.store.revisions.removal;
            const Json answer = co_await _p.api.stats(fromDate, toDate, label, timer);
            if (!self) co_return emptyFocusStats(fromDate, toDate);
            FocusStats fresh = FocusStats::fromJson(answer);
            if (generation == _p.store.generation) {
                // From here on, the history check further down measures from the moment the
                // request was sent, not from the start of the load.
                history = historyBefore;
                if (historyBefore == _p.store.revisions.history && removalBefore == _p.store.revisions.removal) {
                    stats = fresh;
                    if (!filtered) {
                        // The save may run later than this block, so the body and both dates are
                        // captured by value.
                        const Json body = fresh.toJson();
                        FocusRepository &repo = _p.repo;
                        _p.store.queueGuardedSave(
                            [&repo, fromDate, toDate, body] { repo.saveStats(fromDate, toDate, body); });
                        co_await _p.store.flushSaves();
                        if (!self) co_return emptyFocusStats(fromDate, toDate);
                    }
                }
            }
        } catch (...) {
            // A failed sync or request is only logged. The figures found earlier remain in use.
            focus_support::log(QStringLiteral("[Focus] stats failed: ") + errorText(std::current_exception()));
        }
    }
    // The controller may have gone while the request was out.
    if (!self) co_return emptyFocusStats(fromDate, toDate);
    if (generation != _p.store.generation || _p.store.disposed) co_return emptyFocusStats(fromDate, toDate);
    // A history clear meanwhile: what was read before it counts no more.
    if (history != _p.store.revisions.history) stats.reset();
    // What goes into the cache excludes the local sessions added below; with them included, each
    // further load would count them again. The empty fallback isn't cached, so it doesn't hide a
    // stored copy from the next load.
    if (stats)
        _cache.insert(key, *stats);
    else
        stats = emptyFocusStats(fromDate, toDate);

    QList<FocusSession> local;
    // Pending sessions are still waiting to go out and held ones still lack a label. Neither is in
    // the server's figures, but the user has already spent the time.
    for (const auto *list : {&_p.store.pending, &_p.store.held})
        for (const FocusSession &s : *list) {
            if (timer && s.timerUgid != *timer) continue;
            // Mirrors the label filter sent to the server: "none" keeps only sessions without a
            // label, any other value only those with exactly that label.
            if (label && (*label == QLatin1String("none") ? s.labelUgid.has_value() : s.labelUgid != label)) continue;
            local << s;
        }
    QHash<QString, FocusLabel> labels;
    for (const FocusLabel &l : _p.labels.cache().labels) labels.insert(l.labelUgid, l);
    QHash<QString, FocusTimer> timers;
    for (const FocusTimer &t : _p.store.cache.timers) timers.insert(t.timerUgid, t);
    // The lookup captures this object, which is fine because withPending uses it only during the
    // call and doesn't keep it.
    const FocusStats out = stats->withPending(
        local, labels, [this](const QString &id) { return _p.tasks.task(id); }, timers);
    co_return out;
}

// Sessions the server took leave the queue; the statistics read before they
// went out lack them, so they are added there, or a cached week would lose
// them until its next read from the server.
void FocusStatsPart::foldDelivered(const FocusSyncRequest &batch, const FocusSyncResponse &reply) {
    // The pending list must already be without the delivered sessions when this runs; a session
    // that is still in it is not treated as taken.
    QSet<QString> still;
    for (const FocusSession &s : _p.store.pending) still.insert(s.sessionUgid);
    QList<FocusSession> taken;
    // Of a batch with A, B and C, where B is still pending and the reply skipped C, only A is
    // folded in.
    for (const FocusSession &s : batch.sessions)
        if (!still.contains(s.sessionUgid) && !reply.skipped.contains(s.sessionUgid)) taken << s;
    if (taken.isEmpty() || _cache.isEmpty()) return;
    QHash<QString, FocusLabel> labels;
    for (const FocusLabel &l : _p.labels.cache().labels) labels.insert(l.labelUgid, l);
    QHash<QString, FocusTimer> timers;
    for (const FocusTimer &t : _p.store.cache.timers) timers.insert(t.timerUgid, t);
    const auto task = [this](const QString &id) { return _p.tasks.task(id); };
    for (auto it = _cache.begin(); it != _cache.end(); ++it) {
        // The key is "from|to", or "from|to|label|timer" for a filtered read.
        const QStringList parts = it.key().split(QLatin1Char('|'));
        // Each cached range gets only the sessions its own filter lets through. The date range
        // isn't checked here, as withPending leaves out days beyond it.
        QList<FocusSession> matching;
        for (const FocusSession &s : taken) {
            if (parts.size() == 4) {
                const QString &label = parts[2], &timer = parts[3];
                // An empty part means that this filter wasn't set, so it excludes nothing.
                if (!timer.isEmpty() && s.timerUgid != timer) continue;
                if (label == QLatin1String("none") ? s.labelUgid.has_value() : !label.isEmpty() && s.labelUgid != label)
                    continue;
            }
            matching << s;
        }
        if (matching.isEmpty()) continue;
        it.value() = it.value().withPending(matching, labels, task, timers);
        // Only unfiltered figures are written back, matching what _load reads from the repository.
        // Without this the stored copy would lack the delivered sessions after a restart.
        if (parts.size() == 2) {
            const QString from = parts[0], to = parts[1];
            const Json body = it.value().toJson();
            FocusRepository &repo = _p.repo;
            // Text and body are captured by value, since the loop moves on and the cache entry may
            // change before the save runs.
            _p.store.queueGuardedSave([&repo, from, to, body] { repo.saveStats(from, to, body); });
        }
    }
}

}  // namespace quillory
