#pragma once

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

#include "panel/panel_model.h"

class QKeyEvent;
class QScreen;
class QSettings;

namespace quillory {
class Clock;
}

namespace quillory::runner {

class MenuBarController;
class PanelView;
class PanelWindow;

// Owns the floating panel: its window over the panel view, placed under the
// tray item, sized from the model, hidden when the user goes elsewhere, and
// its keyboard commands.
class PanelController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 80;
    static constexpr int kMaxHeight = 540;
    static constexpr qint64 kToggleGuardMs = 300;

    PanelController(MenuBarController &controller, Clock &clock, QSettings &settings, QObject *parent = nullptr);
    ~PanelController() override;

    // The window's height for a measured panel height: 200 when unmeasured, within 80–540.
    static int windowHeight(double panelHeight);
    // Under the anchor (above it in the lower half of its screen), else the
    // top-right corner of `available`; kept 6 inside it.
    static QRect placement(const std::optional<QRect> &anchor, const QRect &available, int height);
    // The frame after a height change: the top edge stays, the bottom 6 inside.
    static QRect resized(const QRect &frame, const QRect &available, int height);

    void show(const std::optional<QRect> &anchor = std::nullopt, std::optional<PanelTab> tab = std::nullopt);
    void toggle(const std::optional<QRect> &anchor = std::nullopt);
    void hide();
    bool handleKey(QKeyEvent *event);

    PanelModel &model() { return *_model; }
    PanelWindow *window() const { return _window.get(); }
    PanelView *view() const { return _view; }
    bool isShown() const;

private:
    PanelWindow &ensureWindow();
    void position();
    void resizeWindow(double panelHeight);
    void windowDeactivated();
    QScreen *screenFor(const std::optional<QRect> &anchor) const;

    MenuBarController &_controller;
    Clock &_clock;
    std::unique_ptr<PanelModel> _model;
    std::unique_ptr<PanelWindow> _window;
    PanelView *_view = nullptr;
    std::optional<QRect> _anchor;
    std::optional<qint64> _hiddenAt;
    double _lastHeight = -1;
};

}  // namespace quillory::runner
