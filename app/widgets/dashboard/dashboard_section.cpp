/*
 * Builds the dashboard's card surface and section header. The card lays its child out inside fixed
 * margins and paints the background behind it from the theme roles at each repaint, while the
 * header reads its colours once, when it is built.
 */
#include "widgets/dashboard/dashboard_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "config/look.h"

namespace quillory {

namespace {

QLabel *plain(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    // Markup in the text is shown as typed, not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

}  // namespace

// Keeps a reference to `roles` for painting, so they must outlive the card; the child becomes the
// card's own.
GlassContainer::GlassContainer(const ThemeRoles &roles, QWidget *child, QColor accent, QWidget *parent)
    : QWidget(parent), _roles(roles), _child(child), _accent(accent) {
    setObjectName(QStringLiteral("glassContainer"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(16, 14, 16, 14);
    child->setParent(this);
    box->addWidget(child);
}

void GlassContainer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1-pixel pen covers whole pixels: at 100 wide the
    // outline runs from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!_roles.dark) {
        // Paper: an opaque card with a soft edge.
        p.setPen(QPen(_roles.sheetBorder, 1));
        p.setBrush(_roles.raised);
        p.drawRoundedRect(box, 20, 20);
        return;
    }
    QLinearGradient glass(box.topLeft(), box.bottomRight());
    // The accent tints the top left corner at 10% and fades into the tile colour at the bottom
    // right.
    glass.setColorAt(0, Theme::alpha(_accent, 0.10));
    glass.setColorAt(1, _roles.tile);
    p.setPen(QPen(Theme::alpha(_accent, 0.22), 1));
    p.setBrush(glass);
    p.drawRoundedRect(box, 20, 20);
}

DashboardSectionHeader::DashboardSectionHeader(const ThemeRoles &roles, QWidget *icon, const QString &title,
                                               const QString &subtitle, QColor accent, const QString &fontFamily,
                                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardSectionHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Without an icon the texts start at the left edge.
    if (icon) {
        icon->setParent(this);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    _title = plain(title, quillory::font(17, QFont::Bold, fontFamily), roles.ink, this);
    _title->setObjectName(QStringLiteral("sectionTitle"));
    _subtitle = plain(subtitle, quillory::font(12.5, QFont::Normal, fontFamily), roles.dim, this);
    _subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    // The stretch gives the texts all the width the icon leaves.
    row->addLayout(texts, 1);
    Q_UNUSED(accent);  // the icon comes in its colour
}

}  // namespace quillory
