/*
 * Builds bottom sheets of tappable option rows and fills one with the two ways of adding cards.
 * showDeckOptionSheet is the general part: it styles the panel, makes a button for each row, shows
 * the sheet and returns its overlay entry. AddCardsOptionsModal::show supplies the rows, whose
 * actions open the module host. The buttons are made before the entry exists, so they reach it
 * through a shared holder that is filled once the sheet is up.
 */
#include "features/decks/ui/add_cards_options_modal.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/decks/ui/fancy_option_button.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

class SheetPanel : public QWidget {
public:
    SheetPanel(QColor fill, QColor border, QWidget *parent) : QWidget(parent), _fill(fill), _border(border) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box reaches 20 below the widget, so the bottom outline and nearly all of the lower
        // rounding are clipped away. The sheet looks rounded at the top and runs straight into the
        // lower edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 20);
        p.setBrush(_fill);
        p.setPen(QPen(_border, 1));
        p.drawRoundedRect(box, 24, 24);
    }

private:
    QColor _fill;
    QColor _border;
};

}  // namespace

OverlayEntry *showDeckOptionSheet(DecksModule &app, QWidget *context, const char *name, const QString &title,
                                  const QString &subtitle, QList<DeckOptionRow> rows) {
    // Tested before any widget is made, so the early return leaves nothing to free.
    OverlayHost *host = OverlayHost::of(context);
    if (!host) return nullptr;
    const bool paper = app.core().themeProvider().themeName() == AppThemes::kPapercraft;
    const QString language = app.core().localeProvider().languageCode();
    const DeckLook look = DeckLook::make(paper, language);
    const QString family =
        paper ? QStringLiteral("LucidaGrande") : AppThemes::getFontFamily(language, QStringLiteral("LexendDeca"));
    const auto font = [&](int size, QFont::Weight weight) {
        QFont f = quillory::font(size, weight, family);
        return f;
    };
    auto *sheet = new SheetPanel(paper ? QColor(0xFA, 0xF3, 0xE3) : QColor(0x16, 0x1D, 0x3F),
                                 paper ? QColor(0x8B, 0x5E, 0x3C, 90) : QColor(255, 255, 255, 28), nullptr);
    sheet->setObjectName(QLatin1String(name));
    look.applyDirection(sheet);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(0);
    auto *grip = new QWidget(sheet);
    grip->setFixedSize(40, 4);
    grip->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(Theme::css(look.border)));
    column->addWidget(grip, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *heading = new QLabel(title, sheet);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    // QLabel guesses the format by default; plain text makes markup characters in a caller's title
    // appear as typed. The subtitle gets the same treatment.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(font(20, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.text)));
    column->addWidget(heading);
    column->addSpacing(4);
    auto *sub = new QLabel(subtitle, sheet);
    sub->setObjectName(QStringLiteral("sheetSubtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setFont(font(14, QFont::Normal));
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.mutedText)));
    column->addWidget(sub);
    column->addSpacing(18);
    // The rows exist before the sheet is laid out; they learn their entry after.
    auto holder = std::make_shared<QPointer<OverlayEntry>>();
    // The list was passed by value, so each action can be moved out of its row into the click
    // handler, leaving the caller's list untouched.
    for (DeckOptionRow &row : rows) {
        auto *button = new FancyOptionButton(app, row.icon, row.label, row.gradient, sheet);
        button->setObjectName(QLatin1String(row.name));
        QObject::connect(button, &QAbstractButton::clicked, sheet, [holder, then = std::move(row.then)] {
            QPointer<OverlayEntry> entry = *holder;
            // A tap counts only while the entry exists and reports itself open, so a second tap on
            // a sheet that has already closed can't run an action again.
            if (!entry || !entry->isOpen()) return;
            // Closing comes first, so whatever the action opens isn't stacked on a sheet that is
            // still open.
            entry->close();
            if (then) then();
        });
        column->addWidget(button);
        column->addSpacing(10);
    }
    ModalSheetOptions options;
    options.maxWidth = 560;
    options.barrierColor = Qt::transparent;
    // Starts the sheet without waiting for it to close, since this function has to return the
    // entry. The start has to precede modalEntryOf, which looks up the entry of a sheet already
    // shown.
    detach(showModalSheet(context, sheet, options), context, "add cards options");
    *holder = modalEntryOf(sheet);
    // The caller gets a plain pointer that doesn't turn null when the entry is deleted; one that
    // keeps it longer should wrap it in a QPointer, as the holder does. It is also null if no
    // entry was found for the sheet.
    return *holder;
}

OverlayEntry *AddCardsOptionsModal::show(DecksModule &app, const nlohmann::ordered_json &boxData,
                                         const nlohmann::ordered_json &boxInfo, QWidget *context,
                                         std::function<void()> onRefresh) {
    const DecksTexts &l = deckTexts();
    // The ids are copied out here because the handlers run after show has returned, when the JSON
    // references may no longer be valid.
    const QString boxUgid = deck::text(boxData, "box_ugid");
    const QString boxTheme = deck::text(boxInfo, "boxTheme");
    QPointer<QWidget> from = context;
    // A factory: open("addedit") runs at once and returns the action for that row, which runs on
    // the tap. The type is kept as a bare pointer, so pass string literals, and app is held by
    // reference, so it must outlive the sheet.
    const auto open = [&app, from, boxUgid, boxTheme, onRefresh](const char *type) {
        return [&app, from, boxUgid, boxTheme, onRefresh, type] {
            // The widget the sheet was opened from may be gone by the time of the tap; then
            // nothing opens.
            if (!from) return;
            DialogHandlerBox::Config config;
            config.type = QLatin1String(type);
            config.boxUgid = boxUgid;
            config.boxTheme = boxTheme;
            config.onDone = onRefresh;
            DialogHandlerBox::open(from, app, std::move(config));
        };
    };
    // The braces fill DeckOptionRow by position: name, icon, label, gradient, action. Reordering
    // its fields would break these lists.
    return showDeckOptionSheet(app, context, "addCardsSheet", l.addFlashcards(), l.addCardsChooseMethod(),
                               {{"addManually",
                                 QStringLiteral(":/images/deck/note_pencil.svg"),
                                 l.addManually(),
                                 {QColor(0xF4, 0x72, 0xB6), QColor(0xC0, 0x84, 0xFC)},
                                 open("addedit")},
                                {"generateFromFile",
                                 QStringLiteral(":/images/deck/file.svg"),
                                 l.generateFromFile(),
                                 {QColor(0x22, 0xD3, 0xEE), QColor(0x3B, 0x82, 0xF6)},
                                 open("ai_pdf")}});
}

}  // namespace quillory
