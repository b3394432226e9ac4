#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/daily_goal.api.h"
#include "features/goal/daily_goal.service.h"
#include "widgets/common/elided_label.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillory {

class GoalModule;
class GoalTexts;
class FocusProvider;
class FocusSegments;
class GoalTimerRows;

// The limits of one goal kind in the editor.
struct GoalLimits {
    int min, max, step;
    QList<int> presets;
    static const GoalLimits &of(DailyGoalKind kind);
};

// "1 h 45 min", "2 h", "45 min", "120 cards", in the language's digits.
QString goalValueText(const GoalTexts &l, DailyGoalKind kind, int value, const QString &languageCode);

// The line a refusal of the server shows, and the section it shows in.
struct GoalEditorError {
    QString message;
    DailyGoalKind goal = DailyGoalKind::minutes;
};
GoalEditorError goalRejectionError(const GoalTexts &l, const DailyGoalRejected &rejected, const QString &languageCode);

// The on/off control of a goal section, in the brand colour when on.
class GoalSwitch : public QAbstractButton {
public:
    GoalSwitch(const FocusPalette &palette, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusPalette _palette;
};

// Minus, the value, plus. A held button steps once after the long-press
// delay, then every 110 ms while the step is still allowed.
class GoalAmountStepper : public QWidget {
public:
    static constexpr int kRepeatMs = 110;
    GoalAmountStepper(const FocusPalette &palette, const QString &kindName, const QString &label,
                      std::function<void(int)> onStep, std::function<QString(int)> preview, QWidget *parent = nullptr);

    void setValue(const QString &text, bool canDown, bool canUp);
    QString valueText() const;
    QString label() const { return _label; }
    bool can(int direction) const { return direction < 0 ? _canDown : _canUp; }
    QString preview(int direction) const { return _preview ? _preview(direction) : QString(); }
    // A step asked for by a tap, a held button or an accessibility action.
    void step(int direction);
    bool repeating() const { return _repeat.isActive(); }
    QAbstractButton *minus() const { return _minus; }
    QAbstractButton *plus() const { return _plus; }
    QLabel *value() const { return _value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _press(int direction);
    void _release(int direction);
    void _stop();

    FocusPalette _palette;
    QString _label;
    std::function<void(int)> _onStep;
    std::function<QString(int)> _preview;
    bool _canDown = false, _canUp = false;
    QAbstractButton *_minus, *_plus;
    ElidedLabel *_value;
    QTimer _hold, _repeat;
    int _direction = 0;
    bool _held = false;
};

// The goal editor: each goal with its switch, stepper and presets, which
// timers the focus goal counts, and one error line.
class GoalEditor : public QWidget {
public:
    GoalEditor(DailyGoalService *service, FocusProvider *focus, FocusPalette palette, QString languageCode,
               QWidget *parent = nullptr);
    ~GoalEditor() override;

    bool focusOn() const { return _focusOn; }
    bool cardsOn() const { return _cardsOn; }
    int minutes() const { return _minutes; }
    int cards() const { return _cards; }
    DailyGoalScope scope() const { return _scope; }
    std::optional<QString> chosenTimer() const { return _timer; }
    std::optional<GoalEditorError> error() const { return _error; }
    bool busy() const { return _busy; }

    void setOn(DailyGoalKind kind, bool on);
    void setValue(DailyGoalKind kind, int value);
    void setScope(DailyGoalScope scope);
    void chooseTimer(const QString &timerUgid);
    // Sends the goals unless busy or a one-timer goal has no timer.
    void save();
    // The goals the editor would send.
    DailyGoals goalsToSend() const;

    GoalAmountStepper *stepper(DailyGoalKind kind) const;
    GoalSwitch *toggle(DailyGoalKind kind) const;
    QLabel *subtitle() const;

private:
    struct Section;
    QWidget *_section(DailyGoalKind kind);
    void _refresh();
    void _refreshTimers();
    void _refreshSubtitle();
    void _setError(std::optional<GoalEditorError> error);
    QCoro::Task<void> _save(DailyGoals goals);
    Section &_of(DailyGoalKind kind) const;

    QPointer<DailyGoalService> _service;
    QPointer<FocusProvider> _focusProvider;
    FocusPalette _palette;
    QString _lang;
    bool _focusOn = true, _cardsOn = true;
    int _minutes = 60, _cards = 50;
    DailyGoalScope _scope = DailyGoalScope::all;
    std::optional<QString> _timer;
    std::optional<GoalEditorError> _error;
    bool _busy = false;
    QList<FocusTimer> _timers;

    class FocusSheetTitle *_header = nullptr;
    QList<Section *> _sections;
    QWidget *_bottomError = nullptr;
    QPushButton *_saveButton = nullptr;
    QWidget *_ring = nullptr;
};

// Opens the editor as a focus sheet (fetching the goals' source meanwhile);
// true after a save, false when closed otherwise.
QCoro::Task<bool> showGoalEditor(QWidget *context, GoalModule &app);

}  // namespace quillory
