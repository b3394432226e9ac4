#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>
#include <optional>

#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"
#include "utils/clock_fwd.h"

class QLabel;

namespace quillory {

class FocusModule;
class FocusLive;
class FocusProvider;

// One timer's focus time today, this week and the week's daily average,
// counting up while it is in a focus phase. The figures come from the
// statistics of the last load plus what was queued since and the phase
// under way; ticks redraw without loading.
class FocusLiveTotals : public QWidget {
    struct Totals {
        qint64 today = 0, week = 0, average = 0;
    };

public:
    static constexpr qint64 kReloadMs = 2000;

    FocusLiveTotals(FocusModule &context, FocusTimer timer, FocusPalette palette, QWidget *parent = nullptr);
    ~FocusLiveTotals() override;

    // "h:mm": whole hours without padding, minutes in two digits.
    static QString hm(qint64 seconds);

    // The host's newest copy of the timer; another timer starts afresh.
    void setTimer(const FocusTimer &timer);
    void setPalette(const FocusPalette &palette);

    bool hasWeek() const { return _weekFrom.has_value(); }
    QString todayText() const;
    QString weekText() const;
    QString averageText() const;
    // The figures last shown, in seconds.
    qint64 todaySeconds() const { return _shown.today; }
    qint64 weekSeconds() const { return _shown.week; }
    qint64 averageSeconds() const { return _shown.average; }
    int loadsFinished() const { return _loadsFinished; }
    // No load of the week is on its way (the newest one has ended).
    bool idle() const { return _finishedGeneration == _generation; }

private:
    QCoro::Task<void> _load(bool refresh);
    QList<FocusSession> _queued(const QString &from, const QString &to) const;
    Totals _totalsAt(qint64 nowMs) const;
    void _redraw(qint64 nowMs);
    void _onProvider();
    void _onSession(const FocusSession &session);
    void _restyle();

    FocusModule &_context;
    FocusProvider &_focus;
    FocusTimer _timer;
    FocusPalette _palette;
    std::optional<QString> _weekFrom, _weekTo, _today;
    Totals _shown;
    qint64 _weekSeconds = 0;
    qint64 _todaySeconds = 0;
    QSet<QString> _queuedIds;
    int _generation = 0;
    int _loadsFinished = 0;
    int _finishedGeneration = 0;
    int _historyRevision = 0;
    int _removalRevision = 0;
    ClockTimerId _reload = 0;
    bool _dayCheckQueued = false;
    FocusLive *_live;
    QLabel *_captions[3];
    QLabel *_values[3];
};

}  // namespace quillory
