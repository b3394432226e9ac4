/*
 * Decides what the minimal view of one pomodoro timer shows: the fades between hourglass and
 * digits, the state of the sand and how often to redraw. Signals from the timer, the store, the
 * minimal switch and the art lead to _retarget, which sets the fade targets, lets _step work out
 * the sand and has _syncPacing choose the time source. Time is the controller's own `_t` in
 * seconds, moved on by the frame ticker while the sand moves and by a slower timer while it rests.
 * Listeners hear hourglassRepaint and can then read a snapshot from hourglassFrame.
 */
#include "features/focus/ui/minimal/pomodoro_minimal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_painter.h"
#include "ui/animation_controller.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/idle_gate.h"

namespace quillory {

namespace {
// The frames a stopped stream keeps animating while its last grains land.
constexpr double kStreamSettleSeconds = 4;
// A stream already running when first seen looks established.
constexpr double kEstablishedSeconds = 30;
// The furthest _nowMs runs past the last clock reading; when the clock falls silent for longer,
// the sand stands still.
constexpr qint64 kClockCarryMs = 1200;
}  // namespace

PomodoroMinimalController::PomodoroMinimalController(FocusProvider &focus, BoolNotifier &minimal, QString timerId,
                                                     MinimalSeams seams, QObject *parent)
    : QObject(parent),
      _focus(&focus),
      _minimal(&minimal),
      _timerId(std::move(timerId)),
      _seams(std::move(seams)),
      _backdrop(new AnimationController(600, this)),
      _hourglass(new AnimationController(600, this)),
      _digits(new AnimationController(600, this)),
      _ring(new AnimationController(600, this)),
      _breakMix(new AnimationController(1400, this)),
      _dots(new AnimationController(600, this)),
      _ticker(new FrameTicker(this, _seams.frameTime)) {
    // These starting values are set before the signals are connected, so they run none of the
    // slots below. A timer already in a break starts with the break look and doesn't fade into it.
    _digits->setValue(1);
    _timer = focus.timerById(_timerId);
    if (_timer && _timer->phase != FocusPhase::focus) _breakMix->setValue(1);
    _chosenSeen = chosenView();
    _clockMs = focus.nowMs();

    connect(_ticker, &FrameTicker::tick, this, [this](qint64 us) { _onTick(us); });
    connect(&focus, &FocusProvider::changed, this, [this] { _onFocus(); });
    connect(&focus.clock(), &FocusClock::valueChanged, this, [this] { _onClock(); });
    connect(&minimal, &BoolNotifier::valueChanged, this, [this] { _retarget(Cause::minimal); });
    connect(&_seams.store, &FocusMinimalViewStore::viewChanged, this, [this] { _onView(); });
    connect(&_seams.idle, &IdleGate::activeChanged, this, [this] { _syncPacing(); });
    // New art can change the answer of _hourglassShown, so the fades need new targets as well as a
    // repaint. A new mask below needs just the repaint.
    connect(&HourglassArt::revision(), &HgRevision::changed, this, [this] {
        Q_EMIT hourglassRepaint();
        _retarget(Cause::view);
    });
    connect(&hgMaskRevision(), &HgRevision::changed, this, [this] { Q_EMIT hourglassRepaint(); });
    // The end of this fade may be what a waiting flip needs. _step starts the flip, and
    // _syncPacing has to come after it to see that frames are wanted.
    connect(_hourglass, &AnimationController::statusChanged, this, [this] {
        _step();
        _syncPacing();
    });
    for (AnimationController *a : {_backdrop, _ring})
        connect(a, &AnimationController::statusChanged, this, [this] { _syncPacing(); });
    connect(&_seams.lifecycle, &AppLifecycle::stateChanged, this, [this] { _syncPacing(); });
    // Loads after the connections are made, so a view it brings in reaches _onView.
    detach(_seams.store.load(), this, "Focus: minimal view load");
    _holdArt();
    _retarget(Cause::minimal);
}

PomodoroMinimalController::~PomodoroMinimalController() {
    dispose();
}

// Can be called early by an owner and again by the destructor; the second call does nothing.
// `_focus` and `_minimal` may be gone by then and are tested, but the store, idle gate and
// lifecycle are used untested and must still exist.
void PomodoroMinimalController::dispose() {
    if (_disposed) return;
    _disposed = true;
    if (_focus) {
        disconnect(_focus, nullptr, this, nullptr);
        disconnect(&_focus->clock(), nullptr, this, nullptr);
    }
    if (_minimal) disconnect(_minimal, nullptr, this, nullptr);
    disconnect(&_seams.store, nullptr, this, nullptr);
    disconnect(&_seams.idle, nullptr, this, nullptr);
    disconnect(&_seams.lifecycle, nullptr, this, nullptr);
    disconnect(&HourglassArt::revision(), nullptr, this, nullptr);
    disconnect(&hgMaskRevision(), nullptr, this, nullptr);
    _stopDeco();
    _ticker->stop();
    for (AnimationController *a : {_backdrop, _hourglass, _digits, _ring, _breakMix, _dots}) {
        disconnect(a, nullptr, this, nullptr);
        a->stop();
    }
    if (_holdsArt) {
        _holdsArt = false;
        _letArtGo();
    }
}

// ---- Derived values -----------------------------------------------------------------

bool PomodoroMinimalController::active() const {
    return _minimal && _minimal->value() && _timer && _timer->kind == FocusKind::pomodoro;
}

QList<FocusMinimalView> PomodoroMinimalController::views() const {
    return availableIn(_timer ? _timer->phase : FocusPhase::focus);
}

// The timer's own view wins, and the store's view stands in when that doesn't parse. This is the
// choice, which may differ from what shows.
FocusMinimalView PomodoroMinimalController::chosenView() const {
    if (_timer)
        if (const auto own = tryParseFocusMinimalView(_timer->minimalView)) return *own;
    return _seams.store.view();
}

// A focus-only view gives way to the timer view in a break. The choice itself is untouched, so the
// view returns with the next focus phase.
FocusMinimalView PomodoroMinimalController::shownView() const {
    const FocusMinimalView chosen = chosenView();
    if (focusOnly(chosen) && _timer && _timer->phase != FocusPhase::focus) return FocusMinimalView::timer;
    return chosen;
}

bool PomodoroMinimalController::showsHourglass() const {
    return active() && shownView() == FocusMinimalView::hourglass;
}

bool PomodoroMinimalController::_hourglassShown() const {
    return showsHourglass() && (_seams.artLoaded ? _seams.artLoaded() : HourglassArt::current() != nullptr);
}

// About 30 updates a second while the idle gate is active, else about 15. _onTick has the same two
// periods in seconds, so change them together.
int PomodoroMinimalController::_decoPeriodMs() const {
    return _seams.idle.active() ? 33 : 66;
}

// Adds the controller's own time since the last clock reading, so the sand moves smoothly between
// readings. A reading of 10000 taken 0.4 s ago gives 10400; after 5 s it is held at 11200.
qint64 PomodoroMinimalController::_nowMs() const {
    return _clockMs + std::llround(std::clamp((_t - _clockT) * 1000, 0.0, double(kClockCarryMs)));
}

bool PomodoroMinimalController::_appShown() const {
    const AppLifecycleState s = _seams.lifecycle.state();
    return s != AppLifecycleState::Hidden && s != AppLifecycleState::Paused && s != AppLifecycleState::Detached;
}

bool PomodoroMinimalController::framesRunning() const {
    return _ticker->isActive() && !_ticker->muted();
}

// Turns seconds into milliseconds for the painter. An infinite stop time, which marks a stream
// still running, is passed on as it is.
HgFrame PomodoroMinimalController::hourglassFrame() const {
    HgFrame f;
    f.progress = _progress;
    f.tMs = _t * 1000;
    f.flowing = _flowing;
    f.flowStartMs = _flowStart * 1000;
    f.flowStopMs = std::isinf(_flowStop) ? _flowStop : _flowStop * 1000;
    f.noAnimation = _noAnimation;
    f.papercraft = _papercraft;
    f.flip = _flip;
    return f;
}

// ---- Inputs -------------------------------------------------------------------------

void PomodoroMinimalController::setEnvironment(bool papercraft, bool noAnimation, bool enabled) {
    if (papercraft == _papercraft && noAnimation == _noAnimation && enabled == _enabled) return;
    const bool looks = papercraft != _papercraft || noAnimation != _noAnimation;
    _papercraft = papercraft;
    _noAnimation = noAnimation;
    _enabled = enabled;
    // Drops a waiting or running flip; `_flip` is then cleared by the _step inside _retarget.
    if (noAnimation) {
        _flipPending = false;
        _flipStart.reset();
    }
    _retarget(Cause::view);
    if (looks) _notifyFrame();
}

// Doesn't wrap round: with two views, forward from index 1 asks for index 2 and gives false.
// During a break the position is that of the view shown, not of the one chosen.
bool PomodoroMinimalController::swipe(bool forward) {
    if (_disposed || !active()) return false;
    const QList<FocusMinimalView> offered = views();
    const int at = int(offered.indexOf(shownView()));
    if (at < 0) return false;
    const int to = at + (forward ? 1 : -1);
    if (to < 0 || to >= offered.size()) return false;
    choose(offered[to]);
    return true;
}

// Writes to where the choice comes from: the timer when it has a view of its own, else the shared
// default. Nothing changes here directly; the new view comes back through _onFocus or _onView.
void PomodoroMinimalController::choose(FocusMinimalView view) {
    if (!_timer || _disposed || chosenView() == view) return;
    if (_timer->hasOwnMinimalView()) {
        if (_focus)
            detach(_focus->setTimerMinimalView(_timerId, focusMinimalViewName(view)), this,
                   "Focus: timer minimal view");
    } else {
        detach(_seams.store.set(view), this, "Focus: default minimal view");
    }
}

void PomodoroMinimalController::_onFocus() {
    if (_disposed || !_focus) return;
    const std::optional<FocusTimer> timer = _focus->timerById(_timerId);
    if (timer == _timer) return;
    const std::optional<FocusTimer> old = _timer;
    _timer = timer;
    // A new round counts as a new phase too. A timer that has just appeared or gone does not, so
    // neither queues a flip.
    const bool phaseChanged = old && timer && (old->phase != timer->phase || old->round != timer->round);
    const bool chosenChanged = _takeChosen();
    // Only queues the flip, which _step starts once the glass is fully faded in. _takeChosen has
    // to run before this, since it drops flips when the choice has changed.
    if (phaseChanged && timer->phase == FocusPhase::focus && !_noAnimation &&
        chosenView() == FocusMinimalView::hourglass) {
        _flipPending = true;
        _flipStart.reset();
        _flip.reset();
    }
    if (!timer || timer->phase != FocusPhase::focus) _dropFlip();
    _holdArt();
    _retarget(phaseChanged ? Cause::phase : chosenChanged ? Cause::swipe : Cause::view);
}

void PomodoroMinimalController::_onView() {
    if (_disposed || !_takeChosen()) return;
    _holdArt();
    _retarget(Cause::swipe);
}

// Reports a new choice once, whichever of _onFocus and _onView notices it first.
bool PomodoroMinimalController::_takeChosen() {
    const FocusMinimalView chosen = chosenView();
    if (chosen == _chosenSeen) return false;
    _chosenSeen = chosen;
    _dropFlip();
    return true;
}

void PomodoroMinimalController::_dropFlip() {
    _flipPending = false;
    _flipStart.reset();
    _flip.reset();
}

void PomodoroMinimalController::_onClock() {
    if (_disposed || !_focus) return;
    // Ties the reading to the own time at which it came, the point _nowMs counts from. A running
    // ticker steps the sand itself, so the rest is for when it is stopped.
    _clockMs = _focus->nowMs();
    _clockT = _t;
    if (_ticker->isActive()) return;
    _step();
    if (_hourglass->value() > 0) _notifyFrame();
}

// ---- Targets --------------------------------------------------------------------------

void PomodoroMinimalController::_animate(AnimationController *controller, int ms, double target) {
    // _retarget runs on many signals, so a fade already heading for the same target must not be
    // restarted; `_targets` remembers where each controller is going.
    const bool jump = _noAnimation || ms < 1;
    if (!controller->isAnimating() && controller->value() == target) return;
    // A fade already under way when animations are turned off still jumps.
    if (!jump && controller->isAnimating() && _targets.contains(controller) && _targets.value(controller) == target)
        return;
    _targets.insert(controller, target);
    if (jump) {
        controller->setValue(target);
        return;
    }
    // `ms` is the time of a full fade from 0 to 1, and a shorter way takes less: turning back at
    // 0.5 with 600 takes 300.
    const int duration = std::max(1, int(std::lround(std::abs(target - controller->value()) * ms)));
    controller->animateTo(target, duration, Curves::linear());
}

void PomodoroMinimalController::_retarget(Cause cause) {
    if (_disposed) return;
    const bool on = active();
    const bool modeChanged = on != _wasActive || cause == Cause::minimal;
    _wasActive = on;

    const double inBreak = _timer && _timer->phase != FocusPhase::focus ? 1 : 0;
    // Break colours fade only while the backdrop can be seen. Behind a hidden one they jump, so it
    // later appears in the right look, and the target is noted by hand because this path goes
    // round _animate.
    if (_backdrop->value() != 0) {
        _animate(_breakMix, 1400, inBreak);
    } else {
        _targets.insert(_breakMix, inBreak);
        _breakMix->setValue(inBreak);
    }
    _animate(_backdrop, 600, on ? 1 : 0);

    // The timer view's look has the digits and the ring; the hourglass's has
    // neither, but keeps both until its art is there.
    const bool timerLook = shownView() == FocusMinimalView::timer;
    const bool shown = _hourglassShown();
    const int d = modeChanged ? 600 : cause == Cause::swipe ? 450 : 900;
    // With the hourglass chosen but its art not there, the targets are hourglass 0, digits 1 and
    // ring 1; once it arrives they become 1, 0 and 0. Outside minimal mode they are 0, 1 and 0.
    _animate(_hourglass, d, shown ? 1 : 0);
    _animate(_digits, d, on && !timerLook && shown ? 0 : 1);
    const int ringMs = modeChanged ? 600 : cause == Cause::swipe ? 450 : 1400;
    _animate(_ring, ringMs, on && (timerLook || !shown) ? 1 : 0);
    const QList<FocusMinimalView> offered = views();
    _animate(_dots, 600, on && offered.size() >= 2 ? 1 : 0);
    // With fewer than two views on offer the last dots are kept, so they fade out unchanged.
    if (offered.size() > 1) {
        const MinimalPageDots dots{int(offered.size()), std::max(0, int(offered.indexOf(shownView())))};
        if (dots != _pageDots) {
            _pageDots = dots;
            Q_EMIT pageDotsChanged(dots);
        }
    }
    // _step comes first: the repaint shows its results, and _syncPacing reads the flow and flip it
    // sets.
    _step();
    _notifyFrame();
    _syncPacing();
}

// ---- Pacing ---------------------------------------------------------------------------

void PomodoroMinimalController::_syncPacing() {
    if (_disposed) return;
    const bool wantsHourglass = _hourglass->value() > 0 || _hourglassShown();
    // A stream that stopped at 100 s keeps frames going until 104 s. While it flows, `_flowStop`
    // is infinite.
    const bool moving = _flipStart.has_value() || _flowing || _t < _flowStop + kStreamSettleSeconds;
    const bool frames = _enabled && !_noAnimation && wantsHourglass && moving;
    const bool shown = _appShown();
    const bool deco = shown && _enabled && !_noAnimation && (_backdrop->value() > 0 || active());
    // Qt's animation timer runs on while the window is hidden: mute the frames.
    _ticker->setMuted(!shown);
    if (frames) {
        _stopDeco();
        if (!_ticker->isActive()) {
            _lastElapsedUs = 0;
            _ticker->start();
        }
    } else {
        _ticker->stop();
        if (deco)
            _startDeco();
        else
            _stopDeco();
    }
}

void PomodoroMinimalController::_startDeco() {
    const int period = _decoPeriodMs();
    // Leaves a pending call with the right period alone, or frequent calls from _syncPacing would
    // keep putting it off.
    if (_deco && _decoMs == period) return;
    _stopDeco();
    _decoMs = period;
    _armDeco();
}

void PomodoroMinimalController::_armDeco() {
    // callLater fires once, so the callback arms the next call itself. `_deco` is zeroed first and
    // tested at the end, so a call armed meanwhile isn't doubled.
    _deco = _seams.clock.callLater(_decoMs, [this] {
        _deco = 0;
        if (_disposed) return;
        _t += _decoMs / 1000.0;
        _decoClock = _t;
        Q_EMIT decoClockChanged(_t);
        _step();
        if (!_deco) _armDeco();
    });
}

void PomodoroMinimalController::_stopDeco() {
    if (_deco) _seams.clock.cancel(_deco);
    _deco = 0;
}

void PomodoroMinimalController::_onTick(qint64 elapsedUs) {
    if (_disposed) return;
    const double dt = double(elapsedUs - _lastElapsedUs) / 1e6;
    _lastElapsedUs = elapsedUs;
    // Own time never runs backwards, even if the ticker reports less than before.
    if (dt > 0) _t += dt;
    _step();
    _notifyFrame();
    // Thins the frames out for listeners: at 60 frames a second, about every second one passes
    // with the idle gate active and every fourth without.
    if (_t - _lastDecoT >= (_seams.idle.active() ? 0.033 : 0.066)) {
        _lastDecoT = _t;
        _decoClock = _t;
        Q_EMIT decoClockChanged(_t);
    }
    // No signal tells when the settling time is over, so each tick checks whether frames are still
    // needed.
    _syncPacing();
}

// ---- The sand -------------------------------------------------------------------------

void PomodoroMinimalController::_step() {
    if (!_timer || _disposed) return;
    const bool inFocus = _timer->phase == FocusPhase::focus;
    double progress = inFocus ? FocusEngine::progress(*_timer, _nowMs()) : 1;

    // The flip waits for the fade to reach 1, so the turn isn't lost behind a half-visible glass.
    if (_flipPending && !_flipStart && _hourglass->value() >= 1) {
        _flipPending = false;
        if (!_noAnimation) _flipStart = _t;
    }
    std::optional<double> flip;
    if (_flipStart) {
        double u = (_t - *_flipStart) / kFlipSeconds;
        if (u >= 1) {
            _flipStart.reset();
            _justFlipped = true;
        } else {
            u = std::clamp(u, 0.0, 1.0);
            // Eases in and out with cubes: u 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives
            // 0.9375.
            flip = u < 0.5 ? 4 * u * u * u : 1 - std::pow(2 - 2 * u, 3) / 2;
        }
    }
    _flip = flip;
    // Through the wait and the turn the glass stays as finished, since the new phase's own
    // progress has already begun again from the start.
    if (_flipPending || flip) progress = 1;
    _progress = progress;

    const bool flowing = _timer->state == FocusState::running && inFocus && _timer->kind == FocusKind::pomodoro &&
                         !_flipPending && !_flipStart;
    if (flowing != _flowing) {
        if (flowing) {
            // After a flip the stream starts now; otherwise its start is put back, so at `_t` 12
            // it began at -18 and looks long under way.
            _flowStart = _justFlipped ? _t : _t - kEstablishedSeconds;
            _flowStop = std::numeric_limits<double>::infinity();
        } else {
            _flowStop = _t;
        }
        _flowing = flowing;
    }
    // Holds for this step alone: if the timer isn't running when the flip ends, a later resume
    // gets an established stream.
    _justFlipped = false;
}

void PomodoroMinimalController::_notifyFrame() {
    if (!_disposed) Q_EMIT hourglassRepaint();
}

// Takes one hold at most and keeps it until dispose, even if another view is chosen meanwhile, so
// each retain has one release.
void PomodoroMinimalController::_holdArt() {
    if (_holdsArt || !_timer || _timer->kind != FocusKind::pomodoro || chosenView() != FocusMinimalView::hourglass)
        return;
    _holdsArt = true;
    HourglassArt::retain();
}

void PomodoroMinimalController::_letArtGo() {
    HourglassArt::release();
    // Another holder may still keep the art, so the caches go only once none is left.
    if (!HourglassArt::current()) hgClearCaches();
}

}  // namespace quillory
