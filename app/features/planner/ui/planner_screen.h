#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_stats.h"
#include "features/planner/planner_model.h"
#include "features/planner/planner_settings.h"
#include "features/planner/ui/planner_views_day.h"
#include "utils/clock_fwd.h"

class QKeyEvent;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace quillory {

class PlannerModule;
class DailyGoalService;
class FocusProvider;
class FocusWeekCard;
class PlannerEdgeScroller;
class PlannerProvider;
class TodoProvider;
class TodoScreen;
class TodoUndoBar;
struct FocusGoalReached;

// The planner tab: the todos and outside events by day, week or month in the
// user's calendar, or the todo lists, or the focus reports, under a header
// that steps through time and switches views.
class PlannerScreen : public QWidget {
public:
    static constexpr int kDayCheckMs = 60'000;
    static constexpr qint64 kFocusRefreshMs = 300'000;
    static constexpr int kMaxPrefetchKeys = 200;
    static constexpr int kUndoMs = 5000;
    static constexpr int kGoalBarMs = 4000;
    static constexpr qreal kSwipeVelocity = 350;
    static constexpr qreal kAutoScrollVelocity = 50;

    explicit PlannerScreen(PlannerModule &app, QWidget *parent = nullptr);
    ~PlannerScreen() override;

    // What the last build chose.
    PlannerView view() const { return _view; }
    std::optional<PlannerLayout> layout() const { return _layout; }
    const std::optional<PlannerCtx> &ctx() const { return _ctx; }
    const std::optional<PlannerFrame> &frame() const { return _frame; }
    std::optional<QString> anchor() const { return _anchor; }
    const QString &today() const { return _today; }
    std::optional<QString> monthDay() const { return _monthDay; }
    bool reportsShown() const { return _reportsShown; }
    bool sidePanelShown() const { return _sidePanelShown; }
    bool sidePanelOpen() const { return _sidePanelOpen; }
    std::optional<QString> panelList() const { return _panelList; }
    bool compactHeader() const { return _compactHeader; }
    bool bannersScroll() const { return _bannersScroll; }
    int prefetchedCount() const { return int(_prefetched.size()); }
    int buildCounter() const { return _buildCounter; }
    QString undoMessage() const;
    void undoNow();
    // Runs a pending build at once.
    void buildNow();

    void _setView(PlannerView view, std::optional<QString> day = std::nullopt, bool haptic = true);
    QCoro::Task<void> _step(int n);
    void _toToday();
    bool _onKey(QKeyEvent *event);
    void _onSwipe(qreal velocityX);
    void _dragMoved(const QPoint &globalPos);
    void _dragStopped();
    void _toggle(const TodoItem &todo);
    void _skip(const TodoItem &todo);
    void _add(const QString &day, const QString &title, const std::optional<QString> &labelUgid);
    void _move(const TodoItem &todo, const QString &day);
    void _moveMany(const QList<TodoItem> &todos, const QString &day);
    QCoro::Task<void> _open(TodoItem todo);
    void _showUndo(const QString &text, std::function<void()> undo);
    void _setSidePanel(bool open);
    void _setPanelList(std::optional<QString> list);
    void _showReports(bool shown);
    QCoro::Task<void> _openReview();
    QCoro::Task<void> _openPlan();
    void _openSettings();
    QCoro::Task<void> _hideDecision();
    // The one way to add a task on a day: the N key and the views' add-on-day.
    void _openAdd(const QString &day);
    // The frame of a view from the cache, else a build is started.
    std::optional<PlannerFrame> _frameFor(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                                          const QString &language);
    std::optional<QString> decisionAskKey() const { return _decisionAskKey; }
    // The day the add sheet was last opened for.
    std::optional<QString> addingOn() const { return _addingOn; }

    // The drag auto-scroll's rectangle, when a drag is on.
    std::optional<QRect> dragRect() const { return _dragRect; }
    QScrollArea *body() const { return _body; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _scheduleBuild();
    void _build();
    void _clearPage();
    void _checkDay();
    void _armDayCheck();
    void _becameVisible();
    void _loadLabelSuggestions();
    void _onGoalReached(const FocusGoalReached &event);
    QString _keyOf(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                   const QString &language) const;
    QCoro::Task<void> _buildFrame(QString key, int counter, PlannerView view, QString anchor, PlannerSettings settings,
                                  QString language, QString today);
    void _prefetch(const QString &key, PlannerView view, const QString &anchor, const PlannerSettings &settings,
                   const QString &language);
    QCoro::Task<void> _prefetchOne(int direction, PlannerView view, QString anchor, PlannerSettings settings,
                                   QString language, QString today);
    void _ensureEvents(const PlannerFrame &frame);
    QCoro::Task<void> _loadEvents(QString key, QString from, QString to);
    void _ensureFocus(const PlannerFrame &frame);
    QCoro::Task<void> _loadFocus(QString key, QString first, QString last);
    void _ensureShortDays(const QList<TodoItem> &late, const PlannerSettings &settings, const QString &language);
    QCoro::Task<void> _loadShortDays(QString key, CalendarRequest request);
    void _askDecision(const QString &weekStart);
    QCoro::Task<void> _moved(QList<TodoItem> earlier, QString day);
    void _hideBar();
    void _placeBar();
    QCoro::Task<void> _loadPanel();
    QSet<QString> _goalDays() const;
    QString _language() const;

    QWidget *_buildHeader(const QString &title, bool offerSidePanel, bool hasReports);
    QWidget *_buildBanners(const std::optional<QString> &decision, bool planTime);
    QWidget *_buildPlainView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                             const QMap<QString, QList<CalendarEvent>> &events);
    // Quick add and the date picker for the views.
    PlannerQuickAddMaker _quickAddMaker();
    PlannerPickDay _pickDay();
    QWidget *_buildDayView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                           const QMap<QString, QList<CalendarEvent>> &events);
    QWidget *_buildWeekView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                            const QMap<QString, QList<CalendarEvent>> &events);
    QWidget *_buildMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                             const QMap<QString, QList<CalendarEvent>> &events);
    QList<FocusStatsLabel> _focusByLabel(const PlannerCtx &ctx) const;
    QWidget *_buildSidePanel(const PlannerCtx &ctx, const PlannerRangeSummary &summary);

    PlannerModule &_app;
    Clock &_clock;
    TodoProvider &_todos;
    PlannerProvider &_planner;
    FocusProvider *_focus = nullptr;
    DailyGoalService *_goals = nullptr;
    PlannerPanelStore _panelStore;
    TodoPalette _palette;

    QString _today;
    std::optional<QString> _anchor;
    std::optional<QString> _monthDay;
    PlannerView _view = PlannerView::week;
    std::optional<PlannerSettings> _settings;
    QString _languageOfBuild = QStringLiteral("en");
    std::optional<PlannerLayout> _layout;
    bool _listsWanted = false;
    bool _reportsShown = false;
    bool _sidePanelOpen = true;
    std::optional<QString> _panelList;
    bool _sidePanelShown = false;
    bool _compactHeader = false;
    bool _bannersScroll = false;

    std::optional<PlannerFrame> _frame;
    QString _frameKey;
    std::optional<QString> _pendingKey;
    int _buildCounter = 0;
    QSet<QString> _prefetched;

    PlannerEvents _events;
    QString _eventsKey;
    int _eventsGeneration = 0;

    std::optional<FocusStats> _stats;
    QString _focusKey;
    QHash<QString, qint64> _focusRefreshedAt;

    QHash<QString, QString> _shortDays;
    QString _shortDaysKey;

    std::optional<QString> _decisionAskKey;
    std::optional<QString> _addingOn;
    bool _visible = true;
    bool _shownOnce = false;
    std::optional<PlannerCtx> _ctx;

    ClockTimerId _dayTimer = 0;
    bool _buildPending = false;
    bool _disposed = false;

    QVBoxLayout *_root = nullptr;
    QWidget *_page = nullptr;  // what the last build composed
    QScrollArea *_body = nullptr;
    QPointer<TodoScreen> _lists;
    // Kept across builds: a new card per build would load and refresh the
    // week's statistics again each time.
    QPointer<FocusWeekCard> _weekCard;
    QPointer<QWidget> _reports;

    PlannerEdgeScroller *_scroller = nullptr;
    std::optional<QRect> _dragRect;

    QPointer<TodoUndoBar> _bar;
    std::function<void()> _undo;
    ClockTimerId _barTimer = 0;
};

}  // namespace quillory
