#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace quillory {

class AnimationController;
class ColorTagPanel;

// The study toolbar's tag control: a small square showing the card's colour
// tags and, on a tap, a dropdown of the five tag colours that follows the
// button. Each tap on a colour adds or removes that tag at once; the oldest
// tag goes when a fifth is added.
class ColorTagButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 4;
    static constexpr int kSide = 36;
    static constexpr int kOpenMs = 180;
    static constexpr int kFaceMs = 200;
    static constexpr int kSwatchMs = 120;
    // Where the panel sits from the button's top-left corner.
    static constexpr int kPanelDx = -2;
    static constexpr int kPanelDy = 44;

    // The tag colours in the panel's order.
    static const QStringList &palette();
    // The tag list after a tap on `color`: removed when present, else
    // appended, dropping the oldest first when four are already there.
    static QStringList toggled(const QStringList &colors, const QString &color);
    // "#RRGGBB" as an opaque colour; grey for any other text.
    static QColor hexToColor(const QString &text);
    // The face's fill over `rect`: none for no tags, one colour, a diagonal
    // blend of two, or three or four hard-edged sectors of a full turn.
    static QBrush faceBrush(const QStringList &colors, const QRectF &rect);

    ColorTagButton(QStringList currentCardColors, bool paperStyle, QWidget *parent = nullptr);
    ~ColorTagButton() override;

    // The card's tags as the toolbar passes them (another card, or the
    // session's copy after a change): the control shows them, the open panel
    // too.
    void setCurrentCardColors(const QStringList &colors);
    const QStringList &colors() const { return _colors; }
    bool paperStyle() const { return _paperStyle; }

    bool isOpen() const { return _panel != nullptr; }
    // The open panel (null while closed).
    QWidget *panel() const;
    void toggleDropdown();
    void openDropdown();
    void closeDropdown(bool animate = true);
    // A tap on the swatch of `color`; the panel stays open.
    void handleColorTap(const QString &color);

    QSize sizeHint() const override { return {kSide, kSide}; }

Q_SIGNALS:
    void colorsChanged(const QStringList &colors);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setFace(const QStringList &colors);
    void placePanel();
    void removePanel();
    void paintFace(QPainter &p, const QRectF &rect, const QStringList &colors, qreal opacity) const;

    QStringList _colors;
    QStringList _previousFace;
    bool _paperStyle;
    AnimationController *_faceAnim;
    AnimationController *_animCtrl;
    ColorTagPanel *tagPanel() const;
    QPointer<QWidget> _panel;
    bool _closing = false;
};

}  // namespace quillory
