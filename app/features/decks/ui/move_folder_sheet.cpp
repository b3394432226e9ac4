/*
 * Builds the sheet for moving a deck between folders as a plain widget tree inside one styled
 * panel. The deck's current folder id, read once from its JSON, decides whether a remove row
 * appears and which folder row is checked. A local helper makes each button row alike, from the
 * remove row through the folder rows to Cancel. Each click handler closes the sheet first and
 * then, where a move was chosen, reports it through the callback, so the sheet itself changes no
 * deck data.
 */
#include "features/decks/ui/move_folder_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/decks/ui/deck_chips.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

const QColor kViolet(0x7C, 0x4D, 0xFF);
const QColor kRed(0xE5, 0x39, 0x35);

}  // namespace

// The returned widget has no parent, so the caller must show it or take ownership of it. The
// folder list, the look and the deck are used only during this call; the click handlers keep their
// own copies of what they need later.
QWidget *buildMoveToFolderSheet(const Json &deck, const QList<Folder> &folders, const DeckLook &look,
                                std::function<void(std::optional<QString>)> onMove) {
    const DecksTexts &l = deckTexts();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("moveToFolderSheet"));
    look.applyDirection(sheet);
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(16, 0, 16, 16);
    auto *panel = new QWidget(sheet);
    panel->setObjectName(QStringLiteral("movePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and the rounded corners on the panel alone. A bare
    // declaration here would be inherited by the child widgets and outline them too.
    panel->setStyleSheet(
        QStringLiteral("#movePanel{background:%1;border:1px solid %2;border-radius:20px;}"
                       "QLabel{color:%3;background:transparent;}#moveViewport,QScrollArea{background:%1;border:none;}")
            .arg(Theme::css(look.background), Theme::css(look.border), Theme::css(look.text)));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    auto *sign = new QLabel(panel);
    sign->setPixmap(MenuIcons::tinted(deckIconPath("folder"), 24, look.paper ? look.accent : kViolet, 2.0));
    auto *title = new QLabel(l.folderMoveToFolder(), panel);
    title->setFont(quillory::font(18, QFont::Bold, look.fontFamily));
    titleRow->addWidget(sign);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto *deckTitle = new QLabel(panel);
    // The title is deck data, so markup in it must show as typed: a title like <b>x</b> would
    // otherwise turn bold through QLabel's automatic format detection.
    deckTitle->setTextFormat(Qt::PlainText);
    deckTitle->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
    deckTitle->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.mutedText)));
    // QLabel does not shorten text by itself, so the title is cut here to 420 pixels. It is
    // measured with the label's own font, which is why setFont has to come earlier.
    deckTitle->setText(QFontMetrics(deckTitle->font()).elidedText(deck::text(deck, "box_title"), Qt::ElideRight, 420));
    column->addWidget(deckTitle);

    // An empty id stands for a deck outside folders: the remove row is then left out.
    const QString current = deck::text(deck, "folder_ugid");
    // The reference captures are valid because the helper runs only while this function does; the
    // connected handlers must not capture it.
    auto rowButton = [&](const QString &text, const QIcon &ic, const QColor &colour, const char *name) {
        auto *b = new QPushButton(ic, text, panel);
        b->setObjectName(QLatin1String(name));
        b->setFont(quillory::font(15, QFont::Normal, look.fontFamily));
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        // The alignment is written out as left or right from the look's direction. Cancel later
        // searches for exactly this "text-align:" wording, so the two places have to change
        // together.
        b->setStyleSheet(QStringLiteral("QPushButton{text-align:%1;background:transparent;color:%2;border:none;"
                                        "padding:0 8px;border-radius:10px;}QPushButton:hover{background:%3;}")
                             .arg(look.rtl ? QStringLiteral("right") : QStringLiteral("left"), Theme::css(colour),
                                  Theme::css(look.border)));
        return b;
    };
    if (!current.isEmpty()) {
        QPushButton *out =
            rowButton(l.folderRemoveFromFolder(), deckIcon("folder_off", kRed), kRed, "removeFromFolder");
        // onMove is captured by value because the click comes after this function has returned.
        // With the sheet as context object, the connection ends when the sheet is destroyed. An
        // empty optional tells the callback to take the deck out of its folder.
        QObject::connect(out, &QPushButton::clicked, sheet, [sheet, onMove] {
            closeModal(sheet);
            if (onMove) onMove(std::nullopt);
        });
        column->addWidget(out);
        auto *divider = new QFrame(panel);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.border)));
        column->addWidget(divider);
    }
    // Without folders a picture and a note replace the list, while the remove row above and Cancel
    // below stay as they are.
    if (folders.isEmpty()) {
        auto *empty = new QLabel(panel);
        empty->setPixmap(MenuIcons::tinted(deckIconPath("folder_open"), 56, look.mutedText, 2.0));
        empty->setAlignment(Qt::AlignCenter);
        auto *note = new QLabel(l.folderNoFolders(), panel);
        note->setAlignment(Qt::AlignCenter);
        note->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
        column->addWidget(empty);
        column->addWidget(note);
    } else {
        auto *scroll = new QScrollArea(panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        // Created without a parent on purpose: setWidget below hands it to the scroll area, which
        // then owns it.
        auto *list = new QWidget;
        list->setAttribute(Qt::WA_TranslucentBackground);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        for (const Folder &f : folders) {
            QString text = f.folderName;
            // A folder "Verbs" holding 3 decks reads "Verbs  ·  3"; with a count of 0 only the
            // name is shown.
            if (f.boxesCount > 0) text += QStringLiteral("  ·  %1").arg(f.boxesCount);
            const bool here = f.folderUgid == current;
            QPushButton *b = rowButton(text, deckIcon("folder", f.color()), look.text, "folderOption");
            // The rows share one object name, so these properties are what tells them apart on the
            // widget: the folder's id and whether it is the deck's own.
            b->setProperty("folderUgid", f.folderUgid);
            b->setProperty("current", here);
            if (here) b->setText(text + QStringLiteral("  ✓"));
            // Copied because f refers into the caller's list, which may be gone by the time the
            // row is clicked.
            const QString target = f.folderUgid;
            QObject::connect(b, &QPushButton::clicked, sheet, [sheet, onMove, target, here] {
                closeModal(sheet);
                // The deck's own folder only closes the sheet.
                if (!here && onMove) onMove(target);
            });
            rows->addWidget(b);
        }
        scroll->setWidget(list);
        // A row takes 46 pixels, 44 for the button and 2 for the spacing. Three folders ask for
        // 138 and five for 230; from six on (276) the cap of 260 holds and the rest is scrolled.
        // The cast gives std::min two arguments of the same type.
        scroll->setMinimumHeight(std::min(int(folders.size()) * 46, 260));
        DeckLook::fillScrollArea(scroll, look.background);
        column->addWidget(scroll, 1);
    }
    auto *cancel = rowButton(l.commonCancel(), QIcon(), look.mutedText, "moveCancel");
    // Centres Cancel by rewriting the sheet rowButton made. Only one of the two replacements finds
    // its text, depending on the direction, and the other changes nothing.
    cancel->setStyleSheet(cancel->styleSheet()
                              .replace(QLatin1String("text-align:left"), QLatin1String("text-align:center"))
                              .replace(QLatin1String("text-align:right"), QLatin1String("text-align:center")));
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet); });
    column->addWidget(cancel);
    return sheet;
}

}  // namespace quillory
