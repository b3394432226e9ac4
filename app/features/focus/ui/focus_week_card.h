#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <functional>

#include "features/focus/ui/focus_style.h"
#include "utils/clock_fwd.h"

namespace quillory {

class FocusModule;
class FocusProvider;

// The first weekday (0 = Sunday) of the focus week: what the screen hooks'
// week source says (the planner's setting), else the language's own.
QCoro::Task<int> focusWeekStart(FocusModule &context);
// What the focus views call now: the controller's clock, or the system's
// before its first tick.
qint64 focusViewNow(FocusProvider &focus);

// This week's focus time and finished pomodoros over all timers, as one
// button that opens the reports (or the host's own view).
class FocusWeekCard : public QAbstractButton {
public:
    static constexpr qint64 kReloadMs = 1000;

    FocusWeekCard(FocusModule &context, FocusPalette palette, std::function<void()> onTap = {},
                  QWidget *parent = nullptr);
    ~FocusWeekCard() override;

    bool loaded() const { return _loaded; }
    qint64 weekSeconds() const { return _seconds; }
    qint64 weekPomodoros() const { return _pomodoros; }
    // The first day of the last load's week.
    const QString &weekFrom() const { return _from; }
    int loadsFinished() const { return _loadsFinished; }
    QString summary() const;
    void setPalette(const FocusPalette &palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QCoro::Task<void> _load(bool refresh);
    void _firstFrame();
    void _onProvider();
    void _onSession();
    void _refreshTexts();

    FocusModule &_context;
    FocusProvider &_focus;
    FocusPalette _palette;
    std::function<void()> _onTap;
    qint64 _seconds = 0;
    qint64 _pomodoros = 0;
    bool _loaded = false;
    QString _from;
    int _loadsFinished = 0;
    int _historyRevision = 0;
    int _removalRevision = 0;
    ClockTimerId _reload = 0;
    bool _hovered = false;
};

// The week card centred in a row of at most 720 (the focus screen's slot).
QWidget *focusWeekCardRow(FocusModule &context, QWidget *parent = nullptr);

}  // namespace quillory
