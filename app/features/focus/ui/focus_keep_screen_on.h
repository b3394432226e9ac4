#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "features/focus/ui/focus_style.h"
#include "utils/clock_fwd.h"

namespace quillory {

class FocusModule;
class FocusProvider;

// Switches keep-screen-on. While a timer runs with it off, it points the
// user to itself once with its tooltip: once per run of the app, and never
// again after `focus_keep_screen_hint_shown` is stored.
class FocusKeepScreenOnButton : public QAbstractButton {
public:
    static constexpr const char *kHintShownKey = "focus_keep_screen_hint_shown";
    static constexpr int kTooltipDelayMs = 300;
    static constexpr qint64 kHintMs = 4000;
    static constexpr qint64 kToastMs = 2000;

    FocusKeepScreenOnButton(FocusModule &context, FocusPalette palette, bool wide, QWidget *parent = nullptr);
    ~FocusKeepScreenOnButton() override;

    bool wide() const { return _wide; }
    bool on() const;
    // Whether the hint was dealt with in this run (per controller).
    static bool hintDealtWith(const FocusProvider &focus);
    bool hintShowing() const { return _bubble != nullptr; }
    QString hintText() const;
    void setLook(const FocusPalette &palette, bool wide);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void nextCheckState() override;

private:
    void _toggle();
    void _markHintShown();
    void _onProvider();
    bool _hintWanted() const;
    bool _inFront() const;
    void _maybeHint();
    void _showTip();
    bool _showHint();
    void _endHint();

    FocusModule &_context;
    FocusProvider &_focus;
    FocusPalette _palette;
    bool _wide;
    bool _hovered = false;
    bool _hintQueued = false;
    QTimer _tipDelay;
    ClockTimerId _hintTimer = 0;
    QPointer<QLabel> _bubble;
};

}  // namespace quillory
