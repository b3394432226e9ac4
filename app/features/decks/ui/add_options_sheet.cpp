/*
 * Shows a bottom sheet with two large choices, a new deck or ready-made decks, and runs the
 * callback of the one tapped. showAddOptionsSheet builds the panel, gets both rows from
 * sheetOption and then waits in showModalSheet. A row's handler closes the sheet before calling
 * on, so the chosen callback starts from a closed sheet. Closing the sheet without choosing runs
 * neither callback.
 */
#include "features/decks/ui/add_options_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "config/look_fwd.h"
#include "core/core.h"
#include "features/decks/ui/deck_chips.h"
#include "l10n/texts/decks_texts.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// QLocale first normalises the code and section keeps the part before the underscore: "fa" becomes
// "fa_IR" and then "fa", which is right to left. "he" becomes "he_IL" and then "he", which matches
// neither test and stays left to right, as does a code Qt doesn't know.
bool sheetRightToLeft(const QString &code) {
    const QString language = QLocale(code).name().section(QLatin1Char('_'), 0, 0);
    return language == QLatin1String("fa") || language == QLatin1String("ar");
}

QWidget *sheetOption(Core &core, const QString &objectName, const QString &iconName, QColor from, QColor to,
                     const QString &title, const QString &subtitle, std::function<void()> onTap) {
    const DeckLook look = DeckLook::of(core);
    const bool paper = look.paper;
    auto *row = new QPushButton;
    row->setObjectName(objectName);
    row->setCursor(Qt::PointingHandCursor);
    // A QPushButton computes its size hint from its own text and icon, not from a layout placed
    // inside it, so the height is given here. The tile needs 48 plus 10 above and below, 68 in
    // all, and fits in 76.
    row->setMinimumHeight(76);
    // The border colour doubles as the hover fill. The labels inside set their own transparent
    // background, which lets that fill show through behind the text.
    row->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:16px;}"
                                      "QPushButton:hover{background:%2;}")
                           .arg(Theme::css(look.surface), Theme::css(look.border)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(14);
    auto *tile = new QLabel(row);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);border-radius:12px;")
            .arg(from.name(), to.name()));
    tile->setPixmap(MenuIcons::tinted(iconName, 26, Qt::white, 2.0));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString family = paper ? QStringLiteral("LucidaGrande") : look.fontFamily;
    QFont titleFont = quillory::font(16, QFont::DemiBold, family);
    QFont smallFont = quillory::font(12, QFont::Normal, family);
    auto *head = new QLabel(title, row);
    head->setFont(titleFont);
    head->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(look.text)));
    auto *sub = new QLabel(subtitle, row);
    sub->setWordWrap(true);
    sub->setFont(smallFont);
    sub->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(look.mutedText)));
    texts->addWidget(head);
    texts->addWidget(sub);
    auto *chevron = new QLabel(row);
    // A pixmap isn't mirrored with the layout direction, so the arrow that points onwards is
    // chosen by hand.
    chevron->setPixmap(MenuIcons::tinted(deckIconPath(look.rtl ? "back" : "chevron_right"), 20, look.mutedText, 2.0));
    // Mouse events pass through the labels to the button beneath, so the whole row is one target.
    for (QWidget *w : {static_cast<QWidget *>(tile), static_cast<QWidget *>(head), static_cast<QWidget *>(sub),
                       static_cast<QWidget *>(chevron)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(tile);
    // The stretch gives the texts all spare width, which pushes the chevron to the far edge and
    // leaves the subtitle room before it wraps.
    line->addLayout(texts, 1);
    line->addWidget(chevron);
    // onTap must hold something callable, because calling an empty std::function throws. Both rows
    // below pass a lambda and test the optional callback inside it.
    QObject::connect(row, &QPushButton::clicked, row, [onTap] { onTap(); });
    return row;
}

}  // namespace

// The callbacks are taken by value and copied into the row handlers, so the caller's own copies
// may go while the sheet is up. The task finishes when showModalSheet does.
QCoro::Task<void> showAddOptionsSheet(QWidget *host, Core &core, std::function<void()> onNewDeck,
                                      std::function<void()> onReadyDecks) {
    const DeckLook look = DeckLook::of(core);
    const DecksTexts &l = deckTexts();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("addOptionsSheet"));
    sheet->setLayoutDirection(sheetRightToLeft(look.language) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(12, 0, 12, 12);
    auto *panel = new QWidget(sheet);
    panel->setObjectName(QStringLiteral("addPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name set above; without the #addPanel selector the background
    // and border would also apply to the widgets inside the panel.
    panel->setStyleSheet(QStringLiteral("#addPanel{background:%1;border:1px solid %2;border-radius:22px;}")
                             .arg(Theme::css(look.background), Theme::css(look.border)));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 18, 16, 16);
    column->setSpacing(12);
    // sheetOption returns a row without a parent; the column hands it to the panel, which then
    // deletes it along with the sheet.
    column->addWidget(sheetOption(core, QStringLiteral("addNewDeck"), QStringLiteral(":/images/deck/add_box.svg"),
                                  QColor(0x22, 0xC5, 0x5E), QColor(0x15, 0x80, 0x3D), l.newDeckTitle(),
                                  l.newDeckSubtitle(), [sheet, onNewDeck] {
                                      // The sheet, and this handler with it, may go in closeModal.
                                      const std::function<void()> next = onNewDeck;
                                      closeModal(sheet);
                                      // The callback is optional: with an empty one the tap just
                                      // closes the sheet.
                                      if (next) next();
                                  }));
    column->addWidget(sheetOption(core, QStringLiteral("addReadyDecks"),
                                  QStringLiteral(":/images/deck/cloud_download.svg"), QColor(0x3B, 0x82, 0xF6),
                                  QColor(0x1D, 0x4E, 0xD8), l.readyDecksTitle(), l.readyDecksSubtitle(),
                                  [sheet, onReadyDecks] {
                                      // The sheet, and this handler with it, may go in closeModal.
                                      const std::function<void()> next = onReadyDecks;
                                      closeModal(sheet);
                                      if (next) next();
                                  }));
    // Nothing after this point uses the sheet, host or core. Code added here would have to allow
    // for the sheet being deleted already.
    co_await showModalSheet(host, sheet);
}

}  // namespace quillory
