/*
 * Fetches what a planner build needs and keeps the latest result of each kind: the period's frame,
 * outside events, focus statistics and short day texts. A build asks synchronously and gets what
 * is at hand, while missing data loads in the background. Each kind has a key made of the inputs
 * its result depends on, which stops repeated requests and lets a late answer for an old key be
 * recognised. New frames, changed events and loaded day texts call the rebuild callback, so the
 * next build finds them in place.
 */
#include <algorithm>

#include "features/focus/focus.provider.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

// The day comes through a function instead of a value, so keys made after midnight use the new
// day.
PlannerLoads::PlannerLoads(PlannerProvider &planner, FocusProvider *focus, Clock &clock, std::function<QString()> today,
                           std::function<void()> rebuild, QObject *parent)
    : QObject(parent),
      _planner(planner),
      _focus(focus),
      _clock(clock),
      _today(std::move(today)),
      _rebuild(std::move(rebuild)) {}

// ---- Frames ---------------------------------------------------------------

QString PlannerLoads::keyOf(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                            const QString &language) const {
    // Whatever changes a frame's content has to be part of this key, or a stale frame would be
    // taken for the current one. Today is included because the same period looks different on
    // another day.
    return plannerCacheKey({plannerViewName(view), anchor, _today(), settings.calendar,
                            settings.shownSecond().value_or(QString()), QString::number(settings.weekStart),
                            QString::number(settings.islamicShift), language});
}

std::optional<PlannerFrame> PlannerLoads::frameFor(PlannerView view, const QString &anchor,
                                                   const PlannerSettings &settings, const QString &language) {
    const QString key = keyOf(view, anchor, settings, language);
    if (_frame && key == _frameKey) return _frame;
    const QString today = _today();
    // A frame that can be put together from cached calendar data is used at once. Raising the
    // counter here makes any build still running discard its result, so it can't replace this
    // newer frame.
    if (auto hit = peekPlannerFrame(_planner.calendar(), anchor, language, settings, today, view)) {
        _frame = hit;
        _frameKey = key;
        _pendingKey.reset();
        ++_buildCounter;
        prefetch(key, view, anchor, settings, language);
        return _frame;
    }
    // Builds may ask again while the frame is on its way; the pending key keeps them from starting
    // the same work twice.
    if (_pendingKey != key) {
        _pendingKey = key;
        const int counter = ++_buildCounter;
        detach(buildFrame(key, counter, view, anchor, settings, language, today), this, "[Planner] frame");
    }
    // A step keeps the old period on screen until the new one is ready.
    if (_frame && _frame->view == view) return _frame;
    return std::nullopt;
}

QCoro::Task<void> PlannerLoads::buildFrame(QString key, int counter, PlannerView view, QString anchor,
                                           PlannerSettings settings, QString language, QString today) {
    QPointer<PlannerLoads> self(this);
    PlannerFrame built = co_await buildPlannerFrame(_planner.calendar(), anchor, language, settings, today, view);
    // Only the latest request may store its frame. After two quick steps the first build finds the
    // counter one higher and stops, even if it finishes last.
    if (!self || self->_buildCounter != counter) co_return;
    _frame = std::move(built);
    _frameKey = key;
    _pendingKey.reset();
    // The frame and its key are stored before the rebuild, so that the build it triggers finds
    // them. The neighbours come afterwards and don't delay the visible page.
    _rebuild();
    prefetch(key, view, anchor, settings, language);
}

void PlannerLoads::prefetch(const QString &key, PlannerView view, const QString &anchor,
                            const PlannerSettings &settings, const QString &language) {
    if (_prefetched.contains(key)) return;
    _prefetched.insert(key);
    // Emptying the set at the limit bounds its size; the cost is that some neighbours may be
    // requested again.
    if (_prefetched.size() > PlannerScreen::kMaxPrefetchKeys) _prefetched.clear();
    for (int direction : {-1, 1})
        detach(prefetchOne(direction, view, anchor, settings, language, _today()), this, "[Planner] prefetch");
}

QCoro::Task<void> PlannerLoads::prefetchOne(int direction, PlannerView view, QString anchor, PlannerSettings settings,
                                            QString language, QString today) {
    QPointer<PlannerLoads> self(this);
    PlannerCalendar &calendar = _planner.calendar();
    QPointer<PlannerCalendar> alive(&calendar);
    // The built frame is thrown away. The gain is the calendar data fetched for it, which lets a
    // later step be answered from the cache. The calendar is guarded as well, because the
    // reference is used again after the wait.
    const QString neighbour = co_await plannerStep(calendar, anchor, direction, settings, today, view);
    if (!self || !alive) co_return;
    co_await buildPlannerFrame(calendar, neighbour, language, settings, today, view);
}

// ---- Events, focus, short days ----------------------------------------------

void PlannerLoads::ensureEvents(const PlannerFrame &frame) {
    const int generation = _planner.eventsGeneration();
    const QString key = plannerCacheKey({frame.from, frame.to, QString::number(generation)});
    if (key == _eventsKey) return;
    _eventsKey = key;
    // A new generation makes the old events invalid, so they are dropped at once. Within one
    // generation, a step keeps them until those of the new range arrive.
    if (generation != _eventsGeneration) {
        _eventsGeneration = generation;
        _events = PlannerEvents{};
    }
    // Cached events fill the page immediately, and the load below still runs to bring them up to
    // date.
    if (const auto cached = _planner.peekEvents(frame.from, frame.to)) _events = *cached;
    detach(loadEvents(key, frame.from, frame.to), this, "[Planner] events");
}

QCoro::Task<void> PlannerLoads::loadEvents(QString key, QString from, QString to) {
    QPointer<PlannerLoads> self(this);
    const auto loaded = co_await _planner.loadEvents(from, to);
    if (!self || !loaded || _eventsKey != key) co_return;
    // An unchanged result skips the rebuild, which would only redraw the same page.
    if (_events == *loaded) co_return;
    _events = *loaded;
    _rebuild();
}

void PlannerLoads::ensureFocus(const PlannerFrame &frame) {
    // Month frames need no focus statistics, and without a focus provider there are none to load.
    // The revisions in the key cause a new load when the history changes or entries are removed.
    if (!_focus || frame.view == PlannerView::month) return;
    const QString key =
        plannerCacheKey({frame.week.first(), frame.week.last(), QString::number(_focus->historyRevision()),
                         QString::number(_focus->removalRevision())});
    if (key == _focusKey) return;
    _focusKey = key;
    detach(loadFocus(key, frame.week.first(), frame.week.last()), this, "[Planner] focus");
}

QCoro::Task<void> PlannerLoads::loadFocus(QString key, QString first, QString last) {
    QPointer<PlannerLoads> self(this);
    FocusProvider *focus = _focus;
    FocusStatsQuery quick;
    // The first query asks for no refresh, so figures are available early; the second one below
    // uses the default query.
    quick.refresh = false;
    FocusStats stats = co_await focus->loadStats(first, last, quick);
    if (!self) co_return;
    if (_focusKey == key) _stats = stats;
    const QString range = first + QLatin1Char('|') + last;
    const qint64 now = _clock.nowMs();
    const auto last_ = _focusRefreshedAt.constFind(range);
    // Limits the second query to one per range in 300,000 ms. With the last one at 0, a call at
    // 200,000 stops here and one at 300,000 goes through.
    if (last_ != _focusRefreshedAt.constEnd() && now - *last_ < PlannerScreen::kFocusRefreshMs) co_return;
    _focusRefreshedAt.insert(range, now);
    FocusStats fresh = co_await focus->loadStats(first, last);
    if (!self || _focusKey != key) co_return;
    _stats = fresh;
}

QList<FocusStatsLabel> PlannerLoads::focusByLabel(const PlannerFrame &frame) const {
    // Statistics of another week give an empty list, so old figures never appear under the wrong
    // dates.
    if (!_stats || _stats->from != frame.week.first() || _stats->to != frame.week.last()) return {};
    return _stats->byLabel;
}

void PlannerLoads::ensureShortDays(const QList<TodoItem> &late, const PlannerSettings &settings,
                                   const QString &language) {
    QStringList days;
    for (const TodoItem &t : late)
        if (t.dueDate && !days.contains(*t.dueDate)) days << *t.dueDate;
    std::sort(days.begin(), days.end());
    CalendarRequest request;
    request.calendar = settings.calendar;
    request.locale = language;
    request.shift = settings.islamicShift;
    request.shortOf = days;
    const QString key = request.key();
    if (key == _shortDaysKey) return;
    _shortDaysKey = key;
    if (const auto cached = _planner.calendar().peek(request)) {
        // No rebuild is needed on this path, since the texts are in place before the caller goes
        // on.
        _shortDays = cached->shortText;
        return;
    }
    detach(loadShortDays(key, request), this, "[Planner] short days");
}

QCoro::Task<void> PlannerLoads::loadShortDays(QString key, CalendarRequest request) {
    QPointer<PlannerLoads> self(this);
    const CalendarText text = co_await _planner.calendar().describe(request);
    if (!self || _shortDaysKey != key) co_return;
    _shortDays = text.shortText;
    _rebuild();
}

}  // namespace quillory
