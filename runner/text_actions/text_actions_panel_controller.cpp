/*
 * Owns the floating panel's window and decides where it stands, how tall it is and when it closes.
 * show() creates the window on first use, places it by the anchor and activates it; hide() keeps
 * it for the next show and calls onHide. The model steers it in two ways: a new panel height
 * resizes the window one event-loop turn later, and keepsOpen() decides whether losing focus may
 * hide it.
 */
#include "text_actions/text_actions_panel_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "panel/panel_window.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_settings.h"
#include "text_actions/text_actions_view.h"

namespace quillory::runner {

namespace {

QScreen *screenAt(const std::optional<QPoint> &point) {
    if (point)
        if (QScreen *screen = QGuiApplication::screenAt(*point)) return screen;
    return QGuiApplication::primaryScreen();
}

// Activation of the panel window, seen from outside it.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QObject *parent, std::function<void()> activated)
        : QObject(parent), _activated(std::move(activated)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::WindowActivate) _activated();
        return false;
    }

private:
    std::function<void()> _activated;
};

}  // namespace

TextActionsPanelController::TextActionsPanelController(std::unique_ptr<TextActionsModel> model, QObject *parent)
    : QObject(parent), _model(std::move(model)) {
    // Both levels stay on top here; the pin only changes what losing focus does.
    _model->onPinnedChanged = [](bool) {};
    QPointer<TextActionsPanelController> self = this;
    // The resize waits a turn, so it does not run inside the code that reported the height.
    // Several reports in one turn queue several calls, but each reads the latest height and the
    // later ones find nothing to change.
    connect(_model.get(), &TextActionsModel::panelHeightChanged, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) self->resizeWindow();
        });
    });
}

TextActionsPanelController::~TextActionsPanelController() {
    // The view reads the model: it goes first.
    _window.reset();
}

int TextActionsPanelController::panelHeight(double wanted) {
    // Zero, a negative height and NaN all fail this test and get the default, so clamp() never
    // sees a NaN.
    const double h = wanted > 0 ? wanted : kDefaultHeight;
    return int(std::lround(std::clamp(h, double(kMinHeight), double(kMaxHeight))));
}

QRect TextActionsPanelController::position(const std::optional<QPoint> &point, int height, const QRect &visible,
                                           bool rtl) {
    const int left = visible.x();
    const int top = visible.y();
    // Added up because QRect::right() and bottom() lie one pixel short of the true edge.
    const int right = visible.x() + visible.width();
    const int bottom = visible.y() + visible.height();
    if (!point) {
        // No pointer to stand by (Wayland): the middle of the screen.
        const int x = left + (visible.width() - kWidth) / 2;
        const int y = std::max(top + kScreenMargin, top + (visible.height() - height) / 2);
        return QRect(x, y, kWidth, height);
    }
    // Left to right, the panel starts kSideOffset left of the pointer; right to left, it ends
    // kSideOffset right of it.
    int x = rtl ? point->x() - kWidth + kSideOffset : point->x() - kSideOffset;
    // Below the pointer first. On a screen from 0 to 1000, a height of 300 and a pointer at 900
    // would end past the bottom, so the panel goes to 600 - kPointerGap, if that clears the top
    // margin.
    int y = point->y() + kPointerGap;
    if (!visible.isEmpty()) {
        if (x <= left + kScreenMargin) x = left + kScreenMargin;
        x = std::min(x, right - kWidth - kScreenMargin);
        // Would leave the bottom: above the pointer instead, not over the top.
        if (y + height > bottom - kScreenMargin) y = std::max(point->y() - kPointerGap - height, top + kScreenMargin);
        if (y + height >= bottom - kScreenMargin) y = bottom - kScreenMargin - height;
    }
    return QRect(x, y, kWidth, height);
}

// Keeps the top edge and moves up only as far as needed: from y 600, growing to 350 on a screen
// ending at 900 gives 550 - kScreenMargin. Shrinking again does not bring it back down.
QRect TextActionsPanelController::resized(const QRect &frame, int height, const QRect &visible) {
    int y = frame.y();
    if (!visible.isEmpty()) {
        const int bottom = visible.y() + visible.height();
        if (y + height >= bottom - kScreenMargin) y = bottom - kScreenMargin - height;
    }
    return QRect(frame.x(), y, frame.width(), height);
}

bool TextActionsPanelController::isShown() const {
    return _window && _window->isVisible();
}

PanelWindow &TextActionsPanelController::ensureWindow() {
    if (_window) return *_window;
    _window = std::make_unique<PanelWindow>();
    _window->setObjectName(QStringLiteral("textActionsPanel"));
    _window->setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    _view = new TextActionsView(*_model, _window.get());
    layout->addWidget(_view);
    _window->keyHandler = [this](QKeyEvent *event) { return handleKey(event); };
    connect(_window.get(), &PanelWindow::deactivated, this, &TextActionsPanelController::windowDeactivated);
    connect(_view, &TextActionsView::painted, this, [this] {
        // Repaints recur; drawn() goes out only for the first one after a show.
        if (_drawnSinceShow) return;
        _drawnSinceShow = true;
        Q_EMIT drawn();
    });
    _window->installEventFilter(new ActivationWatch(_window.get(), [this] {
        // Back from the main window with cards: a deck made meanwhile shows.
        if (!_model->holdForApp()) return;
        // Cleared first, so later activations do not reload again and the flag no longer counts in
        // keepsOpen().
        _model->setHoldForApp(false);
        _model->settings().load();
    }));
    return *_window;
}

void TextActionsPanelController::place() {
    QScreen *screen = screenAt(_anchor);
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    _window->setGeometry(position(_anchor, panelHeight(_model->panelHeight()), visible, _model->rtl()));
}

void TextActionsPanelController::resizeWindow() {
    if (!_window) return;
    const int h = panelHeight(_model->panelHeight());
    const QRect frame = _window->geometry();
    if (std::abs(frame.height() - h) <= 0.5) return;
    QScreen *screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    _window->setGeometry(resized(frame, h, screen ? screen->availableGeometry() : QRect()));
}

void TextActionsPanelController::show(const std::optional<QPoint> &at) {
    PanelWindow &window = ensureWindow();
    _anchor = at;
    _view->refresh();
    place();
    // Cleared before show() so that the coming paint counts. When the panel is already open the
    // flag stays, and a drawn() already sent is not repeated.
    if (!window.isVisible()) _drawnSinceShow = false;
    window.show();
    window.raise();
    window.activateWindow();
}

void TextActionsPanelController::hide() {
    // A call on a hidden panel does nothing, so onHide runs once for each hide, with the window
    // already hidden.
    if (!isShown()) return;
    _window->hide();
    onHide();
}

void TextActionsPanelController::windowDeactivated() {
    if (_model->keepsOpen()) return;
    QPointer<TextActionsPanelController> self = this;
    // The window that takes the focus may not be active yet, so the check waits a turn and asks
    // again: a save begun meanwhile, or focus that came back, keeps the panel.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isShown() || self->_window->isActiveWindow() || self->_model->keepsOpen()) return;
        // The panel's own popups and dialogs keep it open.
        for (QWidget *active : {QApplication::activeWindow(), QApplication::activePopupWidget()})
            for (QWidget *w = active; w; w = w->parentWidget())
                if (w == self->_window.get()) return;
        self->hide();
    });
}

bool TextActionsPanelController::handleKey(QKeyEvent *event) {
    if (!isShown()) return false;
    if (event->key() == Qt::Key_Escape) {
        if (_window->composing()) return false;
        // One level per press: with a draft editor and the settings both open, the third Escape
        // hides the panel.
        if (!_model->handleEscape()) hide();
        return true;
    }
    // Keypad Enter always carries the keypad flag: it must not stop Ctrl+Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl must stand alone: Ctrl+Shift+Enter is not taken.
    if (mods != Qt::ControlModifier) return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!_model->canSave()) return false;
        _model->save();
        return true;
    }
    if (event->key() == Qt::Key_Comma) {
        _model->toggleSettings();
        return true;
    }
    if (PanelWindow::keyOf(*event) == 'w') {
        hide();
        return true;
    }
    return false;
}

}  // namespace quillory::runner
