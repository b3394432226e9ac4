/*
 * Loads the art for the current theme, builds a renderer from it and repaints that renderer from a
 * ticker. A theme change runs through _useLook to _load, which swaps in the new renderer. After
 * that _sync alone starts and stops the ticker, from the visibility, idle, motion and reveal
 * flags, so code that changes one of them calls it afterwards. Each tick advances the clocks and
 * asks for a repaint, and paintEvent passes the clocks to the renderer.
 */
#include "features/goal/ui/island_scene.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/core.h"
#include "features/goal/goal_module.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/island/island_look.h"
#include "features/goal/ui/island/island_renderer.h"
#include "providers/theme.provider.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "utils/idle_gate.h"

namespace quillory {

IslandSceneSeams islandSceneSeamsOf(GoalModule &context) {
    return IslandSceneSeams{context.islandData(), context.islandImages(), IdleGate::instance(),
                            &context.core().themeProvider()};
}

IslandScene::IslandScene(IslandSceneSeams seams, Options options, QWidget *parent)
    : QWidget(parent), _seams(std::move(seams)), _options(options), _ticker(new FrameTicker(this, _seams.frameTime)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(_ticker, &FrameTicker::tick, this, [this](qint64 us) { _tick(us); });
    connect(&_seams.idle, &IdleGate::activeChanged, this, [this] { _sync(); });
    _animationsOff = MotionPrefs::reduceMotion();
    MotionPrefs::onChange(this, [this] {
        _animationsOff = MotionPrefs::reduceMotion();
        _sync();
    });
    _controller = options.controller;
    if (_controller)
        _controllerLink = connect(_controller, &IslandSceneController::changed, this, [this] { _onController(); });
    if (_seams.theme) connect(_seams.theme, &ThemeProvider::changed, this, [this] { _themeChanged(); });
    // _look is still null here, so this starts the first load whatever the theme's name is.
    _themeChanged();
    _sync();
}

// The flag goes first: a suspended _load holds its own reference to it and, on waking, touches no
// member. The renderer is disposed before the images it was built from are released.
IslandScene::~IslandScene() {
    *_alive = false;
    _ticker->stop();
    if (_renderer) _renderer->dispose();
    _renderer.reset();
    _sprites.reset();
    if (_images) _images->release();
    _images.reset();
}

// With 5 parts and the newest held this gives 4, and 5 once _onController marks the reveal played.
// Holding with 0 parts gives -1, which the clamp turns back into 0.
int IslandScene::target() const {
    int n = _options.parts;
    if (_controller && _controller->holdNewest() && !_controller->played()) n -= 1;
    return std::clamp(n, 0, 300);
}

// A 1920 × 1080 view at width 1200 gives 675. A view without width gives 0, which callers take as
// no height to fix.
int IslandScene::heightForWidth(int width) const {
    const QRectF &r = _options.viewRect;
    return r.width() > 0 ? int(std::lround(width * r.height() / r.width())) : 0;
}

QSize IslandScene::sizeHint() const {
    return {1200, heightForWidth(1200)};
}

void IslandScene::setOptions(Options options) {
    // Compared before _options is overwritten below. The frame rate is left out because it changes
    // the ticker's cap, not the picture.
    const bool changed = options.parts != _options.parts || options.dimLights != _options.dimLights ||
                         options.viewRect != _options.viewRect || options.controller != _options.controller;
    const bool aspect = options.viewRect != _options.viewRect;
    if (options.controller != _controller) {
        disconnect(_controllerLink);
        _controller = options.controller;
        if (_controller)
            _controllerLink = connect(_controller, &IslandSceneController::changed, this, [this] { _onController(); });
    }
    _options = options;
    if (_renderer) {
        _renderer->dimLights = _options.dimLights;
        // During a reveal the renderer keeps its count; _onRevealDone brings it to the target
        // afterwards.
        if (!_revealing && _renderer->parts() != target()) _renderer->setParts(target());
    }
    if (aspect) {
        const int h = heightForWidth(width());
        if (h > 0 && width() > 0) setFixedHeight(h);
        updateGeometry();
    }
    if (_ticker->isActive()) _ticker->setFpsCap(effectiveFps());
    if (changed) _bump();
}

void IslandScene::_themeChanged() {
    const QString name = _seams.theme ? _seams.theme->themeName() : QStringLiteral("default");
    if (name == _themeName && _look) return;
    _themeName = name;
    _useLook(IslandLook::forTheme(name));
}

void IslandScene::_useLook(const IslandLook &look) {
    // Looks are compared and kept by address, so a look has to outlive its use here.
    if (&look == _look) return;
    _look = &look;
    // Once the current turn of the loop ends, and only while the scene lives.
    QTimer::singleShot(0, this, [this, wanted = &look] { detach(_load(wanted), this, "Island: scene load"); });
}

// One load runs at a time. If the theme goes from A to B while A loads, B's call returns at once;
// A's load finishes, finds _look changed and starts B's.
QCoro::Task<void> IslandScene::_load(const IslandLook *look) {
    if (_loading) co_return;  // the finishing load takes the newest look
    _loading = true;
    // The scene can be destroyed during either co_await. This copy and the two references below
    // let the coroutine go on without reading a member.
    const std::shared_ptr<bool> alive = _alive;
    IslandImageStore &store = _seams.images;
    IslandDataSource &source = _seams.data;
    std::shared_ptr<const IslandData> data;
    std::shared_ptr<IslandImages> images;
    QString failure;
    try {
        data = co_await source.load();
        if (!data) throw IslandAssetError("no island description");
        if (*alive) images = co_await store.acquire(*look);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The destructor could not know of images still being acquired, so they are given back here.
    if (!*alive) {
        if (images) images->release();
        co_return;
    }
    // The counter moves only on a failure, so a scene logs its first three. A failed load leaves
    // images null and the old renderer in place.
    if (!failure.isEmpty() && _failures++ < 3) qDebug().noquote() << "[Island] scene failed to load: " + failure;
    if (images) {
        // The same set came back: the second acquisition is released, and the renderer stays as it
        // is.
        if (images == _images) {
            images->release();
        } else {
            const bool wasRevealing = _revealing;
            if (_renderer) _renderer->dispose();
            _renderer.reset();
            _sprites.reset();
            if (_images) _images->release();
            _images = images;
            _sprites = store.spritesOf(*_images);
            ++_loads;
            _renderer = std::make_unique<IslandRenderer>(data, _images, _sprites, *look, target());
            _renderer->dimLights = _options.dimLights;
            _renderer->onLanded = [this] { _onLanded(); };
            _renderer->onRevealDone = [this] { _onRevealDone(); };
            // The new renderer already shows the revealed part and will never
            // report a reveal it did not start: the reveal mode ends here.
            if (wasRevealing) _onRevealDone();
        }
        _bump();
        _sync();
        // Picks up a reveal that was requested before there was a renderer to play it.
        _onController();
        Q_EMIT loaded();
    }
    // Cleared before the next _load, which would otherwise return at its first line.
    _loading = false;
    if (_look && _look != look) detach(_load(_look), this, "Island: scene load");
}

void IslandScene::_sync() {
    const bool run = _renderer && _visible && (_revealing || (!_animationsOff && _seams.idle.active()));
    if (run && !_ticker->isActive()) {
        // Elapsed time is taken to begin at 0 with each start, so the previous tick does too.
        _lastTickUs = 0;
        _ticker->setFpsCap(effectiveFps());
        _ticker->start();
    } else if (!run && _ticker->isActive()) {
        _ticker->stop();
        // Keeps scene time continuous across a stop: from base 14, a run of 2.5 s stores 16.5, and
        // 0.5 s into the next run the time is 17.
        _clockBase = _time;
        _bump();
    } else if (run) {
        _ticker->setFpsCap(effectiveFps());
    }
}

void IslandScene::_tick(qint64 elapsedUs) {
    // After a gap of 250 ms the reveal clock and the scene time both move by 0.25 s, but _dt is
    // held to 0.1.
    const double step = double(elapsedUs - _lastTickUs) / 1e6;
    _lastTickUs = elapsedUs;
    if (_revealing) _revealClock += step;
    if (!_animationsOff) {
        _time = _clockBase + double(elapsedUs) / 1e6;
        _dt = std::clamp(step, 0.0, 0.1);
    }
    _bump();
}

// Qt merges updates that are still pending, so _frames can run ahead of the paints.
void IslandScene::_bump() {
    ++_frames;
    update();
}

void IslandScene::paintEvent(QPaintEvent *) {
    if (!_renderer) return;
    QPainter p(this);
    IslandRenderer::Frame frame;
    frame.size = QSizeF(size());
    frame.viewRect = _options.viewRect;
    if (_revealing) frame.revealClock = _revealClock;
    frame.reducedMotion = _animationsOff;
    frame.pixelRatio = devicePixelRatioF();
    frame.dt = _dt;
    frame.t = _time;
    _renderer->paint(p, frame);
    // The step is used up by one paint; a repaint between ticks, as after a resize, then shows the
    // same moment with no step.
    _dt = 0;
}

void IslandScene::_onController() {
    // A request that cannot start yet is left set on the controller.
    if (!_controller || !_controller->requested()) return;
    if (!_renderer || _revealing) return;
    _controller->_requested = false;
    // This raises target() to the full count, but the renderer's own count is left alone until the
    // reveal is over.
    _controller->_played = true;
    _revealing = true;
    _revealClock = 0;
    // The next paint starts it, or reports it done when it cannot.
    _renderer->requestGoal();
    _sync();
    _bump();
    _checkVisibleLater();
}

// The renderer may report this from inside its own paint, so changing its parts, stopping the
// ticker and telling listeners wait for the event loop. The renderer may have been replaced by
// then, hence the fresh test.
void IslandScene::_onRevealDone() {
    _revealing = false;
    QTimer::singleShot(0, this, [this] {
        if (_renderer && _renderer->parts() != target()) {
            _renderer->setParts(target());
            _bump();
        }
        _sync();
        Q_EMIT revealDone();
    });
}

void IslandScene::_onLanded() {
    QTimer::singleShot(0, this, [] { Haptics::lightImpact(); });
}

void IslandScene::_checkVisible() {
    _checkPending = false;
    bool visible = isVisible();
    // A shown scene with an empty size counts as visible. Otherwise some of it must be left
    // unclipped by its parents and lie within the combined area of the screens.
    if (visible && !size().isEmpty()) {
        visible = !visibleRegion().isEmpty();
        if (visible) {
            const QScreen *s = screen();
            const QRect global(mapToGlobal(QPoint(0, 0)), size());
            visible = !s || global.intersects(s->virtualGeometry());
        }
    }
    if (visible == _visible) return;
    _visible = visible;
    _sync();
}

// A burst of moves and resizes leads to one check, made after the events at hand are handled.
void IslandScene::_checkVisibleLater() {
    if (_checkPending) return;
    _checkPending = true;
    QTimer::singleShot(0, this, [this] { _checkVisible(); });
}

// Follows the nearest scroll area and navigator above the scene.
void IslandScene::_follow() {
    QAbstractScrollArea *scroll = nullptr;
    for (QWidget *w = parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QAbstractScrollArea *>(w);
    // Links are renewed only when the scroll area differs, so repeated shows do not connect twice.
    if (scroll != _scroll) {
        for (const auto &link : std::as_const(_scrollLinks)) disconnect(link);
        _scrollLinks.clear();
        _scroll = scroll;
        if (_scroll) {
            for (QScrollBar *bar : {_scroll->verticalScrollBar(), _scroll->horizontalScrollBar()})
                _scrollLinks << connect(bar, &QScrollBar::valueChanged, this, [this] { _checkVisible(); });
        }
    }
    Navigator *nav = Navigator::of(this);
    if (nav != _navigator) {
        disconnect(_navigatorLink);
        _navigator = nav;
        if (_navigator) _navigatorLink = connect(_navigator, &Navigator::routesChanged, this, [this] { _onCovered(); });
    }
    _onCovered();
}

void IslandScene::_onCovered() {
    QWidget *page = nullptr;
    if (Route *route = Navigator::routeOf(this)) page = route->page();
    // A scene outside a navigator or a route has no page to be covered and is never muted.
    _ticker->setMuted(_navigator && page && _navigator->isCovered(page));
    _checkVisibleLater();
}

void IslandScene::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _follow();
    _checkVisibleLater();
}

void IslandScene::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Checked at once rather than later, so the ticker stops with the hide.
    _checkVisible();
}

void IslandScene::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The view keeps the aspect of what it shows.
    const int h = heightForWidth(width());
    // setFixedHeight can bring another resize event; the test ends that loop once the height fits,
    // such as 540 at width 960.
    if (h > 0 && (minimumHeight() != h || maximumHeight() != h)) setFixedHeight(h);
    _checkVisibleLater();
}

void IslandScene::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    _checkVisibleLater();
}

void IslandScene::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) _follow();
}

}  // namespace quillory
