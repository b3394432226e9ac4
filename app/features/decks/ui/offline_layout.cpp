/*
 * Paints and lays out what the deck screen offers while offline: a tinted notice above one
 * gradient button that opens a review. The layout reads the deck's id and theme from the JSON
 * once, when it is built, and the button's handler carries those two strings to the dialog. Both
 * painted widgets draw their own backgrounds, so whatever lies behind the column stays visible
 * around them. Colours and fonts are taken from the look at construction and are not refreshed by
 * these classes.
 */
#include "features/decks/ui/offline_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

OfflineInfoCard::OfflineInfoCard(DecksModule &context, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("offlineInfoCard"));
    const DeckLook look = DeckLook::of(context.core());
    look.applyDirection(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *sign = new QLabel(this);
    sign->setPixmap(
        MenuIcons::tinted(QStringLiteral(":/images/deck/cloud_off.svg"), 28, QColor(0xFF, 0xA7, 0x26), 2.0));
    // The fixed size matches the icon, so the row gives all remaining width to the texts, whose
    // stretch is 1.
    sign->setFixedSize(28, 28);
    row->addWidget(sign, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(deckTexts().offlineModeTitle(), this);
    title->setObjectName(QStringLiteral("offlineModeTitle"));
    title->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.text)));
    auto *message = new QLabel(deckTexts().offlineModeMessage(), this);
    message->setWordWrap(true);
    message->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
    message->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.mutedText)));
    texts->addWidget(title);
    texts->addWidget(message);
    row->addLayout(texts, 1);
}

// The half-pixel inset centres the 1-pixel outline inside the widget. At a width of 200 the path
// runs from 0.5 to 199.5 and the stroke covers 0 to 200, so no edge is cut off.
void OfflineInfoCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFF, 0xA7, 0x26, 90), 1));
    p.setBrush(QColor(0xFF, 0xA7, 0x26, 30));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// The label is stored as the button's own text, which paintEvent reads back and shortens when
// needed. The size is fixed, so a long label never widens the button.
OfflineActionButton::OfflineActionButton(DecksModule &context, QString icon, QString label, int width,
                                         std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _icon(std::move(icon)) {
    setObjectName(QStringLiteral("offlineActionButton"));
    setText(label);
    setFixedSize(width, 48);
    setCursor(Qt::PointingHandCursor);
    _font = quillory::font(15, QFont::DemiBold, DeckLook::of(context.core()).fontFamily);
    // The callback moves into the handler, which owns it from then on. An empty callback makes the
    // tap do nothing instead of throwing std::bad_function_call.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void OfflineActionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, QColor(0xE5, 0x39, 0x35));
    fill.setColorAt(1, QColor(0xFF, 0x8F, 0x00));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(shape, fill);
    // The pressed state is a dark veil over the same shape, laid before icon and label so that
    // they keep full brightness.
    if (isDown()) p.fillPath(shape, QColor(0, 0, 0, 40));
    p.setFont(_font);
    const QFontMetrics metrics(_font);
    // The label may use the width less 24 for the margins and 28 for the icon (20) with its gap
    // (8). A button 240 wide leaves 188.
    const int room = width() - 24 - 28;
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
    const int total = 20 + 8 + metrics.horizontalAdvance(shown);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and label are centred as one group. At width 240 with a label of 100, total is 128 and
    // left is 56: the icon centres at 66 and the text starts at 84. Right to left, the icon
    // centres at 174 and the text starts at 56.
    const int left = (width() - total) / 2;
    MenuIcons::draw(p, _icon, QPointF(rtl ? width() - left - 10 : left + 10, height() / 2.0), 20, Qt::white);
    p.setPen(Qt::white);
    // The rectangle is exactly as wide as the shortened label, so the horizontal alignment has no
    // room to shift it in either direction.
    p.drawText(QRect(rtl ? left : left + 28, 0, total - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

OfflineLayout::OfflineLayout(DecksModule &context, int buttonWidth, nlohmann::ordered_json boxData,
                             nlohmann::ordered_json boxInfo, std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("offlineLayout"));
    // A plain column: a scroll area moves its content and would have to be
    // opaque, while the wide layout lets the home screen's background show.
    auto *content = this;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 0);
    column->addWidget(new OfflineInfoCard(context, content));
    column->addSpacing(16);
    // Only these two strings are kept for the tap; the handler does not hold on to the JSON
    // objects.
    const QString boxUgid = deck::text(boxData, "box_ugid");
    const QString boxTheme = deck::text(boxInfo, "boxTheme");
    QPointer<OfflineLayout> self = this;
    // The button is a fifth wider than the given width, with the fraction cut off: 200 gives 240
    // and 201 gives 241. The handler holds context by reference, so the module must outlive this
    // widget.
    auto *review = new OfflineActionButton(
        context, QStringLiteral(":/images/deck/cards.svg"), deckTexts().boxReviewAll(), int(buttonWidth * 1.2),
        [self, &context, boxUgid, boxTheme, onRefresh] {
            // The guarded pointer becomes null when the layout is destroyed, and the tap then
            // opens nothing.
            if (!self) return;
            DialogHandlerBox::Config config;
            config.type = QStringLiteral("review");
            config.boxUgid = boxUgid;
            config.boxTheme = boxTheme;
            config.onDone = onRefresh;
            DialogHandlerBox::open(self, context, std::move(config));
        },
        content);
    column->addWidget(review, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps card and button at the top.
    column->addStretch(1);
}

}  // namespace quillory
