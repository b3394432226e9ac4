/*
 * Paints and lays out the separate pieces of the login screen: a button with a busy spinner, a
 * layered picture of devices, a closing picture that grows in, a band that fades and a row of
 * links that wraps. The widgets do not call one another; their owner drives them through setters.
 * The paint handlers work from the stored state, and size hints repeat the same measurements as
 * the drawing or placing code, so the two have to change together.
 */
#include "features/sign_in/ui/login_parts.view.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "config/app_themes.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "ui/animation_controller.h"

namespace quillory {

namespace {

// An SVG icon drawn at `size` device-independent pixels, optionally in one colour.
QPixmap iconPixmap(const QString &path, int size, const QColor *tint, qreal dpr) {
    QSvgRenderer svg(path);
    // A null pixmap tells SignInButton to leave out both the icon and its gap.
    if (!svg.isValid()) return {};
    // The pixmap is made in device pixels, so size 20 at ratio 2 gives 40 by 40. The ratio is set
    // only after painting, so that the drawing fills all of them.
    QPixmap pixmap(QSize(size, size) * dpr);
    // A new pixmap has undefined content, and the tint below relies on the alpha around the icon
    // being 0.
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        if (tint) {
            // SourceIn keeps the icon's alpha and replaces its colour, so the fill tints just the
            // drawn shape.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), *tint);
        }
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The picture's frame: the monitor fills the top, the tablet and the phone
// stand before its lower corners (fractions of the picture's width).
constexpr qreal kAspect = 0.66;
// Each box is x, y, width, height. At a width of 300 the monitor is 216 by 171 at (42, 0). The
// lowest edge is the tablet's, 0.24 + 0.412 = 0.652, which stays within kAspect.
constexpr qreal kMonitor[4] = {0.14, 0.0, 0.72, 0.57};
constexpr qreal kTablet[4] = {0.02, 0.24, 0.31, 0.412};
constexpr qreal kPhone[4] = {0.79, 0.31, 0.17, 0.33};

}  // namespace

SignInButton::SignInButton(QColor background, QColor content, const QString &iconPath, int iconSize, bool tintIcon,
                           QWidget *parent)
    : QPushButton(parent), _bg(background), _fg(content), _iconSize(iconSize) {
    setMinimumHeight(51);
    setCursor(Qt::PointingHandCursor);
    _icon = iconPixmap(iconPath, iconSize, tintIcon ? &_fg : nullptr, 2.0);
    // At 8 degrees every 16 ms, a full turn takes 45 ticks, about 0.7 seconds.
    _spin.setInterval(16);
    connect(&_spin, &QTimer::timeout, this, [this] {
        _angle = (_angle + 8) % 360;
        update();
    });
}

SignInButton::~SignInButton() = default;

void SignInButton::setBusy(bool busy) {
    _busy = busy;
    // A disabled button takes no clicks, so a sign-in cannot be started again from it while busy.
    setEnabled(!busy);
    busy ? _spin.start() : _spin.stop();
    update();
}

// Goes down one pixel at a time and stops at 8, even if the text is still too wide; paintEvent()
// then limits the label to the room. The font must be set in pixels: one set in points reports a
// pixel size of -1 and comes back unchanged.
QFont SignInButton::fittedFont(int room) const {
    QFont f = font();
    // Shrinks a label that does not fit.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text()) > room) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

void SignInButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QColor bg = _bg;
    if (_busy) bg.setAlphaF(0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), 22, 22);
    if (_busy) {
        p.setPen(QPen(_fg, 2));
        const QRectF spinner(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise, so the negated angle
        // turns the spinner clockwise. The inset of 1 keeps the 2-wide stroke inside its box.
        p.drawArc(spinner.adjusted(1, 1, -1, -1), -_angle * 16, 270 * 16);
        return;
    }
    const int gap = _icon.isNull() ? 0 : 10;
    const int iconWidth = _icon.isNull() ? 0 : _iconSize;
    // The 40 leaves 20 free at each side. A button 300 wide with an icon of 20 has 300 - 40 - 20 -
    // 10 = 230 for its label.
    const QFont f = fittedFont(width() - 40 - iconWidth - gap);
    const QFontMetrics m(f);
    const int labelWidth = qMin(m.horizontalAdvance(text()), width() - 40 - iconWidth - gap);
    const int rowWidth = iconWidth + gap + labelWidth;
    const int left = (width() - rowWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With that button and a label of 100, the row is 130 wide and starts at 85. Left to right,
    // the icon is at 85 and the label at 115; right to left, the label is at 85 and the icon at
    // 195.
    const int iconX = rtl ? left + rowWidth - iconWidth : left;
    const int labelX = rtl ? left : left + iconWidth + gap;
    if (!_icon.isNull()) p.drawPixmap(iconX, (height() - _iconSize) / 2, _icon);
    p.setFont(f);
    p.setPen(_fg);
    p.drawText(QRect(labelX, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine,
               text());
}

DevicesPicture::DevicesPicture(QWidget *parent)
    : QWidget(parent),
      _monitor(new QSvgRenderer(QStringLiteral(":/images/monitor.svg"), this)),
      _phone(new QSvgRenderer(QStringLiteral(":/images/Mobile.svg"), this)),
      _tablet(new QSvgRenderer(QStringLiteral(":/images/Tablet.svg"), this)) {
    // Clicks go through the picture to whatever lies behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DevicesPicture::~DevicesPicture() = default;

int DevicesPicture::heightFor(int width) {
    return qRound(width * kAspect);
}

void DevicesPicture::setOpacities(qreal monitor, qreal phone, qreal tablet) {
    // Repeated values from an animation cost no repaint, which would render the SVGs again.
    if (monitor == _monitorOpacity && phone == _phoneOpacity && tablet == _tabletOpacity) return;
    _monitorOpacity = monitor;
    _phoneOpacity = phone;
    _tabletOpacity = tablet;
    update();
}

void DevicesPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const qreal w = width();
    // Vertical values are scaled by the width too, so the devices keep their proportions whatever
    // the widget's height.
    const auto draw = [&](QSvgRenderer *svg, const qreal(&box)[4], qreal opacity) {
        if (opacity <= 0) return;
        p.setOpacity(qMin<qreal>(opacity, 1));
        svg->render(&p, QRectF(box[0] * w, box[1] * w, box[2] * w, box[3] * w));
    };
    // Back to front: the monitor, then the two that stand before it.
    draw(_monitor, kMonitor, _monitorOpacity);
    draw(_tablet, kTablet, _tabletOpacity);
    draw(_phone, kPhone, _phoneOpacity);
}

LoginFinale::LoginFinale(QWidget *parent) : QWidget(parent), _entrance(new AnimationController(800, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_entrance, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void LoginFinale::setLook(const QString &fontFamily, qreal scale) {
    _family = fontFamily;
    _scale = scale;
    // sizeHint() depends on the family and the scale, so the parent layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QFont LoginFinale::closingFont() const {
    return TextStyle{_family, 20 * _scale, QFont::DemiBold, 0.5, {}}.font();
}

QFont LoginFinale::nameFont() const {
    return TextStyle{_family, 14 * _scale, QFont::Light, 1.0, {}}.font();
}

// Adds up the rows that paintEvent() draws: logo box 84, gap 20, closing message, gap 8, name. At
// scale 1 that is 112 plus the two text heights.
QSize LoginFinale::sizeHint() const {
    const QFontMetrics closing(closingFont()), name(nameFont());
    const int w = std::max({int(120 * _scale),
                            closing.horizontalAdvance(currentText(&SignInTexts::closingMessage, "Start Your Journey")),
                            name.horizontalAdvance(currentText(&SignInTexts::appName, "Quillory"))});
    const int h = qRound(84 * _scale + 20 * _scale + 8 * _scale) + closing.height() + name.height();
    return {w + 8, h};
}

qreal LoginFinale::entrance() const {
    return Curves::easeOutCubic().valueForProgress(_entrance->value());
}

void LoginFinale::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding and showing the widget again must not replay the entrance.
    if (_entered) return;
    _entered = true;
    _entrance->forward();
}

void LoginFinale::paintEvent(QPaintEvent *) {
    const qreal v = entrance();
    if (v <= 0) return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setOpacity(qBound<qreal>(0, v, 1));
    // Grows from 0.8 of its size about its centre.
    const QSizeF full = sizeHint();
    const QPointF centre = QRectF(rect()).center();
    const qreal k = 0.8 + 0.2 * v;
    // The painter applies these to a point in reverse: the content's centre moves to the origin,
    // is scaled there, then goes to the widget's centre. Halfway, k is 0.9. Another order would
    // make the picture drift as it grows.
    p.translate(centre);
    p.scale(k, k);
    p.translate(-full.width() / 2, -full.height() / 2);

    // Loaded at the first paint and then shared by all instances.
    static const QPixmap logo(QStringLiteral(":/logos/logo.png"));
    const QSizeF box(120 * _scale, 84 * _scale);
    // A logo of 200 by 100 would become 120 by 60 at scale 1 and sit 12 below the top of its box.
    QSizeF drawn = QSizeF(logo.size()).scaled(box, Qt::KeepAspectRatio);
    p.drawPixmap(
        QRectF((full.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height()),
        logo, QRectF(logo.rect()));
    // Counted from the box, not from the drawn logo, so the text keeps its place whatever the
    // logo's proportions.
    qreal y = box.height() + 20 * _scale;
    const QFont closing = closingFont(), name = nameFont();
    p.setFont(closing);
    p.setPen(Qt::white);
    const int closingHeight = QFontMetrics(closing).height();
    p.drawText(QRectF(0, y, full.width(), closingHeight), Qt::AlignCenter | Qt::TextSingleLine,
               currentText(&SignInTexts::closingMessage, "Start Your Journey"));
    y += closingHeight + 8 * _scale;
    p.setFont(name);
    p.setPen(QColor(255, 255, 255, 178));
    p.drawText(QRectF(0, y, full.width(), QFontMetrics(name).height()), Qt::AlignCenter | Qt::TextSingleLine,
               currentText(&SignInTexts::appName, "Quillory"));
}

FoldBand::FoldBand(QWidget *parent) : QWidget(parent), _effect(new QGraphicsOpacityEffect(this)) {
    // A disabled effect lets the widget paint directly, which matches the initial opacity of 1.
    // The widget owns the effect once it is set.
    _effect->setEnabled(false);
    setGraphicsEffect(_effect);
}

void FoldBand::setOpacity(qreal opacity) {
    opacity = qBound<qreal>(0, opacity, 1);
    // Compared after the clamp, so 1.2 on an opaque band counts as no change.
    if (opacity == _opacity) return;
    _opacity = opacity;
    // Drawn directly while fully opaque; through the effect only while fading.
    _effect->setOpacity(opacity);
    _effect->setEnabled(opacity < 1);
}

LegalLinks::LegalLinks(QWidget *parent) : QWidget(parent) {
    // Separator i belongs to link i, so the last link has none. The links get no text here; the
    // owner sets it through link().
    for (int i = 0; i < 3; ++i) {
        _links[i] = new QPushButton(this);
        _links[i]->setObjectName(QStringLiteral("legalLink%1").arg(i));
        _links[i]->setFlat(true);
        _links[i]->setCursor(Qt::PointingHandCursor);
        if (i < 2) {
            auto *separator = new QLabel(QStringLiteral(" • "), this);
            separator->setTextFormat(Qt::PlainText);
            separator->setStyleSheet(QStringLiteral("color:rgba(255,255,255,178);"));
            _separators[i] = separator;
        }
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LegalLinks::setLinkFont(const QFont &font) {
    for (QPushButton *link : _links) link->setFont(font);
    for (QWidget *separator : _separators) separator->setFont(font);
    updateGeometry();
    // A new font need not change this widget's size, so no resize event can be relied on to place
    // the links again.
    arrange(width(), true);
}

// Lays the links out in centred lines no wider than `width`; gives the height.
int LegalLinks::arrange(int width, bool apply) const {
    // A link and its separator are measured and wrapped as one unit.
    struct Group {
        QWidget *link;
        QWidget *separator;
        int width;
    };
    QList<Group> groups;
    for (int i = 0; i < 3; ++i) {
        QWidget *sep = i < 2 ? _separators[i] : nullptr;
        groups.append({_links[i], sep, _links[i]->sizeHint().width() + (sep ? sep->sizeHint().width() : 0)});
    }
    int lineHeight = 0;
    for (const Group &g : groups) lineHeight = qMax(lineHeight, g.link->sizeHint().height());
    int y = 0;
    for (int start = 0; start < groups.size();) {
        // A line takes groups while they fit, and its first group even if too wide, so the loop
        // moves on at any width. Groups of 100, 110 and 90 in a width of 220 give a line of 210
        // starting at x 5 and a line of 90 starting at 65.
        int end = start, used = 0;
        while (end < groups.size() && (end == start || used + groups[end].width <= width)) used += groups[end++].width;
        if (apply) {
            // A link wider than the line keeps to the line (its text is cut).
            int x = qMax(0, (width - used) / 2);
            for (int i = start; i < end; ++i) {
                const Group &g = groups[i];
                const int sepWidth = g.separator ? g.separator->sizeHint().width() : 0;
                // The separator's room is set aside first. In a width of 80, a link of 100 with a
                // separator of 20 is cut to 60.
                const int lw = qMax(0, qMin(g.link->sizeHint().width(), width - x - sepWidth));
                g.link->setGeometry(x, y, lw, lineHeight);
                if (g.separator) g.separator->setGeometry(x + lw, y, sepWidth, lineHeight);
                x += lw + sepWidth;
            }
        }
        y += lineHeight;
        start = end;
    }
    return y;
}

int LegalLinks::heightForWidth(int width) const {
    // Measures with the code that also places the links, so the promised height matches the real
    // one.
    return arrange(width, false);
}

QSize LegalLinks::sizeHint() const {
    int w = 0;
    for (int i = 0; i < 3; ++i) w += _links[i]->sizeHint().width() + (i < 2 ? _separators[i]->sizeHint().width() : 0);
    return {w, arrange(w, false)};
}

QSize LegalLinks::minimumSizeHint() const {
    // At width 0 each link gets a line of its own, so this is the height of the fully wrapped
    // form.
    return {0, arrange(0, false)};
}

void LegalLinks::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No layout manages the children, so each resize has to place them again.
    arrange(width(), true);
}

}  // namespace quillory
