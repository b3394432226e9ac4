/*
 * Supplies panel fonts and draws panel symbols as strokes straight from code, with an icon button
 * that paints through the same function. Each symbol is described in fractions of a square, so one
 * set of numbers serves every size. The button holds its name, tint and size and passes a centred
 * square to the drawing function when it paints.
 */
#include "panel/kit/panel_style.h"

#include <QPainter>
#include <QPainterPath>

#include "config/app_fonts.h"

namespace quillory::runner {

void PanelStyle::registerFonts() {
    // A function-local static is initialised once, even with several threads, so repeated calls
    // register the fonts a single time.
    static const bool done = [] {
        registerAppFonts({QStringLiteral("Lexend Deca"), QStringLiteral("Vazirmatn")});
        return true;
    }();
    Q_UNUSED(done);
}

QFont PanelStyle::font(qreal px, QFont::Weight weight, bool rtl) {
    QFont f;
    // Families are tried in order for each character the one before lacks, so Persian or Arabic
    // letters in left-to-right text can fall through to Vazirmatn.
    f.setFamilies(
        rtl ? QStringList{QStringLiteral("Vazirmatn"), QStringLiteral("DejaVu Sans")}
            : QStringList{QStringLiteral("Lexend Deca"), QStringLiteral("Vazirmatn"), QStringLiteral("DejaVu Sans")});
    // Qt accepts only pixel sizes above zero, so a size that rounds to 0 becomes 1.
    f.setPixelSize(std::max(1, qRound(px)));
    f.setWeight(weight);
    return f;
}

void paintPanelSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &tint) {
    // The hint, pen and brush are changed below; the matching restore() gives the caller's painter
    // back as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The line grows with the symbol but is never thinner than 1.2: a side of 22 gives 2, while a
    // side of 11 would give 1 and gets 1.2.
    QPen pen(tint, std::max<qreal>(1.2, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Maps fractions of the square to painter coordinates, with y growing downwards: in a square
    // of 20 at the origin, (0.5, 0.9) is the point (10, 18).
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    // The names are compared in turn, and one that matches no branch draws nothing.
    if (symbol == QLatin1String("pin") || symbol == QLatin1String("pin.fill")) {
        QPainterPath head;
        head.moveTo(at(0.32, 0.12));
        head.lineTo(at(0.68, 0.12));
        head.lineTo(at(0.62, 0.42));
        head.lineTo(at(0.76, 0.58));
        head.lineTo(at(0.24, 0.58));
        head.lineTo(at(0.38, 0.42));
        head.closeSubpath();
        // The two pins share their outline, and the filled one only adds a brush before the head
        // is drawn.
        if (symbol == QLatin1String("pin.fill")) p.setBrush(tint);
        p.drawPath(head);
        p.drawLine(at(0.5, 0.58), at(0.5, 0.9));
    } else if (symbol == QLatin1String("timer")) {
        p.drawEllipse(QRectF(at(0.16, 0.2), at(0.84, 0.88)));
        p.drawLine(at(0.5, 0.54), at(0.5, 0.36));
        p.drawLine(at(0.42, 0.1), at(0.58, 0.1));
    } else if (symbol == QLatin1String("checklist")) {
        for (qreal y : {0.28, 0.52, 0.76}) {
            p.drawLine(at(0.12, y), at(0.2, y + 0.07));
            p.drawLine(at(0.2, y + 0.07), at(0.32, y - 0.07));
            p.drawLine(at(0.44, y), at(0.88, y));
        }
    } else if (symbol == QLatin1String("bell")) {
        QPainterPath bell;
        bell.moveTo(at(0.2, 0.72));
        bell.cubicTo(at(0.28, 0.6), at(0.22, 0.2), at(0.5, 0.18));
        bell.cubicTo(at(0.78, 0.2), at(0.72, 0.6), at(0.8, 0.72));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(at(0.44, 0.84), at(0.56, 0.84));
    } else if (symbol == QLatin1String("trash")) {
        p.drawLine(at(0.18, 0.26), at(0.82, 0.26));
        p.drawLine(at(0.4, 0.14), at(0.6, 0.14));
        p.drawRoundedRect(QRectF(at(0.26, 0.3), at(0.74, 0.88)), s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("archivebox")) {
        p.drawRect(QRectF(at(0.14, 0.18), at(0.86, 0.36)));
        p.drawRect(QRectF(at(0.2, 0.36), at(0.8, 0.84)));
        p.drawLine(at(0.4, 0.52), at(0.6, 0.52));
    } else if (symbol == QLatin1String("power")) {
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 120° and sweeping 300° ends at 60°, which leaves a gap of 60° at the top for the upright
        // line.
        p.drawArc(QRectF(at(0.18, 0.2), at(0.82, 0.84)), 120 * 16, 300 * 16);
        p.drawLine(at(0.5, 0.12), at(0.5, 0.5));
    } else if (symbol == QLatin1String("arrow.up.forward.app")) {
        p.drawRoundedRect(QRectF(at(0.14, 0.14), at(0.86, 0.86)), s * 0.16, s * 0.16);
        p.drawLine(at(0.38, 0.62), at(0.64, 0.36));
        p.drawLine(at(0.44, 0.36), at(0.64, 0.36));
        p.drawLine(at(0.64, 0.36), at(0.64, 0.56));
    }
    p.restore();
}

PanelIconButton::PanelIconButton(QString symbol, const QString &help, QColor tint, qreal size,
                                 std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), _symbol(std::move(symbol)), _tint(tint), _size(size) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void PanelIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF box(rect());
    // The glyph is centred by its own size, so the clickable area stays 22 by 22 whatever size is
    // drawn.
    paintPanelSymbol(p, QRectF(box.center().x() - _size / 2, box.center().y() - _size / 2, _size, _size), _symbol,
                     _tint);
}

}  // namespace quillory::runner
