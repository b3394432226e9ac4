/*
 * Shows one floating sync message per overlay and keeps it placed and animated. DeckSyncBanner
 * holds the state (text, icon, turn animation, overlay entry), and SyncBannerView reads text and
 * icon back from it at each paint, so a change needs just a new placement and a repaint. show()
 * starts a fresh animation and view, update() alters them in place and does nothing unless a
 * banner is shown, and hide() drops both. Measuring in heightFor and drawing in paintEvent repeat
 * the same width sums and must be changed together.
 */
#include "features/decks/ui/deck_sync_banner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "config/app_themes.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/overlay_host.h"
#include "ui/soft_paint.h"

namespace quillory {

namespace sync_banner {

constexpr int kSideMargin = 16;
constexpr int kIcon = 20;
constexpr int kGap = 8;
constexpr int kPadH = 20;
constexpr int kPadV = 12;
constexpr qreal kRadius = 24;
// Also the room kept for the shadow: the view is 10 px wider than the pill, 5 on each side, and 10
// px taller, all of it below.
constexpr qreal kShadowBlur = 10;

// Two arrows chasing each other round a circle (the sync icon).
void paintSyncIcon(QPainter &p, const QRectF &box) {
    // Sizes are shares of the box: at 20 px the radius is 6.8, the stroke 2.2 and the arrowhead
    // 3.4.
    const QPointF c = box.center();
    const qreal r = box.width() * 0.34;
    QPen pen(Qt::white, box.width() * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Two arcs of 140 degrees, from 20 to 160 and from 200 to 340, leave a gap of 40 degrees on
    // either side. The arrowheads sit at 20 and 200.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal a = box.width() * 0.17;
    for (const qreal deg : {20.0, 200.0}) {
        const qreal t = qDegreesToRadians(deg);
        const QPointF tip(c.x() + r * std::cos(t), c.y() - r * std::sin(t));
        // The head points along the arc, clockwise.
        const QPointF along(std::sin(t), std::cos(t));
        const QPointF across(std::cos(t), -std::sin(t));
        QPolygonF head({tip + along * a, tip - across * a, tip + across * a});
        p.drawPolygon(head);
    }
}

void paintCheckCircle(QPainter &p, const QRectF &box) {
    const QRectF disc = box.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(disc);
    QPen pen(QColor(0x6A, 0x4C, 0xE0), box.width() * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const qreal w = box.width();
    // Fractions of the box width: at 20 px the tick runs from (5.6, 10.4) through (8.8, 13.4) to
    // (14.4, 7.2).
    p.drawPolyline(QPolygonF({box.topLeft() + QPointF(0.28 * w, 0.52 * w), box.topLeft() + QPointF(0.44 * w, 0.67 * w),
                              box.topLeft() + QPointF(0.72 * w, 0.36 * w)}));
}

}  // namespace sync_banner

// The service is kept by reference and must outlive the view. The animation is kept as a QPointer,
// because hide() and show() delete it before they close the entry, while the view may still exist.
SyncBannerView::SyncBannerView(QWidget *parent, const DeckSyncBanner &service, const AnimationController *turn)
    : QWidget(parent), _service(service), _turn(turn) {
    setObjectName(QStringLiteral("syncBanner"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (turn) connect(turn, &AnimationController::valueChanged, this, [this] { QWidget::update(); });
}

// The family follows the direction of the message itself, not the app's language. Both measuring
// and painting take their font from here, so their line breaks agree.
QFont SyncBannerView::textFont() const {
    const bool rtl = TextService::getTextDirection(_service.text()) == Qt::RightToLeft;
    QFont f(AppThemes::getFontFamily(rtl ? QStringLiteral("ar") : QString(), QStringLiteral("LexendDeca")));
    f.setPointSizeF(11);
    f.setWeight(QFont::Medium);
    return f;
}

int SyncBannerView::heightFor(int width) const {
    const QFontMetrics fm(textFont());
    // The width given is that of the pill, without the shadow. Of 300 px, 2 * 20 padding, 20 icon
    // and 8 gap leave 232 for text; a very narrow window still gets 40.
    const int textWidth = std::max(40, width - 2 * sync_banner::kPadH - sync_banner::kIcon - sync_banner::kGap);
    const QRect r = fm.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap | Qt::AlignCenter, _service.text());
    // Text 36 px high gives 36 + 24 + 10 = 70. A single line lower than the icon counts as 20 and
    // gives 54.
    return std::max(sync_banner::kIcon, r.height()) + 2 * sync_banner::kPadV + int(sync_banner::kShadowBlur);
}

void SyncBannerView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes the shadow's room off again, so the pill is as wide as the width heightFor was asked
    // about.
    const QRectF pill = QRectF(rect()).adjusted(sync_banner::kShadowBlur / 2, 0, -sync_banner::kShadowBlur / 2,
                                                -sync_banner::kShadowBlur);
    QPainterPath shape;
    shape.addRoundedRect(pill, sync_banner::kRadius, sync_banner::kRadius);
    soft::drawBlurredFill(p, shape.translated(0, 3), QColor(0, 0, 0, 40),
                          soft::sigmaForBlurRadius(sync_banner::kShadowBlur));
    QLinearGradient gradient(pill.topLeft(), pill.topRight());
    gradient.setColorAt(0, QColor(0x8E, 0x2D, 0xE2, 217));  // purple, 85 %
    gradient.setColorAt(1, QColor(0x4A, 0x6C, 0xF7, 217));  // blue, 85 %
    p.fillPath(shape, gradient);

    const QString text = _service.text();
    const Qt::LayoutDirection direction = TextService::getTextDirection(text);
    const QFont font = textFont();
    const QFontMetrics fm(font);
    const int maxText =
        std::max(40, int(pill.width()) - 2 * sync_banner::kPadH - sync_banner::kIcon - sync_banner::kGap);
    // The extra pixel of width keeps rounding from wrapping the last word when the text is drawn.
    const QRect textBox =
        fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap | Qt::AlignCenter, text).adjusted(0, 0, 1, 0);
    const int contentWidth = sync_banner::kIcon + sync_banner::kGap + textBox.width();
    // Icon, gap and text are centred as one group. A text box 101 px wide makes 129 in all: left
    // to right the text starts 28 px in, right to left the text comes first and the icon sits 109
    // px in.
    const qreal left = pill.center().x() - contentWidth / 2.0;
    const bool rtl = direction == Qt::RightToLeft;
    const qreal iconX = rtl ? left + contentWidth - sync_banner::kIcon : left;
    const qreal textX = rtl ? left : left + sync_banner::kIcon + sync_banner::kGap;
    const QRectF iconBox(iconX, pill.center().y() - sync_banner::kIcon / 2.0, sync_banner::kIcon, sync_banner::kIcon);

    p.save();
    if (_service.icon() == SyncBanner::Icon::Sync) {
        const qreal turn = _turn ? _turn->value() : 0;
        // Moving the origin to the icon's centre and back makes it turn on the spot; a value of
        // 0.25 is a quarter turn. The surrounding save and restore keep the rotation away from the
        // text.
        p.translate(iconBox.center());
        p.rotate(-360.0 * turn);
        p.translate(-iconBox.center());
        sync_banner::paintSyncIcon(p, iconBox);
    } else {
        sync_banner::paintCheckCircle(p, iconBox);
    }
    p.restore();

    p.setFont(font);
    p.setPen(Qt::white);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    // Uses the direction found in the text, so punctuation falls on the correct side whatever the
    // layout of the app.
    option.setTextDirection(direction);
    p.drawText(QRectF(textX, pill.center().y() - textBox.height() / 2.0, textBox.width(), textBox.height()), text,
               option);
}

// As a child of the overlay the service is deleted along with it, and of() can find it again
// there.
DeckSyncBanner::DeckSyncBanner(OverlayHost *overlay) : QObject(overlay), _overlay(overlay) {
    setObjectName(QStringLiteral("syncOverlayService"));
    connect(overlay, &OverlayHost::hostResized, this, [this] { place(); });
}

DeckSyncBanner::~DeckSyncBanner() = default;

DeckSyncBanner *DeckSyncBanner::of(const QWidget *context) {
    OverlayHost *overlay = context ? OverlayHost::of(context) : nullptr;
    // A null context, or a window without an overlay, falls back to the root overlay; the result
    // is null when that is missing too.
    if (!overlay) overlay = rootOverlay();
    if (!overlay) return nullptr;
    if (auto *existing = overlay->findChild<DeckSyncBanner *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new DeckSyncBanner(overlay);
}

bool DeckSyncBanner::isShown() const {
    return _entry && _entry->isOpen();
}

bool DeckSyncBanner::isTurning() const {
    return isShown() && _turn && _turn->isAnimating();
}

QWidget *DeckSyncBanner::bannerWidget() const {
    return isShown() ? _entry->content() : nullptr;
}

void DeckSyncBanner::show(const QString &text) {
    if (!_overlay || !_overlay->host()) return;
    _text = text;
    _icon = Icon::Sync;
    // The old animation goes first; a view still showing it sees its QPointer turn null and paints
    // the icon unturned.
    delete _turn;
    _turn = new AnimationController(kTurnMs, this);
    _turnsBack = true;
    _turn->repeat(true);
    if (_entry) _entry->close();
    auto *view = new SyncBannerView(_overlay->host(), *this, _turn);
    // Lets clicks and taps through to the screen underneath.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    _entry = _overlay->insertFloating(view, OverlayHost::BannerLayer);
    connect(_entry, &OverlayEntry::closed, this, [this, entry = _entry] {
        // The entry is compared because a replaced banner may report its closing after the new one
        // is stored; clearing blindly would lose the new one.
        if (_entry == entry) _entry = nullptr;
    });
    // Needs the entry stored above, and runs before the view is shown so that it first appears in
    // its final position.
    place();
    view->show();
}

void DeckSyncBanner::update(const QString &text, std::optional<Icon> icon) {
    if (!isShown()) return;
    _text = text;
    // Without an icon the current one stays, and so does its movement.
    if (icon) {
        _icon = *icon;
        if (_icon == Icon::Sync) {
            _turnsBack = false;
            _turn->repeat(false);
        } else {
            _turn->stop();
        }
    }
    // A new text may wrap to another height. The repaint is still requested separately, as an
    // unchanged size would not cause one.
    place();
    _entry->content()->update();
}

void DeckSyncBanner::hide() {
    delete _turn;
    _turn = nullptr;
    if (_entry) {
        OverlayEntry *entry = _entry;
        // Cleared before closing, so isShown() is already false for anything that reacts to the
        // close.
        _entry = nullptr;
        entry->close();
    }
}

void DeckSyncBanner::place() {
    if (!isShown() || !_overlay || !_overlay->host()) return;
    // The cast holds because show() is the one place that stores an entry, and its content is a
    // SyncBannerView.
    auto *view = static_cast<SyncBannerView *>(_entry->content());
    const QSize host = _overlay->host()->size();
    // In a window 400 px wide the view is 400 - 32 + 10 = 378 wide and starts at x = 11, which
    // puts the pill from 16 to 384.
    const int width = host.width() - 2 * sync_banner::kSideMargin + int(sync_banner::kShadowBlur);
    const int height = view->heightFor(width - int(sync_banner::kShadowBlur));
    // 82 % of the height from the bottom edge: the upper part of the window.
    const int bottom = host.height() - int(std::lround(0.82 * host.height()));
    // The pill's lower edge rests on this line: in a window 800 px high it is at 800 - 656 = 144,
    // so a view 54 high starts at 144 - 54 + 10 = 100. Longer texts grow upwards until they reach
    // the top edge, then downwards.
    view->setGeometry(sync_banner::kSideMargin - int(sync_banner::kShadowBlur / 2),
                      std::max(0, bottom - height + int(sync_banner::kShadowBlur)), width, height);
}

}  // namespace quillory
