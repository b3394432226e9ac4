#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/focus_timer_face.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QPushButton;
class QToolButton;

namespace quillory {

class AnimationController;
class FocusModule;
class BoolNotifier;
class FocusCalmRing;
class FocusClockText;
class FocusGoalBadge;
class FocusKeepScreenOnButton;
class FocusLive;
class FocusProvider;
class FocusTaskLine;
class FocusTickerMixin;
class FocusTimerFace;
class PomodoroClockIcon;
class PomodoroMinimalController;
class Route;

// Where the sheets and dialogs of the focus screens plug in (the timer
// editor, the delete dialog, the managers, the goal editor); the app context
// holds one, filled with the app's own. Unset: the screen's own fallback or
// nothing.
struct FocusScreenHooks {
    // Each opens over `context` with the services of `app`.
    // Opens the editor on a timer (none: a new one); true when it saved.
    std::function<QCoro::Task<bool>(QWidget *context, FocusModule &app, std::optional<FocusTimer> timer)> editTimer;
    std::function<QCoro::Task<void>(QWidget *context, FocusModule &app, FocusTimer timer)> deleteTimer;
    std::function<void(QWidget *context, FocusModule &app)> manageTimers;
    std::function<void(QWidget *context, FocusModule &app)> manageLabels;
    std::function<void(QWidget *context, FocusModule &app)> editGoal;
    // Asks what a stopped unlabelled run was for and files it; unset, the
    // held run waits for its own filing.
    std::function<QCoro::Task<void>(QWidget *context, FocusModule &app, FocusUnfiled unfiled, QString timerName)>
        askLabel;
    // The week card and the goal bar over the list (null: no card).
    std::function<QWidget *(FocusModule &app, QWidget *parent)> weekCard;
    std::function<QWidget *(FocusModule &app, QWidget *parent)> goalBar;
    // The daily goal's current streak in days (unset: none).
    std::function<int(FocusModule &app)> goalStreak;
    // The first weekday (0 = Sunday) of the user's week; unset, the
    // language's own.
    std::function<QCoro::Task<int>(FocusModule &app)> weekStart;
};

// The 40 × 40 play/pause button of a tile.
class FocusPlayButton : public QWidget {
public:
    FocusPlayButton(std::function<void()> onTap, QWidget *parent = nullptr);
    void setTimer(const FocusTimer &timer, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onTap;
    bool _running = false;
    QColor _color;
};

// One timer row of the focus screen.
class FocusTimerTile : public QWidget {
public:
    struct Actions {
        std::function<void()> onOpen, onToggle, onLongPress, onEdit, onDelete;
    };
    FocusTimerTile(FocusProvider &provider, Actions actions, QWidget *parent = nullptr);

    void setTimer(const FocusTimer &timer, const FocusPalette &palette, bool selected, int streakDays, bool goalMet,
                  const QString &labelName, const QString &taskTitle);
    const FocusTimer &timer() const { return _timer; }
    bool selected() const { return _selected; }
    QString statusText() const;
    FocusClockText *clock() const { return _clock; }
    FocusCalmRing *ring() const { return _ring; }
    FocusGoalBadge *badge() const { return _badge; }

    static QString statusOf(const FocusTimer &timer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _onClock(qint64 now);

    FocusProvider &_provider;
    Actions _actions;
    FocusTimer _timer;
    FocusPalette _palette;
    bool _selected = false;
    FocusCalmRing *_ring;
    QLabel *_emoji;
    PomodoroClockIcon *_tomato;
    QLabel *_name;
    FocusGoalBadge *_badge;
    QLabel *_chip;
    FocusTaskLine *_task = nullptr;
    bool _taskPaper = false;
    QHBoxLayout *_secondLine = nullptr;
    QLabel *_status;
    FocusClockText *_clock;
    FocusPlayButton *_play;
    QToolButton *_menu;
    FocusLive *_live;
    QTimer *_longPress;
    bool _longPressed = false;
};

// The home of the focus feature: the timer tiles, and on wide windows the
// selected timer's face beside them.
class FocusScreen : public QWidget {
public:
    FocusScreen(FocusModule &context, std::optional<QString> timerUgid = std::nullopt, QWidget *parent = nullptr);
    ~FocusScreen() override;

    static bool isWide(const QWidget *context);
    static bool isWideSize(const QSizeF &window);

    std::optional<QString> selectedId() const;
    FocusTimerFace *face() const { return _face; }
    QList<FocusTimerTile *> tiles() const;
    FocusTickerMixin *ticker() const { return _ticker; }
    bool wide() const { return _wide; }
    FocusKeepScreenOnButton *keepScreenOnButton() const { return _keepScreenOn; }

    void openTimer(const QString &id);
    void toggleTimer(const QString &id);
    QCoro::Task<void> createTimer();
    QCoro::Task<void> quickStart();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _onProvider();
    void _rebuild(bool force = false);
    void _buildAppBar();
    QWidget *_buildEmpty();
    void _syncTiles(QVBoxLayout *into, bool narrow);
    void _placeFab();
    void _firstFrame();
    FocusListKey _key() const;
    QString _selectedTimerId() const;

    FocusModule &_context;
    FocusProvider &_focus;
    FocusPalette _palette;
    std::optional<QString> _selectedId;
    FocusTickerMixin *_ticker;
    std::optional<FocusListKey> _shownKey;
    bool _wide = false;
    bool _builtWide = false;
    bool _firstFrameDone = false;

    QWidget *_appBar = nullptr;
    QLabel *_title = nullptr;
    QToolButton *_reports = nullptr;
    FocusKeepScreenOnButton *_keepScreenOn = nullptr;
    QToolButton *_edit = nullptr;
    QToolButton *_settings = nullptr;
    QWidget *_body = nullptr;
    QPushButton *_fab = nullptr;
    QScrollArea *_list = nullptr;
    QWidget *_listContent = nullptr;
    QHash<QString, FocusTimerTile *> _tiles;
    QPointer<FocusTimerFace> _face;
    QString _faceId;
    QPointer<QWidget> _weekCard;
};

// The full-screen face of one timer on narrow windows.
class FocusFaceScreen : public QWidget {
public:
    FocusFaceScreen(FocusModule &context, QString timerUgid, QWidget *parent = nullptr);
    ~FocusFaceScreen() override;

    static Route *route(QWidget *context, FocusModule &appContext, const QString &timerUgid);
    FocusTimerFace *face() const { return _face; }
    BoolNotifier *minimalFlag() const { return _minimal; }
    bool immersive() const { return _immersive; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _onMinimal();
    void _setImmersive(bool on);
    void _close();

    FocusModule &_context;
    QString _timerUgid;
    FocusPalette _palette;
    BoolNotifier *_minimal;
    PomodoroMinimalController *_view;
    QWidget *_appBar;
    FocusTimerFace *_face;
    QWidget *_scene;
    AnimationController *_barFade;
    bool _immersive = false;
};

// Stops a timer from a view; a run held for its label is asked about while
// `view` is still shown, and filed without a label once it is gone.
QCoro::Task<void> stopFocusTimerAsking(FocusModule &app, QWidget *view, QString timerUgid);

// Opens the focus screen; on a narrow window with a timer id, that timer's
// face on top of it. Gives the screen's route.
Route *openFocusScreen(QWidget *context, FocusModule &appContext, std::optional<QString> timerUgid = std::nullopt);

}  // namespace quillory
