#pragma once

// The sections of the planner tab. Each owns one part of the screen's state
// and work; the screen composes them behind its own face. Only the screen's
// sources and its tests include this.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

#include "features/focus/focus_stats.h"
#include "features/planner/planner_calendar_client.h"
#include "features/planner/planner_model.h"
#include "features/planner/planner_settings.h"
#include "features/planner/ui/planner_views_day.h"
#include "utils/clock_fwd.h"

class QKeyEvent;
class QScrollArea;
class QWidget;

namespace quillory {

class FocusProvider;
class PlannerEdgeScroller;
class PlannerProvider;
class PlannerScreen;
class TodoUndoBar;

// One cache key from its parts.
inline QString plannerCacheKey(std::initializer_list<QString> parts) {
    return QStringList(parts).join(QLatin1Char('|'));
}

// What a build reads besides the todos: the period's frame, the outside
// events, the week's focus statistics and the short names of late days.
// Each is loaded once per key and kept until the key changes; a finished load
// asks for a build.
class PlannerLoads : public QObject {
public:
    PlannerLoads(PlannerProvider &planner, FocusProvider *focus, Clock &clock, std::function<QString()> today,
                 std::function<void()> rebuild, QObject *parent);

    // The frame of a view from the cache, else a build is started.
    std::optional<PlannerFrame> frameFor(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                                         const QString &language);
    void ensureEvents(const PlannerFrame &frame);
    void ensureFocus(const PlannerFrame &frame);
    void ensureShortDays(const QList<TodoItem> &late, const PlannerSettings &settings, const QString &language);

    const std::optional<PlannerFrame> &frame() const { return _frame; }
    int buildCounter() const { return _buildCounter; }
    int prefetchedCount() const { return int(_prefetched.size()); }
    const PlannerEvents &events() const { return _events; }
    const std::optional<FocusStats> &stats() const { return _stats; }
    const QHash<QString, QString> &shortDays() const { return _shortDays; }
    // The week's focus by label, when the statistics are of that week.
    QList<FocusStatsLabel> focusByLabel(const PlannerFrame &frame) const;

private:
    QString keyOf(PlannerView view, const QString &anchor, const PlannerSettings &settings,
                  const QString &language) const;
    QCoro::Task<void> buildFrame(QString key, int counter, PlannerView view, QString anchor, PlannerSettings settings,
                                 QString language, QString today);
    void prefetch(const QString &key, PlannerView view, const QString &anchor, const PlannerSettings &settings,
                  const QString &language);
    QCoro::Task<void> prefetchOne(int direction, PlannerView view, QString anchor, PlannerSettings settings,
                                  QString language, QString today);
    QCoro::Task<void> loadEvents(QString key, QString from, QString to);
    QCoro::Task<void> loadFocus(QString key, QString first, QString last);
    QCoro::Task<void> loadShortDays(QString key, CalendarRequest request);

    PlannerProvider &_planner;
    FocusProvider *_focus;
    Clock &_clock;
    std::function<QString()> _today;
    std::function<void()> _rebuild;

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
};

// The one bar at the bottom of the tab: an undo offer, or the note that the
// day's focus goal was reached. A new bar replaces the old one, whose undo
// lapses.
class PlannerBars {
public:
    PlannerBars(QWidget *host, Clock &clock);
    ~PlannerBars();

    void showUndo(const TodoPalette &palette, const QString &text, std::function<void()> undo);
    void showGoalReached(const TodoPalette &palette);
    // Takes the offered undo, if any, and hides the bar.
    void undoNow();
    QString undoMessage() const;
    void hide();
    void place();
    void raise();

private:
    void show(TodoUndoBar *bar, int ms);

    QWidget *_host;
    Clock &_clock;
    QPointer<TodoUndoBar> _bar;
    std::function<void()> _undo;
    ClockTimerId _timer = 0;
};

// A todo dragged near the top or bottom edge of the body scrolls it.
class PlannerDrag {
public:
    explicit PlannerDrag(QWidget *host) : _host(host) {}
    ~PlannerDrag();

    void moved(QScrollArea *body, const QPoint &globalPos);
    void stopped();
    // The auto-scroll's rectangle, when a drag is on.
    std::optional<QRect> rect() const { return _rect; }

private:
    QWidget *_host;
    PlannerEdgeScroller *_scroller = nullptr;
    std::optional<QRect> _rect;
};

// Where the tab looks: the view, the day it is anchored on and the day picked
// in a month, changed by the header, the keys and swipes.
class PlannerNavigation {
public:
    explicit PlannerNavigation(PlannerScreen &screen) : _screen(screen) {}

    void setView(PlannerView view, std::optional<QString> day = std::nullopt, bool haptic = true);
    QCoro::Task<void> step(int n);
    void toToday();
    bool onKey(QKeyEvent *event);
    void onSwipe(qreal velocityX);
    void pickMonthDay(const QString &day);
    // A request for the lists, taken at the next build.
    void wantLists() { _listsWanted = true; }
    bool listsWanted() const { return _listsWanted; }

    std::optional<QString> anchor() const { return _anchor; }
    std::optional<QString> monthDay() const { return _monthDay; }

private:
    PlannerScreen &_screen;
    std::optional<QString> _anchor;
    std::optional<QString> _monthDay;
    bool _listsWanted = false;
};

// What the views do to todos, each offering its undo.
class PlannerTodoActions {
public:
    explicit PlannerTodoActions(PlannerScreen &screen) : _screen(screen) {}

    void toggle(const TodoItem &todo);
    void skip(const TodoItem &todo);
    void add(const QString &day, const QString &title, const std::optional<QString> &labelUgid);
    void move(const TodoItem &todo, const QString &day);
    void moveMany(const QList<TodoItem> &todos, const QString &day);
    QCoro::Task<void> open(TodoItem todo);

private:
    QCoro::Task<void> moved(QList<TodoItem> earlier, QString day);

    PlannerScreen &_screen;
};

// The side panel, the reports and the sheets the tab opens: add, settings,
// the week's review and plan, and the decision banner's question.
class PlannerSheets {
public:
    explicit PlannerSheets(PlannerScreen &screen);

    QCoro::Task<void> loadPanel();
    void setSidePanel(bool open);
    void setPanelList(std::optional<QString> list);
    void showReports(bool shown);
    QCoro::Task<void> openReview();
    QCoro::Task<void> openPlan();
    void openSettings();
    QCoro::Task<void> hideDecision();
    // The one way to add a task on a day: the N key and the views' add-on-day.
    void openAdd(const QString &day);
    // Asks for the week's decision once per week, day and revision.
    void askDecision(const QString &weekStart);
    // The next build asks again.
    void forgetDecision() { _decisionAskKey.reset(); }

    bool sidePanelOpen() const { return _sidePanelOpen; }
    std::optional<QString> panelList() const { return _panelList; }
    bool reportsShown() const { return _reportsShown; }
    std::optional<QString> decisionAskKey() const { return _decisionAskKey; }
    std::optional<QString> addingOn() const { return _addingOn; }

private:
    PlannerScreen &_screen;
    PlannerPanelStore _panelStore;
    bool _sidePanelOpen = true;
    std::optional<QString> _panelList;
    bool _reportsShown = false;
    std::optional<QString> _decisionAskKey;
    std::optional<QString> _addingOn;
};

// The widgets of one calendar page: header, banners, the view of the period
// and the side panel. Holds nothing across builds.
class PlannerPageParts {
public:
    explicit PlannerPageParts(PlannerScreen &screen) : _screen(screen) {}

    QWidget *header(QWidget *parent, const QString &title, bool offerSidePanel, bool hasReports);
    QWidget *banners(const std::optional<QString> &decision, bool planTime);
    QWidget *view(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                  const QMap<QString, QList<CalendarEvent>> &events);
    QWidget *sidePanel(QWidget *parent, const PlannerCtx &ctx, const PlannerRangeSummary &summary);

private:
    QWidget *dayView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                     const QMap<QString, QList<CalendarEvent>> &events);
    QWidget *weekView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                      const QMap<QString, QList<CalendarEvent>> &events);
    QWidget *monthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                       const QMap<QString, QList<CalendarEvent>> &events);
    // Quick add and the date picker for the views.
    PlannerQuickAddMaker quickAddMaker();
    PlannerPickDay pickDay();

    PlannerScreen &_screen;
};

}  // namespace quillory
