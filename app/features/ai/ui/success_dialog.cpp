/*
 * Paints a celebration card by hand and hands control back through a single callback. One 800 ms
 * AnimationController drives the look: each change of its value repaints the widget, and
 * paintEvent() derives both the card's scale and the badge's size from that value. A separate
 * timer on the same animation clock ends the show by queuing the callback, so the closing does not
 * depend on the drawing.
 */
#include "features/ai/ui/success_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/core.h"
#include "l10n/app_localizations.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"

namespace quillory {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 300;
const QColor kGreen(0x10, 0xB9, 0x81);

}  // namespace

SuccessDialog::SuccessDialog(Core &core, std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent), _onComplete(std::move(onComplete)) {
    setObjectName(QStringLiteral("successDialog"));
    setFocusPolicy(Qt::StrongFocus);
    // The extra 24 leaves 12 px on each side of the card, the offset paintEvent() draws it at, so
    // the shadow has room; sizeHint() must give the same sum.
    setFixedSize(kWidth + 24, kHeight + 24);
    setAttribute(Qt::WA_TranslucentBackground);
    _controller = new AnimationController(800, core.animationClock(), this);
    connect(_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    if (MotionPrefs::reduceMotion())
        _controller->setValue(1);
    else
        _controller->forward();
    // Once, and only while it still shows.
    core.animationClock().after(kCompleteAfterMs, this, [this] {
        // A dialog hidden at this moment drops its chance, as nothing here sets the timer again.
        if (!isVisible() || !_onComplete) return;
        // A moved-from std::function has an unspecified state, so the member is cleared by hand to
        // keep the empty check above reliable.
        auto complete = std::move(_onComplete);
        _onComplete = nullptr;
        // On the next turn of the loop: the callback closes this dialog,
        // which must not go inside its own timer.
        QMetaObject::invokeMethod(qApp, std::move(complete), Qt::QueuedConnection);
    });
}

SuccessDialog::~SuccessDialog() = default;

QSize SuccessDialog::sizeHint() const {
    return {kWidth + 24, kHeight + 24};
}

// Value 0.25 gives t = 0.4; from 0.625 on, t stays at 1 and the card rests while the badge goes
// on.
qreal SuccessDialog::scale() const {
    // The card grows in its first 500 ms on an elastic-out curve; the badge
    // over the whole 800.
    const qreal t = std::min<qreal>(1, _controller->value() * 800 / 500);
    return Curves::elasticOut().valueForProgress(t);
}

void SuccessDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c = rect().center();
    // Moves the origin to the middle and back so that the card grows from its centre, not from the
    // top left corner.
    p.translate(c);
    p.scale(scale(), scale());
    p.translate(-c);
    const QRectF card(12, 12, kWidth, kHeight);
    // A soft shadow under a card of white fading to pale green.
    for (int k = 6; k > 0; --k) {
        // Six faint layers, widest first, add up towards the card's edge. The 3 px shift makes the
        // widest reach 3 px above the card and 9 px below it.
        QColor shade(0, 0, 0, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(card.adjusted(-k, -k + 3, k, k + 3), 24 + k, 24 + k);
    }
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xEC, 0xFD, 0xF5));
    p.setBrush(fill);
    p.drawRoundedRect(card, 24, 24);

    const qreal badge = 100 * Curves::easeOutBack().valueForProgress(_controller->value());
    const QPointF badgeCentre(card.center().x(), card.top() + 32 + 50);
    QColor glow = kGreen;
    glow.setAlphaF(0.25);
    p.setBrush(glow);
    p.drawEllipse(badgeCentre, badge / 2 + 8, badge / 2 + 8);
    p.setBrush(kGreen);
    p.drawEllipse(badgeCentre, badge / 2, badge / 2);
    // A party popper: a cone and three streamers, white.
    if (badge > 10) {
        // Offsets are written for the full 100 px badge: at badge 50, s is 0.5 and (-22, 22)
        // becomes (-11, 11).
        const qreal s = badge / 100;
        p.setPen(QPen(Qt::white, 3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath cone;
        cone.moveTo(badgeCentre + QPointF(-22, 22) * s);
        cone.lineTo(badgeCentre + QPointF(-6, -12) * s);
        cone.lineTo(badgeCentre + QPointF(12, 6) * s);
        cone.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this sweeps 150 degrees.
        p.drawArc(QRectF(badgeCentre + QPointF(0, -26) * s, QSizeF(20, 20) * s), 0, 150 * 16);
        p.drawLine(badgeCentre + QPointF(10, -6) * s, badgeCentre + QPointF(24, -14) * s);
        p.drawPoint(badgeCentre + QPointF(-16, -22) * s);
        p.drawPoint(badgeCentre + QPointF(22, 18) * s);
    }

    const AppLocalizations &l = *AppLocalizations::current();
    QFont big = font();
    big.setPointSize(30);
    big.setBold(true);
    p.setFont(big);
    p.setPen(QColor(0x11, 0x18, 0x27));
    qreal y = card.top() + 160;
    const QRectF line1(card.left(), y, card.width(), 44);
    p.drawText(line1, Qt::AlignCenter, QStringLiteral("🎊 ") + l.aiWoohoo() + QStringLiteral(" 🎊"));
    y += 50;
    QFont mid = font();
    mid.setPointSize(18);
    mid.setWeight(QFont::DemiBold);
    p.setFont(mid);
    QLinearGradient ink(card.left() + 40, 0, card.right() - 40, 0);
    ink.setColorAt(0, kGreen);
    ink.setColorAt(1, QColor(0x3B, 0x82, 0xF6));
    // A gradient brush in the pen colours the glyphs; it runs across the card, so a short text
    // shows just its middle shades.
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(QRectF(card.left(), y, card.width(), 32), Qt::AlignCenter, l.aiFlashcardsReady());
    y += 40;
    QFont small = font();
    small.setPointSize(16);
    p.setFont(small);
    p.setPen(QColor(0x4B, 0x55, 0x63));
    p.drawText(QRectF(card.left(), y, card.width(), 28), Qt::AlignCenter, QStringLiteral("🚀 ") + l.aiLetsAceThis());
}

void SuccessDialog::keyPressEvent(QKeyEvent *event) {
    event->accept();  // the back key does not close it
}

}  // namespace quillory
