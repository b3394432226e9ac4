#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QScrollBar;
#include <functional>
#include <optional>

#include "features/focus/focus_goals.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "utils/clock_fwd.h"

class QLabel;
class QGraphicsOpacityEffect;

namespace quillory {

class AnimationController;
class FocusModule;
class BoolNotifier;
class FocusAttachedTask;
class FocusCalmRing;
class FocusCelebrationOverlay;
class FocusClockText;
class FocusLive;
class FocusLiveTotals;
class FocusProvider;
class FocusRoundButton;
class FocusTickerMixin;
class OrganicRing;
class PomodoroClockIcon;
class PomodoroMinimalController;
class PomodoroMinimalScene;

// The filled and outlined dots of a pomodoro's rounds in the current cycle.
class FocusRoundDots : public QWidget {
public:
    explicit FocusRoundDots(QWidget *parent = nullptr);
    void setTimer(const FocusTimer &timer, const QColor &dot, const QColor &empty, qreal size = 9);
    int filled() const { return _done; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _count = 0, _done = 0;
    bool _outlineCurrent = false;
    QColor _dot, _empty;
    qreal _size = 9;
};

// The large view of one timer: mascot, name, phase, the ring with the live
// clock, round dots and controls; hands over to the minimal view after 5 s
// without input while the timer runs, and cheers finished rounds.
class FocusTimerFace : public QWidget {
public:
    static constexpr qint64 kRevealMs = 5000;
    static constexpr qint64 kCheerFlushMs = 80;
    static constexpr qreal kSwipeDistance = 56;
    static constexpr qreal kSwipeVelocity = 450;

    // Without `minimal` and `view` the face owns both and draws the minimal
    // scene in its own area (the wide screen's right pane).
    FocusTimerFace(FocusModule &context, QString timerUgid, std::function<void()> onGone,
                   BoolNotifier *minimal = nullptr, PomodoroMinimalController *view = nullptr,
                   QWidget *parent = nullptr);
    ~FocusTimerFace() override;

    const QString &timerUgid() const { return _timerUgid; }
    static qreal ringSizeFor(const QSizeF &available, const FocusTimer &timer);
    qreal ringSize() const { return _ringSize; }

    bool minimalShown() const;
    bool revealPending() const { return _reveal != 0; }
    FocusCelebrationOverlay *celebration() const { return _cheer; }
    PomodoroMinimalController *minimalView() const { return _view; }
    FocusTickerMixin *ticker() const { return _ticker; }
    // Told when the face is covered or uncovered.
    std::function<void()> onTickerModeChanged;
    FocusCalmRing *ring() const { return _ring; }
    FocusLiveTotals *liveTotals() const { return _totals; }

    // Input that reveals the face (and restarts the 5 s).
    void poke();
    // The end of a horizontal drag on the minimal view: distance and velocity.
    bool swipeEnded(qreal distance, qreal velocity);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void _build();
    void _restyle();
    void _relayout();
    void _onProvider();
    void _onClock(qint64 nowMs);
    void _styleClock();
    void _reportGone();
    bool _eligible() const;
    void _syncMinimal(bool reveal = false);
    void _applyMinimal();
    void _useMinimal(BoolNotifier *flag);
    void _syncOwnView();
    void _onSession(const FocusSession &session);
    void _onGoal(const FocusGoalReached &event);
    void _queueCheer();
    void _flushCheer();
    bool _cycleDone(const QList<FocusSession> &sessions) const;
    bool _swipeable() const;
    void _toggle();
    void _skip();
    void _stop();

    FocusModule &_context;
    FocusProvider &_focus;
    Clock &_clock;
    QString _timerUgid;
    std::function<void()> _onGone;
    std::optional<FocusTimer> _timer;
    FocusPalette _palette;
    bool _goneReported = false;

    // Minimal view.
    QPointer<BoolNotifier> _minimal;
    bool _ownsMinimal = false;
    QPointer<PomodoroMinimalController> _hostView;
    PomodoroMinimalController *_ownView = nullptr;
    QPointer<PomodoroMinimalController> _view;
    ClockTimerId _reveal = 0;
    bool _accessibleNavigation = false;
    bool _appHidden = false;
    AnimationController *_fade;  // 0 shown, 1 faded out
    bool _tracking = false;
    qreal _swipeDistance = 0;
    QPointF _pressAt, _lastAt;
    QElapsedTimer _moveClock;
    qreal _velocity = 0;

    // Cheers.
    QSet<QString> _seenSessions;
    QList<FocusSession> _pendingSessions;
    QList<FocusGoalReached> _pendingGoals;
    ClockTimerId _cheerFlush = 0;

    // Motion.
    AnimationController *_pop;
    AnimationController *_bounce;

    qreal _ringSize = 150;
    qreal _clockStyledFor = -1;
    FocusTickerMixin *_ticker = nullptr;
    FocusLive *_live = nullptr;

    // Parts.
    PomodoroMinimalScene *_scene = nullptr;
    FocusLiveTotals *_totals = nullptr;
    QWidget *_header = nullptr;
    // The column scrolls when it is taller than the face (a small window).
    QScrollBar *_scrollBar = nullptr;
    QLabel *_emoji = nullptr;
    PomodoroClockIcon *_tomato = nullptr;
    QLabel *_name = nullptr;
    FocusAttachedTask *_task = nullptr;
    bool _taskPaper = false;
    QLabel *_phase = nullptr;
    QWidget *_ringBox = nullptr;
    OrganicRing *_organic = nullptr;
    FocusCalmRing *_ring = nullptr;
    FocusClockText *_clockText = nullptr;
    QLabel *_subtitle = nullptr;
    QWidget *_lower = nullptr;
    FocusRoundDots *_dots = nullptr;
    QWidget *_labelBar = nullptr;
    FocusRoundButton *_stopButton = nullptr;
    FocusRoundButton *_mainButton = nullptr;
    FocusRoundButton *_skipButton = nullptr;
    FocusCelebrationOverlay *_cheer = nullptr;
    QList<QGraphicsOpacityEffect *> _fadeEffects;
};

}  // namespace quillory
