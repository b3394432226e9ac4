/*
 * Builds the widgets of the deck home screen from the current HomeMainState: the folder row, the
 * category row, the deck list in its archive, reorder and normal forms, and the bottom sheets for
 * one deck. The builders read the state while they construct; taps, slides and drops then go back
 * to HomeMainWidget or BoxOperations through a QPointer, so a callback that fires after the list
 * is gone does nothing. Slow work runs as a coroutine handed to detach. A drop in reorder mode
 * goes through onReorder, which computes the new full order with reorderedBoxes, stores it in the
 * state, saves the ids and then tells the list. Filtering is shared by display and reordering, so
 * row positions mean the same deck in both.
 */
#include "features/decks/ui/ui_builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/common/subjects.data.h"
#include "features/decks/box_order.service.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/analytics_icon_button.h"
#include "features/decks/ui/box_operations.h"
#include "features/decks/ui/deck_chips.h"
#include "features/decks/ui/folder_dialog.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/decks/ui/move_folder_sheet.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "services/preferences.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/reorderable_list.h"
#include "widgets/common/slidable_row.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

namespace builders {

const QColor kViolet(0x7C, 0x4D, 0xFF);
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kIndigo(0x4F, 0x46, 0xE5);
const QColor kAmber(0xF5, 0x9E, 0x0B);

// Makes a fixed-height row that scrolls sideways, with an empty QHBoxLayout for the caller to
// fill. Callers cast the content's layout back to QHBoxLayout with static_cast, so another layout
// type here would break them without a compile error.
QScrollArea *strip(QWidget *parent, int height, const char *name) {
    auto *area = new QScrollArea(parent);
    area->setObjectName(QLatin1String(name));
    area->setFixedHeight(height);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content grow to the viewport when the chips are narrower than it; the stretch each
    // caller adds last then takes up the spare width and keeps the chips at the leading edge.
    area->setWidgetResizable(true);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 2, 16, 2);
    row->setSpacing(8);
    area->setWidget(content);
    // Both scroll bars are hidden, so the row is moved by pressing and dragging it; the gesture is
    // bound to the left mouse button.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    return area;
}

// Scrolling parts move their pixels, so they are painted opaque.
QColor listFill(const DeckLook &look) {
    return look.paper ? look.background : QColor(0x00, 0x16, 0x48);
}

// Copies the decks that pass both filters and keeps their relative order, on which reorderedBoxes
// depends. The "all" category switches off only the category test: a chosen folder still narrows
// the result. No folder means decks of every folder pass.
Json filtered(const Json &boxes, const QString &category, const std::optional<QString> &folderUgid) {
    Json out = Json::array();
    const bool all = category == QLatin1String(HomeMainState::kAll);
    for (const Json &d : boxes) {
        if (!all && deck::text(d, "box_theme") != category) continue;
        if (folderUgid && deck::text(d, "folder_ugid") != *folderUgid) continue;
        out.push_back(d);
    }
    return out;
}

// Position of the first deck with this id, or -1 when there is none. Reordering uses it to turn a
// deck seen in the filtered list into its place in the full one.
int indexById(const Json &boxes, const QString &id) {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (deck::boxUgid(boxes[i]) == id) return int(i);
    return -1;
}

}  // namespace builders

// A category without a label of its own is shown under its raw name, so a chip never has an empty
// caption because of a failed lookup.
QString UIBuilders::_getLocalizedCategoryName(const QString &category) {
    const QString label = SubjectsData::deckCategoryLabel(category);
    return label.isEmpty() ? category : label;
}

// Size of one deck card; the height follows from the width and is cut to whole pixels. Reorder
// mode takes more off the width to leave room for the drag handle: a 400 wide list gives cards of
// 364 normally and 320 when reordering. The width does not go below 120, even before the list has
// been given a real size.
QSize UIBuilders::rowSize(int listWidth, bool reorderMode) {
    const int w = std::max(120, listWidth - (reorderMode ? 80 : 36));
    return {w, int(w * kRowAspect)};
}

// Wraps the two values in a small deck-shaped object so that deck::listProgress does the
// calculation. Sections that are not an object, null included, count as an empty object.
double UIBuilders::calculateProgress(const Json &sections, double totalCards) {
    return deck::listProgress(
        Json{{"sections", sections.is_object() ? sections : Json::object()}, {"total_cards_count", totalCards}});
}

QScrollArea *UIBuilders::buildFolderList(HomeMainWidget &list, QWidget *parent) {
    const DeckLook look = DeckLook::of(list.context());
    QScrollArea *area = builders::strip(parent, 40, "folderRow");
    QWidget *content = area->widget();
    look.applyDirection(content);
    auto *row = static_cast<QHBoxLayout *>(content->layout());
    const HomeMainState &state = list.state();
    QPointer<HomeMainWidget> self = &list;

    // The add button carries its caption only while there are no folders; beside folder chips it
    // shrinks to the icon.
    auto *add = new QPushButton(state.folders.isEmpty() ? deckTexts().folderNewFolder() : QString(), content);
    add->setObjectName(QStringLiteral("addFolderChip"));
    add->setIcon(deckIcon("add", look.text, 16));
    add->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(deckChipCss(look, look.accent, false));
    // The content widget is the connection's context, so the connection ends with the row. The
    // QPointer covers the other case, a list that is destroyed first.
    QObject::connect(add, &QPushButton::clicked, content, [self] {
        if (!self) return;
        Haptics::lightImpact();
        HomeMainWidget *l = self.data();
        // A coroutine's frame copies its by-value parameters, but a lambda's captures stay in the
        // closure. The arguments are therefore taken by value, and self is read before the
        // co_await and not after it.
        FolderCreateOperation create = [self](QString name, QString colour) -> QCoro::Task<std::optional<Folder>> {
            if (!self) co_return std::nullopt;
            co_return co_await self->createFolder(name, colour);
        };
        FolderDeleteOperation remove = [self](QString id) -> QCoro::Task<bool> {
            if (!self) co_return false;
            co_return co_await self->deleteFolder(id);
        };
        // The dialog is opened here without a folder to edit, so its update operation is a stub
        // that reports failure. Existing folders are edited through the chip's edit callback
        // below.
        FolderUpdateOperation none = [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
        detach(showFolderDialog(l, DeckLook::of(l->context()), create, remove, none), l, "Decks: new folder");
    });
    row->addWidget(add);

    // Builds one chip; an empty folder stands for the chip that clears the folder filter. This
    // lambda captures by reference and may run only while the row is being built, whereas the
    // callbacks it hands on hold their own copies of the target and the folder.
    auto chip = [&](const std::optional<Folder> &folder, bool selected) {
        const std::optional<QString> target = folder ? std::optional<QString>(folder->folderUgid) : std::nullopt;
        std::function<void()> edit;
        // The chip that clears the filter has no folder to edit, so its edit callback stays an
        // empty function.
        if (folder)
            edit = [self, f = *folder] {
                if (self) detach(self->showFolderEditDialog(f), self, "Decks: folder dialog");
            };
        return buildFolderChip(
            folder, look, selected, content,
            [self, target] {
                if (self) self->selectFolder(target);
            },
            edit);
    };
    // Without folders there is nothing to filter, so the clearing chip is left out as well. When
    // shown, it comes after the folders and is selected exactly when no folder is chosen.
    if (!state.folders.isEmpty()) {
        for (const Folder &f : state.folders) row->addWidget(chip(f, state.selectedFolderUgid == f.folderUgid));
        row->addWidget(chip(std::nullopt, !state.selectedFolderUgid));
    }
    row->addStretch(1);
    DeckLook::fillScrollArea(area, builders::listFill(look));
    return area;
}

// The chip and its optional analytics button share a holder, so the row can treat them as one
// item. The click handler captures the category by value because the reference passed in may not
// outlive this call.
QWidget *UIBuilders::buildCategoryChip(HomeMainWidget &list, const QString &category, QWidget *parent) {
    const DeckLook look = DeckLook::of(list.context());
    const bool selected = category == list.state().selectedCategory;
    auto *holder = new QWidget(parent);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto *chip = new QPushButton(_getLocalizedCategoryName(category), holder);
    chip->setObjectName(QStringLiteral("categoryChip"));
    // Keeps the raw category on the button, since its text is the localized label and cannot be
    // compared with the state.
    chip->setProperty("category", category);
    chip->setProperty("selected", selected);
    chip->setFont(quillory::font(13, selected ? QFont::Bold : QFont::Normal, look.fontFamily));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(deckChipCss(look, look.paper ? look.accent : builders::kViolet, selected));
    QPointer<HomeMainWidget> self = &list;
    QObject::connect(chip, &QPushButton::clicked, holder, [self, category] {
        if (!self) return;
        Haptics::lightImpact();
        self->onCategorySelected(category);
    });
    line->addWidget(chip);
    // Archive and "all" are special selections and not the theme of a deck, so they get no
    // analytics button.
    if (category != QLatin1String(HomeMainState::kArchive) && category != QLatin1String(HomeMainState::kAll))
        line->addWidget(
            new AnalyticsIconButton(category, look.language, false, 17, builders::kAmber, look.paper, holder));
    return holder;
}

QScrollArea *UIBuilders::buildCategoryList(HomeMainWidget &list, QWidget *parent) {
    QScrollArea *area = builders::strip(parent, 50, "categoryRow");
    QWidget *content = area->widget();
    DeckLook::of(list.context()).applyDirection(content);
    auto *row = static_cast<QHBoxLayout *>(content->layout());
    for (const QString &category : list.state().categories) row->addWidget(buildCategoryChip(list, category, content));
    row->addStretch(1);
    DeckLook::fillScrollArea(area, builders::listFill(DeckLook::of(list.context())));
    return area;
}

// The decks to display for the current selection. The archive is a list of its own and ignores the
// chosen folder; every other category is filtered from the active decks.
Json UIBuilders::shownBoxes(const HomeMainState &state) {
    if (state.isArchiveSelected()) return state.archivedBoxes;
    return builders::filtered(state.boxes, state.selectedCategory, state.selectedFolderUgid);
}

// Returns the full deck list after a drag, where both indexes are positions in the visible,
// possibly filtered, list. Hidden decks keep their order among themselves. An oldIndex outside the
// visible list returns the list unchanged, while newIndex is brought into range.
Json UIBuilders::reorderedBoxes(const Json &boxes, const QString &category, const std::optional<QString> &folderUgid,
                                int oldIndex, int newIndex) {
    Json decks = boxes;
    // newIndex counts the gaps with the dragged row still in place, so a move down is one too high
    // once that row is removed. In A B C D, moving 0 to 3 becomes 2: removing A leaves B C D, and
    // inserting at 2 gives B C A D.
    if (oldIndex < newIndex) --newIndex;
    // With no filter in effect, visible positions are positions in the full list and can be used
    // directly.
    if (category == QLatin1String(HomeMainState::kAll) && !folderUgid) {
        const int n = int(decks.size());
        if (oldIndex < 0 || oldIndex >= n) return decks;
        // Copied before the erase, which would destroy the element a reference points to.
        Json moved = decks[size_t(oldIndex)];
        decks.erase(decks.begin() + oldIndex);
        newIndex = std::clamp(newIndex, 0, int(decks.size()));
        decks.insert(decks.begin() + newIndex, moved);
        return decks;
    }
    const Json shown = builders::filtered(decks, category, folderUgid);
    if (oldIndex < 0 || oldIndex >= int(shown.size())) return decks;
    const Json dragged = shown[size_t(oldIndex)];
    // Under a filter the visible position says nothing about the full list, so the deck is found
    // again by its id.
    const int at = builders::indexById(decks, deck::boxUgid(dragged));
    if (at < 0) return decks;
    decks.erase(decks.begin() + at);
    // Filtered again after the removal, so that newIndex, already adjusted, counts the visible
    // decks other than the dragged one.
    const Json rest = builders::filtered(decks, category, folderUgid);
    int insertAt = 0;
    // Places the deck directly behind its new visible predecessor. With a1 b1 a2 b2 a3 filtered to
    // the a decks, moving 0 to 2 gives newIndex 1; the predecessor is a2, at 1 in b1 a2 b2 a3, so
    // a1 goes in at 2: b1 a2 a1 b2 a3.
    if (newIndex > 0 && !rest.empty()) {
        const Json &neighbour = rest[size_t(std::clamp(newIndex - 1, 0, int(rest.size()) - 1))];
        insertAt = builders::indexById(decks, deck::boxUgid(neighbour)) + 1;
    } else if (!rest.empty()) {
        // Dropped at the top: the deck goes just before the first visible one and not to the head
        // of the full list, so hidden decks that came earlier stay ahead of it.
        insertAt = builders::indexById(decks, deck::boxUgid(rest[0]));
    }
    insertAt = std::clamp(insertAt, 0, int(decks.size()));
    decks.insert(decks.begin() + insertAt, dragged);
    return decks;
}

// Handles a drop in reorder mode. The state is updated and saved before onReorderComplete, so
// whatever the list does there already sees the new order.
void UIBuilders::onReorder(HomeMainWidget &list, int oldIndex, int newIndex) {
    HomeMainState &state = list.state();
    state.boxes = reorderedBoxes(state.boxes, state.selectedCategory, state.selectedFolderUgid, oldIndex, newIndex);
    QStringList ids;
    // Ids are taken from the whole list and not just the visible decks, so a drag under a filter
    // still saves a complete order.
    for (const Json &d : state.boxes) ids << deck::boxUgid(d);
    // The order lives on this device only.
    BoxOrderService(list.context().core().preferences()).saveOrder(ids);
    list.onReorderComplete();
}

// Builds one deck row. In reorder mode it is a card beside a drag handle, without slide actions or
// an options menu; otherwise it is a slidable card with edit, archive and delete. The callbacks
// keep their own copy of the deck, so they act on the deck as it was when the row was built.
QWidget *UIBuilders::buildBoxItem(HomeMainWidget &list, const Json &deck, int index, QWidget *parent) {
    const HomeMainState &state = list.state();
    const QSize size = rowSize(list.width(), state.isReorderMode);
    auto *card = new DeckCard(deck, list.themeName(), false);
    card->setFont(quillory::font(16, QFont::Normal, DeckLook::of(list.context()).fontFamily));
    card->setFixedSize(size);
    card->setProperty("index", index);
    QPointer<HomeMainWidget> self = &list;
    card->onTap = [self, deck] {
        if (self) detach(self->onBoxTap(deck), self, "Decks: open deck");
    };
    if (state.isReorderMode) {
        auto *row = new QWidget(parent);
        row->setObjectName(QStringLiteral("reorderRow"));
        // Lets a row be matched to its deck without relying on its position, which changes as rows
        // are dragged.
        row->setProperty("boxUgid", deck::boxUgid(deck));
        row->setAttribute(Qt::WA_TranslucentBackground);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        card->setParent(row);
        line->addWidget(card);
        auto *handle = new QLabel(row);
        handle->setObjectName(QStringLiteral("dragHandle"));
        handle->setFixedSize(44, size.height());
        handle->setAlignment(Qt::AlignCenter);
        handle->setCursor(Qt::SizeVerCursor);
        handle->setPixmap(MenuIcons::tinted(QStringLiteral(":/images/deck/drag_indicator.svg"), 28,
                                            DeckLook::of(list.context()).text, 2.0));
        line->addWidget(handle);
        line->addStretch(1);
        return row;
    }
    // One handler serves both the long press and the secondary click, so touch and mouse open the
    // same sheet.
    auto options = [self, deck] {
        if (self) detach(UIBuilders::showBoxOptions(*self, deck), self, "Decks: options");
    };
    card->onLongPress = options;
    card->onSecondaryTap = [options](QPoint) { options(); };
    auto *row = new SlidableRow(card, kSlideExtent, parent);
    row->setProperty("boxUgid", deck::boxUgid(deck));
    // dump() gives the JSON form of the id, so a number 17 becomes 17 but a text id keeps its
    // quotation marks. Decks without an id fall back to the box id.
    row->setProperty("rowId", deck.contains("id") ? QString::fromStdString(deck["id"].dump()) : deck::boxUgid(deck));
    row->setFixedSize(size);
    // Sliding is decided when the row is built, so it stays off for rows made while the category
    // menu is open.
    row->setSlideEnabled(!state.isCategoryMenuOpen);
    row->addAction(QStringLiteral("slideEdit"), deckIcon("edit", Qt::white, 22), builders::kViolet, [self, deck] {
        if (self) detach(self->onEditBox(deck), self, "Decks: edit");
    });
    row->addAction(QStringLiteral("slideArchive"), deckIcon("archive", Qt::white, 22), builders::kGreen, [self, deck] {
        if (self) detach(BoxOperations::handleArchive(self, deck), self, "Decks: archive");
    });
    row->addAction(QStringLiteral("slideDelete"), deckIcon("delete", Qt::white, 22), builders::kRed, [self, deck] {
        if (self) detach(BoxOperations::handleDelete(self, deck), self, "Decks: delete");
    });
    return row;
}

// A plain row for an archived deck, whose one action is to restore it. It has no tap, slide or
// long press handler.
QWidget *UIBuilders::buildArchivedBoxItem(HomeMainWidget &list, const Json &deck, QWidget *parent) {
    const DeckLook look = DeckLook::of(list.context());
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("archivedRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    // The size must be fixed before the title is set, because the title is shortened to fit
    // row->width().
    row->setFixedSize(std::max(120, list.width() - 32), 64);
    row->setStyleSheet(
        QStringLiteral("#archivedRow{background:%1;border:1px solid %2;border-radius:14px;}")
            .arg(Theme::css(look.paper ? look.surface : QColor(255, 255, 255, 16)), Theme::css(look.border)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 0, 8, 0);
    auto *sign = new QLabel(row);
    sign->setPixmap(MenuIcons::tinted(QStringLiteral(":/images/deck/archive.svg"), 24, look.mutedText, 2.0));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(row);
    title->setObjectName(QStringLiteral("archivedTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(15, QFont::DemiBold, look.fontFamily));
    title->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(look.text)));
    // Ignores the label's own width hint, so a long title cannot push the restore button out of
    // the fixed-width row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The 120 set aside covers the side margins (14 + 8) and the 44 wide button, and leaves 54 for
    // the icon and the layout's spacing. On a 400 wide list the row is 368 and the title gets 248.
    title->setText(
        QFontMetrics(title->font()).elidedText(deck::text(deck, "box_title"), Qt::ElideRight, row->width() - 120));
    auto *status = new QLabel(deckTexts().manageSectionArchived(), row);
    status->setFont(quillory::font(12, QFont::Normal, look.fontFamily));
    status->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(look.mutedText)));
    texts->addWidget(title);
    texts->addWidget(status);
    auto *restore = new QPushButton(row);
    restore->setObjectName(QStringLiteral("unarchiveButton"));
    restore->setFixedSize(44, 44);
    restore->setIcon(deckIcon("unarchive", Qt::white, 22));
    restore->setIconSize(QSize(22, 22));
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:12px;}").arg(builders::kGreen.name()));
    QPointer<HomeMainWidget> self = &list;
    // Restoring needs no more than the id, so the handler does not keep a copy of the whole deck.
    const QString id = deck::boxUgid(deck);
    QObject::connect(restore, &QPushButton::clicked, row, [self, id] {
        if (self) detach(BoxOperations::handleUnarchive(self, id), self, "Decks: restore");
    });
    line->addWidget(sign);
    line->addLayout(texts, 1);
    line->addWidget(restore);
    return row;
}

// Builds the scrolling deck list in one of three forms. Archive is tested first, so archived decks
// get their plain rows even if reorder mode is on.
QScrollArea *UIBuilders::buildBoxList(HomeMainWidget &list, QWidget *parent) {
    const HomeMainState &state = list.state();
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("deckScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    area->viewport()->setObjectName(QStringLiteral("deckViewport"));
    area->setStyleSheet(QStringLiteral("QScrollArea,#deckViewport{background:transparent;border:none;}"));
    // Created without a parent because setWidget below makes the scroll area its owner.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("deckListContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(kRowSpacing);
    const Json shown = shownBoxes(state);
    if (state.isArchiveSelected()) {
        for (const Json &d : shown) column->addWidget(buildArchivedBoxItem(list, d, content), 0, Qt::AlignHCenter);
        column->addSpacing(113);
    } else if (state.isReorderMode) {
        const QSize size = rowSize(list.width(), true);
        auto *rows = new ReorderableList(size.height(), kRowSpacing, list.context().core().clock(), content);
        rows->setObjectName(QStringLiteral("reorderList"));
        // The 52 is what buildBoxItem adds beside the card: 8 of spacing and the 44 wide handle.
        // Changing either there means changing it here.
        rows->setFixedWidth(size.width() + 52);
        QList<QWidget *> built;
        // Rows are built without a parent and handed over together through setRows. They are built
        // in the order of the shown decks, so the indexes reported by a drop fit what
        // reorderedBoxes expects.
        for (size_t i = 0; i < shown.size(); ++i) built << buildBoxItem(list, shown[i], int(i), nullptr);
        rows->setRows(built, true);
        // Under a filter, a drop on the same visible spot can still change the full order. With a1
        // b1 a2 filtered to the a decks, dropping a2 where it was puts it directly behind a1,
        // giving a1 a2 b1. Without a filter such a drop changes nothing.
        rows->reportsUnmovedDrops =
            state.selectedCategory != QLatin1String(HomeMainState::kAll) || state.selectedFolderUgid.has_value();
        QPointer<HomeMainWidget> self = &list;
        rows->onReorder = [self](int from, int to) {
            if (self) UIBuilders::onReorder(*self, from, to);
        };
        column->addWidget(rows, 0, Qt::AlignHCenter);
        column->addSpacing(100);
    } else {
        for (size_t i = 0; i < shown.size(); ++i)
            column->addWidget(buildBoxItem(list, shown[i], int(i), content), 0, Qt::AlignHCenter);
        column->addSpacing(100);
    }
    column->addStretch(1);
    area->setWidget(content);
    DeckLook::fillScrollArea(area, builders::listFill(DeckLook::of(list.context())));
    // Always scrollable, so an empty list can still be pulled.
    content->setMinimumHeight(1);
    return area;
}

// Builds the options for one deck, without showing them. Reorder and move close the sheet
// themselves before going on, edit passes the sheet along to the list, and archive and delete
// leave it to BoxOperations what happens next.
QWidget *UIBuilders::buildBoxOptionsSheet(HomeMainWidget &list, const Json &deck) {
    const DeckLook look = DeckLook::of(list.context());
    const DecksTexts &l = deckTexts();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("boxOptionsSheet"));
    look.applyDirection(sheet);
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(12, 0, 12, 12);
    auto *panel = new QWidget(sheet);
    panel->setObjectName(QStringLiteral("optionsPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#optionsPanel{background:%1;border:1px solid %2;border-radius:22px;}"
                                        "QLabel{color:%3;background:transparent;}")
                             .arg(Theme::css(look.background), Theme::css(look.border), Theme::css(look.text)));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 18, 18, 14);
    column->setSpacing(8);
    auto *title = new QLabel(panel);
    title->setObjectName(QStringLiteral("optionsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(18, QFont::Bold, look.fontFamily));
    title->setAlignment(Qt::AlignCenter);
    title->setText(QFontMetrics(title->font()).elidedText(deck::text(deck, "box_title"), Qt::ElideRight, 340));
    auto *subtitle = new QLabel(l.boxManageYourBox(), panel);
    subtitle->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.mutedText)));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(6);
    QPointer<HomeMainWidget> self = &list;
    // Adds one option button. It captures this function's locals by reference and so may be called
    // only during construction; the action is copied into the connection. The colours come by
    // value, so setting their alpha does not alter the caller's, such as the shared kIndigo.
    auto entry = [&](const char *name, const char *iconName, const QString &label, QColor from, QColor to,
                     std::function<void()> action) {
        auto *button = new QPushButton(panel);
        button->setObjectName(QLatin1String(name));
        // The button has no text or icon of its own to size it, as both sit in child labels. 52
        // holds the 38 high tile, the margins of 6 above and below and the border of 1 on each
        // side.
        button->setMinimumHeight(52);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:14px;}"
                                             "QPushButton:hover{background:%2;}")
                                  .arg(Theme::css(look.surface), Theme::css(look.border)));
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(12);
        auto *tile = new QLabel(button);
        tile->setFixedSize(38, 38);
        tile->setAlignment(Qt::AlignCenter);
        from.setAlphaF(0.9);
        to.setAlphaF(0.9);
        tile->setStyleSheet(
            QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);border-radius:10px;")
                .arg(Theme::css(from), Theme::css(to)));
        tile->setPixmap(deckIcon(iconName, Qt::white, 20).pixmap(20, 20));
        // The labels cover most of the button; letting mouse events through them keeps the whole
        // surface clickable and hoverable.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *text = new QLabel(label, button);
        text->setFont(quillory::font(15, QFont::Medium, look.fontFamily));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(tile);
        line->addWidget(text, 1);
        QObject::connect(button, &QPushButton::clicked, panel, [action] { action(); });
        column->addWidget(button);
    };
    entry("optionEdit", "edit", l.boxEditBox(), QColor(0x8B, 0x5C, 0xF6), QColor(0x6D, 0x28, 0xD9),
          [self, sheet, deck] {
              if (self) detach(self->onEditBoxFromModal(sheet, deck), self, "Decks: edit from sheet");
          });
    entry("optionArchive", "archive", l.boxArchiveBox(), QColor(0x22, 0xC5, 0x5E), QColor(0x15, 0x80, 0x3D),
          [self, deck] {
              if (self) detach(BoxOperations::handleArchive(self, deck), self, "Decks: archive from sheet");
          });
    entry("optionReorder", "swap_vert", l.boxReorderBoxes(), QColor(0x3B, 0x82, 0xF6), QColor(0x1D, 0x4E, 0xD8),
          [self, sheet] {
              // The sheet is closed even if the list is gone; only the mode change needs the list.
              closeModal(sheet);
              if (!self) return;
              // The flag is set before the notification because the builders choose the form of
              // the rows from it.
              self->state().isReorderMode = true;
              self->onReorderModeChanged();
          });
    entry("optionMove", "folder", l.folderMoveToFolder(), QColor(0x63, 0x66, 0xF1), builders::kIndigo,
          [self, sheet, deck] {
              closeModal(sheet);
              if (self) detach(UIBuilders::_showMoveToFolderDialog(*self, deck), self, "Decks: move sheet");
          });
    entry("optionDelete", "delete", l.boxDeleteBox(), QColor(0xEF, 0x44, 0x44), QColor(0xB9, 0x1C, 0x1C), [self, deck] {
        if (self) detach(BoxOperations::handleDelete(self, deck), self, "Decks: delete from sheet");
    });
    return sheet;
}

// The deck is taken by value so that it lives in the coroutine's frame while the sheet is open.
// The list is a plain reference and is not touched after the co_await, when it might already be
// destroyed.
QCoro::Task<void> UIBuilders::showBoxOptions(HomeMainWidget &list, Json deck) {
    co_await showModalSheet(&list, buildBoxOptionsSheet(list, deck));
}

// Shows the folder choice for one deck. The sheet is given the folders as they are when it opens,
// and its callback keeps just the deck's id and a guarded pointer, since the choice comes long
// after this code has run.
QCoro::Task<void> UIBuilders::_showMoveToFolderDialog(HomeMainWidget &list, Json deck) {
    QPointer<HomeMainWidget> self = &list;
    const QString id = deck::boxUgid(deck);
    QWidget *sheet = buildMoveToFolderSheet(
        deck, list.state().folders, DeckLook::of(list.context()), [self, id](std::optional<QString> folderUgid) {
            if (self) detach(self->moveBoxToFolder(id, folderUgid), self, "Decks: move to folder");
        });
    ModalSheetOptions options;
    options.maxHeightFactor = 0.6;
    co_await showModalSheet(&list, sheet, options);
}

}  // namespace quillory
