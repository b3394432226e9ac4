/*
 * Builds the widget for one side of a card: pictures above text in a centred, scrollable column,
 * with a placeholder when there is neither. The test card entry point fills in the picture
 * settings and hands them to the shared column builder, which asks for a single picture or a grid.
 * Pictures reach the cache through two small functions, one for bytes already at hand and one that
 * loads them. The widgets go to the parent that is passed in, and an exception while building a
 * test card yields an error label instead.
 */
#include "features/study/ui/content_builder.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "features/study/card_image_cache.h"
#include "features/study/ui/card_text.h"
#include "features/study/ui/session_icons.h"
#include "features/study/ui/stable_image_widget.h"
#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"
#include "widgets/common/card_image_gallery.h"

namespace quillory {

namespace {

constexpr int kTileMax = 140;
constexpr int kTileMin = 72;
constexpr int kSpacing = 6;

}  // namespace

// Works out the room the pictures take without building them. A grid has two columns when two
// smallest tiles and their gap fit (150 pixels), otherwise one. Five pictures in a width of 300
// give tiles of min(140, 294 / 2) = 140 and three rows, so 286 by 432. No pictures give an invalid
// size, and a single one gets its whole allowed box.
QSize ContentBuilder::picturesSize(const Pictures &pictures) {
    const int n = int(pictures.references.size());
    if (n <= 0) return {};
    if (n == 1) return pictures.singleMax;
    const int columns = pictures.gridMaxWidth >= 2 * kTileMin + kSpacing ? 2 : 1;
    const int tile = std::min(kTileMax, (pictures.gridMaxWidth - (columns - 1) * kSpacing) / columns);
    const int rows = (n + columns - 1) / columns;
    return QSize(columns * tile + (columns - 1) * kSpacing, rows * tile + (rows - 1) * kSpacing);
}

// Expects at least one reference, as buildColumn() ensures. An empty list would take the grid
// branch with a width of -1 from picturesSize().
QWidget *ContentBuilder::makeCardPictures(const Pictures &pictures, QWidget *parent) {
    // A load still out when the cache goes ends with nothing.
    QPointer<CardImageCache> cache(pictures.cache);
    const QString deck = pictures.deckId;
    // The reference is taken by value, so the coroutine has its own copy for as long as the load
    // is waiting.
    auto loader = [cache, deck](QString reference) -> QCoro::Task<QByteArray> {
        if (!cache) co_return QByteArray();
        co_return co_await cache->fetchImage(reference, deck);
    };
    // Answers at once, without loading; it gives empty bytes when the cache has gone.
    auto ready = [cache](const QString &reference) { return cache ? cache->readyBytes(reference) : QByteArray(); };
    QWidget *view = nullptr;
    if (pictures.references.size() == 1) {
        StableImageWidget::Inputs in;
        in.reference = pictures.references.first();
        in.readyBytes = ready;
        in.maxWidth = pictures.singleMax.width();
        in.maxHeight = pictures.singleMax.height();
        in.onTap = pictures.onImageTap;
        const QString reference = in.reference;
        in.loader = [loader, reference]() { return loader(reference); };
        view = new StableImageWidget(std::move(in), parent);
        view->setObjectName(QStringLiteral("cardPicture"));
        // Prefix, reference and card index together tell apart the same picture on different
        // cards: "test_", "a.png" and card 3 give "test_a.png_3".
        view->setProperty("key", pictures.keyPrefix + pictures.references[0] + QLatin1Char('_') +
                                     QString::number(pictures.cardIndex));
    } else {
        CardImageGridOptions options;
        options.loader = loader;
        options.readyBytes = ready;
        options.maxTileSize = kTileMax;
        options.minTileSize = kTileMin;
        options.spacing = kSpacing;
        options.tileBackground = pictures.papercraft ? QColor(0x8D, 0x6E, 0x63, 30) : QColor(255, 255, 255, 20);
        options.placeholderColor = pictures.papercraft ? QColor(0x6D, 0x4C, 0x41) : QColor(255, 255, 255, 150);
        auto *grid = new CardImageGrid(pictures.references, options, parent);
        // The grid is given the same tile limits and gap that picturesSize() calculates with.
        // Change them in one place only and the fixed width no longer suits the tiles.
        grid->setFixedWidth(picturesSize(pictures).width());
        view = grid;
        view->setObjectName(QStringLiteral("cardPictureGrid"));
    }
    view->setProperty("references", pictures.references);
    return view;
}

QWidget *ContentBuilder::errorContent(QWidget *parent) {
    auto *label = new QLabel(currentText(&StudyTexts::reviewErrorDisplaying, "Error displaying content"), parent);
    label->setObjectName(QStringLiteral("contentError"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    return label;
}

// The stretch above and the one below share the spare height, so short content sits in the middle.
// Content taller than the viewport leaves them nothing, and the column scrolls.
QWidget *ContentBuilder::buildColumn(const Pictures &pictures, const QString &text, bool papercraft, int endSpace,
                                     bool alwaysScrollable, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("faceScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the viewport's width, so with the horizontal bar off text has to
    // wrap, while its height may still outgrow the viewport.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(alwaysScrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { width: 4px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: rgba(128,128,128,90);"
                       " border-radius: 2px; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    if (!pictures.references.isEmpty()) layout->addWidget(makeCardPictures(pictures, column), 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        auto *body = new CardText(text, true, QColor(0x4E, 0x34, 0x2E), papercraft, std::nullopt, column);
        // The text and the placeholder exclude each other, and a side with pictures but no text
        // gets neither.
        layout->addWidget(body);
    } else if (pictures.references.isEmpty()) {
        auto *none = new QLabel(currentText(&StudyTexts::reviewNoContent, "No content"), column);
        none->setObjectName(QStringLiteral("noContent"));
        none->setTextFormat(Qt::PlainText);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-style: italic;")
                                .arg(papercraft ? QStringLiteral("#6D4C41") : QStringLiteral("rgba(255,255,255,170)")));
        layout->addWidget(none);
    }
    layout->addStretch(1);
    // Comes after the lower stretch, so this space stays free at the bottom even when the content
    // is long enough to scroll.
    layout->addSpacing(endSpace);
    // The column was made without a parent; the scroll area takes ownership here, once its layout
    // is complete.
    scroll->setWidget(column);
    return scroll;
}

QWidget *ContentBuilder::buildTestCardContent(const QString &deckId, CardImageCache &cache, int cardIndex,
                                              const QStringList &images,
                                              std::function<void(const QByteArray &)> onImageTap, const QString &text,
                                              bool papercraft, QWidget *parent) {
    try {
        // The values follow the order in which Pictures declares its fields, so moving or
        // inserting a field there means changing this list as well. The cache is only pointed to,
        // not owned.
        Pictures pictures{images,          deckId, cardIndex,  QStringLiteral("test_"),
                          QSize(300, 250), 300,    papercraft, std::move(onImageTap),
                          &cache};
        return buildColumn(pictures, text, papercraft, 56, false, parent);
    } catch (const std::exception &) {
        return errorContent(parent);
    }
}

}  // namespace quillory
