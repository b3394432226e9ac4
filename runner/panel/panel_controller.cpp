/*
 * Builds the panel window on first use, places and sizes it, and turns tray clicks, loss of focus
 * and key presses into calls on the panel model. The model's outward callbacks are wired to the
 * menu bar controller in the constructor. Heights travel the other way: the model reports a
 * measured height and the window is resized around it. show() and hide() tell the model about
 * visibility before the window itself changes, so its state is ready by then. The placement rules
 * are static functions of plain rectangles and need no window.
 */
#include "panel/panel_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "menu_bar_controller.h"
#include "panel/kit/brand.h"
#include "panel/kit/brand_font.h"
#include "panel/panel_view.h"
#include "panel/panel_window.h"
#include "utils/clock.h"

namespace quillory::runner {

namespace {
constexpr int kWidth = Brand::kPanelWidth;
constexpr int kGap = 6;
constexpr int kRightInset = 8;
}  // namespace

PanelController::PanelController(MenuBarController &controller, Clock &clock, QSettings &settings, QObject *parent)
    : QObject(parent), _controller(controller), _clock(clock), _model(std::make_unique<PanelModel>(clock, settings)) {
    // The callbacks live in the model, so they hold guarded pointers instead of references. With
    // the menu bar controller gone, a request is answered at once with nullopt, so a caller
    // waiting for its reply is not left hanging.
    QPointer<MenuBarController> owner = &controller;
    _model->send = [owner](const QString &action, const QVariantMap &arguments, PanelModel::ReplyHandler reply) {
        if (!owner) {
            if (reply) reply(std::nullopt);
            return;
        }
        owner->sendAction(action, arguments, std::move(reply));
    };
    QPointer<PanelController> self = this;
    _model->onOpenApp = [self](std::optional<QString> section) {
        if (!self) return;
        // An unpinned panel closes before the application opens; a pinned one stays.
        if (!self->_model->pinned()) self->hide();
        self->_controller.openApp(section);
    };
    _model->onQuit = [self] {
        if (self) Q_EMIT self->_controller.quitWanted();
    };
    _model->onShowInMenuBar = [self](const QString &id) {
        if (self) self->_controller.chooseShown(id);
    };
    // Both levels are "on top" here; the pin only changes what deactivation does.
    _model->onPinnedChanged = [](bool) {};
    connect(_model.get(), &PanelModel::heightsChanged, this, [this] {
        const double h = _model->panelHeight();
        // heightsChanged also fires when just the body or chrome height moved, so an unchanged
        // panel height stops here. The resize itself waits for the event loop and so never runs
        // inside the view's report; `this` as context drops it if the controller is destroyed
        // first.
        if (h == _lastHeight) return;
        _lastHeight = h;
        QTimer::singleShot(0, this, [this, h] { resizeWindow(h); });
    });
}

PanelController::~PanelController() {
    // The view reads the model: it goes first.
    _window.reset();
}

int PanelController::windowHeight(double panelHeight) {
    // Zero or less counts as unmeasured. So 0 gives 200, 612.4 gives 540 and 50 gives 80.
    const double h = panelHeight > 0 ? panelHeight : 200;
    return int(std::lround(std::clamp(h, double(kMinHeight), double(kMaxHeight))));
}

// Example with height 300 and an available area from y 24 to 900: a tray item at y 0, 24 high, has
// its centre above the middle (462), so the panel starts at 0 + 24 + 6 = 30. With an area from 0
// to 860 and an item at y 860, the panel goes above it, at 860 - 6 - 300 = 554.
QRect PanelController::placement(const std::optional<QRect> &anchor, const QRect &available, int height) {
    // Computed by hand because QRect::right() and bottom() are one less than position plus size.
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    int x, y;
    if (anchor && anchor->isValid()) {
        x = int(std::lround(anchor->x() + anchor->width() / 2.0 - kWidth / 2.0));
        const bool lowerHalf = anchor->center().y() > available.y() + available.height() / 2;
        y = lowerHalf ? anchor->y() - kGap - height : anchor->y() + anchor->height() + kGap;
    } else {
        x = right - kWidth - kRightInset;
        y = available.y() + kGap;
    }
    // The order decides which edge wins when the panel doesn't fit. Vertically the top comes last:
    // in an area from 0 to 200 a height of 300 first gives -106, then 6, so the top stays
    // reachable. Horizontally the right edge comes last. An empty area would give meaningless
    // limits and is skipped.
    if (!available.isEmpty()) {
        x = std::max(x, available.x() + kGap);
        x = std::min(x, right - kWidth - kGap);
        y = std::min(y, bottom - kGap - height);
        y = std::max(y, available.y() + kGap);
    }
    return QRect(x, y, kWidth, height);
}

// Growth near the bottom pushes the panel up: with the area ending at 860, a frame at y 500
// growing to 400 moves to 454. Shrinking again leaves it at 454.
QRect PanelController::resized(const QRect &frame, const QRect &available, int height) {
    int y = frame.y();
    if (!available.isEmpty()) y = std::min(y, available.y() + available.height() - kGap - height);
    return QRect(frame.x(), y, frame.width(), height);
}

bool PanelController::isShown() const {
    return _window && _window->isVisible();
}

// Until the first call both `_window` and `_view` are null, so users of either must go through
// here or check first.
PanelWindow &PanelController::ensureWindow() {
    if (_window) return *_window;
    BrandFont::registerFonts();
    _window = std::make_unique<PanelWindow>();
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The controller sizes the window, never the view's measured height.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The window owns the view as its Qt parent; `_view` is a plain pointer that dies with the
    // window.
    _view = new PanelView(*_model, _window.get());
    layout->addWidget(_view, 0, Qt::AlignTop);
    layout->addStretch(1);
    _window->keyHandler = [this](QKeyEvent *event) { return handleKey(event); };
    connect(_window.get(), &PanelWindow::deactivated, this, &PanelController::windowDeactivated);
    return *_window;
}

// An anchor whose centre lies on no screen falls back to the primary screen. The result is null
// when there is no screen at all.
QScreen *PanelController::screenFor(const std::optional<QRect> &anchor) const {
    if (anchor && anchor->isValid())
        if (QScreen *screen = QGuiApplication::screenAt(anchor->center())) return screen;
    return QGuiApplication::primaryScreen();
}

// Needs an existing window. Without a screen the anchor is dropped too, and placement() then
// returns its corner position unclamped.
void PanelController::position() {
    QScreen *screen = screenFor(_anchor);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const std::optional<QRect> anchor = _anchor && _anchor->isValid() && screen ? _anchor : std::nullopt;
    _window->setGeometry(placement(anchor, available, windowHeight(_model->panelHeight())));
}

void PanelController::resizeWindow(double panelHeight) {
    if (!_window) return;
    const int h = windowHeight(panelHeight);
    const QRect frame = _window->geometry();
    if (std::abs(frame.height() - h) <= 0.5) return;
    QScreen *screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    _window->setGeometry(resized(frame, screen ? screen->availableGeometry() : QRect(), h));
}

void PanelController::show(const std::optional<QRect> &anchor, std::optional<PanelTab> tab) {
    PanelWindow &window = ensureWindow();
    // Runs before the visibility check, so a panel already open still switches tab. The new
    // anchor, by contrast, is ignored while it is open.
    if (tab && _model->signedIn()) _model->setTab(*tab);
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
        return;
    }
    _anchor = anchor;
    // position() uses the height the model holds at this moment, so the view is refreshed first. A
    // height reported later arrives through heightsChanged.
    _view->refresh();
    position();
    _model->setVisible(true);
    window.show();
    window.raise();
    window.activateWindow();
    if (_model->tab() == PanelTab::tasks) _model->requestFocus();
    _controller.sendAction(menuBarActionName(MenuBarActionKind::panelShown));
}

void PanelController::toggle(const std::optional<QRect> &anchor) {
    if (isShown()) {
        hide();
        return;
    }
    // A click on the tray item can deactivate the panel, and so hide it, before the click arrives
    // here; without this guard the same click would reopen it. Hidden at 10000 ms, a toggle at
    // 10120 is ignored and one at 10300 opens. Direct calls of show() are not held back.
    if (_hiddenAt && _clock.nowMs() - *_hiddenAt < kToggleGuardMs) return;
    show(anchor);
}

void PanelController::hide() {
    // Hiding twice must not move `_hiddenAt`, or the toggle guard would last longer.
    if (!isShown()) return;
    _model->setVisible(false);
    _window->hide();
    _hiddenAt = _clock.nowMs();
}

void PanelController::windowDeactivated() {
    if (_model->pinned()) return;
    // While the deactivation is being delivered, the next active window may not be known yet. The
    // conditions are therefore checked again from the event loop, where the pin or the visibility
    // may also have changed.
    QTimer::singleShot(0, this, [this] {
        if (!isShown() || _model->pinned() || _window->isActiveWindow()) return;
        // The panel's own popups and dialogs keep it open.
        for (QWidget *active : {QApplication::activeWindow(), QApplication::activePopupWidget()}) {
            for (QWidget *w = active; w; w = w->parentWidget())
                if (w == _window.get()) return;
        }
        hide();
    });
}

bool PanelController::handleKey(QKeyEvent *event) {
    if (!isShown()) return false;
    // The keypad flag is removed so that Ctrl with a keypad digit matches like the main row. The
    // test below is an exact one: Ctrl+Shift+N is left alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        // During input-method composition Escape belongs to the composition, so it is passed on
        // unhandled. Otherwise the model gets the first chance to close something of its own, and
        // the panel hides only when it had nothing.
        if (_window->composing()) return false;
        if (!_model->handleEscape()) hide();
        return true;
    }
    if (mods != Qt::ControlModifier) return false;
    const std::optional<char> key = PanelWindow::keyOf(*event);
    if (!key) return false;
    switch (*key) {
        case '1':
            _model->selectTab(PanelTab::timers);
            return true;
        case '2':
            _model->selectTab(PanelTab::tasks);
            return true;
        case '3':
            _model->selectTab(PanelTab::reminders);
            return true;
        case 'n':
            _model->newItemForTab();
            return true;
        case 'w':
            hide();
            return true;
        default:
            return false;
    }
}

}  // namespace quillory::runner
