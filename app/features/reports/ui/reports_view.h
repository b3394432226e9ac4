#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "features/focus/focus_session.model.h"
#include "features/focus/focus_stats.h"
#include "features/reports/reports_range.h"
#include "features/reports/reports_rows.h"
#include "features/review/review.api.h"
#include "features/todo/ui/todo_palette.h"
#include "utils/clock.h"

class QScrollArea;
class QVBoxLayout;

namespace quillory {

class AnimationController;
class FocusModule;
class FocusProvider;
class TodoModule;
class TodoTicks;
class TodoUndoBar;

// What the reports stand on, handed in by whoever shows them.
struct ReportsDeps {
    FocusModule *focus = nullptr;
    TodoModule *todo = nullptr;  // none: tasks are shown from the statistics only
    ReportsCalendar *calendar = nullptr;
    ReviewApi::Request request;  // silent: the view shows its own toasts
    // Opens the weekly review of a week; completes when it closes.
    std::function<QCoro::Task<void>(QWidget *, QString)> openReview;
    // Shows the earlier weeks over the view, the current week's first day
    // given; completes with the week picked there, or none.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString)> openHistory;
};

// One week of the review history, as the reports' history chart shows it.
struct ReportsHistoryWeek {
    QString weekStart;
    qint64 focusSeconds = 0;
    bool operator==(const ReportsHistoryWeek &) const = default;
};

// How the view lays itself out at a width.
struct ReportsShape {
    bool wide = false;           // the card pairs side by side
    bool headerStacked = false;  // the title above the period segments
    bool sparseYear = false;     // the year's odd months unlabelled
    static ReportsShape at(int width);
};
// Whether the totals fit in one row at their own width.
bool reportsTotalsInOneRow(int width);
// From the fifth day of the week on.
bool reportsPlanNextWeekTime(const QString &today, int weekStart);

// The focus reports: a week, month or year of focus against the span
// before, by label, timer and task, with the sessions and the review.
class ReportsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSessions = 500;
    static constexpr qint64 kReloadAfterSessionMs = 2000;
    static constexpr int kPeriodMotionMs = 160;
    // The sessions shown after one more page, and the rows asked for to show
    // `limit` (one more, to learn whether more exist).
    static int nextLimit(int limit) { return std::min(limit + 10, kMaxSessions); }
    static int askFor(int limit) { return std::min(limit + 1, kMaxSessions); }

    ReportsView(ReportsDeps deps, std::function<void()> onBack, int bottomPadding, QWidget *parent = nullptr);
    ~ReportsView() override;

    // State, as the cards read it.
    ReportsPeriod period() const { return _period; }
    // The period highlighted before the last change, and the highlight's
    // move from it (0 … 1), which outlives a rebuild of the cards.
    ReportsPeriod periodBefore() const { return _periodBefore; }
    AnimationController &periodMotion() const { return *_periodMotion; }
    const QString &anchor() const { return _anchor; }
    const std::optional<ReportsRange> &range() const { return _range; }
    const std::optional<FocusStats> &stats() const { return _stats; }
    qint64 prevSeconds() const { return _prevSeconds; }
    const QList<FocusSession> &sessions() const { return _sessions; }
    bool hasMore() const { return _hasMore; }
    int sessionLimit() const { return _sessionLimit; }
    bool sessionsOpen() const { return _sessionsOpen; }
    bool loadingMore() const { return _loadingMore; }
    bool busy() const { return _busy; }
    bool allTasks() const { return _allTasks; }
    int loadGeneration() const { return _loadGen; }
    // Full loads and pages applied so far.
    int loadsApplied() const { return _loadsApplied; }
    const std::optional<QString> &labelFilter() const { return _labelFilter; }
    bool unlabelled() const { return _unlabelled; }
    const std::optional<QString> &timerFilter() const { return _timerFilter; }
    const std::optional<QList<ReportsHistoryWeek>> &history() const { return _history; }
    QString today() const;
    bool atToday() const;
    // The review opens from the fifth day of the planner's week on.
    bool reviewUnlocked() const;
    ReportsLookup lookup() const;

    // Operations of the controls.
    QCoro::Task<void> setPeriod(ReportsPeriod period);
    QCoro::Task<void> step(int direction);
    QCoro::Task<void> toToday();
    // "" all labels, "label:none" no label, else a label id.
    QCoro::Task<void> chooseLabel(QString value);
    // "" all timers, else a timer id.
    QCoro::Task<void> chooseTimer(QString value);
    QCoro::Task<void> seeAllSessions();
    QCoro::Task<void> loadMoreSessions();
    void maybeLoadMore();
    void setAllTasks();
    QCoro::Task<void> deleteSession(FocusSession session);
    QCoro::Task<void> clearScope(QString name, std::optional<QString> labelUgid, std::optional<QString> timerUgid,
                                 bool unlabelled);
    QCoro::Task<void> clearHistory();
    QCoro::Task<void> openReview(std::optional<QString> weekStart = std::nullopt);
    // The earlier weeks; a week picked there opens its review.
    QCoro::Task<void> openHistory();
    QCoro::Task<void> openTask(QString todoUgid);
    // The task editor's outcome on offer to undo ("" for none), and taking it.
    QString undoMessage() const;
    void undoNow();
    QCoro::Task<void> load(bool refresh);
    QCoro::Task<void> loadHistory();

    // The label and timer chips' options, as (value, text).
    QList<std::pair<QString, QString>> labelOptions() const;
    QList<std::pair<QString, QString>> timerOptions() const;
    // Each bar's value in chart order (the first bucket rightmost when right to left).
    QList<qint64> chartValues() const;

Q_SIGNALS:
    // A full load or a sessions page was applied.
    void loaded();
    void historyLoaded();
    // The cards were built again.
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _firstLoads();
    void _closeSessions();
    QCoro::Task<void> _reload();
    QCoro::Task<void> _loadSessions();
    QCoro::Task<QString> _calendarWeekStart();
    void _onFocus();
    void _onSessionFiled();
    void _rebuild();
    bool _matches(const FocusSession &session) const;
    void _applySessions(const QList<FocusSession> &all, bool fromServer);
    void _syncUndoBar();
    void _placeUndo();
    std::optional<QString> _labelArg() const { return _unlabelled ? std::nullopt : _labelFilter; }

    ReportsDeps _deps;
    FocusProvider *_focus = nullptr;
    Clock &_clock;
    ReviewApi _api;
    std::function<void()> _onBack;
    int _bottomPadding = 0;
    TodoPalette _palette;

    ReportsPeriod _period = ReportsPeriod::week;
    ReportsPeriod _periodBefore = ReportsPeriod::week;
    AnimationController *_periodMotion = nullptr;
    QString _anchor;
    std::optional<QString> _labelFilter;
    bool _unlabelled = false;
    std::optional<QString> _timerFilter;
    std::optional<ReportsRange> _range;
    std::optional<FocusStats> _stats;
    qint64 _prevSeconds = 0;
    QList<FocusSession> _sessions;
    bool _hasMore = false, _allTasks = false, _sessionsOpen = false, _loadingMore = false, _busy = false;
    int _sessionLimit = 3;
    int _weekStart = 1;
    std::optional<QList<ReportsHistoryWeek>> _history;
    int _loadGen = 0;
    int _loadsApplied = 0;
    int _seenHistoryRev = 0, _seenDataRev = 0, _seenCatalogueRev = 0;
    std::optional<Clock::TimerId> _reloadTimer;
    bool _started = false;
    int _shapeKey = -1;

    QScrollArea *_scroll = nullptr;
    QPointer<QWidget> _content;
    std::unique_ptr<TodoTicks> _undoOffer;
    QPointer<TodoUndoBar> _undoBar;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The reports as a page of their own, over the gradient of the theme.
class ReportsScreen : public QWidget {
public:
    explicit ReportsScreen(ReportsDeps deps, QWidget *parent = nullptr);
    ReportsView *view() const { return _view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoPalette _palette;
    ReportsView *_view = nullptr;
};

// Lets the focus screens open the reports with these pieces, unless a
// factory is already registered.
void registerReportsScreen(ReportsDeps deps);

}  // namespace quillory
