/*
 * Draws the tag button and its dropdown and keeps the two in step. The button holds the tag list;
 * the panel only shows it and sends taps back through handleColorTap, which updates the face and
 * the panel before emitting the signal. The panel lives in an overlay layer or the window, not
 * inside the button, so the button has to place, move and remove it itself. While a panel exists,
 * an application-wide event filter watches for presses outside it and for moves of the button's
 * ancestors. One animation fades the face, another opens and closes the panel.
 */
#include "features/study/ui/color_tag_button.h"

#include <QApplication>
#include <QConicalGradient>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include "ui/animation_controller.h"
#include "ui/overlay_host.h"

namespace quillory {

namespace {

constexpr int kSwatch = 28;
constexpr int kPadding = 8;
constexpr int kGap = 8;

QColor faceBorder(bool paper) {
    return paper ? QColor(0x8D, 0x6E, 0x63) : QColor(255, 255, 255, 150);
}

// A tag (label) outline: a rounded body with a pointed right end and a hole.
void paintLabelIcon(QPainter &p, const QRectF &r, const QColor &colour) {
    const qreal w = r.width(), h = r.height();
    QPainterPath body;
    body.moveTo(r.left() + 0.12 * w, r.top() + 0.25 * h);
    body.lineTo(r.left() + 0.62 * w, r.top() + 0.25 * h);
    body.lineTo(r.left() + 0.9 * w, r.center().y());
    body.lineTo(r.left() + 0.62 * w, r.top() + 0.75 * h);
    body.lineTo(r.left() + 0.12 * w, r.top() + 0.75 * h);
    body.closeSubpath();
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.left() + 0.6 * w, r.center().y()), 1.6, 1.6);
}

}  // namespace

// The dropdown: a column of the five swatches in palette order.
class ColorTagPanel : public QWidget {
public:
    ColorTagPanel(ColorTagButton *button, QWidget *parent) : QWidget(parent), _button(button) {
        setObjectName(QStringLiteral("colorTagPanel"));
        // Gives 44 by 188 px: 28 + 16 across, and 140 + 32 + 16 down. The count of five must match
        // the palette.
        setFixedSize(kSwatch + 2 * kPadding, 5 * kSwatch + 4 * kGap + 2 * kPadding);
        setCursor(Qt::PointingHandCursor);
        for (const QString &colour : ColorTagButton::palette()) {
            auto *anim = new AnimationController(ColorTagButton::kSwatchMs, this);
            // Tags already set start at their final value, so opening the panel does not play
            // their selection again.
            anim->setValue(button->colors().contains(colour) ? 1.0 : 0.0);
            connect(anim, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
            _selection.append(anim);
        }
        _opacity = new QGraphicsOpacityEffect(this);
        _opacity->setOpacity(0);
        setGraphicsEffect(_opacity);
    }

    void sync(const QStringList &colors) {
        const QStringList &palette = ColorTagButton::palette();
        for (int i = 0; i < palette.size(); ++i) {
            const qreal target = colors.contains(palette[i]) ? 1.0 : 0.0;
            // qFuzzyCompare does not work against zero, hence the 1 added to both sides. Swatches
            // already at their target start no animation.
            if (!qFuzzyCompare(_selection[i]->value() + 1, target + 1))
                _selection[i]->animateTo(target, ColorTagButton::kSwatchMs, Curves::easeOut());
        }
    }
    void setOpening(qreal eased) { _opacity->setOpacity(eased); }
    qreal selection(int i) const { return _selection[i]->value(); }
    // Used for painting and for hit testing, so both follow a change here. Swatch 2 starts at 8 +
    // 2 * 36 = 80 px.
    QRectF swatchRect(int i) const { return QRectF(kPadding, kPadding + i * (kSwatch + kGap), kSwatch, kSwatch); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool paper = _button && _button->paperStyle();
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(paper ? QColor(0x8D, 0x6E, 0x63, 120) : QColor(255, 255, 255, 40), 1));
        p.setBrush(paper ? QColor(0xFF, 0xF8, 0xE7) : QColor(0x1B, 0x25, 0x45));
        p.drawRoundedRect(frame, 12, 12);
        const QStringList &palette = ColorTagButton::palette();
        for (int i = 0; i < palette.size(); ++i) {
            const QColor colour = ColorTagButton::hexToColor(palette[i]);
            const QRectF r = swatchRect(i);
            const qreal s = _selection[i]->value();
            if (s > 0) {  // the glow of a selected swatch
                // The radius is 14 + 6 = 20 px. The glow is strongest at 0.6 of it, 12 px, which
                // the swatch painted next covers, so only the fading rim shows.
                QRadialGradient glow(r.center(), r.width() * 0.5 + 6);
                QColor inner = colour;
                inner.setAlphaF(0.55 * s);
                QColor outer = colour;
                outer.setAlphaF(0);
                glow.setColorAt(0.6, inner);
                glow.setColorAt(1, outer);
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(r.center(), r.width() * 0.5 + 6, r.height() * 0.5 + 6);
            }
            p.setBrush(colour);
            const qreal border = 1 + 2 * s;
            QColor edge = paper ? QColor(0x5D, 0x40, 0x37) : QColor(Qt::white);
            edge.setAlphaF(0.35 + 0.65 * s);
            p.setPen(QPen(edge, border));
            // The outline grows from 1 to 3 px with the selection; insetting by half its width
            // keeps the stroke inside the swatch.
            p.drawEllipse(r.adjusted(border / 2, border / 2, -border / 2, -border / 2));
            if (s > 0) {
                QColor tick(Qt::white);
                tick.setAlphaF(s);
                p.setPen(QPen(tick, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                const QPointF c = r.center();
                p.drawPolyline(QList<QPointF>{c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -4)});
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        const QStringList &palette = ColorTagButton::palette();
        for (int i = 0; i < palette.size(); ++i) {
            // Growing each swatch by 4 px halves the 8 px gap between neighbours, so a tap between
            // two of them still finds one.
            if (swatchRect(i).adjusted(-4, -4, 4, 4).contains(event->position()) && _button) {
                _button->handleColorTap(palette[i]);
                return;
            }
        }
    }

private:
    // The panel is parented to another widget than the button, so this pointer turns null if the
    // button goes first.
    QPointer<ColorTagButton> _button;
    // One controller per palette entry, in the same order; the index is shared with the palette
    // and swatchRect.
    QList<AnimationController *> _selection;
    QGraphicsOpacityEffect *_opacity;
};

const QStringList &ColorTagButton::palette() {
    static const QStringList colours{QStringLiteral("#FF5252"), QStringLiteral("#4CAF50"), QStringLiteral("#2196F3"),
                                     QStringLiteral("#FFC107"), QStringLiteral("#9C27B0")};
    return colours;
}

// With A, B, C, D set, tapping E gives B, C, D, E, and tapping B gives A, C, D. Colours are
// compared as text with case, so "#ff5252" does not match the palette's "#FF5252".
QStringList ColorTagButton::toggled(const QStringList &colors, const QString &color) {
    QStringList next = colors;
    if (next.contains(color)) {
        next.removeAll(color);
        return next;
    }
    while (next.size() >= kMaxTags) next.removeFirst();
    next.append(color);
    return next;
}

QColor ColorTagButton::hexToColor(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch()) return QColor(0x9E, 0x9E, 0x9E);
    bool ok = false;
    // The pattern has already ensured six hex digits; the alpha byte is added because the text
    // carries none.
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QBrush ColorTagButton::faceBrush(const QStringList &colors, const QRectF &rect) {
    if (colors.isEmpty()) return Qt::NoBrush;
    if (colors.size() == 1) return hexToColor(colors[0]);
    if (colors.size() == 2) {
        QLinearGradient blend(rect.topLeft(), rect.bottomRight());
        blend.setColorAt(0, hexToColor(colors[0]));
        blend.setColorAt(1, hexToColor(colors[1]));
        return blend;
    }
    // Hard edges: each sector's colour runs up to the next stop, where the
    // next colour starts at the same position. The sweep starts at the top
    // and turns clockwise.
    const int n = int(std::min<qsizetype>(colors.size(), kMaxTags));
    QConicalGradient sweep(rect.center(), 90);
    for (int i = 0; i < n; ++i) {
        const QColor c = hexToColor(colors[i]);
        const qreal from = qreal(i) / n, to = qreal(i + 1) / n;
        // QConicalGradient turns counter-clockwise: mirror the stops.
        sweep.setColorAt(1 - from, c);
        // The tiny offset keeps this stop apart from the next sector's first one, which would
        // otherwise replace it and blur the edge. With three colours the first spans 1 down to
        // 0.666668 and the second starts at 0.666667.
        sweep.setColorAt(std::max(0.0, 1 - to + 1e-6), c);
    }
    // The last sector ends just above 0, so position 0 gets its colour explicitly.
    sweep.setColorAt(0, hexToColor(colors[n - 1]));
    return sweep;
}

ColorTagButton::ColorTagButton(QStringList currentCardColors, bool paperStyle, QWidget *parent)
    : QWidget(parent),
      _colors(std::move(currentCardColors)),
      _previousFace(_colors),
      _paperStyle(paperStyle),
      _faceAnim(new AnimationController(kFaceMs, this)),
      _animCtrl(new AnimationController(kOpenMs, this)) {
    setObjectName(QStringLiteral("colorTagButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Colour tags"));
    // Starts as a finished fade, so the first paint shows the tags at full opacity.
    _faceAnim->setValue(1);
    connect(_faceAnim, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_animCtrl, &AnimationController::valueChanged, this, [this](qreal) { placePanel(); });
    connect(_animCtrl, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        // Only a running close removes the panel; a Dismissed status at any other time leaves it
        // alone.
        if (status == AnimationController::Status::Dismissed && _closing) removePanel();
    });
}

ColorTagButton::~ColorTagButton() {
    // The panel belongs to another widget and would outlast the button, so it is removed at once
    // with no animation to wait for.
    closeDropdown(false);
}

void ColorTagButton::setCurrentCardColors(const QStringList &colors) {
    // An unchanged list starts no fade. This matters after a tap, when the owner may pass back the
    // list the button already shows.
    if (colors != _colors) setFace(colors);
    if (_panel) tagPanel()->sync(_colors);
}

QWidget *ColorTagButton::panel() const {
    return _panel;
}

ColorTagPanel *ColorTagButton::tagPanel() const {
    // The cast holds because openDropdown is the one place that sets a panel, and it creates a
    // ColorTagPanel.
    return static_cast<ColorTagPanel *>(_panel.data());
}

void ColorTagButton::setFace(const QStringList &colors) {
    // Has to be saved before the new list overwrites it: paintEvent draws the old face beneath the
    // new one during the fade.
    _previousFace = _colors;
    _colors = colors;
    _faceAnim->setValue(0);
    _faceAnim->animateTo(1, kFaceMs, Curves::easeInOut());
    update();
}

void ColorTagButton::toggleDropdown() {
    // A panel that is still closing counts as closed here, so a second tap during the close opens
    // it again.
    if (isOpen() && !_closing)
        closeDropdown();
    else
        openDropdown();
}

void ColorTagButton::openDropdown() {
    if (_panel && !_closing) return;
    // A panel caught while closing is reused: the filter is still installed and the animation
    // value is kept, so it opens from where it stands instead of jumping back to 0.
    if (!_panel) {
        OverlayHost *overlay = OverlayHost::of(this);
        QWidget *layer = overlay ? overlay->host() : window();
        _panel = new ColorTagPanel(this, layer);
        if (overlay) {
            overlay->insertFloating(_panel, OverlayHost::ModalLayer);
        } else {
            _panel->show();
            _panel->raise();
        }
        qApp->installEventFilter(this);
        _animCtrl->setValue(0);
    }
    _closing = false;
    tagPanel()->sync(_colors);
    // Placed before the animation starts so that the panel does not first appear at the layer's
    // origin.
    placePanel();
    _animCtrl->forward();
    update();
}

void ColorTagButton::closeDropdown(bool animate) {
    if (!_panel) return;
    if (!animate) {
        removePanel();
        return;
    }
    // Set before the animation reverses, because the status handler removes the panel only while
    // this flag is on.
    _closing = true;
    _animCtrl->reverse();
    // A close right after the opening may find the value still at 0, with nothing to animate; the
    // panel then goes here. If the status handler has removed it already, the second call does no
    // harm.
    if (_animCtrl->value() <= 0) removePanel();
}

void ColorTagButton::removePanel() {
    _closing = false;
    qApp->removeEventFilter(this);
    if (_panel) {
        QWidget *panel = _panel;
        // Cleared before hiding, so code that runs during the hide already finds the dropdown
        // closed. Deletion is deferred because this can run while the panel is still handling an
        // event, such as a tap whose listener hides the button.
        _panel = nullptr;
        panel->hide();
        panel->deleteLater();  // the overlay entry closes with it
    }
    update();
}

void ColorTagButton::handleColorTap(const QString &color) {
    const QStringList next = toggled(_colors, color);
    setFace(next);
    if (_panel) tagPanel()->sync(_colors);
    // Emitted last, so a listener that calls back into the button meets the new list and an
    // updated panel.
    Q_EMIT colorsChanged(next);
}

void ColorTagButton::placePanel() {
    if (!_panel) return;
    QWidget *layer = _panel->parentWidget();
    const qreal eased = Curves::easeOut().valueForProgress(_animCtrl->value());
    // Mapping needs the panel's parent to be an ancestor of the button. The offset puts the panel
    // 8 px below the 36 px button.
    const QPoint anchor = mapTo(layer, QPoint(kPanelDx, kPanelDy));
    // For a height of 188 the panel starts 28 px above its place and slides down to it as the
    // eased value reaches 1.
    const int slide = int(std::lround(-0.15 * _panel->height() * (1 - eased)));
    _panel->move(anchor + QPoint(0, slide));
    tagPanel()->setOpening(eased);
    _panel->raise();
}

void ColorTagButton::paintFace(QPainter &p, const QRectF &rect, const QStringList &colors, qreal opacity) const {
    p.setOpacity(opacity);
    const QBrush brush = faceBrush(colors, rect);
    if (colors.isEmpty()) {
        p.setBrush(_paperStyle ? QColor(0xEF, 0xE3, 0xC8) : QColor(255, 255, 255, 30));
        p.setPen(QPen(faceBorder(_paperStyle), 1.2));
        p.drawRoundedRect(rect, 10, 10);
        paintLabelIcon(p, rect.adjusted(9, 9, -9, -9),
                       _paperStyle ? QColor(0x6D, 0x4C, 0x41) : QColor(255, 255, 255, 190));
    } else {
        p.setBrush(brush);
        p.setPen(QPen(faceBorder(_paperStyle), 1.5));
        p.drawRoundedRect(rect, 10, 10);
    }
    // The painter is shared with the rest of paintEvent, so the opacity must not carry over to the
    // next face or the open ring.
    p.setOpacity(1);
}

void ColorTagButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal v = _faceAnim->value();
    // The old face stays fully opaque while the new one fades in over it, so the background does
    // not show through halfway.
    if (v < 1) paintFace(p, face, _previousFace, 1);
    paintFace(p, face, _colors, v);
    if (isOpen() && !_closing) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(_paperStyle ? QColor(0x5D, 0x40, 0x37) : QColor(Qt::white), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
}

void ColorTagButton::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the button does nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggleDropdown();
}

void ColorTagButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggleDropdown();
        return;
    }
    // Escape is consumed only while a panel is there; otherwise it passes on to the base class.
    if (event->key() == Qt::Key_Escape && isOpen()) {
        closeDropdown();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sees the events of the whole application while a panel exists, and returns false on every path
// so that none is swallowed.
bool ColorTagButton::eventFilter(QObject *watched, QEvent *event) {
    if (!_panel) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // The layer outside the panel: a press there closes it and still
            // reaches what lies beneath.
            const QPointF global = static_cast<QMouseEvent *>(event)->globalPosition();
            const QRect panelArea(_panel->mapToGlobal(QPoint(0, 0)), _panel->size());
            const QRect buttonArea(mapToGlobal(QPoint(0, 0)), size());
            // Presses on the button are left out because its release toggles: closing on the press
            // would make that release open the panel again.
            if (!_closing && !panelArea.contains(global.toPoint()) && !buttonArea.contains(global.toPoint()))
                closeDropdown();
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            // When an ancestor moves, the button keeps its position within its parent and gets no
            // moveEvent, so the panel would stay behind without this.
            if (auto *widget = qobject_cast<QWidget *>(watched);
                widget && widget != _panel && widget->isAncestorOf(this))
                placePanel();
            break;
        default:
            break;
    }
    return false;
}

void ColorTagButton::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    placePanel();
}

void ColorTagButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placePanel();
}

void ColorTagButton::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Hiding the button does not hide a panel in another layer, so it is removed here straight
    // away.
    closeDropdown(false);
}

}  // namespace quillory
