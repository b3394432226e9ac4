/*
 * Shows one timer's focus time as three rows of caption and figure, and keeps them counting
 * between loads. A load fetches the sums of the current week, and each redraw adds to them what
 * was queued since and the phase under way. Ticks, filed sessions and finished loads all end in
 * the same redraw, which does nothing until a load has set the week. Changes in the provider's
 * history or removal revisions start a new load, and a generation counter lets only the newest one
 * store its result.
 */
#include "features/focus/ui/focus_live_totals.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_week_card.h"
#include "l10n/texts/focus_texts.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Today, week, average: the captions, the value labels and the figures in _redraw share this order
// by index.
const char *const kRowIds[3] = {"focus-total-today", "focus-total-week", "focus-total-avg"};

}  // namespace

// Seconds are cut off, not rounded: 3725 gives "1:02" and 59 gives "0:00". Negative input counts
// as zero.
QString FocusLiveTotals::hm(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    return QString::number(seconds / 3600) + QLatin1Char(':') +
           QStringLiteral("%1").arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

FocusLiveTotals::FocusLiveTotals(FocusModule &context, FocusTimer timer, FocusPalette palette, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _focus(context.focusProvider()),
      _timer(std::move(timer)),
      _palette(std::move(palette)),
      _historyRevision(_focus.historyRevision()),
      _removalRevision(_focus.removalRevision()) {
    setObjectName(QStringLiteral("focusLiveTotals"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 3; ++i) {
        _captions[i] = new QLabel(this);
        _captions[i]->setTextFormat(Qt::PlainText);
        _values[i] = new QLabel(this);
        _values[i]->setObjectName(QLatin1String(kRowIds[i]));
        _values[i]->setTextFormat(Qt::PlainText);
        // Durations read left to right in every language.
        _values[i]->setLayoutDirection(Qt::LeftToRight);
        _values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(_captions[i], i, 0);
        grid->addWidget(_values[i], i, 1);
    }
    _restyle();
    hide();  // nothing until the first load has set the week
    // Created after the labels, since its callback writes to them.
    _live = new FocusLive(_focus, this, [this](qint64 now) { _redraw(now); });
    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    connect(&_focus, &FocusProvider::sessionFiled, this, [this](const FocusSession &s) { _onSession(s); });
    // Loads start from the event loop, after the constructor has returned: first without refresh,
    // then with it. The view is passed as a parameter because a coroutine keeps its parameters in
    // its own frame, while captures would die with the lambda. It may be gone after the first
    // load, hence the check before the second.
    QTimer::singleShot(0, this, [this] {
        auto run = [](QPointer<FocusLiveTotals> view) -> QCoro::Task<void> {
            co_await view->_load(false);
            if (view) co_await view->_load(true);
        };
        detach(run(QPointer<FocusLiveTotals>(this)), this, "Focus: live totals load");
    });
}

FocusLiveTotals::~FocusLiveTotals() {
    _context.core().clock().cancel(_reload);
}

void FocusLiveTotals::setPalette(const FocusPalette &palette) {
    _palette = palette;
    _restyle();
}

void FocusLiveTotals::_restyle() {
    const FocusTexts &l = focusTexts();
    const QString captions[3] = {l.todoToday(), l.plannerThisWeek(), l.reportsDailyAverage()};
    for (int i = 0; i < 3; ++i) {
        _captions[i]->setText(captions[i]);
        _captions[i]->setFont(quillory::font(12, QFont::Medium, _palette.font));
        _captions[i]->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.dim())));
        _values[i]->setFont(quillory::font(13, QFont::DemiBold, _palette.clockFont()));
        // Room for three-digit hours, so the column keeps its width as it counts.
        _values[i]->setMinimumWidth(QFontMetrics(_values[i]->font()).horizontalAdvance(QStringLiteral("000:00")));
        _values[i]->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(focusAlpha(_palette.text(), 0.9))));
    }
}

void FocusLiveTotals::setTimer(const FocusTimer &timer) {
    const bool other = timer.timerUgid != _timer.timerUgid;
    _timer = timer;
    // Clearing the week stops ticks from drawing the old timer's sums under the new one. The new
    // load raises the generation, so a load still under way for the old timer is dropped when it
    // returns. The same timer with a new state needs no load, as _totalsAt reads the phase from
    // _timer.
    if (other) {
        _context.core().clock().cancel(_reload);
        _reload = 0;
        _weekFrom.reset();
        _weekTo.reset();
        _today.reset();
        _shown = {};
        hide();
        detach(_load(false), this, "Focus: live totals load");
    }
    _live->setTimer(_timer);
}

void FocusLiveTotals::_onProvider() {
    // The signal also comes when neither revision has moved; the loaded sums then still stand.
    if (_focus.historyRevision() == _historyRevision && _focus.removalRevision() == _removalRevision) return;
    _historyRevision = _focus.historyRevision();
    _removalRevision = _focus.removalRevision();
    detach(_load(true), this, "Focus: live totals reload");
}

void FocusLiveTotals::_onSession(const FocusSession &session) {
    if (session.timerUgid != _timer.timerUgid) return;
    _redraw(focusViewNow(_focus));  // shown at once as a queued session
    // Each session restarts the wait, so several filed less than kReloadMs apart lead to one
    // reload after the last.
    _context.core().clock().cancel(_reload);
    QPointer<FocusLiveTotals> self(this);
    _reload = _context.core().clock().callLater(kReloadMs, [self] {
        if (!self) return;
        self->_reload = 0;
        detach(self->_load(true), self, "Focus: live totals reload");
    });
}

QCoro::Task<void> FocusLiveTotals::_load(bool refresh) {
    // Taken before the first suspension, so that a later call makes this one stale. The widget and
    // the provider can both go away while it waits.
    const int generation = ++_generation;
    QPointer<FocusLiveTotals> self(this);
    QPointer<FocusProvider> focus(&_focus);
    const int weekStart = co_await focusWeekStart(_context);
    if (!self || !focus) co_return;
    const QString today = localDateOfMs(focusViewNow(*focus));
    const QString from = days::startOfWeek(today, weekStart);
    // Both ends belong to the week, so six days on makes seven.
    const QString to = days::addDays(from, 6);
    FocusStatsQuery query;
    query.refresh = refresh;
    query.timerUgid = _timer.timerUgid;
    const FocusStats stats = co_await focus->loadStats(from, to, query);
    if (!self || generation != _generation) co_return;
    // Sessions queued at this point are taken as part of the loaded sums. _totalsAt skips their
    // ids, or they would count twice.
    _queuedIds.clear();
    for (const FocusSession &s : _queued(from, to)) _queuedIds.insert(s.sessionUgid);
    _weekFrom = from;
    _weekTo = to;
    _today = today;
    _weekSeconds = stats.focusSeconds;
    const std::optional<FocusStatsDay> row = stats.day(today);
    _todaySeconds = row ? row->focusSeconds : 0;
    // The loaded day is current again, so the next change of day may queue its own check.
    _dayCheckQueued = false;
    ++_loadsFinished;
    _finishedGeneration = generation;
    show();
    _redraw(focusViewNow(_focus));
}

QList<FocusSession> FocusLiveTotals::_queued(const QString &from, const QString &to) const {
    QList<FocusSession> out;
    for (const QList<FocusSession> &list : {_focus.pendingSessions(), _focus.unfiledSessions()})
        for (const FocusSession &s : list)
            if (s.phase == FocusPhase::focus && s.timerUgid == _timer.timerUgid && s.localDate >= from &&
                s.localDate <= to)
                out << s;
    return out;
}

FocusLiveTotals::Totals FocusLiveTotals::_totalsAt(qint64 nowMs) const {
    Totals t;
    if (!_weekFrom) return t;
    const QString today = localDateOfMs(nowMs);
    t.today = _todaySeconds;
    t.week = _weekSeconds;
    // Sessions queued since the last load: the statistics do not hold them.
    for (const FocusSession &s : _queued(*_weekFrom, *_weekTo)) {
        if (_queuedIds.contains(s.sessionUgid)) continue;
        t.week += s.elapsedSeconds;
        if (s.localDate == today) t.today += s.elapsedSeconds;
    }
    // The phase under way counts for the day it began.
    if (_timer.state != FocusState::idle && _timer.phase == FocusPhase::focus && _timer.phaseStartedAtMs) {
        // A phase begun before midnight with 1200 seconds elapsed after it adds 1200 to the week
        // and nothing to today.
        const qint64 seconds = FocusEngine::elapsedMs(_timer, nowMs) / 1000;
        const QString day = localDateOfMs(*_timer.phaseStartedAtMs);
        if (day >= *_weekFrom && day <= *_weekTo) {
            t.week += seconds;
            if (day == today) t.today += seconds;
        }
    }
    // Days from the start of the week up to and including today: on the third day 2 + 1 = 3, so
    // 9000 seconds average 3000. At least 1 keeps the division valid.
    const int days = std::max(1, days::diffDays(*_weekFrom, today) + 1);
    t.average = t.week / days;
    return t;
}

void FocusLiveTotals::_redraw(qint64 nowMs) {
    if (!_weekFrom) return;
    const QString today = localDateOfMs(nowMs);
    // The flag keeps further ticks from queueing more checks until the load has finished. The
    // check looks at the day again, since another load may have moved _today meanwhile.
    if (_today && today != *_today && !_dayCheckQueued) {
        // The day rolled over: load the new day's figures after this frame.
        _dayCheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (_today && localDateOfMs(focusViewNow(_focus)) != *_today)
                detach(_load(false), this, "Focus: live totals day change");
            else
                _dayCheckQueued = false;
        });
    }
    const Totals t = _totalsAt(nowMs);
    _shown = t;
    const qint64 values[3] = {t.today, t.week, t.average};
    QStringList spoken;
    for (int i = 0; i < 3; ++i) {
        _values[i]->setText(hm(values[i]));
        spoken << _captions[i]->text() + QLatin1Char(' ') + _values[i]->text();
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QString FocusLiveTotals::todayText() const {
    // After a change of timer the label still holds the old text, so the week decides whether
    // there is anything to report.
    return hasWeek() ? _values[0]->text() : QString();
}

QString FocusLiveTotals::weekText() const {
    return hasWeek() ? _values[1]->text() : QString();
}

QString FocusLiveTotals::averageText() const {
    return hasWeek() ? _values[2]->text() : QString();
}

}  // namespace quillory
