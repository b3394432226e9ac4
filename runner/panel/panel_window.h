#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

namespace quillory::runner {

// The floating panel window: frameless, on top, out of the task bar, with its
// own rounded background. Its text fields keep the editing keys on every
// keyboard layout, by scan code where the key's character is not Latin.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow();
    ~PanelWindow() override;

    // Asked first for every key press inside the window; true swallows it.
    std::function<bool(QKeyEvent *)> keyHandler;

    // The key of a Ctrl combination: its Latin letter or digit, else by the
    // scan code of a standard layout (for the keys the panel uses).
    static std::optional<char> keyOf(const QKeyEvent &event);
    // True while an input method composes in one of the window's fields.
    bool composing() const { return _composing; }
    // The editing shortcuts of a focused text field; true when one ran.
    bool editingShortcut(QKeyEvent &event);

Q_SIGNALS:
    void deactivated();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _composing = false;
};

}  // namespace quillory::runner
