/*
 * Lays out and paints the panel's clickable controls by hand: text buttons, round icon buttons, a
 * switch, count badges and a segmented choice. Setters store a look and request a repaint or a new
 * layout; size hints and paint handlers then work from that stored state, so the paddings and gaps
 * they both use have to stay equal. Right-to-left layouts are handled while painting, by mirroring
 * positions. The segmented choice reports a click through onSelect and leaves the selection as it
 * was, so its owner calls setItems() again to move the highlight.
 */
#include "panel/kit/brand_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "panel/kit/brand.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/brand_text.h"

namespace quillory::runner {

using BrandFont::Weight;

// The result multiplies the opacity of everything painted afterwards, so a translucent tile fades
// further. A disabled control that is also held down stays at 0.4.
qreal brandPressOpacity(bool enabled, bool pressed) {
    if (!enabled) return 0.4;
    return pressed ? 0.75 : 1.0;
}

// An absent subject drops the separator, while a present one is appended even when it is empty.
// Help "Delete" with subject "Tea" gives "Delete · Tea".
QString brandAccessibleName(const QString &help, const std::optional<QString> &subject) {
    if (!subject) return help;
    return help + QStringLiteral(" \u00B7 ") + *subject;
}

BrandChipColors brandChipColors(const BrandChipLook &look) {
    // A tinted chip ignores `selected`, so this test has to come first. The values fill
    // BrandChipColors by position: text, fill, outline.
    if (look.kind == BrandChipLook::Kind::tinted)
        return {Brand::text(), Brand::alpha(look.tint, 0.12), Brand::alpha(look.tint, 0.28)};
    if (look.selected) return {QColor(Qt::white), look.tint, look.tint};
    return {Brand::dim(), Brand::tileHover(), Brand::tileBorder()};
}

// ---------------------------------------------------------------- buttons

BrandButton::BrandButton(Style style, const QColor &tint, QWidget *parent)
    : QAbstractButton(parent), _style(style), _tint(tint) {
    setCursor(Qt::PointingHandCursor);
    // Tab focus alone means a mouse click does not take the focus, so the focus ring appears for
    // keyboard users.
    setFocusPolicy(Qt::TabFocus);
    // The other styles keep a scale of 1, which switches shrinking off in paintEvent(); their text
    // is cut straight away when it does not fit.
    if (style == Style::chip) _minScale = 0.7;
}

// The tint shows on primary (as the fill) and secondary (as the text) buttons. A chip takes its
// colours from its look instead.
void BrandButton::setTint(const QColor &tint) {
    if (_tint == tint) return;
    _tint = tint;
    update();
}

// Height and font size feed sizeHint(), so the layout has to be told as well as the painter. These
// three measures have no effect on the other styles, which use fixed ones.
void BrandButton::setChip(const BrandChipLook &look, qreal height, qreal radius, qreal fontSize) {
    _look = look;
    _height = height;
    _radius = radius;
    _fontSize = fontSize;
    updateGeometry();
    update();
}

// A look holds colours and no measures, so a repaint is enough and the layout is left alone.
void BrandButton::setChipLook(const BrandChipLook &look) {
    _look = look;
    update();
}

// A painted icon set with setIcon() takes precedence over this symbol in both measuring and
// painting.
void BrandButton::setSymbol(const QString &symbol, qreal size) {
    _symbol = symbol;
    _symbolSize = size;
    updateGeometry();
    update();
}

// The callback is kept and run on each paint, so whatever it captures must live as long as the
// button. An empty function brings the symbol from setSymbol() back.
void BrandButton::setIcon(std::function<void(QPainter &, const QRectF &)> paint, qreal width) {
    _icon = std::move(paint);
    _iconWidth = width;
    updateGeometry();
}

// This symbol keeps its own colour rather than following the text's, even on a selected chip.
void BrandButton::setTrailingSymbol(const QString &symbol, qreal size, const QColor &colour) {
    _trailing = symbol;
    _trailingSize = size;
    _trailingColour = colour;
    updateGeometry();
}

void BrandButton::setLexend(bool lexend) {
    _lexend = lexend;
    updateGeometry();
    update();
}

QFont BrandButton::textFont() const {
    const qreal px = _style == Style::chip ? _fontSize : 12.5;
    return _lexend ? BrandFont::lexend(px, Weight::semibold) : brandFont(this, px, Weight::semibold);
}

// Adds up the label without its padding. A 12 wide symbol, 40 of text and an 8 wide trailing
// symbol give 40 + 12 + 5 + 8 + 5 = 70. The gap after the leading symbol goes away when there is
// no text; the one before the trailing symbol stays. paintEvent() takes the same parts off again
// to find the text's share, so both sums must change together.
qreal BrandButton::contentWidth(const QFont &font) const {
    const qreal gap = 5;
    qreal w = text().isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text());
    const qreal lead = _icon ? _iconWidth : (_symbol.isEmpty() ? 0 : _symbolSize);
    if (lead > 0) w += lead + (text().isEmpty() ? 0 : gap);
    if (!_trailing.isEmpty()) w += _trailingSize + gap;
    return w;
}

QSize BrandButton::sizeHint() const {
    const qreal pad = _style == Style::chip ? 8 : 14;
    const qreal h = _style == Style::chip ? _height : 28;
    // Rounding up keeps a fractional text width from being cut at the preferred size. Content of
    // 70 makes a chip 86 wide and the other styles 98.
    return {int(std::ceil(contentWidth(textFont()) + 2 * pad)), int(std::ceil(h))};
}

QSize BrandButton::minimumSizeHint() const {
    QSize s = sizeHint();
    // Lets a layout squeeze the button below its preferred width, and paintEvent() then shrinks
    // the text. With a scale of 0.7 a hint of 86 gives 60.2, rounded up to 61.
    if (_minScale < 1) s.setWidth(int(std::ceil(s.width() * _minScale)));
    return s;
}

void BrandButton::changeEvent(QEvent *event) {
    // Text may measure differently in another locale, so the layout has to ask for the size again.
    if (event->type() == QEvent::LocaleChange) updateGeometry();
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void BrandButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(brandPressOpacity(isEnabled(), isDown()));
    const QRectF box(rect());
    QColor ink;
    qreal pad = 14;
    if (_style == Style::chip) {
        const BrandChipColors colors = brandChipColors(_look);
        paintBrandTile(p, box, colors.fill, colors.outline, _radius);
        ink = colors.text;
        pad = 8;
    } else {
        // Half the height as radius gives fully round ends whatever height the layout hands out.
        const qreal r = box.height() / 2;
        if (_style == Style::primary) {
            p.setPen(Qt::NoPen);
            p.setBrush(_tint);
            p.drawRoundedRect(box, r, r);
            ink = Qt::white;
        } else {
            paintBrandTile(p, box, Brand::field(), Brand::tileBorder(), r);
            ink = _tint;
        }
    }
    if (hasFocus() && _style != Style::chip) {
        // The ring is inset by 1 and its radius reduced by 1, so it follows the button's curve.
        // Half of the 1.5 stroke reaches outwards, which leaves 0.25 to the widget's edge, where
        // it would be clipped.
        p.setPen(QPen(Brand::alpha(Brand::blue(), 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2 - 1, box.height() / 2 - 1);
    }
    // The text shrinks (down to its floor) before it is cut.
    QFont f = textFont();
    // This padding must match the one in sizeHint(), or a button at its preferred width would find
    // too little room and cut its text.
    const qreal room = box.width() - 2 * pad;
    qreal need = contentWidth(f);
    // pixelSize() is -1 for a font sized in points, and such a font is not shrunk here.
    if (need > room && _minScale < 1 && f.pixelSize() > 0) {
        // A 13 px font at scale 0.7 may go down to 9 px (9.1 rounded down). The loop measures
        // again after each pixel and stops at the first size that fits; symbols and gaps keep
        // their size throughout.
        const int floorPx = std::max(1, int(std::floor(f.pixelSize() * _minScale)));
        for (int px = f.pixelSize() - 1; px >= floorPx && need > room; --px) {
            f.setPixelSize(px);
            need = contentWidth(f);
        }
    }
    const qreal gap = 5;
    const qreal lead = _icon ? _iconWidth : (_symbol.isEmpty() ? 0 : _symbolSize);
    const qreal trail = _trailing.isEmpty() ? 0 : _trailingSize + gap;
    // What the symbols and gaps leave over goes to the text. With 84 of room, a 12 wide symbol and
    // no trailing one, a label that needs 100 gets 84 - 17 = 67. The lower bound of 0 covers
    // symbols that fill the room by themselves.
    const qreal textW =
        std::max<qreal>(0, std::min(need, room) - (lead > 0 && !text().isEmpty() ? lead + gap : lead) - trail);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Centres the label as a whole, symbols included. A label that is too wide starts exactly at
    // the padding.
    qreal x = box.center().x() - std::min(need, room) / 2;
    // Hands out the label's parts in reading order: `x` always grows from the leading side, and
    // right-to-left turns it into a mirrored left edge. In a box 100 wide, a part of 20 at x = 10
    // lands at 10, or at 70 when mirrored. Every call uses up its width, so the calls below must
    // stay in visual order.
    const auto place = [&](qreal w) {
        const qreal left = rtl ? box.width() - x - w : x;
        x += w;
        return left;
    };
    const qreal midY = box.center().y();
    if (lead > 0) {
        // The icon gets a square as high as it is wide. The callback draws with the painter that
        // the text uses next, so it has to undo any transform, clip or opacity it sets.
        const QRectF iconBox(place(lead), midY - lead / 2, lead, lead);
        if (_icon)
            _icon(p, iconBox);
        else
            paintPanelSymbol(p, iconBox, _symbol, ink);
        // The returned position is not needed; the call just skips the gap.
        if (!text().isEmpty()) place(gap);
    }
    if (!text().isEmpty()) {
        p.setFont(f);
        p.setPen(ink);
        // The extra half pixel keeps rounding from eliding a text that fits exactly.
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textW + 0.5);
        p.drawText(QRectF(place(textW), box.top(), textW, box.height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (!_trailing.isEmpty()) {
        place(gap);
        paintPanelSymbol(p, QRectF(place(_trailingSize), midY - _trailingSize / 2, _trailingSize, _trailingSize),
                         _trailing, _trailingColour);
    }
}

// ---------------------------------------------------------------- round

BrandRoundButton::BrandRoundButton(const QString &symbol, const QString &help, const QColor &tint,
                                   std::optional<QColor> fill, qreal size, qreal iconScale,
                                   std::optional<QString> subject, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), _size(size), _iconScale(iconScale) {
    setFixedSize(qRound(size), qRound(size));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    set(symbol, help, tint, fill, std::move(subject));
    // The connection owns the action, which therefore lives as long as the button. An empty action
    // is allowed and makes a click do nothing here.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void BrandRoundButton::set(const QString &symbol, const QString &help, const QColor &tint, std::optional<QColor> fill,
                           std::optional<QString> subject) {
    // Compared before the fields are overwritten, so that a repaint is requested only when
    // something visible differs. The tooltip and the accessible name are guarded in the same way,
    // which spares needless change events.
    if (_symbol != symbol || _tint != tint || _fill != fill) update();
    _symbol = symbol;
    _tint = tint;
    _fill = fill;
    if (toolTip() != help) setToolTip(help);
    const QString name = brandAccessibleName(help, subject);
    if (accessibleName() != name) setAccessibleName(name);
}

void BrandRoundButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.4);
    // The widget has a whole-pixel size while `_size` may be fractional, so the circle is centred
    // in it rather than filling it.
    const QRectF circle(QRectF(rect()).center() - QPointF(_size / 2, _size / 2), QSizeF(_size, _size));
    p.setPen(Qt::NoPen);
    // Without a fill of its own, the circle is a faint wash of the symbol's colour.
    p.setBrush(_fill.value_or(Brand::alpha(_tint, 0.14)));
    p.drawEllipse(circle);
    const qreal s = _size * _iconScale;
    paintPanelSymbol(p, QRectF(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), _symbol, _tint);
    if (hasFocus()) {
        p.setPen(QPen(Brand::alpha(Brand::blue(), 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the stroke, so the ring's outer edge meets the circle's edge exactly.
        p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// ---------------------------------------------------------------- switch

BrandSwitch::BrandSwitch(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    // Being checkable lets the base class flip the state on a click; painting just reads
    // isChecked().
    setCheckable(true);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// The knob keeps 2 of space to the track on every side. On a track of 32 by 18 at x = 0 it is 14
// across and sits at 2 when off and at 16 when on.
QRectF BrandSwitch::knobRect(const QRectF &track, bool on) {
    const qreal d = track.height() - 4;
    const qreal x = on ? track.right() - 2 - d : track.left() + 2;
    return {x, track.top() + 2, d, d};
}

QRectF BrandSwitch::trackRect() const {
    // The switch stays at the trailing end, its knob left to right.
    const qreal y = (height() - 18) / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return {rtl ? 0.0 : width() - 32.0, y, 32, 18};
}

QSize BrandSwitch::sizeHint() const {
    const QFontMetrics fm(brandFont(this, 12.5, Weight::medium));
    // The 8 is the space between label and track that paintEvent() leaves too. Without a label the
    // switch is just its 32 wide track.
    const int label = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + 8;
    return {label + 32, std::max(18, fm.height())};
}

void BrandSwitch::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LocaleChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}

void BrandSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    if (!text().isEmpty()) {
        p.setFont(brandFont(this, 12.5, Weight::medium));
        p.setPen(Brand::text());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The label gets all the width beside the track, on the side that trackRect() leaves free.
        const QRectF label = rtl ? QRectF(track.right() + 8, 0, width() - track.right() - 8, height())
                                 : QRectF(0, 0, track.left() - 8, height());
        p.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine, text());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Brand::blue() : Brand::alpha(QColor(Qt::white), 0.18));
    p.drawRoundedRect(track, 9, 9);
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(knobRect(track, isChecked()));
}

// ---------------------------------------------------------------- badges

QString brandBadgeText(int count) {
    // Zero and negative counts give an empty text, which the sizing and painting functions below
    // take as "no badge". 99 is written out, 100 becomes "99+".
    if (count < 1) return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

namespace {
QFont badgeFont(bool small) {
    return BrandFont::lexend(small ? 8.5 : 10, Weight::bold);
}
}  // namespace

QSizeF brandBadgeSize(int count, bool small) {
    const QString text = brandBadgeText(count);
    // An empty size tells the caller to reserve no room; check it with isEmpty().
    if (text.isEmpty()) return {};
    const QFontMetricsF fm(badgeFont(small));
    const qreal pad = small ? 3.5 : 5;
    const qreal least = small ? 13 : 16;
    // The minimum applies to both sides, so a narrow digit does not make the badge thinner than 13
    // (small) or 16.
    return {std::max(least, fm.horizontalAdvance(text) + 2 * pad), std::max(least, fm.height())};
}

// `on` matters for the large badge alone; the small one looks the same on a selected segment. The
// painter's state is restored, because the segment goes on to draw its title with the same
// painter.
void paintBrandBadge(QPainter &p, const QRectF &box, int count, bool on, bool small) {
    const QString text = brandBadgeText(count);
    if (text.isEmpty()) return;
    p.save();
    p.setPen(Qt::NoPen);
    QColor ink;
    if (small) {
        p.setBrush(Brand::blue());
        ink = Brand::bgTop();
    } else if (on) {
        p.setBrush(Brand::alpha(Brand::blue(), 0.55));
        ink = Brand::text();
    } else {
        p.setBrush(Brand::alpha(Brand::blue(), 0.16));
        ink = Brand::blue();
    }
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(badgeFont(small));
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// ---------------------------------------------------------------- segments

namespace {

// One segment of the bar. Its checked state changes through set() and not through clicks, so it
// mirrors the selection that the bar was given.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const BrandSegmentItem &item, bool selected, qreal fontSize, QWidget *parent)
        : QAbstractButton(parent), _fontSize(fontSize) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        set(item, selected);
    }
    // Also called on an existing button when the bar's items change, so it has to refresh
    // everything that depends on the item. Assistive tools get the full count: 150 is painted as
    // "99+" but described as "150".
    void set(const BrandSegmentItem &item, bool selected) {
        _item = item;
        setText(item.title);
        setChecked(selected);
        setToolTip(item.help.value_or(item.title));
        setAccessibleName(item.title);
        // The badge count is the segment's value.
        setAccessibleDescription(brandBadgeText(item.badge).isEmpty() ? QString() : QString::number(item.badge));
        update();
    }
    // A click reports again; the bar's owner decides the selection.
    void nextCheckState() override {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const bool selected = isChecked();
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(Brand::alpha(Brand::blue(), 0.22));
            p.drawRoundedRect(box, 10, 10);
        }
        const QColor ink = selected ? Brand::text() : Brand::dim();
        QFont f = brandFont(this, _fontSize, selected ? Weight::semibold : Weight::medium);
        const qreal symbol = _item.symbol.isEmpty() ? 0 : _fontSize - 1.5 + 2;
        // A segment with a symbol carries a small badge on that symbol, so no space in the row is
        // set aside here. Without a symbol the large badge follows the title.
        const QSizeF badge = _item.symbol.isEmpty() ? brandBadgeSize(_item.badge, false) : QSizeF();
        // 8 is the margin of both sides together. A segment 120 wide with no symbol and a badge of
        // 16 leaves 120 - 8 - 21 = 91 for the title.
        const qreal room = box.width() - 8 - (symbol > 0 ? symbol + 5 : 0) - (badge.isEmpty() ? 0 : badge.width() + 5);
        qreal tw = QFontMetricsF(f).horizontalAdvance(text());
        // The title gives way first: it shrinks to 70 %, then it is cut.
        const int floorPx = std::max(1, int(std::floor(f.pixelSize() * 0.7)));
        while (tw > room && f.pixelSize() > floorPx) {
            f.setPixelSize(f.pixelSize() - 1);
            tw = QFontMetricsF(f).horizontalAdvance(text());
        }
        // Never negative, even when symbol and badge alone are wider than the segment.
        tw = std::min(tw, std::max<qreal>(0, room));
        const qreal total = (symbol > 0 ? symbol + 5 : 0) + tw + (badge.isEmpty() ? 0 : badge.width() + 5);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qreal x = box.center().x() - total / 2;
        // Same scheme as in BrandButton::paintEvent(): parts are taken in reading order and
        // mirrored for right-to-left.
        const auto place = [&](qreal w) {
            const qreal left = rtl ? box.width() - x - w : x;
            x += w;
            return left;
        };
        const qreal midY = box.center().y();
        if (symbol > 0) {
            const QRectF icon(place(symbol), midY - symbol / 2, symbol, symbol);
            paintPanelSymbol(p, icon, _item.symbol, ink);
            place(5);
            const QSizeF small = brandBadgeSize(_item.badge, true);
            if (!small.isEmpty()) {
                // On the symbol's top leading corner, 6 towards the trailing side and 5 up.
                const qreal bx =
                    rtl ? icon.right() - small.width() - 6 + small.width() / 2 : icon.left() + 6 - small.width() / 2;
                // The badge's centre ends up 6 inside the symbol's leading edge and 1 above its
                // top. A badge 13 high thus reaches 7.5 above the symbol and overlaps it by 5.5.
                paintBrandBadge(p, QRectF(QPointF(bx, icon.top() - 5 - small.height() / 2 + 4), small), _item.badge,
                                selected, true);
            }
        }
        p.setFont(f);
        p.setPen(ink);
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, tw + 0.5);
        p.drawText(QRectF(place(tw), box.top(), tw, box.height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
        if (!badge.isEmpty()) {
            place(5);
            paintBrandBadge(p, QRectF(QPointF(place(badge.width()), midY - badge.height() / 2), badge), _item.badge,
                            selected, false);
        }
    }

private:
    BrandSegmentItem _item;
    qreal _fontSize;
};

}  // namespace

BrandSegments::BrandSegments(qreal height, qreal fontSize, QWidget *parent)
    : QWidget(parent), _height(height), _fontSize(fontSize) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    // The margins of 3 above and below come on top of the segment height: 28 makes a bar of 34.
    setFixedHeight(qRound(height + 6));
}

// Existing buttons are reused by position, so focus can survive an update; surplus ones are
// deleted from the end and lacking ones appended. Pointers from segment() become invalid once a
// shorter list removes their button.
void BrandSegments::setItems(const QList<BrandSegmentItem> &items, const QString &selection) {
    _items = items;
    _selection = selection;
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (_buttons.size() > items.size()) delete _buttons.takeLast();
    for (int i = 0; i < items.size(); ++i) {
        const bool selected = items[i].id == selection;
        if (i < _buttons.size()) {
            // The cast holds because `_buttons` is filled in this method alone, with SegmentButton
            // objects.
            static_cast<SegmentButton *>(_buttons[i])->set(items[i], selected);
            continue;
        }
        auto *button = new SegmentButton(items[i], selected, _fontSize, this);
        button->setFixedHeight(qRound(_height));
        // Ignoring the width hint, together with the equal stretch below, gives all segments the
        // same width whatever their titles.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The lambda keeps the position and not the id, so a reused button reports the id of the
        // item it shows now.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect && i < _items.size()) onSelect(_items[i].id);
        });
        row->addWidget(button, 1);
        _buttons << button;
    }
}

// An index outside the bar gives null, which segmentRect() turns into an empty rectangle.
QAbstractButton *BrandSegments::segment(int index) const {
    return index >= 0 && index < _buttons.size() ? _buttons[index] : nullptr;
}

// The rectangle is in the bar's own coordinates and is meaningful once the layout has placed the
// buttons.
QRect BrandSegments::segmentRect(int index) const {
    QAbstractButton *b = segment(index);
    return b ? b->geometry() : QRect();
}

QSize BrandSegments::sizeHint() const {
    // A nominal 80 per segment plus the side margins: three segments ask for 246.
    return {int(_items.size()) * 80 + 6, qRound(_height + 6)};
}

void BrandSegments::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Just the shared background; the segments are child widgets and paint themselves on top.
    paintBrandTile(p, QRectF(rect()), Brand::field(), Brand::tileBorder(), 12);
}

}  // namespace quillory::runner
