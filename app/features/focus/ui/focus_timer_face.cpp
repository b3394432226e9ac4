/*
 * Draws one timer full size and swaps between its controls and a minimal view while the timer
 * runs. The controller's change signal feeds _onProvider, which replaces the face's copy of the
 * timer and then runs _syncMinimal, _restyle and _relayout in that order. The minimal flag is the
 * shared switch: _syncMinimal sets it after a quiet wait, poke clears it, and _applyMinimal fades
 * the parts to match. Mouse input on the children is passed on to the face's own handlers, which
 * tell swipes from taps. Filed sessions and reached goals are gathered for a short while and
 * celebrated together.
 */
#include "features/focus/ui/focus_timer_face.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "config/app_fonts.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_calm_ring.h"
#include "features/focus/ui/focus_celebration.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_live_totals.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_task_line.h"
#include "features/focus/ui/focus_ticker.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

constexpr int kFadeMs = 600;

// Offsets of the pop (ring scale) and the bounce (mascot lift).
qreal popScaleAt(qreal t) {
    // Grows from 1 to 1.07 over the first 40 % and shrinks back over the rest. Both branches give
    // 1.07 at 0.4, so there is no jump, and both ends give 1, so a resting animation leaves the
    // ring at its own size.
    if (t <= 0.4) return 1 + 0.07 * Curves::easeOut().valueForProgress(t / 0.4);
    return 1.07 - 0.07 * Curves::easeIn().valueForProgress((t - 0.4) / 0.6);
}

qreal bounceYAt(qreal t) {
    // Negative is upwards: the mascot rises 14 pixels by 0.45, then falls back to 0 with a bounce.
    // At 0 and at 1 the offset is 0, so it rests in place before and after a run.
    if (t <= 0.45) return -14 * Curves::easeOut().valueForProgress(t / 0.45);
    return -14 + 14 * Curves::bounceOut().valueForProgress((t - 0.45) / 0.55);
}

}  // namespace

// ---- Round dots -------------------------------------------------------------

FocusRoundDots::FocusRoundDots(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("focusRoundDots"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusRoundDots::setTimer(const FocusTimer &timer, const QColor &dot, const QColor &empty, qreal size) {
    // At least one dot, even for a timer whose round count is zero or negative; the size and line
    // sums below rely on it.
    _count = int(std::max<qint64>(1, timer.roundsBeforeLongBreak));
    _done = focusRoundsDone(timer);
    _outlineCurrent = timer.phase == FocusPhase::focus;
    _dot = dot;
    _empty = empty;
    _size = size;
    setAccessibleName(focusTexts().focusRoundOf(focusCycleRound(timer), _count));
    updateGeometry();
    update();
}

QSize FocusRoundDots::sizeHint() const {
    // The hint is for all dots in one line, with gaps of 7 and a margin of 2 on each side: 4 dots
    // of size 10 give 40 + 21 + 4 = 65 by 14.
    return QSize(int(_count * _size + (_count - 1) * 7 + 4), int(_size) + 4);
}

int FocusRoundDots::heightForWidth(int width) const {
    // n dots take n sizes but n - 1 gaps, hence the extra 7 on the width. At width 60 and size 10,
    // 67 / 17 gives 3 per line, so 5 dots need 2 lines and 2 * 10 + 7 + 4 = 31 in height.
    // paintEvent must break lines by the same sum, or dots would fall outside the height given
    // here.
    const int perLine = std::max(1, int((width + 7) / (_size + 7)));
    const int lines = (_count + perLine - 1) / perLine;
    return int(lines * _size + (lines - 1) * 7) + 4;
}

void FocusRoundDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int perLine = std::max(1, int((width() + 7) / (_size + 7)));
    for (int i = 0; i < _count; ++i) {
        const int line = i / perLine, col = i % perLine;
        const int inLine = std::min(perLine, _count - line * perLine);
        const qreal lineWidth = inLine * _size + (inLine - 1) * 7;
        const QPointF c((width() - lineWidth) / 2 + col * (_size + 7) + _size / 2, 2 + line * (_size + 7) + _size / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(i < _done ? _dot : _empty);
        p.drawEllipse(c, _size / 2, _size / 2);
        // During a focus phase the first dot not yet done gets an outline for the round in
        // progress. The radius is cut by half the pen width, 0.8, so the outline stays within the
        // dot.
        if (_outlineCurrent && i == _done) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(_dot, 1.6));
            p.drawEllipse(c, _size / 2 - 0.8, _size / 2 - 0.8);
        }
    }
}

// ---- The face ---------------------------------------------------------------

FocusTimerFace::FocusTimerFace(FocusModule &context, QString timerUgid, std::function<void()> onGone,
                               BoolNotifier *minimal, PomodoroMinimalController *view, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _focus(context.focusProvider()),
      _clock(context.core().clock()),
      _timerUgid(std::move(timerUgid)),
      _onGone(std::move(onGone)),
      _palette(FocusPalette::of(context)),
      _hostView(view),
      _fade(new AnimationController(kFadeMs, this)),
      _pop(new AnimationController(400, this)),
      _bounce(new AnimationController(300, this)) {
    setObjectName(QStringLiteral("focusTimerFace"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    _timer = _focus.timerById(_timerUgid);
    // The ticker helper has to exist before _syncOwnView, which reads its mode, and the view has
    // to be settled before _build, which hands it to the organic ring and the scene.
    _ticker = new FocusTickerMixin(this, _focus, true);
    _ticker->onTickerModeChanged = [this] {
        if (_ownView) _ownView->setEnvironment(_palette.paper, MotionPrefs::reduceMotion(), _ticker->tickerEnabled());
        if (onTickerModeChanged) onTickerModeChanged();
    };
    _useMinimal(minimal);
    _syncOwnView();
    _build();

    connect(&_focus, &FocusProvider::changed, this, [this] { _onProvider(); });
    connect(&_focus, &FocusProvider::sessionFiled, this, [this](const FocusSession &s) { _onSession(s); });
    connect(&_focus, &FocusProvider::goalReached, this, [this](const FocusGoalReached &e) { _onGoal(e); });
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
        const bool hidden = state != AppLifecycleState::Resumed;
        // Moves between two states that are both not Resumed change nothing here, so they don't
        // restart the wait for the minimal view.
        if (hidden == _appHidden) return;
        _appHidden = hidden;
        _syncMinimal(true);
    });
    // The signal tells of later changes; the state at construction has to be read once, before the
    // first _syncMinimal at the end.
    _appHidden = AppLifecycle::instance().state() != AppLifecycleState::Resumed;
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        _palette = FocusPalette::of(_context);
        if (_ownView) _ownView->setEnvironment(_palette.paper, MotionPrefs::reduceMotion(), _ticker->tickerEnabled());
        _restyle();
    });
    MotionPrefs::onChange(this, [this] {
        if (_ownView) _ownView->setEnvironment(_palette.paper, MotionPrefs::reduceMotion(), _ticker->tickerEnabled());
    });
    connect(_fade, &AnimationController::valueChanged, this, [this](qreal v) {
        for (QGraphicsOpacityEffect *e : _fadeEffects) {
            // Exactly 0 once faded: the effect skips a transparent widget,
            // but draws a nearly transparent one through a pixmap.
            e->setOpacity(v >= 0.999 ? 0 : 1 - v);
            // Near full opacity the effect is switched off altogether, so a fully shown part is
            // painted directly and not through the effect.
            e->setEnabled(v > 0.001);
        }
        // Faded out, the calm ring's breath would repaint the view under it.
        _ring->setBreathe(v < 0.999);
    });
    // Neither animation moves a widget itself; _relayout reads both values, so each step places
    // the face again.
    connect(_pop, &AnimationController::valueChanged, this, [this] { _relayout(); });
    connect(_bounce, &AnimationController::valueChanged, this, [this] { _relayout(); });
    _restyle();
    // A timer already gone is reported after _build, since _reportGone hides the children made
    // there.
    if (!_timer) _reportGone();
    _syncMinimal();
}

FocusTimerFace::~FocusTimerFace() {
    // Pending calls are dropped with the face. Their callbacks also hold a QPointer, so one that
    // still came through would do nothing.
    _clock.cancel(_reveal);
    _clock.cancel(_cheerFlush);
    _reveal = _cheerFlush = 0;
    if (_ownView) _ownView->dispose();
}

void FocusTimerFace::_useMinimal(BoolNotifier *flag) {
    // A flag passed in is shared with its owner, who may set it too; without one the face makes
    // its own. Either way the fade follows the flag's signal, not the code that set it.
    if (flag) {
        _minimal = flag;
        _ownsMinimal = false;
    } else {
        _minimal = new BoolNotifier(this);
        _ownsMinimal = true;
    }
    connect(_minimal, &BoolNotifier::valueChanged, this, [this] { _applyMinimal(); });
}

void FocusTimerFace::_syncOwnView() {
    // A view passed in takes precedence, and the face then has no view of its own to feed or
    // dispose of. Otherwise it makes one on first use and keeps it, renewing its environment on
    // each call.
    if (_hostView) {
        if (_ownView) _ownView->deleteLater();
        _ownView = nullptr;
        _view = _hostView;
        return;
    }
    if (!_ownView)
        _ownView = new PomodoroMinimalController(_focus, *_minimal, _timerUgid, minimalSeamsOf(_context), this);
    _ownView->setEnvironment(_palette.paper, MotionPrefs::reduceMotion(), _ticker->tickerEnabled());
    _view = _ownView;
}

void FocusTimerFace::_build() {
    // The scene belongs to the face's own view; with a host's view none is made here, so _scene
    // needs a null check wherever it is used.
    if (_ownView) _scene = new PomodoroMinimalScene(_ownView, this);

    // Gives a widget an opacity effect and adds it to the list that _fade drives, so whatever
    // passes through here disappears with the minimal view. The effect starts switched off,
    // matching a face shown in full.
    const auto fading = [this](QWidget *w) {
        auto *effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(1);
        effect->setEnabled(false);
        w->setGraphicsEffect(effect);
        _fadeEffects << effect;
    };

    // The timer may be gone already. A default one carrying the right id then stands in, so that
    // the totals can still be built.
    FocusTimer seed = _timer.value_or(FocusTimer{});
    seed.timerUgid = _timerUgid;
    _totals = new FocusLiveTotals(_context, seed, _palette, this);
    fading(_totals);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("focusFaceHeader"));
    fading(_header);
    _emoji = new QLabel(_header);
    _emoji->setObjectName(QStringLiteral("focusFaceEmoji"));
    _emoji->setTextFormat(Qt::PlainText);
    _emoji->setAlignment(Qt::AlignCenter);
    _tomato = new PomodoroClockIcon(40, _palette.paper, _header);
    _name = new QLabel(_header);
    _name->setObjectName(QStringLiteral("focusFaceName"));
    _name->setTextFormat(Qt::PlainText);  // names come from users and other devices
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    _task =
        new FocusAttachedTask(_focus, _timerUgid, _palette, 14, focusAlpha(_palette.text(), 0.85), true, true, _header);
    _taskPaper = _palette.paper;
    _task->setOnChanged([this] { _relayout(); });
    _phase = new QLabel(_header);
    _phase->setObjectName(QStringLiteral("focusPhaseChip"));
    _phase->setTextFormat(Qt::PlainText);
    _phase->setAlignment(Qt::AlignCenter);

    _ringBox = new QWidget(this);
    _ringBox->setObjectName(QStringLiteral("focusFaceRing"));
    _organic = new OrganicRing(_view, 150, this);
    _ring = new FocusCalmRing(150, _ringBox);
    _ring->setBreathe(true);
    // The ring and the subtitle fade one by one, not through _ringBox, because the clock text
    // shares that box and has to stay when they go.
    fading(_ring);
    _clockText = new FocusClockText(_ringBox);
    _clockText->setObjectName(QStringLiteral("focusFaceClock"));
    _subtitle = new QLabel(_ringBox);
    _subtitle->setObjectName(QStringLiteral("focusFaceSubtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    fading(_subtitle);
    // The clock's opacity comes from the view's digits animation instead of _fade, so the view
    // decides when the digits show.
    if (_view)
        connect(_view->digits(), &AnimationController::valueChanged, _clockText,
                [this](qreal v) { _clockText->setOpacity(v); });

    _lower = new QWidget(this);
    _lower->setObjectName(QStringLiteral("focusFaceLower"));
    fading(_lower);
    _dots = new FocusRoundDots(_lower);
    _labelBar = new FocusLabelBar(_context, _timerUgid, _palette, _lower);
    _stopButton = new FocusRoundButton(56, 28, _lower);
    _stopButton->setObjectName(QStringLiteral("focus-stop-") + _timerUgid);
    _mainButton = new FocusRoundButton(76, 40, _lower);
    _mainButton->setObjectName(QStringLiteral("focus-toggle-") + _timerUgid);
    _skipButton = new FocusRoundButton(56, 28, _lower);
    _skipButton->setObjectName(QStringLiteral("focus-skip-") + _timerUgid);
    connect(_stopButton, &QAbstractButton::clicked, this, [this] { _stop(); });
    connect(_mainButton, &QAbstractButton::clicked, this, [this] { _toggle(); });
    connect(_skipButton, &QAbstractButton::clicked, this, [this] { _skip(); });

    _cheer = new FocusCelebrationOverlay(_palette, this);

    _live = new FocusLive(_focus, this, [this](qint64 now) { _onClock(now); });

    // Mouse tracking and the filter are set on each child made so far, so that hovering or
    // pressing on a child also reaches the face. The scroll bar is made after this loop and so
    // stays out: dragging it is not taken for a swipe.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }

    _scrollBar = new QScrollBar(Qt::Vertical, this);
    _scrollBar->setObjectName(QStringLiteral("focusFaceScroll"));
    _scrollBar->hide();
    connect(_scrollBar, &QScrollBar::valueChanged, this, [this] { _relayout(); });
}

void FocusTimerFace::wheelEvent(QWheelEvent *event) {
    // The wheel scrolls the face from wherever the pointer is, as long as there is something to
    // scroll; otherwise the event is left to the parent.
    if (_scrollBar && _scrollBar->isVisible())
        QCoreApplication::sendEvent(_scrollBar, event);
    else
        event->ignore();
}

qreal FocusTimerFace::ringSizeFor(const QSizeF &available, const FocusTimer &timer) {
    const qreal H = available.height() > 0 ? available.height() : 700;
    const qreal W = available.width();
    const qreal R = (timer.kind == FocusKind::pomodoro ? 310 : 280) + (timer.runTodoUgid ? 34 : 0) + 52;
    return std::clamp(std::min({0.78 * W, 0.48 * H, (H - R) / 1.22}), 150.0, 340.0);
}

bool FocusTimerFace::minimalShown() const {
    return _minimal && _minimal->value();
}

void FocusTimerFace::_onClock(qint64 now) {
    if (!_timer) return;
    const QString text = focusClockOf(*_timer, now);
    // Runs on each clock update, so the costly relayout is kept for a change in the number of
    // characters, which can change both the font size and the width of the text.
    const bool resized = text.size() != _clockText->text().size();
    _clockText->setText(text);
    _clockText->setColor(_timer->state == FocusState::paused ? _palette.dim() : _palette.text());
    if (resized) _relayout();
}

void FocusTimerFace::_styleClock() {
    if (!_timer) return;
    // Text of up to five characters gets the larger share: on a ring of 300 that is 57 pixels,
    // against 42 for longer text.
    const qreal share = _clockText->text().size() < 6 ? 0.19 : 0.14;
    const QFont f =
        quillory::font(std::max(1, int(std::lround(share * _ringSize))), QFont::DemiBold, _palette.clockFont());
    // The ring size is compared as well as the font, because two sizes can round to the same font
    // while the maximum width still differs.
    if (f != _clockText->font() || _clockStyledFor != _ringSize) {
        _clockStyledFor = _ringSize;
        _clockText->setStyle(f, _timer->state == FocusState::paused ? _palette.dim() : _palette.text(), 1.1);
        _clockText->setMaxWidth(0.84 * _ringSize);
    }
}

void FocusTimerFace::_restyle() {
    // Renews colours, texts and visibility from the timer copy but leaves the placing to
    // _relayout. After a timer change _relayout must run second, as it reads the size hints and
    // hidden states set here.
    if (!_timer) return;
    const FocusTimer &t = *_timer;
    const FocusTexts &l = focusTexts();
    const QColor accent = focusAccentOf(_palette, t);
    const auto colors = focusRingColors(_palette, t);
    _palette.wrap(this);

    // An emoji of nothing but spaces counts as none, and the tomato takes its place; one of the
    // two is shown at a time.
    const QString emoji = t.emoji ? t.emoji->trimmed() : QString();
    _emoji->setVisible(!emoji.isEmpty());
    _tomato->setVisible(emoji.isEmpty());
    _tomato->setPaper(_palette.paper);
    _emoji->setText(emoji);

    _name->setText(t.name);
    // The name follows the direction of its own text, not that of the app's language.
    _name->setLayoutDirection(TextService::getTextDirection(t.name));
    _name->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.text())));
    _name->setFont(quillory::font(20, QFont::Bold, _palette.font));

    if (_taskPaper != _palette.paper) {
        // The line keeps the palette it was made with.
        _taskPaper = _palette.paper;
        // Deleted at once, not later, so the old and the new line are never in the header
        // together. The new one was not there when _build went over the children, so its filter
        // and callback are set again here.
        delete _task;
        _task = new FocusAttachedTask(_focus, _timerUgid, _palette, 14, focusAlpha(_palette.text(), 0.85), true, true,
                                      _header);
        _task->installEventFilter(this);
        _task->setOnChanged([this] { _relayout(); });
    }
    _phase->setText(focusStateLabel(l, t));
    const QColor phaseText = _palette.paper ? accent : focusMixWhite(accent, 0.2);
    _phase->setFont(quillory::font(13, QFont::Bold, _palette.font));
    _phase->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:12px;padding:4px 12px;")
                              .arg(Theme::css(phaseText), Theme::css(focusAlpha(accent, 0.16))));

    _ring->setRing(t.state, colors.first, _palette.track());

    // A pomodoro shows its round and a countdown its length. For other kinds the text stays empty
    // and the label is hidden, which lets _relayout centre the clock alone.
    QString subtitle;
    if (t.kind == FocusKind::pomodoro)
        subtitle = l.focusRoundOf(focusCycleRound(t), int(t.roundsBeforeLongBreak));
    else if (t.kind == FocusKind::countdown)
        subtitle = formatFocusDuration(l, t.focusSeconds);
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
    _subtitle->setFont(quillory::font(13, QFont::Normal, _palette.font));
    _subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(_palette.dim())));

    _dots->setVisible(t.kind == FocusKind::pomodoro);
    if (t.kind == FocusKind::pomodoro) _dots->setTimer(t, accent, _palette.track());

    const bool idle = t.state == FocusState::idle;
    const bool running = t.state == FocusState::running;
    _stopButton->setLook(FocusIcon::stop, _palette.text(), _palette.tile(), _palette.tileBorder());
    _stopButton->setLabel(l.menuBarStop());
    // An idle timer has nothing to stop; _stop makes the same check on its own.
    _stopButton->setActionEnabled(!idle);
    _mainButton->setLook(running ? FocusIcon::pause : FocusIcon::play, Qt::white, colors.first, {}, colors.second);
    _mainButton->setLabel(running                         ? l.menuBarPause()
                          : t.state == FocusState::paused ? l.menuBarResume()
                                                          : l.focusStart());
    _skipButton->setVisible(t.kind == FocusKind::pomodoro);
    _skipButton->setLook(FocusIcon::skipNext, _palette.text(), _palette.tile(), _palette.tileBorder());
    _skipButton->setLabel(l.commonSkip());
    _cheer->setPalette(_palette);
    _totals->setPalette(_palette);
    _totals->setTimer(t);

    _live->setTimer(t);
}

void FocusTimerFace::resizeEvent(QResizeEvent *) {
    _relayout();
}

void FocusTimerFace::_relayout() {
    // Places every part by hand. The order matters: the ring size comes first because the clock
    // font and the mascot depend on it, then the heights are summed, then the scroll range is set
    // from the sum, and the positions come last, from the scroll value. It runs on resizing, on
    // scrolling and on each step of the pop and the bounce.
    if (!_timer) return;
    const qreal W = width(), H = height();
    _ringSize = ringSizeFor(QSizeF(W, H), *_timer);
    const qreal ring = _ringSize;
    _styleClock();

    if (_scene) _scene->setGeometry(rect());
    _cheer->setGeometry(rect());
    _cheer->raise();

    // Header.
    const qreal mascot = std::clamp(0.19 * ring, 34.0, 60.0);
    const int nameWidth = int(std::min<qreal>(W - 32, 520));
    _emoji->setFont(emojiFont(int(mascot)));
    const int mascotH = int(std::ceil(mascot * 1.15));
    const int nameLine = QFontMetrics(_name->font()).lineSpacing();
    // The name gets two lines at most, so a long one can't push the ring down without limit.
    const int nameH = std::min(_name->heightForWidth(nameWidth), 2 * nameLine);
    const QSize phaseSize = _phase->sizeHint();
    const int taskW = std::min(nameWidth, 420);
    const int taskH = !_task->title().isEmpty() ? _task->sizeHint().height() + 6 : 0;
    const int headerH = mascotH + 8 + nameH + taskH + 10 + phaseSize.height();

    // Lower group.
    const int dotsH = !_dots->isHidden() ? _dots->heightForWidth(int(std::min<qreal>(W - 32, 520))) : 0;
    const int barH = _labelBar->height() + 14;
    const int lowerH = (dotsH ? dotsH + 14 : 0) + barH + 76;

    const int ringBlock = int(std::ceil(ring));
    // The live totals sit at the end edge above the header.
    const QSize totals = _totals->sizeHint();
    const int totalsH = totals.height() + 10;
    const int total = totalsH + headerH + 18 + ringBlock + 18 + lowerH;
    // Centred; from the top, scrolled, when taller than the face.
    const int overflow = _scrollBar ? std::max(0, total + 32 - int(H)) : 0;
    if (_scrollBar) {
        {
            // Setting the range can move the value, and its signal would call _relayout from
            // within itself. The moved value isn't lost, as it is read below once the range is
            // set.
            const QSignalBlocker quiet(_scrollBar);
            _scrollBar->setRange(0, overflow);
            _scrollBar->setPageStep(std::max(1, int(H)));
            _scrollBar->setSingleStep(24);
        }
        _scrollBar->setVisible(overflow > 0);
        const int barW = _scrollBar->sizeHint().width();
        _scrollBar->setGeometry(isRightToLeft() ? 0 : int(W) - barW, 0, barW, int(H));
        // Raised after the cheer overlay, so the bar lies on top of it.
        _scrollBar->raise();
    }
    // top is where the header starts; the totals lie above it, which is why their height is added
    // here and taken off again for their own position.
    const int top = (overflow > 0 ? 16 - _scrollBar->value() : std::max(16, int((H - total) / 2))) + totalsH;

    const int totalsX = isRightToLeft() ? 16 : int(W) - 16 - totals.width();
    _totals->setGeometry(totalsX, top - totalsH, totals.width(), totals.height());
    _header->setGeometry(0, top, int(W), headerH);
    const int bounce = int(std::lround(bounceYAt(_bounce->value())));
    const int mascotX = int((W - mascot * 1.15) / 2);
    _emoji->setGeometry(int((W - mascot * 1.6) / 2), bounce, int(mascot * 1.6), mascotH);
    _tomato->setFixedSize(int(mascot * 1.15), int(mascot * 1.15));
    _tomato->move(mascotX, bounce);
    _name->setGeometry(int((W - nameWidth) / 2), mascotH + 8, nameWidth, nameH);
    _task->setGeometry(int((W - taskW) / 2), mascotH + 8 + nameH + 6, taskW, std::max(0, taskH - 6));
    _phase->setGeometry(int((W - phaseSize.width()) / 2), mascotH + 8 + nameH + taskH + 10, phaseSize.width(),
                        phaseSize.height());

    const int ringTop = top + headerH + 18;
    const int ringLeft = int((W - ringBlock) / 2);
    _ringBox->setGeometry(ringLeft, ringTop, ringBlock, ringBlock);
    // The pop scales the ring alone. The box keeps its plain size, so the clock and the parts
    // below don't move with it.
    const qreal scale = popScaleAt(_pop->value());
    const int scaled = int(std::ceil(ring * scale));
    _ring->setRingSize(scaled);
    _ring->move((ringBlock - scaled) / 2, (ringBlock - scaled) / 2);
    // Larger than the ring box, which would clip it as a child, so it is a child of the face,
    // centred on the box: a ring of 300 gives 361, starting 30 pixels left of and above the box.
    const int organic = int(std::ceil(ring * 1.2023));
    _organic->setRingSize(ring);
    _organic->setGeometry(ringLeft + (ringBlock - organic) / 2, ringTop + (ringBlock - organic) / 2, organic, organic);
    // The later call to lower() ends up deepest, so the scene lies under the organic ring and both
    // lie under everything else.
    _organic->lower();
    if (_scene) _scene->lower();
    const QSize clock = _clockText->sizeHint();
    const int subH = !_subtitle->isHidden() ? _subtitle->sizeHint().height() : 0;
    // Clock and subtitle are centred as one column: in a box of 300 a clock 70 high and a subtitle
    // 20 high start at 105 and 175.
    const int colH = clock.height() + subH;
    _clockText->setGeometry((ringBlock - clock.width()) / 2, (ringBlock - colH) / 2, clock.width(), clock.height());
    _subtitle->setGeometry(0, (ringBlock - colH) / 2 + clock.height(), ringBlock, subH);

    const int lowerTop = ringTop + ringBlock + 18;
    _lower->setGeometry(0, lowerTop, int(W), lowerH);
    int y = 0;
    if (dotsH) {
        const int dw = int(std::min<qreal>(W - 32, 520));
        _dots->setGeometry(int((W - dw) / 2), 0, dw, dotsH);
        y = dotsH + 14;
    }
    _labelBar->setGeometry(0, y, int(W), _labelBar->height());
    y += barH;
    // Controls, always left to right: stop, main, skip (or its space).
    const int rowW = 56 + 28 + 76 + 28 + 56;
    const int x0 = int((W - rowW) / 2);
    // The small buttons sit 10 lower than the main one, (76 - 56) / 2, so that all three share a
    // centre line.
    _stopButton->move(x0, y + 10);
    _mainButton->move(x0 + 56 + 28, y);
    _skipButton->move(x0 + 56 + 28 + 76 + 28, y + 10);
}

void FocusTimerFace::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Takes the keyboard focus, without which the space key would not reach keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    // Read again on each show, since assistive tools may have been started or ended in the
    // meantime. The sync is queued so that the flag doesn't change in the middle of the show
    // event.
    const bool a11y = QAccessible::isActive();
    if (a11y != _accessibleNavigation) {
        _accessibleNavigation = a11y;
        QTimer::singleShot(0, this, [this] { _syncMinimal(true); });
    }
}

// ---- Reacting to the controller ---------------------------------------------

void FocusTimerFace::_onProvider() {
    const std::optional<FocusTimer> next = _focus.timerById(_timerUgid);
    // The signal also comes for changes that don't touch this timer; comparing with the kept copy
    // stops those here, before any animation or layout.
    if (next == _timer) return;
    const std::optional<FocusTimer> old = _timer;
    _timer = next;
    bool changed = false, continued = false;
    if (old && next) {
        // A new phase or round plays both the pop and the bounce, a mere start or resume just the
        // bounce. Each value is set to 0 first, so an animation still under way starts over.
        changed = old->phase != next->phase || old->round != next->round;
        if (changed) {
            _pop->setValue(0);
            _pop->forward();
            _bounce->setValue(0);
            _bounce->forward();
        } else if (old->state != FocusState::running && next->state == FocusState::running) {
            _bounce->setValue(0);
            _bounce->forward();
        }
        // A pomodoro that runs on from one phase into the next, say from focus into a break,
        // leaves the minimal view up. Another change of phase or round brings the controls back
        // and restarts the wait.
        continued = changed && next->kind == FocusKind::pomodoro && next->state == FocusState::running &&
                    old->state == FocusState::running;
    }
    if (!next) {
        // With _timer empty _eligible is false, so this clears the flag and any pending wait.
        // Returning here matters, as there is no timer left to style or lay out.
        _syncMinimal(true);
        _reportGone();
        return;
    }
    _syncMinimal(changed && !continued);
    _restyle();
    _relayout();
}

void FocusTimerFace::_reportGone() {
    // Reports once, however often it is called. The callback is queued, so the owner is not called
    // from inside the constructor or the controller's signal; should the face be destroyed first,
    // it is dropped.
    if (_goneReported) return;
    _goneReported = true;
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != _scene) w->hide();
    QTimer::singleShot(0, this, [this] {
        if (_onGone) _onGone();
    });
}

// ---- The minimal view hand-off ----------------------------------------------

bool FocusTimerFace::_eligible() const {
    // The minimal view needs a running timer, an app in the foreground and no assistive tool, for
    // which hidden controls would be out of reach.
    return _timer && _timer->state == FocusState::running && !_accessibleNavigation && !_appHidden;
}

void FocusTimerFace::_syncMinimal(bool reveal) {
    const bool eligible = _eligible();
    // A reveal, or a timer that may not go minimal, shows the controls at once and drops the
    // pending wait. If the timer is eligible, a new wait then starts below, so each reveal gives
    // the full kRevealMs again. Without a reveal a running wait is left alone.
    if (!eligible || reveal) {
        _clock.cancel(_reveal);
        _reveal = 0;
        if (_minimal) _minimal->setValue(false);
    }
    if (!eligible) return;
    if (_minimal && !_minimal->value() && _reveal == 0) {
        QPointer<FocusTimerFace> self(this);
        _reveal = _clock.callLater(kRevealMs, [self] {
            if (!self) return;
            self->_reveal = 0;
            // Eligibility is checked again at the end of the wait, and the id is cleared first, so
            // that a later sync can start a new wait even if the flag stays off.
            if (self->_eligible() && self->_minimal) self->_minimal->setValue(true);
        });
    }
}

void FocusTimerFace::_applyMinimal() {
    const bool on = minimalShown();
    // With reduced motion the fade jumps to its end; otherwise it runs from where it is, so a
    // reveal halfway through a fade turns back without a jump.
    if (MotionPrefs::reduceMotion())
        _fade->setValue(on ? 1 : 0);
    else
        _fade->animateTo(on ? 1 : 0, kFadeMs, Curves::easeInOut());
    // Faded controls must not take clicks: a press over the invisible stop button would end the
    // timer. Transparent to the mouse, they let it through to the face, which reads it as a tap or
    // a swipe.
    for (QWidget *w : {_header, _lower, static_cast<QWidget *>(_totals)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    for (QWidget *w : _lower->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents, on);
}

void FocusTimerFace::poke() {
    // With the controls up and no wait pending there is nothing to bring back or put off, as for a
    // paused timer.
    if (minimalShown() || _reveal != 0) _syncMinimal(true);
}

bool FocusTimerFace::_swipeable() const {
    // With fewer than two views there is nowhere to swipe to, and a press brings the controls back
    // straight away.
    return minimalShown() && _view && _view->active() && _view->views().size() >= 2;
}

bool FocusTimerFace::swipeEnded(qreal distance, qreal velocity) {
    bool next;
    // Distance decides first, and speed counts just for a drag too short on its own. Moving left,
    // a negative value, means next; a right-to-left layout turns that round. The result is false
    // as well when the view doesn't take the swipe, so the caller can still treat the release as a
    // tap.
    if (std::abs(distance) >= kSwipeDistance)
        next = distance < 0;
    else if (std::abs(velocity) >= kSwipeVelocity)
        next = velocity < 0;
    else
        return false;
    if (layoutDirection() == Qt::RightToLeft) next = !next;
    if (!_view || !_view->swipe(next)) return false;
    Haptics::selectionClick();
    return true;
}

bool FocusTimerFace::eventFilter(QObject *watched, QEvent *event) {
    if (watched != this && watched->isWidgetType()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                auto *e = static_cast<QMouseEvent *>(event);
                // Children report positions in their own coordinates. Mapped to the face, presses
                // and moves from different children can be measured against each other.
                const QPointF at = mapFromGlobal(e->globalPosition());
                QMouseEvent local(e->type(), at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
                if (event->type() == QEvent::MouseButtonPress) mousePressEvent(&local);
                if (event->type() == QEvent::MouseMove) mouseMoveEvent(&local);
                if (event->type() == QEvent::MouseButtonRelease) mouseReleaseEvent(&local);
                break;
            }
            default:
                break;
        }
    }
    // The event is watched, not consumed, so buttons still get their clicks.
    return QWidget::eventFilter(watched, event);
}

void FocusTimerFace::mousePressEvent(QMouseEvent *event) {
    _pressAt = _lastAt = event->position();
    _swipeDistance = 0;
    _velocity = 0;
    _moveClock.start();
    // When a swipe is possible the press alone decides nothing, and the release tells it from a
    // tap. Otherwise the press counts as activity at once.
    if (_swipeable()) {
        _tracking = true;
    } else {
        _tracking = false;
        poke();
    }
}

void FocusTimerFace::mouseMoveEvent(QMouseEvent *event) {
    if (_tracking && (event->buttons() & Qt::LeftButton)) {
        const qreal dx = event->position().x() - _lastAt.x();
        // At least 1 ms, to keep the division below from failing on two moves in the same
        // millisecond. The speed is that of the last move, in pixels per second: 12 pixels in 16
        // ms give 750.
        const qint64 dt = std::max<qint64>(1, _moveClock.restart());
        _swipeDistance += dx;
        _velocity = dx * 1000.0 / dt;
        _lastAt = event->position();
        return;
    }
    if (event->buttons() == Qt::NoButton) poke();  // hover
}

void FocusTimerFace::mouseReleaseEvent(QMouseEvent *) {
    if (!_tracking) return;
    _tracking = false;
    if (swipeEnded(_swipeDistance, _velocity)) return;
    // Movement under 8 pixels is a tap and brings the controls back. A longer drag that fell short
    // of a swipe leaves the minimal view as it is.
    if (std::abs(_swipeDistance) < 8) poke();
}

void FocusTimerFace::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space) {
        // Poked first, so the controls come back along with the change the key makes.
        poke();
        _toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Actions ----------------------------------------------------------------

void FocusTimerFace::_toggle() {
    Haptics::lightImpact();
    detach(_focus.toggle(_timerUgid), this, "Focus face: toggle");
}

void FocusTimerFace::_skip() {
    Haptics::selectionClick();
    detach(_focus.skip(_timerUgid), this, "Focus face: skip");
}

void FocusTimerFace::_stop() {
    if (!_timer || _timer->state == FocusState::idle) return;
    Haptics::mediumImpact();
    detach(stopFocusTimerAsking(_context, this, _timerUgid), &_focus, "Focus face: stop");
}

// ---- Cheers -----------------------------------------------------------------

void FocusTimerFace::_onSession(const FocusSession &session) {
    // A session is cheered once per face, even if it is announced again, because its id is kept
    // for the life of the face.
    if (session.timerUgid != _timerUgid || _seenSessions.contains(session.sessionUgid)) return;
    _seenSessions.insert(session.sessionUgid);
    _pendingSessions << session;
    _queueCheer();
}

void FocusTimerFace::_onGoal(const FocusGoalReached &event) {
    // A goal with an empty timer id belongs to no single timer and is cheered here too; one naming
    // another timer is left out.
    if (!event.timerUgid.isEmpty() && event.timerUgid != _timerUgid) return;
    _pendingGoals << event;
    _queueCheer();
}

void FocusTimerFace::_queueCheer() {
    // The first event starts the wait and later ones join it without making it longer, so a
    // session and the goal it completes end up in one cheer.
    if (_cheerFlush != 0) return;
    QPointer<FocusTimerFace> self(this);
    _cheerFlush = _clock.callLater(kCheerFlushMs, [self] {
        if (self) self->_flushCheer();
    });
}

void FocusTimerFace::_flushCheer() {
    _cheerFlush = 0;
    // Both lists are emptied before anything is played, so events that come later start a new
    // batch.
    const QList<FocusSession> sessions = std::exchange(_pendingSessions, {});
    const QList<FocusGoalReached> goals = std::exchange(_pendingGoals, {});
    QList<FocusSession> earning;
    int stars = 0;
    for (const FocusSession &s : sessions)
        if (focusSessionEarnsStars(s)) {
            earning << s;
            stars += focusSessionStars(s);
        }
    // Stars add up over the whole batch: a session worth 2 and a goal with a bonus of 3 play as
    // one goal cheer with 5.
    for (const FocusGoalReached &g : goals) stars += g.bonusStars;
    FocusCheer cheer;
    // A goal outranks a full cycle, and a cycle outranks a single round. With no goal and no
    // session that earns stars, nothing is played.
    if (!goals.isEmpty())
        cheer = FocusCheer::goal;
    else if (earning.isEmpty())
        return;
    else
        cheer = _cycleDone(sessions) ? FocusCheer::cycle : FocusCheer::round;
    if (_cheer) _cheer->play({cheer, stars});
}

bool FocusTimerFace::_cycleDone(const QList<FocusSession> &sessions) const {
    // The provider's state, not this face's copy: its change notice may come
    // after the session that ended the round.
    const std::optional<FocusTimer> timer = _focus.timerById(_timerUgid);
    // A timer deleted in the meantime, or one of another kind, has no cycle, and the cheer stays
    // that of a round.
    if (!timer || timer->kind != FocusKind::pomodoro) return false;
    // All filed sessions are searched, not just those earning stars, as the long break checked
    // below counts too.
    const bool focusDone = std::any_of(sessions.begin(), sessions.end(), [](const FocusSession &s) {
        return s.completed && s.phase == FocusPhase::focus;
    });
    if (!focusDone) return false;
    const bool longBreakDone = std::any_of(sessions.begin(), sessions.end(), [](const FocusSession &s) {
        return s.completed && s.phase == FocusPhase::longBreak;
    });
    // A finished focus round ends the cycle when the timer has now moved into the long break, or
    // when that break was itself completed within the same batch and the timer may already be past
    // it.
    return longBreakDone || timer->phase == FocusPhase::longBreak;
}

}  // namespace quillory
