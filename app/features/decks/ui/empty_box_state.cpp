/*
 * Supplies the two pieces shown for a deck without cards: a centred badge with title and message,
 * and a button for adding the first card. Both widgets read the theme name once, in their
 * constructors, and choose colours, icons and wording by it; they connect to no theme signal, so a
 * new theme shows only when they are built again. The button only calls the onTap it was given.
 */
#include "features/decks/ui/empty_box_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "l10n/texts/decks_texts.h"
#include "providers/theme.provider.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// Paints the badge from the theme name alone: a rounded square for anime, a circle for the rest. A
// theme not tested for here gets the blue tint and the card stack icon.
class EmptyBadge : public QWidget {
public:
    EmptyBadge(QString theme, QWidget *parent) : QWidget(parent), _theme(std::move(theme)) {
        setObjectName(QStringLiteral("emptyBoxBadge"));
        setFixedSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool anime = _theme == AppThemes::kAnime, fantasy = _theme == AppThemes::kFantasy;
        const bool paper = _theme == AppThemes::kPapercraft;
        QColor tint = anime ? QColor(0xFF, 0x6B, 0xB5) : fantasy ? QColor(0x9C, 0x6A, 0xDE) : QColor(0x42, 0x85, 0xF4);
        // Papercraft has no place in the chain above, which gives it blue; the brown overrides
        // that.
        if (paper) tint = QColor(0x8B, 0x5E, 0x3C);
        QColor fill = tint;
        // Fill and ring are the same tint at 18 and 45 per cent opacity, so the page behind shows
        // through both.
        fill.setAlphaF(0.18);
        QColor ring = tint;
        ring.setAlphaF(0.45);
        // The ring is 2 px wide and centred on its path, so it reaches 1 px outside it. With the
        // shape inset by 1, from 1 to 119 of 120, the ring just fits and is not clipped.
        QPainterPath shape;
        if (anime)
            shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 25, 25);
        else
            shape.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.fillPath(shape, fill);
        p.setPen(QPen(ring, 2));
        p.drawPath(shape);
        const QString icon = anime     ? QStringLiteral(":/images/deck/page_plus.svg")
                             : fantasy ? QStringLiteral(":/images/deck/open_book.svg")
                                       : QStringLiteral(":/images/deck/stack_plus.svg");
        // The icon is drawn 30 per cent brighter than the tint to stand out from the fill;
        // papercraft keeps the plain brown.
        MenuIcons::draw(p, icon, QRectF(rect()).center(), 48, paper ? tint : tint.lighter(130));
    }

private:
    QString _theme;
};

}  // namespace

EmptyBoxState::EmptyBoxState(Core &context, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyBoxState"));
    const DeckLook look = DeckLook::of(context.core());
    const QString theme = context.themeProvider().themeName();
    const DecksTexts &l = deckTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    // This stretch and the equal one at the end centre the block vertically.
    column->addStretch(1);
    column->addWidget(new EmptyBadge(theme, this), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = new QLabel(l.emptyBoxTitle(), this);
    title->setObjectName(QStringLiteral("emptyBoxTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(quillory::font(22, QFont::Bold, look.fontFamily));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.text)));
    column->addWidget(title);
    column->addSpacing(10);
    // Papercraft has no message of its own and takes the default one.
    const QString message = theme == AppThemes::kAnime     ? l.emptyBoxAnimeMessage()
                            : theme == AppThemes::kFantasy ? l.emptyBoxFantasyMessage()
                                                           : l.emptyBoxDefaultMessage();
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("emptyBoxMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(quillory::font(15, QFont::Normal, look.fontFamily));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.mutedText)));
    column->addWidget(text);
    column->addStretch(1);
}

EmptyBoxActionButtons::EmptyBoxActionButtons(Core &context, int width, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyBoxActionButtons"));
    const DeckLook look = DeckLook::of(context.core());
    const QString theme = context.themeProvider().themeName();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(deckTexts().addFirstCard(), this);
    button->setObjectName(QStringLiteral("addFirstCard"));
    button->setCursor(Qt::PointingHandCursor);
    // Worked out once from the width passed in, with the fraction cut off: 375 gives 225, and 333
    // gives 199 from 199.8. The button does not follow a later resize.
    button->setFixedSize(int(width * 0.6), 56);
    button->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
    const bool paper = theme == AppThemes::kPapercraft;
    // One ink serves both the label and the icon, so they match on either background.
    const QColor ink = paper ? QColor(0x5D, 0x40, 0x37) : Qt::white;
    button->setIcon(QIcon(MenuIcons::tinted(theme == AppThemes::kAnime ? QStringLiteral(":/images/deck/plus_circle.svg")
                                                                       : QStringLiteral(":/images/deck/add.svg"),
                                            22, ink, 2.0)));
    button->setIconSize(QSize(22, 22));
    // Blue is the default pair; a matching theme replaces both ends of the gradient.
    QString from = "#1A53CC", to = "#4285F4";
    if (paper) from = "#FFF8E7", to = "#EAD9B8";
    if (theme == AppThemes::kAnime) from = "#FF6BB5", to = "#FF9AD0";
    if (theme == AppThemes::kFantasy) from = "#7B3FC4", to = "#A66BE8";
    button->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;border-radius:16px;border:%2;"
                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %3,stop:1 %4);}")
            .arg(Theme::css(ink), paper ? QStringLiteral("2px solid #8B5E3C") : QStringLiteral("none"), from, to));
    // The callback moves into the connection, which lives as long as the button and this widget
    // do. An empty callback makes the tap do nothing.
    connect(button, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    row->addWidget(button, 0, Qt::AlignHCenter);
}

}  // namespace quillory
