#pragma once

#include <QToolButton>

namespace quillory {

// A title-bar action of the full-screen pages, drawn as a white outline
// symbol in a 40 × 40 button with a faint disc under the pointer or the
// keyboard focus. Back points to the start edge of the layout direction.
class BarButton : public QToolButton {
public:
    enum Symbol { Back, Share, OpenInBrowser };
    BarButton(Symbol symbol, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Symbol _symbol;
    bool _keyboardFocus = false;
};

}  // namespace quillory
