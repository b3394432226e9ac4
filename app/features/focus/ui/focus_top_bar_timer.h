#pragma once

#include <QWidget>
#include <optional>

#include "features/focus/ui/focus_style.h"

class QLabel;

namespace quillory {

class FocusModule;
class FocusClockText;
class FocusLive;
class FocusProvider;
class FocusTickerMixin;

// The timer control of the app's top bar: the first active timer as a pill
// (dot, live clock, pause or resume, stop), or a pill that opens the focus
// screen when no timer is active.
class FocusTopBarTimer : public QWidget {
public:
    explicit FocusTopBarTimer(FocusModule &context, QWidget *parent = nullptr);

    bool activeShown() const { return _key && !_key->timers.isEmpty(); }
    FocusTickerMixin *ticker() const { return _ticker; }
    FocusClockText *clock() const { return _clock; }
    QSize sizeHint() const override;

    void open(std::optional<QString> timerUgid = std::nullopt);
    void toggle();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _onProvider(bool force = false);
    void _layoutParts();
    QRect _buttonRect(int index) const;

    FocusModule &_context;
    FocusProvider &_focus;
    FocusPalette _palette;
    FocusTickerMixin *_ticker;
    FocusLive *_live;
    FocusClockText *_clock;
    std::optional<FocusListKey> _key;
    std::optional<FocusTimer> _timer;
    QWidget *_clockArea;
    QWidget *_toggleButton;
    QWidget *_stopButton;
    QWidget *_idle;
};

}  // namespace quillory
