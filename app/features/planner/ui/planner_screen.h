#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "features/focus/focus_stats.h"
#include "features/planner/planner_settings.h"
#include "features/planner/ui/planner_ctx.h"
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
class PlannerQuickAdd;
class PlannerBars;
class PlannerDrag;
class PlannerLoads;
class PlannerNavigation;
class PlannerPageParts;
class PlannerProvider;
class PlannerSheets;
class PlannerTodoActions;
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
    const std::optional<PlannerFrame> &frame() const;
    std::optional<QString> anchor() const;
    const QString &today() const { return _today; }
    std::optional<QString> monthDay() const;
    bool reportsShown() const;
    bool sidePanelShown() const { return _sidePanelShown; }
    bool sidePanelOpen() const;
    std::optional<QString> panelList() const;
    bool compactHeader() const { return _compactHeader; }
    bool bannersScroll() const { return _bannersScroll; }
    int prefetchedCount() const;
    int buildCounter() const;
    QString undoMessage() const;
    void undoNow();
    // Runs a pending build at once.
    void buildNow();

    std::optional<QString> decisionAskKey() const;
    // The day the add sheet was last opened for.
    std::optional<QString> addingOn() const;

    // The quick add a rebuild kept because it was in use, for the view that
    // asks for the same day; none otherwise.
    PlannerQuickAdd *takeKeptQuickAdd(const QString &day, bool compact, QWidget *parent);
    // The week board's open day box, kept across builds.
    const std::shared_ptr<std::optional<QString>> &weekBoxOpen() const { return _weekBoxOpen; }

    // The drag auto-scroll's rectangle, when a drag is on.
    std::optional<QRect> dragRect() const;
    QScrollArea *body() const { return _body; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PlannerNavigation;
    friend class PlannerTodoActions;
    friend class PlannerSheets;
    friend class PlannerPageParts;
    friend struct PlannerScreenTestAccess;

    void _scheduleBuild();
    void _build();
    void _buildPage();
    void _keepTyping();
    void _settleKept();
    QString _focusKey() const;
    // The calendar page of one build, with its frame when ready.
    void _buildCalendar(const PlannerSettings &settings, const QString &language, bool phone, int bottomRoom);
    std::optional<PlannerCtx> _ctxFor(const PlannerFrame &frame, const PlannerSettings &settings,
                                      const QString &language);
    void _clearPage();
    // The lists or the reports in place of the calendar; false for neither.
    bool _showInstead(int bottomRoom);
    void _checkDay();
    void _armDayCheck();
    void _becameVisible();
    void _loadLabelSuggestions();
    void _onGoalReached(const FocusGoalReached &event);
    QSet<QString> _goalDays() const;
    QString _language() const;

    PlannerModule &_app;
    Clock &_clock;
    TodoProvider &_todos;
    PlannerProvider &_planner;
    FocusProvider *_focus = nullptr;
    DailyGoalService *_goals = nullptr;
    TodoPalette _palette;

    QString _today;
    PlannerView _view = PlannerView::week;
    std::optional<PlannerSettings> _settings;
    QString _languageOfBuild = QStringLiteral("en");
    std::optional<PlannerLayout> _layout;
    bool _sidePanelShown = false;
    bool _compactHeader = false;
    bool _bannersScroll = false;
    bool _visible = true;
    bool _shownOnce = false;
    std::optional<PlannerCtx> _ctx;

    ClockTimerId _dayTimer = 0;
    bool _buildPending = false;
    bool _disposed = false;

    std::unique_ptr<PlannerNavigation> _nav;
    std::unique_ptr<PlannerTodoActions> _actions;
    std::unique_ptr<PlannerSheets> _sheets;
    std::unique_ptr<PlannerPageParts> _parts;
    std::unique_ptr<PlannerBars> _bars;
    std::unique_ptr<PlannerDrag> _drag;
    PlannerLoads *_loads = nullptr;

    QVBoxLayout *_root = nullptr;
    QWidget *_page = nullptr;  // what the last build composed
    QScrollArea *_body = nullptr;
    QPointer<TodoScreen> _lists;
    // Kept across builds: a new card per build would load and refresh the
    // week's statistics again each time.
    QPointer<FocusWeekCard> _weekCard;
    QPointer<QWidget> _reports;
    QString _focusShown;
    QString _revealedWeek;
    QPointer<PlannerQuickAdd> _kept;
    QPointer<PlannerQuickAdd> _placedKept;
    bool _keptHadKeyboard = false;
    std::shared_ptr<std::optional<QString>> _weekBoxOpen = std::make_shared<std::optional<QString>>();
};

}  // namespace quillory
