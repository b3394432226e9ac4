/*
 * Draws a deck action as a rounded tile with a picture, a label under most themes and a lock badge
 * when locked. The constructor fixes the size, theme and font, and paintEvent works from those
 * stored values on every repaint. Under papercraft the picture is a child widget that paints
 * itself; under the other themes paintEvent draws it from the resource that iconResource picks.
 */
#include "features/decks/ui/action_button.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/ui/papercraft_icon_widget.h"
#include "providers/theme.provider.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

ActionButton::ActionButton(Core &context, QString icon, QString label, std::function<void()> onTap, int width,
                           bool isLocked, QWidget *parent)
    : QAbstractButton(parent), _icon(std::move(icon)), _locked(isLocked) {
    setObjectName(QStringLiteral("actionButton"));
    setText(label);
    setFixedSize(width, 70);
    setCursor(Qt::PointingHandCursor);
    // Read once: nothing here reads the theme again, so a tile keeps the look it was built with.
    _theme = context.themeProvider().themeName();
    _font = _theme == AppThemes::kPapercraft
                ? QFont(QStringLiteral("LucidaGrande"))
                : quillory::font(12, QFont::Normal, DeckLook::of(context.core()).fontFamily);
    _font.setPixelSize(12);
    if (_theme == AppThemes::kPapercraft) {
        _paperIcon = new PapercraftIconWidget(_icon, this);
        // The picture lies over the tile, so without this it would take the presses meant for the
        // button.
        _paperIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        _paperIcon->setGeometry(width / 2 - 12, 12, 24, 24);
        if (_locked) {
            // The whole tile is faint, the paper picture too.
            auto *faint = new QGraphicsOpacityEffect(_paperIcon);
            // The child paints with its own painter, which the opacity set in paintEvent does not
            // reach.
            faint->setOpacity(0.4);
            _paperIcon->setGraphicsEffect(faint);
        }
    }
    // Locking changes only the look here: a locked tile still runs onTap. An empty onTap is
    // allowed.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

bool ActionButton::showsLabel() const {
    return _theme != AppThemes::kAnime;
}

QString ActionButton::iconResource() const {
    const bool anime = _theme == AppThemes::kAnime;
    if (_icon == QLatin1String("add"))
        return anime ? QStringLiteral(":/images/deck/plus_circle.svg") : QStringLiteral(":/images/deck/add.svg");
    if (_icon == QLatin1String("style"))
        return anime ? QStringLiteral(":/images/deck/play_circle.svg") : QStringLiteral(":/images/deck/cards.svg");
    // Any other icon name ends up here, so a misspelt one shows the settings picture instead of
    // failing.
    return anime ? QStringLiteral(":/images/deck/sliders.svg") : QStringLiteral(":/images/deck/gear.svg");
}

void ActionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_locked) p.setOpacity(0.4);
    const bool paper = _theme == AppThemes::kPapercraft, anime = _theme == AppThemes::kAnime;
    // Half a pixel in on each side keeps a 1 px outline whole: at width 80 the path runs from 0.5
    // to 79.5 and the stroke covers 0 to 80.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath tile;
    tile.addRoundedRect(box, 16, 16);
    if (paper) {
        p.fillPath(tile, QColor(0xFF, 0xF8, 0xE7));
        p.setPen(QPen(QColor(0x8B, 0x5E, 0x3C, 140), 1.5));
    } else {
        // A press doubles the fill's alpha; the papercraft tile has no pressed look.
        p.fillPath(tile, QColor(255, 255, 255, isDown() ? 36 : 18));
        p.setPen(QPen(QColor(255, 255, 255, 36), 1));
    }
    p.drawPath(tile);
    if (anime) {
        MenuIcons::draw(p, iconResource(), box.center(), 32, QColor(0x81, 0xD4, 0xFA));
    } else if (!paper) {
        // Centred higher than the anime picture, to leave room for the label box that starts at y
        // 42.
        MenuIcons::draw(p, iconResource(), QPointF(box.center().x(), 24), 22, QColor(255, 255, 255, 178));
    }
    if (showsLabel()) {
        p.setFont(_font);
        p.setPen(paper ? QColor(0x8B, 0x45, 0x13) : QColor(255, 255, 255, 178));
        // The metrics come from the painter, so the font must be set first for the text to be cut
        // at the right width.
        p.drawText(QRectF(4, 42, width() - 8, 20), Qt::AlignCenter,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }
    if (_locked) {
        // Back to full strength, or the badge would be as faint as the locked tile beneath it.
        p.setOpacity(1);
        const QRectF badge(width() - 22, 4, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x98, 0x00));
        p.drawEllipse(badge);
        MenuIcons::draw(p, QStringLiteral(":/images/deck/lock.svg"), badge.center(), 11, Qt::white);
    }
}

}  // namespace quillory
