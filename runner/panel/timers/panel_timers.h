#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "channels/menu_bar_actions.h"
#include "menu_bar_records.h"
#include "panel/panel_records.h"
#include "utils/clock_fwd.h"

namespace quillory::runner {

class PanelModel;

// The panel's Timers tab: the pushed timers and labels, each row's open
// question, the quick start, the timer editor, and the ticker that moves the
// shown times while the panel is open. Changes are requests to the UI
// program; the model's timersChanged tells the view.
class PanelTimers {
public:
    explicit PanelTimers(PanelModel &model);
    ~PanelTimers();
    PanelTimers(const PanelTimers &) = delete;
    PanelTimers &operator=(const PanelTimers &) = delete;

    const QList<MenuBarTimer> &timers() const { return _timers; }
    const QList<MenuBarLabel> &focusLabels() const { return _focusLabels; }
    const std::optional<QString> &shownId() const { return _shownId; }
    const QSet<QString> &busy() const { return _busy; }
    const std::optional<QString> &timerError() const { return _timerError; }
    const std::optional<PanelTimerDraft> &timerDraft() const { return _timerDraft; }
    void setTimerDraft(const std::optional<PanelTimerDraft> &draft);
    bool savingTimerDraft() const { return _savingTimerDraft; }
    const std::optional<QString> &confirmDeleteTimerId() const { return _confirmDeleteTimerId; }
    void setConfirmDeleteTimerId(const std::optional<QString> &id);
    const std::optional<QString> &labelPickTimerId() const { return _labelPickTimerId; }
    void setLabelPickTimerId(const std::optional<QString> &id);
    const std::optional<QString> &confirmDeleteLabelId() const { return _confirmDeleteLabelId; }
    void setConfirmDeleteLabelId(const std::optional<QString> &id);
    bool quickBusy() const { return _quickBusy; }
    bool showAllIdle() const { return _showAllIdle; }
    void setShowAllIdle(bool all);
    const std::optional<QString> &recentTimerId() const { return _recentTimerId; }
    // The pushed timer of the id, or null.
    const MenuBarTimer *pushedTimer(const QString &id) const;

    QList<MenuBarTimer> sortedTimers() const;
    QList<MenuBarTimer> listedTimers() const;
    QString moreTimersLabel() const;
    int activeCount() const;
    QString timeText(const MenuBarTimer &timer) const;
    std::optional<QString> subtitle(const MenuBarTimer &timer) const;
    QString status(const MenuBarTimer &timer) const;

    void timerAction(MenuBarActionKind action, const MenuBarTimer &timer);
    void quickStart(const QString &kind, std::optional<int> minutes = std::nullopt);
    void openLabelPicker(const MenuBarTimer &timer);
    void pickLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId);
    void setTimerLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId);
    void confirmDeleteLabel();
    void requestDeleteTimer(const MenuBarTimer &timer);
    void confirmDeleteTimer();
    void deleteTimer(const MenuBarTimer &timer);
    void undoTimer();

    // ---- the timer editor
    static QList<int> presets(const QString &kind);
    static std::optional<int> parseMinutes(const QString &text);
    void newTimer();
    void editTimer(const MenuBarTimer &timer);
    void setTimerDraftKind(const QString &kind);
    // The editor's Cancel: the draft and the error line both go.
    void closeTimerDraft();
    bool timerDraftLengthEditable() const;
    bool timerDraftMinutesInvalid() const;
    std::optional<int> timerDraftMinutes() const;
    bool timerDraftValid() const;
    void saveTimerDraft(bool start);

private:
    friend class PanelModel;
    friend struct PanelModelTestAccess;

    // The model's part: the push, and what closing, an account change and
    // a reset clear. Each returns whether anything shown changed.
    bool apply(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
               const QList<MenuBarLabel> &labels);
    bool closeQuestions(bool withError);
    bool handleEscape();
    void clearAccount();
    void clearPushed();
    void updateTicker();
    void stopTicker();
    void setTimerError(const std::optional<QString> &text);
    void clearRowQuestions();

    PanelModel &_model;
    Clock &_clock;
    QList<MenuBarTimer> _timers;
    QList<MenuBarLabel> _focusLabels;
    std::optional<QString> _shownId;
    QSet<QString> _busy;
    std::optional<QString> _timerError;
    std::optional<PanelTimerDraft> _timerDraft;
    bool _savingTimerDraft = false;
    std::optional<QString> _confirmDeleteTimerId;
    std::optional<QString> _labelPickTimerId;
    std::optional<QString> _confirmDeleteLabelId;
    bool _quickBusy = false;
    bool _showAllIdle = false;
    std::optional<QString> _recentTimerId;
    ClockTimerId _ticker = 0;
};

}  // namespace quillory::runner
