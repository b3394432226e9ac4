#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <functional>

class QPropertyAnimation;
class QVBoxLayout;

namespace quillory {

// A row whose content slides toward the leading edge to uncover a drawer of
// stacked actions on the trailing edge, `extent` of the row's width wide. A
// tap on the content while the drawer is open only closes it. Optionally a
// second drawer on the leading edge (negative offsets uncover it), and a
// swipe past a share of the width that hands the row over to be dismissed.
class SlidableRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset WRITE setOffset)
public:
    static constexpr int kSlop = 8;

    SlidableRow(QWidget *content, double extent, QWidget *parent = nullptr);

    // Adds an action to the drawer; a tap closes the drawer, then runs it.
    QWidget *addAction(const QString &objectName, const QIcon &icon, const QColor &fill, std::function<void()> action);
    enum class Side { start, end };
    // Puts a widget of the caller's into a drawer; its taps are the caller's.
    void addDrawerWidget(QWidget *widget, Side side);
    // A release past `fraction` of the width calls `onPast` with the side
    // uncovered instead of snapping; the caller dismisses or closes.
    void setDismissible(double fraction, std::function<void(Side)> onPast);
    // Slides the content out over that side's drawer (300 ms, at once with
    // reduced motion), then calls `done`.
    void dismiss(Side side, std::function<void()> done);
    void setSlideEnabled(bool enabled);
    bool slideEnabled() const { return _enabled; }

    QWidget *content() const { return _content; }
    QWidget *drawer() const { return _drawer; }
    QWidget *startDrawer() const { return _startDrawer; }
    // How far the content is slid: 0 closed, drawerWidth() open; negative
    // toward the start drawer.
    double offset() const { return _offset; }
    void setOffset(double offset);
    int drawerWidth() const;
    bool isOpen() const { return std::abs(_offset) > 0.5; }
    void open(bool animated = true);
    void close(bool animated = true);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void animateTo(double target, bool animated);

    QWidget *_content;
    QWidget *_drawer;
    QVBoxLayout *_actions;
    QWidget *_startDrawer = nullptr;
    QVBoxLayout *_startActions = nullptr;
    double _dismissAt = 0;
    std::function<void(Side)> _onPast;
    double _extent;
    double _offset = 0;
    bool _enabled = true;
    bool _pressed = false;
    bool _sliding = false;
    bool _swallow = false;
    QPoint _down;
    double _startOffset = 0;
    QPointer<QPropertyAnimation> _animation;
};

}  // namespace quillory
