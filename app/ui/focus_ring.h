#pragma once

#include <QColor>
#include <QFocusEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quillory {

// Draws the keyboard focus ring around whichever control below `root` (or in
// a window opened from it) has the focus, however that control paints
// itself. The ring shows after Tab or a shortcut, and for focus moved by the
// app while the keyboard is in use; a click hides it. A control that draws
// its own ring sets the property `ownFocusRing`.
class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QWidget *root);
    ~FocusRing() override;

    void setColor(const QColor &color);
    QColor color() const { return _color; }
    // Whether `widget` has the focus and the last focus move came from the
    // keyboard (Tab, Backtab or a shortcut) rather than a click: controls
    // that tint themselves while focused ask.
    static bool keyboardFocused(const QWidget *widget);
    // Whether a focus-in came by Tab or Backtab while the keyboard is in use
    // (Qt gives a control that hands its focus on the Tab reason too).
    static bool tabbedIn(const QFocusEvent *event);

    // The control the ring is around, null while none shows.
    QWidget *target() const;
    // The ring widget itself, for tests.
    QWidget *ringWidget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _belongs(QWidget *widget) const;
    void _show(QWidget *widget);
    void _hide();
    void _place();

    QPointer<QWidget> _root;
    QPointer<QWidget> _target;
    QPointer<QWidget> _ring;
    QColor _color;
};

}  // namespace quillory
