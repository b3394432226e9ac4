/*
 * Paints the first active focus timer as a pill and lets the user pause, resume, stop or open it.
 * Provider and theme changes both end in _onProvider, which copies the timer into _timer, swaps
 * the active and idle children and lays them out. Between those changes the FocusLive callback
 * only moves the clock text along. Painting, layout and mouse handling all take the button places
 * from _buttonRect, so what is drawn, what the keyboard reaches and what a click hits stay
 * together.
 */
#include "features/focus/ui/focus_top_bar_timer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_ticker.h"
#include "l10n/texts/focus_texts.h"
#include "providers/theme.provider.h"
#include "ui/button_keys.h"
#include "ui/haptics.h"
#include "utils/async.h"

namespace quillory {

namespace {

constexpr int kPillHeight = 34;
constexpr int kAreaHeight = 44;
constexpr int kButtonWidth = 34;

// A transparent hit area with a tooltip and an accessible name, which the
// keyboard reaches and activates (the mouse is the chip's own).
QWidget *hitArea(QWidget *parent, const QString &name, std::function<void()> action) {
    auto *w = new KeyZone(parent, name, std::move(action));
    w->setCursor(Qt::PointingHandCursor);
    return w;
}

}  // namespace

FocusTopBarTimer::FocusTopBarTimer(FocusModule &context, QWidget *parent)
    : QWidget(parent), _context(context), _focus(context.focusProvider()), _palette(FocusPalette::of(context)) {
    setObjectName(QStringLiteral("focusTopBarTimer"));
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kAreaHeight);
    _ticker = new FocusTickerMixin(this, _focus, false);
    _clockArea = hitArea(this, QStringLiteral("focus-top-bar-clock"), [this] {
        if (_timer) open(_timer->timerUgid);
    });
    _toggleButton = hitArea(this, QStringLiteral("focusTopBarToggle"), [this] { toggle(); });
    _stopButton = hitArea(this, QStringLiteral("focusTopBarStop"), [this] { stop(); });
    _idle = hitArea(this, QStringLiteral("focus-top-bar-idle"), [this] { open(); });
    _clock = new FocusClockText(this);
    _live = new FocusLive(_focus, this, [this](qint64 now) {
        if (!_timer) return;
        const QString text = focusClockOf(*_timer, now);
        // The size hint depends on the clock's width, so the parent is asked for a new layout only
        // when the number of characters changes, not on each new digit.
        const bool resized = text.size() != _clock->text().size();
        _clock->setText(text);
        if (resized) updateGeometry();
        _layoutParts();
    });
    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    // A theme change leaves the list key equal, so the refresh has to be forced or the clock would
    // keep its old font and colour.
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        _palette = FocusPalette::of(_context);
        _onProvider(true);
    });
    // This has to come after the children and _live are created, because _onProvider uses them
    // without checking.
    _onProvider(true);
    // The focus data loads as soon as the bar is shown.
    QTimer::singleShot(0, this, [this] { detach(_focus.initialize(), this, "Focus chip: load"); });
}

void FocusTopBarTimer::_onProvider(bool force) {
    const QList<FocusTimer> active = _focus.activeTimers();
    // The key holds just the first active timer, so a change that touches only later ones ends at
    // the comparison below.
    FocusListKey key{active.isEmpty() ? QList<FocusTimer>{} : QList<FocusTimer>{active.constFirst()}, {}};
    if (!force && _key && *_key == key) return;
    _key = key;
    _timer = key.timers.isEmpty() ? std::nullopt : std::optional<FocusTimer>(key.timers.constFirst());
    const FocusTexts &l = focusTexts();
    const bool active_ = _timer.has_value();
    _clock->setVisible(active_);
    _clockArea->setVisible(active_);
    _toggleButton->setVisible(active_);
    _stopButton->setVisible(active_);
    _idle->setVisible(!active_);
    if (_timer) {
        QFont f = quillory::font(14, QFont::Bold, _palette.clockFont());
        _clock->setStyle(f, _timer->state == FocusState::paused ? _palette.dim() : _palette.text(), 1.1);
        _clockArea->setToolTip(_timer->name);
        _clockArea->setAccessibleName(_timer->name);
        // An active timer that is not running offers resume.
        const QString toggleLabel = _timer->state == FocusState::running ? l.menuBarPause() : l.menuBarResume();
        _toggleButton->setToolTip(toggleLabel);
        _toggleButton->setAccessibleName(toggleLabel);
        _stopButton->setToolTip(l.menuBarStop());
        _stopButton->setAccessibleName(l.menuBarStop());
        _live->setTimer(*_timer);
        // The zones carry their own tooltips while a timer is shown, so the pill's is cleared; the
        // idle branch sets it again.
        setToolTip(QString());
    } else {
        _idle->setToolTip(l.focusTitle());
        _idle->setAccessibleName(l.focusKindPomodoro());
        setToolTip(l.focusTitle());
    }
    updateGeometry();
    _layoutParts();
    update();
}

// The active width is the sum of the parts that _layoutParts places. A clock of natural width 50
// counts as 52, which gives 24 + 52 + 6 + 68 + 4 = 154.
QSize FocusTopBarTimer::sizeHint() const {
    if (_timer) {
        const int clockW = int(FocusClockText::naturalWidth(_clock->text(), _clock->fontSize())) + 2;
        return QSize(12 + 6 + 6 + clockW + 6 + 2 * kButtonWidth + 4, kAreaHeight);
    }
    QFont f = quillory::font(13, QFont::Bold);
    const int text = QFontMetrics(f).horizontalAdvance(focusTexts().focusKindPomodoro());
    return QSize(14 + 18 + 6 + text + 14, kAreaHeight);
}

void FocusTopBarTimer::resizeEvent(QResizeEvent *) {
    _layoutParts();
}

// Index 0 is pause or resume and 1 is stop, counted back from a margin of 4 at the right edge. At
// a width of 154 they start at 82 and 116. The rectangles have the full area height, so a click
// just above or below the pill still counts.
QRect FocusTopBarTimer::_buttonRect(int index) const {
    return QRect(width() - 4 - (2 - index) * kButtonWidth, 0, kButtonWidth, kAreaHeight);
}

void FocusTopBarTimer::_layoutParts() {
    const int top = (kAreaHeight - kPillHeight) / 2;
    if (_timer) {
        const QSize clock = _clock->sizeHint();
        const int clockRight = _buttonRect(0).left() - 2;
        _clockArea->setGeometry(0, 0, clockRight, kAreaHeight);
        // The clock starts at 24, past the dot, and is never given less than 20, however narrow
        // the bar gets.
        _clock->setMaxWidth(std::max(20, clockRight - 24));
        _clock->setGeometry(24, (kAreaHeight - clock.height()) / 2, std::max(20, clockRight - 24), clock.height());
        _toggleButton->setGeometry(_buttonRect(0));
        _stopButton->setGeometry(_buttonRect(1));
    }
    // Placed in both states, since _onProvider already hides it while a timer is shown.
    _idle->setGeometry(0, top, width(), kPillHeight);
}

void FocusTopBarTimer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(1, (kAreaHeight - kPillHeight) / 2.0, width() - 2, kPillHeight);
    if (_timer) {
        const QColor a = focusAccentOf(_palette, *_timer);
        p.setPen(QPen(focusAlpha(a, 0.7), 1.5));
        p.setBrush(focusAlpha(a, _palette.paper ? 0.12 : 0.16));
        // The inset is half the pen's width, which keeps the whole stroke inside the pill.
        p.drawRoundedRect(pill.adjusted(0.75, 0.75, -0.75, -0.75), kPillHeight / 2.0, kPillHeight / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(a);
        p.drawEllipse(QPointF(15, kAreaHeight / 2.0), 3, 3);
        const bool running = _timer->state == FocusState::running;
        for (int i = 0; i < 2; ++i) {
            const QRect r = _buttonRect(i);
            // The zones are transparent, so the icons are painted here. The first shows what a
            // click will do, not the present state.
            paintFocusIcon(p, i == 0 ? (running ? FocusIcon::pause : FocusIcon::play) : FocusIcon::stop,
                           QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20), a);
        }
        return;
    }
    const QColor c = focusPhaseColors(_palette, FocusKind::pomodoro, FocusPhase::focus, std::nullopt).first;
    p.setPen(QPen(c, 2));
    p.setBrush(focusAlpha(c, _palette.paper ? 0.12 : 0.15));
    p.drawRoundedRect(pill.adjusted(1, 1, -1, -1), kPillHeight / 2.0, kPillHeight / 2.0);
    const QColor ink = _palette.paper ? c : QColor(Qt::white);
    paintFocusIcon(p, FocusIcon::timer, QRectF(14, (kAreaHeight - 18) / 2.0, 18, 18), ink);
    QFont f = quillory::font(13, QFont::Bold, _palette.font);
    p.setFont(f);
    p.setPen(ink);
    // The text starts after the margin of 14, the icon of 18 and a gap of 6. At the hinted width
    // this box is 2 wider than the text width sizeHint measured.
    const QRectF text(38, 0, width() - 38 - 12, kAreaHeight);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(focusTexts().focusKindPomodoro(), Qt::ElideRight, text.width()));
}

void FocusTopBarTimer::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (!_timer) {
        open();
        return;
    }
    // Anything outside the two buttons, the dot and the clock included, opens the timer's screen.
    if (_buttonRect(0).contains(at))
        toggle();
    else if (_buttonRect(1).contains(at))
        stop();
    else
        open(_timer->timerUgid);
}

void FocusTopBarTimer::open(std::optional<QString> timerUgid) {
    Haptics::lightImpact();
    openFocusScreen(this, _context, std::move(timerUgid));
}

void FocusTopBarTimer::toggle() {
    // The method is public and can be called while the pill is idle, when there is no id to pass
    // on.
    if (!_timer) return;
    Haptics::lightImpact();
    detach(_focus.toggle(_timer->timerUgid), this, "Focus chip: toggle");
}

void FocusTopBarTimer::stop() {
    if (!_timer) return;
    Haptics::mediumImpact();
    detach(stopFocusTimerAsking(_context, this, _timer->timerUgid), &_focus, "Focus chip: stop");
}

}  // namespace quillory
