#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/goal/ui/island_scene.h"
#include "ui/navigator.h"
#include "utils/clock_fwd.h"

class QLabel;
class QBoxLayout;

namespace quillory {

class GoalModule;
class AppLifecycle;
class DailyGoalService;
class FocusProvider;
class GoalSheetSwitch;
class OverlayHost;
class PillButton;
struct FocusSession;

// Keeps the route on top of the root navigator and tells whether a popup
// (an overlay sheet or dialog, a modal window, a menu or a combo list) is
// open over it.
class GoalRouteWatch : public NavigatorObserver {
public:
    GoalRouteWatch() = default;
    ~GoalRouteWatch() override;
    GoalRouteWatch(const GoalRouteWatch &) = delete;
    GoalRouteWatch &operator=(const GoalRouteWatch &) = delete;

    // Observes `navigator`; sheets and dialogs are looked for on `overlay`.
    void attach(Navigator *navigator, OverlayHost *overlay);

    Route *top() const { return _top; }
    // The page on top, or none.
    QWidget *context() const;
    bool popupOpen() const;

    void didPush(Route *route, Route *previous) override;
    void didPop(Route *route, Route *previous) override;
    void didRemove(Route *route, Route *previous) override;
    void didReplace(Route *newRoute, Route *oldRoute) override;

private:
    void _follow();

    QPointer<Navigator> _navigator;
    QPointer<OverlayHost> _overlay;
    QPointer<Route> _top;
};

// Opens the goal-reached sheet once a day at a calm moment: the server says
// today is reached, no focus round runs, no popup is open, the app is in
// front, and the user is on the home tab or has just ended a round.
class GoalReachedPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kHomeDelayMs = 700;
    static constexpr qint64 kAfterRoundDelayMs = 2600;
    static constexpr qint64 kRoundJustEndedMs = 180'000;

    struct Seams {
        Clock &clock;
        GoalSheetSwitch &sheetSwitch;
        // The root navigator's page on top, or none.
        std::function<QWidget *()> context;
        std::function<bool()> popupOpen;
        std::function<bool()> appActive;
        std::function<bool()> signedIn;
        // Shows the sheet over `context`; completes when it has closed.
        std::function<QCoro::Task<void>(QWidget *context)> show;

        static Seams of(GoalModule &context);
    };

    GoalReachedPresenter(Seams seams, FocusProvider &focus, DailyGoalService &service, QObject *parent = nullptr);
    ~GoalReachedPresenter() override;

    void homeShown(bool shown);
    bool isHomeShown() const { return _homeShown; }
    bool showing() const { return _showing; }
    bool pending() const { return _timer != 0; }
    // Show steps armed so far.
    int armed() const { return _armed; }

Q_SIGNALS:
    // The sheet is about to open (the day is marked).
    void opening();

private:
    bool _roundRunning() const;
    void _noteRound();
    bool _roundJustEnded() const;
    bool _ready() const;
    void _check();
    QCoro::Task<void> _showStep();
    void _onGoals();
    void _onFocus();
    void _onSession(const FocusSession &session);

    Seams _seams;
    QPointer<FocusProvider> _focus;
    QPointer<DailyGoalService> _service;
    bool _homeShown = false;
    std::optional<qint64> _lastRoundEnd;
    bool _running = false;
    bool _showing = false;
    ClockTimerId _timer = 0;
    int _armed = 0;
};

// Tells the presenter whether the home tab is what the user sees: the app in
// front, the tab shown and its page on top. Shows nothing.
class GoalHomeWatcher : public QWidget {
public:
    using PresenterOf = std::function<GoalReachedPresenter *()>;
    GoalHomeWatcher(PresenterOf presenter, DailyGoalService *service, AppLifecycle &lifecycle,
                    QWidget *parent = nullptr);
    ~GoalHomeWatcher() override;

    bool reported() const { return _reported.value_or(false); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _report();

    PresenterOf _presenter;
    QPointer<DailyGoalService> _service;
    bool _active;
    bool _loaded = false;
    QPointer<Navigator> _navigator;
    std::optional<bool> _reported;
};

// The once-a-day card: the island growing by today's piece, the title, the
// piece line and the two ways out.
class GoalReachedSheet : public QWidget {
public:
    struct Look {
        bool paper = false;
        QString languageCode;
        QString fontFamily;
    };
    GoalReachedSheet(IslandSceneSeams seams, Look look, int part, std::function<void()> seeIsland,
                     QWidget *parent = nullptr);

    IslandScene *scene() const { return _scene; }
    IslandSceneController *controller() const { return _controller; }
    // Asks for the reveal once (after the sheet has slid in).
    void play();
    bool stacked() const { return _stacked; }
    QLabel *title() const { return _title; }
    QLabel *line() const { return _line; }

    // "A new piece joined your island (12 of 300)" in the language's digits.
    static QString lineText(int part, const QString &languageCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange();

    Look _look;
    int _part;
    IslandSceneController *_controller;
    IslandScene *_scene;
    QLabel *_title;
    QLabel *_line;
    PillButton *_see;
    PillButton *_close;
    QBoxLayout *_buttons;
    bool _played = false;
    bool _stacked = false;
};

// The part the sheet celebrates: today's new part, else the stored count,
// clamped to 1..1,048,576.
int goalReachedPart(const DailyGoalService &service);

// Opens the sheet over `context`; completes once it has closed. "See the
// island" closes it, then opens the island page while `context` lives.
QCoro::Task<void> showGoalReachedSheet(QWidget *context, GoalModule &app);

}  // namespace quillory
