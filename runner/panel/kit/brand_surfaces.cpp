/*
 * Draws the panel's surfaces: window, tiles, fields, tags, menus, the toast and the empty state.
 * Two free functions paint window and tile on a caller's painter and leave its state as it was;
 * BrandTile and the toast both go through paintBrandTile(). The tag and the add row paint their
 * own text, so each has a size hint whose numbers must agree with its paint event, and each
 * mirrors its positions by hand for right-to-left. The "more" button builds its menu anew for each
 * opening, and menus find destructive items through a property on the action.
 */
#include "panel/kit/brand_surfaces.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <cmath>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_symbols.h"

namespace quillory::runner {

using BrandFont::Weight;

void paintBrandWindow(QPainter &p, const QRect &rect, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke of width 1 is centred on its path. Half a pixel inwards it fills exactly the
    // outermost pixel row instead of being cut in half by the rectangle's edge.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, Brand::bgTop());
    fill.setColorAt(1, Brand::bgBottom());
    p.setPen(QPen(Brand::windowStroke(), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

void paintBrandTile(QPainter &p, const QRectF &box, const QColor &fill, const QColor &stroke, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The corner may not exceed half of either side: radius 12 on a box of 100 by 10 becomes 5.
    const qreal r = std::min({radius, box.width() / 2, box.height() / 2});
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
    if (stroke.alpha() > 0) {
        p.setPen(QPen(stroke, 1));
        p.setBrush(Qt::NoBrush);
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        // The outline runs 0.5 further in, so its radius shrinks by the same amount to stay
        // parallel to the fill's corner; max() keeps it from going negative on a square corner.
        p.drawRoundedRect(inner, std::max<qreal>(0, r - 0.5), std::max<qreal>(0, r - 0.5));
    }
    p.restore();
}

// ---------------------------------------------------------------- tile

BrandTile::BrandTile(const QColor &fill, const QColor &stroke, qreal radius, QWidget *parent)
    : QWidget(parent), _fill(fill), _stroke(stroke), _radius(radius) {}

void BrandTile::setTile(const QColor &fill, const QColor &stroke, qreal radius) {
    if (_fill == fill && _stroke == stroke && _radius == radius) return;
    _fill = fill;
    _stroke = stroke;
    _radius = radius;
    update();
}

void BrandTile::setHoverable(bool hoverable) {
    _hoverable = hoverable;
    setAttribute(Qt::WA_Hover, hoverable);
}

void BrandTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    paintBrandTile(p, box, _fill, _stroke, _radius);
    if (_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::tileHover());
        p.drawRoundedRect(box, _radius, _radius);
    }
}

void BrandTile::enterEvent(QEnterEvent *event) {
    // The flag is checked on entry only; leaveEvent() clears the highlight in any case, even if
    // hovering was switched off in between.
    if (_hoverable && !_hovered) {
        _hovered = true;
        update();
    }
    QWidget::enterEvent(event);
}

void BrandTile::leaveEvent(QEvent *event) {
    if (_hovered) {
        _hovered = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void BrandTile::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- hairline

BrandHairline::BrandHairline(QWidget *parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BrandHairline::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Brand::hairline());
}

void applyBrandFieldAlignment(QLineEdit *field, bool rtl, Qt::Alignment centred) {
    // In a right-to-left widget Qt swaps left and right alignment. With the direction fixed here,
    // the sides chosen below mean the real edges.
    field->setLayoutDirection(Qt::LeftToRight);
    const Qt::Alignment horizontal = centred ? centred : (rtl ? Qt::AlignRight : Qt::AlignLeft);
    field->setAlignment(horizontal | Qt::AlignVCenter);
}

QLineEdit *brandPlainField(qreal px, BrandFont::Weight weight, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Brand::text());
    pal.setColor(QPalette::PlaceholderText, Brand::faint());
    pal.setColor(QPalette::Highlight, Brand::alpha(Brand::blue(), 0.45));
    pal.setColor(QPalette::HighlightedText, Brand::text());
    field->setPalette(pal);
    field->setFont(brandFont(parent, px, weight));
    return field;
}

// ---------------------------------------------------------------- tag

BrandTag::BrandTag(const QString &text, const QString &symbol, const QColor &colour, QWidget *parent)
    : QWidget(parent) {
    set(text, symbol, colour);
}

void BrandTag::set(const QString &text, const QString &symbol, const QColor &colour) {
    _text = text;
    _symbol = symbol;
    _colour = colour;
    setAccessibleName(text);
    // Width depends on text and symbol, hence the new geometry as well as the repaint. The
    // constructor fills the tag through here too.
    updateGeometry();
    update();
}

QSize BrandTag::sizeHint() const {
    // Rounded up: the painted text is cut when its box is a fraction short.
    const QFontMetricsF fm(brandFont(this, 10.5, Weight::semibold));
    // The symbol takes 9 plus a gap of 3. With a text 40.2 wide the tag is 6 + 12 + 41 + 1 + 6 =
    // 66, which leaves paintEvent() 66 − 18 − 6 = 42 for the text.
    const int symbol = _symbol.isEmpty() ? 0 : 9 + 3;
    return {6 + symbol + int(std::ceil(fm.horizontalAdvance(_text))) + 1 + 6, int(std::ceil(fm.height())) + 4};
}

void BrandTag::changeEvent(QEvent *event) {
    // Another language is another font: the width follows.
    if (event->type() == QEvent::LocaleChange) updateGeometry();
    QWidget::changeEvent(event);
}

void BrandTag::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Brand::alpha(_colour, 0.12));
    p.drawRoundedRect(box, 8, 8);
    // Painter coordinates do not mirror themselves. At width 66 a right-to-left tag has its icon
    // from 51 to 60 and its text from 6 to 48; left to right they are 6 to 15 and 18 to 60.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = 6;
    if (!_symbol.isEmpty()) {
        const QRectF icon(rtl ? box.width() - x - 9 : x, box.center().y() - 4.5, 9, 9);
        paintPanelSymbol(p, icon, _symbol, _colour);
        x += 12;
    }
    p.setFont(brandFont(this, 10.5, Weight::semibold));
    p.setPen(_colour);
    const QRectF text =
        rtl ? QRectF(6, 0, box.width() - x - 6, box.height()) : QRectF(x, 0, box.width() - x - 6, box.height());
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(_text, Qt::ElideRight, int(text.width())));
}

// ---------------------------------------------------------------- add row

BrandDashedAddRow::BrandDashedAddRow(const QString &title, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab, not by click, so a mouse press does not leave the focus outline behind.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize BrandDashedAddRow::sizeHint() const {
    const QFontMetrics fm(brandFont(this, 12.5, Weight::semibold));
    // Margin, plus sign, gap, text, margin. paintEvent() uses the same parts: text starts at 12 +
    // 12 + 8 = 32, and 32 + 12 = 44 is what it takes off the width.
    return {12 + 12 + 8 + fm.horizontalAdvance(text()) + 12, 36};
}

void BrandDashedAddRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPen dash(Brand::alpha(Brand::blue(), 0.35), 1);
    dash.setDashPattern({4, 3});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 11.5, 11.5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF plus(rtl ? width() - 12 - 12 : 12, height() / 2.0 - 6, 12, 12);
    paintPanelSymbol(p, plus, QStringLiteral("plus"), Brand::blue());
    p.setFont(brandFont(this, 12.5, Weight::semibold));
    p.setPen(Brand::blue());
    const QRectF text = rtl ? QRectF(12, 0, width() - 44, height()) : QRectF(32, 0, width() - 44, height());
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine, this->text());
    if (hasFocus()) {
        p.setPen(QPen(Brand::alpha(Brand::blue(), 0.8), 1.5));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 10.5, 10.5);
    }
}

// ---------------------------------------------------------------- menus

namespace {
// Property name shared by markDestructive() and isDestructive(); the mark travels with the action,
// so the menu keeps no list of its own.
const char *const kDestructive = "brandDestructive";
}

BrandMenu::BrandMenu(QWidget *parent) : QMenu(parent) {
    // A style of our own so the platform theme's light menus do not show.
    static QStyle *const fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    // All brand menus share the one style object. setStyle() does not take ownership, so a menu
    // that goes away does not delete it; without the Fusion style the menu keeps its default.
    if (fusion) setStyle(fusion);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Brand::sheet());
    pal.setColor(QPalette::Base, Brand::sheet());
    pal.setColor(QPalette::WindowText, Brand::text());
    pal.setColor(QPalette::Text, Brand::text());
    pal.setColor(QPalette::ButtonText, Brand::text());
    pal.setColor(QPalette::Highlight, Brand::alpha(Brand::blue(), 0.35));
    pal.setColor(QPalette::HighlightedText, Brand::text());
    // setColor() without a group writes all groups, so the disabled shades must come after the
    // general ones or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Brand::faint());
    pal.setColor(QPalette::Disabled, QPalette::Text, Brand::faint());
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Brand::faint());
    pal.setColor(QPalette::Button, Brand::sheet());
    pal.setColor(QPalette::Mid, Brand::hairline());
    pal.setColor(QPalette::Dark, Brand::hairline());
    setPalette(pal);
}

void markDestructive(QAction *action) {
    action->setProperty(kDestructive, true);
}

bool isDestructive(const QAction *action) {
    // An action never marked has no such property; the empty QVariant reads as false.
    return action && action->property(kDestructive).toBool();
}

void BrandMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const {
    // The base fills the palette in, so the colours can be replaced only afterwards.
    // HighlightedText is included, which keeps the item in its colour while selected.
    QMenu::initStyleOption(option, action);
    if (isDestructive(action)) {
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
            option->palette.setColor(role, Brand::danger());
    }
}

BrandMoreMenu::BrandMoreMenu(const QString &help, std::optional<QString> subject, std::function<void(QMenu &)> content,
                             QWidget *parent)
    : QAbstractButton(parent), _content(std::move(content)) {
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSubject(help, std::move(subject));
    connect(this, &QAbstractButton::clicked, this, [this] {
        QPointer<BrandMenu> menu = makeMenu();
        if (onTracking) onTracking(true);
        // exec() runs its own event loop, in which the button may be deleted, and its child menu
        // with it. Both guarded pointers are therefore tested afterwards, and the end of tracking
        // is reported only by a button that still exists.
        QPointer<BrandMoreMenu> self = this;
        menu->exec(mapToGlobal(QPoint(0, height())));
        // The menu is a child of the button; without this, every click would leave one more behind
        // for as long as the button lives.
        if (menu) menu->deleteLater();
        if (self && onTracking) onTracking(false);
    });
}

void BrandMoreMenu::setSubject(const QString &help, std::optional<QString> subject) {
    // Unchanged values are not set again, so repeated refreshes cause no tooltip or accessibility
    // events.
    if (toolTip() != help) setToolTip(help);
    const QString name = brandAccessibleName(help, subject);
    if (accessibleName() != name) setAccessibleName(name);
}

BrandMenu *BrandMoreMenu::makeMenu() {
    auto *menu = new BrandMenu(this);
    // A menu is a window of its own, and Qt does not pass a layout direction on to windows.
    menu->setLayoutDirection(layoutDirection());
    // The content runs on each call, so the items can reflect the state at the moment of opening.
    if (_content) _content(*menu);
    return menu;
}

void BrandMoreMenu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(isEnabled() ? 0.6 : 0.24);
    paintPanelSymbol(p, QRectF(5, 5, 14, 14), QStringLiteral("ellipsis"), Brand::text());
}

// ---------------------------------------------------------------- toast

namespace {

// The toast's button, drawn as bare text. Its minimum equals its hint, so a narrow toast shortens
// the message and not the action.
class ToastAction : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override {
        const QFontMetrics fm(brandFont(this, 12, Weight::semibold));
        return {fm.horizontalAdvance(text()) + 2, fm.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(brandFont(this, 12, Weight::semibold));
        p.setPen(Brand::blue());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LocaleChange) updateGeometry();
        QAbstractButton::changeEvent(event);
    }
};

class SymbolMark : public QWidget {
public:
    SymbolMark(QString symbol, qreal size, QColor tint, QWidget *parent)
        : QWidget(parent), _symbol(std::move(symbol)), _tint(tint) {
        setFixedSize(qRound(size), qRound(size));
    }
    void setSymbol(const QString &symbol) {
        _symbol = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintPanelSymbol(p, QRectF(rect()), _symbol, _tint);
    }

private:
    QString _symbol;
    QColor _tint;
};

}  // namespace

BrandUndoToast::BrandUndoToast(QWidget *parent) : QWidget(parent) {
    setFixedHeight(34);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    // Created without a symbol; set() finds it by the object name and fills it in.
    auto *mark = new SymbolMark(QString(), 11, Brand::dim(), this);
    mark->setObjectName(QStringLiteral("brand-toast-symbol"));
    row->addWidget(mark);
    _text = new BrandLabel(12, Weight::regular, Brand::text(), this);
    _text->setEliding(true);
    // Ignored lets the label shrink below its text's width, and the stretch of 1 gives it all the
    // room the other parts leave.
    _text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_text, 1);
    row->addSpacing(8);
    _action = new ToastAction(this);
    _action->setCursor(Qt::PointingHandCursor);
    _action->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(_action);
    connect(_action, &QAbstractButton::clicked, this, [this] {
        // The member is read at click time, so it may be assigned or replaced after construction.
        if (action) action();
    });
}

void BrandUndoToast::set(const QString &symbol, const QString &text, const QString &actionTitle) {
    // SymbolMark has no Q_OBJECT, so the search matches any QWidget of this name; the name must
    // stay unique inside the toast.
    if (auto *mark = findChild<SymbolMark *>(QStringLiteral("brand-toast-symbol"))) mark->setSymbol(symbol);
    _text->setFullText(text);
    _action->setText(actionTitle);
    _action->setAccessibleName(actionTitle);
    _action->updateGeometry();
}

void BrandUndoToast::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintBrandTile(p, QRectF(rect()), Brand::sheet(), Brand::tileBorder(), 10);
}

// ---------------------------------------------------------------- empty state

namespace {
class EmptyBadge : public QWidget {
public:
    EmptyBadge(QString symbol, QWidget *parent) : QWidget(parent), _symbol(std::move(symbol)) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::alpha(Brand::blue(), 0.14));
        p.drawEllipse(QRectF(rect()));
        paintPanelSymbol(p, QRectF(11, 11, 18, 18), _symbol, Brand::blue());
    }

private:
    QString _symbol;
};
}  // namespace

BrandEmptyState::BrandEmptyState(const QString &symbol, const QString &text, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 14);
    column->setSpacing(8);
    column->addWidget(new EmptyBadge(symbol, this), 0, Qt::AlignHCenter);
    _text = new BrandLabel(12.5, Weight::regular, Brand::dim(), this);
    // Long texts wrap into more lines, each centred, instead of asking for more width.
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignHCenter);
    _text->setFullText(text);
    column->addWidget(_text);
}

}  // namespace quillory::runner
