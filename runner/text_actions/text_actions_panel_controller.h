#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace quillory::runner {

class PanelWindow;
class TextActionsModel;
class TextActionsView;

// The floating text-actions panel: 360 wide by the pointer, as high as its
// content wants within 80–520, gone when the user goes elsewhere unless it
// holds something the user would lose.
class TextActionsPanelController : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMinHeight = 80;
    static constexpr int kMaxHeight = 520;
    static constexpr int kDefaultHeight = 160;
    static constexpr int kSideOffset = 16;
    static constexpr int kPointerGap = 14;
    static constexpr int kScreenMargin = 6;

    explicit TextActionsPanelController(std::unique_ptr<TextActionsModel> model, QObject *parent = nullptr);
    ~TextActionsPanelController() override;

    // The window's height for the content's wanted height (0: not yet known).
    static int panelHeight(double wanted);
    // The frame for a pointer (y down): below it, starting 16 before it in the
    // reading direction, above it when it would leave the bottom, 6 inside
    // `visible`; centred in `visible` without a pointer.
    static QRect position(const std::optional<QPoint> &point, int height, const QRect &visible, bool rtl);
    // The frame after a height change: the top edge stays, the bottom 6 inside.
    static QRect resized(const QRect &frame, int height, const QRect &visible);

    // Shows the panel by `at` (screen coordinates), or centred without it.
    void show(const std::optional<QPoint> &at);
    // Hides a shown panel and then calls onHide.
    void hide();
    bool isShown() const;
    bool handleKey(QKeyEvent *event);

    std::function<void()> onHide = [] {};

    TextActionsModel &model() const { return *_model; }
    PanelWindow *window() const { return _window.get(); }
    TextActionsView *view() const { return _view; }

Q_SIGNALS:
    // The panel's content was drawn (once per show).
    void drawn();

private:
    PanelWindow &ensureWindow();
    void place();
    void resizeWindow();
    void windowDeactivated();

    std::unique_ptr<TextActionsModel> _model;
    std::unique_ptr<PanelWindow> _window;
    TextActionsView *_view = nullptr;
    std::optional<QPoint> _anchor;
    bool _drawnSinceShow = false;
};

}  // namespace quillory::runner
