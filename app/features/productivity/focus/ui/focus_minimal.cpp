/*
 * Runs and paints the minimal view of a pomodoro timer. The store keeps the default view in the
 * preferences; the controller combines it with the timer's own choice and phase to decide which
 * view shows. Changes of the flag, the provider, the store or the environment all lead to
 * _retarget, which sends four opacities towards 0 or 1. The scene and the ring hold no view state
 * of their own: they repaint when those opacities or the clock change, and read the rest from the
 * controller while painting.
 */
#include "features/productivity/focus/ui/focus_minimal.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/focus_engine.h"
#include "services/preferences.h"
#include "ui/animation_controller.h"
#include "utils/async.h"

namespace quillory {

namespace {
constexpr int kFadeMs = 600;
const QString kViewKey = QStringLiteral("focus_minimal_view");
}  // namespace

FocusMinimalViewStore &FocusMinimalViewStore::instance() {
    static FocusMinimalViewStore store;
    return store;
}

// Read from the preferences on each call, with no cached copy; a missing or unknown name falls
// back to the hourglass.
FocusMinimalView FocusMinimalViewStore::view() const {
    return tryParseFocusMinimalView(Preferences::instance().getString(kViewKey)).value_or(FocusMinimalView::hourglass);
}

void FocusMinimalViewStore::setView(FocusMinimalView view) {
    // Choosing the view already in effect is skipped only if it is stored too. Picking the
    // hourglass while nothing is saved therefore still writes the key and signals a change.
    if (view == this->view() && Preferences::instance().contains(kViewKey)) return;
    Preferences::instance().setString(kViewKey, focusMinimalViewName(view));
    Q_EMIT changed();
}

PomodoroMinimalController::PomodoroMinimalController(FocusProvider &provider, BoolNotifier &minimal, QString timerUgid,
                                                     QObject *parent)
    : QObject(parent),
      _provider(&provider),
      _minimal(&minimal),
      _timerUgid(std::move(timerUgid)),
      _digits(new AnimationController(kFadeMs, this)),
      _backdrop(new AnimationController(kFadeMs, this)),
      _ring(new AnimationController(kFadeMs, this)),
      _hourglass(new AnimationController(kFadeMs, this)) {
    // The digits start fully visible, so with the minimal view off the first _retarget finds them
    // at their target and starts no fade.
    _digits->setValue(1);
    connect(&minimal, &BoolNotifier::valueChanged, this, [this] { _retarget(); });
    connect(&provider, &FocusProvider::changed, this, [this] { _retarget(); });
    connect(&FocusMinimalViewStore::instance(), &FocusMinimalViewStore::changed, this, [this] { _retarget(); });
    _retarget();
}

PomodoroMinimalController::~PomodoroMinimalController() {
    dispose();
}

// Ends all reactions to outside changes and stops the fades where they are. It may be called
// before the destructor, which calls it again; the flag makes the second call do nothing.
void PomodoroMinimalController::dispose() {
    if (_disposed) return;
    _disposed = true;
    // Both are QPointers, since the provider or the flag may be destroyed before this controller.
    if (_provider) disconnect(_provider, nullptr, this, nullptr);
    if (_minimal) disconnect(_minimal, nullptr, this, nullptr);
    disconnect(&FocusMinimalViewStore::instance(), nullptr, this, nullptr);
    for (AnimationController *a : {_digits, _backdrop, _ring, _hourglass}) a->stop();
}

void PomodoroMinimalController::setEnvironment(bool paper, bool reduced, bool tickersEnabled) {
    // The first call goes through even when its values equal the defaults; later ones retarget
    // only on a difference.
    if (_environmentSet && paper == _paper && reduced == _reduced && tickersEnabled == _tickers) return;
    _environmentSet = true;
    _paper = paper;
    _reduced = reduced;
    _tickers = tickersEnabled;
    _retarget();
}

qint64 PomodoroMinimalController::nowMs() const {
    return _provider ? _provider->nowMs() : 0;
}

std::optional<FocusTimer> PomodoroMinimalController::timer() const {
    return _provider ? _provider->timerById(_timerUgid) : std::nullopt;
}

bool PomodoroMinimalController::active() const {
    const auto t = timer();
    return _minimal && _minimal->value() && t && t->kind == FocusKind::pomodoro;
}

QList<FocusMinimalView> PomodoroMinimalController::views() const {
    const auto t = timer();
    // With no timer found, the phase counts as focus, so the list is never empty and both views
    // are offered.
    const bool focusPhase = !t || t->phase == FocusPhase::focus;
    if (focusPhase) return {FocusMinimalView::hourglass, FocusMinimalView::timer};
    return {FocusMinimalView::timer};
}

// The timer's own view wins over the app-wide default, and an unreadable own name falls back to
// that default. The result must also be on offer: a chosen hourglass shows as the timer view
// during a break, while the saved choice stays as it is and applies again in the next focus phase.
FocusMinimalView PomodoroMinimalController::shownView() const {
    const auto t = timer();
    FocusMinimalView chosen = FocusMinimalViewStore::instance().view();
    if (t && t->hasOwnMinimalView()) chosen = tryParseFocusMinimalView(t->minimalView).value_or(chosen);
    const QList<FocusMinimalView> offered = views();
    return offered.contains(chosen) ? chosen : offered.constFirst();
}

// Moves one step through the offered views without wrapping, and returns whether it moved. In a
// focus phase, going next from the hourglass (index 0) reaches the timer view (1); next again
// would be 2, so it returns false. In a break the single view leaves nowhere to go.
bool PomodoroMinimalController::swipe(bool next) {
    if (_disposed || !active()) return false;
    const QList<FocusMinimalView> offered = views();
    const int at = int(offered.indexOf(shownView()));
    if (at < 0) return false;
    const int to = at + (next ? 1 : -1);
    if (to < 0 || to >= offered.size()) return false;
    const FocusMinimalView view = offered[to];
    const auto t = timer();
    // The new choice is saved where the current one came from, so swiping on a timer with its own
    // view leaves the app-wide default alone. The true below does not wait for the provider's save
    // to finish.
    if (t && t->hasOwnMinimalView()) {
        if (_provider)
            detach(_provider->setTimerMinimalView(_timerUgid, focusMinimalViewName(view)), this, "Focus: minimal view");
    } else {
        FocusMinimalViewStore::instance().setView(view);
    }
    return true;
}

void PomodoroMinimalController::_retarget() {
    if (_disposed) return;
    const bool on = active();
    const bool hourglass = on && shownView() == FocusMinimalView::hourglass;
    // Reduced motion jumps straight to the target. Otherwise a value already there starts no new
    // fade; both sides are raised by 1 because qFuzzyCompare does not work against 0.
    const auto to = [this](AnimationController *a, qreal target) {
        if (_reduced)
            a->setValue(target);
        else if (!qFuzzyCompare(a->value() + 1, target + 1))
            a->animateTo(target, kFadeMs, Curves::easeInOut());
    };
    // Hourglass view: backdrop and hourglass go to 1, ring and digits to 0. Timer view: backdrop,
    // ring and digits go to 1, hourglass to 0. Minimal view off: only the digits stay at 1.
    to(_backdrop, on ? 1 : 0);
    to(_hourglass, hourglass ? 1 : 0);
    to(_ring, on && !hourglass ? 1 : 0);
    to(_digits, hourglass ? 0 : 1);
}

PomodoroMinimalScene::PomodoroMinimalScene(PomodoroMinimalController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("pomodoroMinimalScene"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (AnimationController *a : {controller->backdrop(), controller->hourglass()})
        connect(a, &AnimationController::valueChanged, this, [this] { update(); });
    // The sand moves with the clock, while the scene shows.
    if (FocusProvider *provider = controller->provider())
        connect(&provider->clock(), &FocusClock::valueChanged, this, [this] {
            if (_controller && _controller->backdrop()->value() > 0.001) update();
        });
}

void PomodoroMinimalScene::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal backdrop = _controller->backdrop()->value();
    if (backdrop <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool paper = _controller->paper();
    p.setOpacity(backdrop);
    p.fillRect(rect(), paper ? QColor(0xF5, 0xF0, 0xE8) : QColor(0x00, 0x0E, 0x30));

    // A plain hourglass: two glass bulbs and the sand that is left.
    const qreal glass = _controller->hourglass()->value();
    if (glass > 0.001) {
        const auto t = _controller->timer();
        // An idle or missing timer shows a full upper bulb.
        double left = 1;
        if (t && t->state != FocusState::idle) left = 1 - FocusEngine::progress(*t, _controller->nowMs());
        // Half the widget's height, at most 320: a height of 800 gives h = 320 and w = 176.
        const qreal h = std::min(height() * 0.5, 320.0), w = h * 0.55;
        const QPointF c(width() / 2.0, height() / 2.0);
        QPainterPath outline;
        outline.moveTo(c.x() - w / 2, c.y() - h / 2);
        outline.lineTo(c.x() + w / 2, c.y() - h / 2);
        outline.cubicTo(c.x() + w / 2, c.y() - h / 6, c.x() + w / 12, c.y() - h / 12, c.x() + w / 12, c.y());
        outline.cubicTo(c.x() + w / 12, c.y() + h / 12, c.x() + w / 2, c.y() + h / 6, c.x() + w / 2, c.y() + h / 2);
        outline.lineTo(c.x() - w / 2, c.y() + h / 2);
        outline.cubicTo(c.x() - w / 2, c.y() + h / 6, c.x() - w / 12, c.y() + h / 12, c.x() - w / 12, c.y());
        outline.cubicTo(c.x() - w / 12, c.y() - h / 12, c.x() - w / 2, c.y() - h / 6, c.x() - w / 2, c.y() - h / 2);
        p.setOpacity(backdrop * glass);
        const QColor sand = paper ? QColor(0xD9, 0xB2, 0x04) : QColor(0xFB, 0xBF, 0x24);
        // The sand is drawn as plain rectangles, and the clip gives them the shape of the bulbs.
        // It is restored before the outline is stroked, or the outer half of the pen would be cut
        // off.
        p.save();
        p.setClipPath(outline);
        // Each bulb is h / 2 tall, and the two sand heights add up to that. With h = 320 and a
        // quarter left, the upper sand starts 40 above the centre and the lower sand is 120 high.
        const qreal top = c.y() - h / 2 + (1 - left) * h / 2;
        p.fillRect(QRectF(c.x() - w / 2, top, w, c.y() - top), sand);
        p.fillRect(QRectF(c.x() - w / 2, c.y() + h / 2 - (1 - left) * h / 2, w, (1 - left) * h / 2), sand);
        p.restore();
        p.setPen(QPen(paper ? QColor(0x79, 0x55, 0x48) : QColor(255, 255, 255, 170), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    }
    // The view dots, 18 above the bottom.
    const QList<FocusMinimalView> views = _controller->views();
    if (views.size() >= 2) {
        // Resets the opacity, which the hourglass branch may have left lower; the dots fade with
        // the backdrop alone.
        p.setOpacity(backdrop);
        const FocusMinimalView shown = _controller->shownView();
        const qreal y = height() - 18, gap = 14;
        // Centres the row: two dots in a width of 400 sit at x = 193 and 207.
        qreal x = width() / 2.0 - gap * (views.size() - 1) / 2.0;
        for (const FocusMinimalView v : views) {
            p.setPen(Qt::NoPen);
            p.setBrush(paper ? QColor(0x79, 0x55, 0x48, v == shown ? 220 : 80)
                             : QColor(255, 255, 255, v == shown ? 220 : 80));
            p.drawEllipse(QPointF(x, y), 3.5, 3.5);
            x += gap;
        }
    }
}

OrganicRing::OrganicRing(PomodoroMinimalController *controller, qreal size, QWidget *parent)
    : QWidget(parent), _controller(controller), _size(size) {
    setObjectName(QStringLiteral("organicRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a controller nothing is connected, and paintEvent draws nothing.
    if (!controller) return;
    connect(controller->ring(), &AnimationController::valueChanged, this, [this] { update(); });
    if (FocusProvider *provider = controller->provider())
        connect(&provider->clock(), &FocusClock::valueChanged, this, [this] {
            if (_controller && _controller->ring()->value() > 0.001) update();
        });
}

void OrganicRing::setRingSize(qreal size) {
    _size = size;
    update();
}

void OrganicRing::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal o = _controller->ring()->value();
    if (o <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(o);
    // The 6 taken off holds half of the 10-wide pen plus 1 to spare. A size of 200 gives a radius
    // of 114.23, so the stroke ends at 119.23, inside the 120.23 of the scaled size.
    const qreal r = _size * 1.2023 / 2 - 6;
    const QPointF c(width() / 2.0, height() / 2.0);
    const auto t = _controller->timer();
    double progress = t ? FocusEngine::progress(*t, _controller->nowMs()) : 0;
    const QColor base = _controller->paper() ? QColor(0xE4, 0x57, 0x2E) : QColor(0xFF, 0x6B, 0x57);
    p.setPen(QPen(QColor(base.red(), base.green(), base.blue(), 50), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(base, 10, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise from twelve
    // o'clock. At progress 0.25 the span is -4320, or 270 degrees, so the bright arc shows the
    // time left and shrinks over the faint full circle.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, -int((1 - progress) * 360 * 16));
}

}  // namespace quillory
