/*
 * Draws deck cards with theme art, status and progress, and runs the tablet side panel that lists
 * them under category and folder chips. User actions go to _data or to the callbacks in _config;
 * when _data reports a change, or the theme, language or config changes, rebuild discards the
 * chips and cards and makes new ones from the current state. The constructor has to create the
 * widgets before the first rebuild, which uses them unchecked, and the fetches start after that.
 * Dialogs and storage calls are coroutines started with detach, so code that uses the panel after
 * a wait checks a QPointer to it first.
 */
#include "features/decks/ui/tablet_box_list_panel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/common/subjects.data.h"
#include "features/decks/folder.service.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/add_options_sheet.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/analytics_icon_button.h"
#include "features/decks/ui/archive_box_modal.h"
#include "features/decks/ui/deck_chips.h"
#include "features/decks/ui/folder_dialog.h"
#include "features/decks/ui/move_folder_sheet.h"
#include "features/decks/ui/theme_asset_image.h"
#include "features/decks/ui/theme_video_player.h"
#include "features/decks/ui/time_till_test.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "ui/button_keys.h"
#include "ui/cross_fade.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/idle_gate.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/delete_confirm_dialog.h"
#include "widgets/common/loading_ring.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/pill_button.h"
#include "widgets/common/reorderable_list.h"

namespace quillory {

namespace box_panel {

const QColor kViolet(0x7C, 0x4D, 0xFF);
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBrown(0x6D, 0x4C, 0x41);

// A sideways strip of chips that scrolls.
QScrollArea *chipStrip(QWidget *parent, int height, QWidget *&content) {
    auto *area = new QScrollArea(parent);
    area->setFixedHeight(height);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content fills the strip's height and at least its width, so the stretch at the end of a
    // row has room to push the chips to the leading side.
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Handed back through the reference parameter, because the chips go into this inner widget's
    // layout and not into the scroll area. setWidget below makes the area its owner.
    content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(8);
    area->setWidget(content);
    // The name is what the #panelViewport rule in the panel's style sheet matches; the deck list's
    // viewport carries it too.
    area->viewport()->setObjectName(QStringLiteral("panelViewport"));
    return area;
}

// Empties a layout so that it can be filled again. takeAt hands over ownership of the item, so the
// item is deleted here, and it returns null once the layout is empty, which ends the loop.
// Stretches have no widget and lose just their item.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once, but destroyed only when control is back in the event loop: a click
            // or tap on one of these widgets may have led to this call, and its handler is still
            // running.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace box_panel

// The header's square button whose arrow turns up while the menu rows show.
class ArrowButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(double turn READ turn WRITE setTurn)
public:
    explicit ArrowButton(QWidget *parent) : QPushButton(parent) { setFixedSize(48, 48); }
    double turn() const { return _turn; }
    // Written by the animation in toggleCategoryMenu, which finds the property by its name "turn".
    // Without the update the new angle would not be painted.
    void setTurn(double t) {
        _turn = t;
        update();
    }
    // Both colours are plain fields: rebuild sets them for the current look and then calls update
    // itself.
    QColor ink = Qt::white;
    QColor fill;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 12, 12);
        // The origin moves to the button's centre first, so that the rotation pivots there and not
        // around the top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        // One unit is a full circle: the open menu's value of 0.5 gives 180 degrees, which turns
        // the down arrow up.
        p.rotate(360.0 * _turn);
        MenuIcons::draw(p, deckIconPath("arrow_down"), QPointF(0, 0), 24, ink);
    }

private:
    double _turn = 0;
};

// ---- DeckCard ----

DeckCard::DeckCard(Json deck, QString themeName, bool selected, QWidget *parent)
    : QWidget(parent),
      _deck(std::move(deck)),
      _theme(std::move(themeName)),
      _selected(selected),
      _holdTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("deckCard"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(deck::text(_deck, "box_title"));
    _holdTimer->setSingleShot(true);
    _holdTimer->setInterval(kLongPressMs);
    connect(_holdTimer, &QTimer::timeout, this, [this] {
        // A press that has ended or become a drag no longer counts as a hold, even if the timeout
        // still arrives.
        if (!_pressed || _moved) return;
        // Remembered so that letting go after a long press does not also count as a tap in
        // mouseReleaseEvent.
        _longPressed = true;
        Haptics::mediumImpact();
        if (onLongPress) onLongPress();
    });
    // Only the selected card in these two themes gets a player. In the other cases _video is left
    // unset here and paintEvent falls back to the still picture.
    if (_selected && (_theme == QLatin1String("fantasy") || _theme == QLatin1String("anime"))) {
        QString image = deck::text(_deck, "box_image");
        if (image.isEmpty()) image = QStringLiteral("default");
        _video = new ThemeVideoPlayer(this, IdleGate::instance());
        // update has several overloads in QWidget; qOverload<>() picks the one without arguments
        // so that it can serve as a slot.
        connect(_video, &ThemeVideoPlayer::stateChanged, this, qOverload<>(&QWidget::update));
        _video->setSource(_theme, image + QStringLiteral(".mp4"));
    }
}

// Feeds paintEvent: at a lift of 1 the card is drawn 2 % larger, its shadow drops 4 px further
// and, outside the paper theme, gains 60 in alpha.
void DeckCard::setLift(double lift) {
    _lift = lift;
    update();
}

// Gives an invalid colour for a level not listed here. paintEvent tests this with isValid and then
// leaves out both the dot and the space kept for it.
QColor DeckCard::statusColor(const QString &level) {
    if (level == QLatin1String("Continue")) return QColor(0xCC, 0x26, 0x44);
    if (level == QLatin1String("Study")) return QColor(0x38, 0x9E, 0x7A);
    if (level == QLatin1String("Start")) return QColor(0xFF, 0xD7, 0x00);
    if (level == QLatin1String("Update")) return QColor(0x42, 0x85, 0xF4);
    return {};
}

void DeckCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool paper = _theme == AppThemes::kPapercraft;
    // A theme name that AppThemes does not know is painted like the default theme.
    const bool plain = _theme == AppThemes::kDefault || !AppThemes::isKnown(_theme);
    const qreal radius = paper ? 8 : 12;
    // The margins inside the widget leave room for the shadow, which falls downwards, and for the
    // growth of a lifted card; painting beyond the widget would be cut off.
    QRectF card = QRectF(rect()).adjusted(4, 2, -4, -6);
    if (_lift > 0) {
        // Scaled around its centre, so the card grows evenly on all sides: a 300 px wide card at
        // full lift becomes 306 px, 3 px more on each side.
        const qreal s = 1.0 + 0.02 * _lift;
        const QPointF c = card.center();
        card = QRectF(c.x() - card.width() * s / 2, c.y() - card.height() * s / 2, card.width() * s, card.height() * s);
    }
    // Shadow: stronger on the selected card and while lifted.
    const int shadowAlpha = paper ? 40 : (_selected ? 120 : 60) + int(60 * _lift);
    QColor shadow = paper ? QColor(0x6D, 0x4C, 0x41, shadowAlpha) : QColor(0x4C, 0x1D, 0x95, shadowAlpha);
    p.setPen(Qt::NoPen);
    // Three rounded rectangles from the widest to the narrowest stand in for a blur. With an alpha
    // of 60 they get 15, 20 and 30, and where they overlap the shadow darkens towards the card.
    for (int i = 3; i >= 1; --i) {
        shadow.setAlpha(shadowAlpha / (i + 1));
        p.setBrush(shadow);
        p.drawRoundedRect(card.translated(0, 2 + i + 4 * _lift).adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    // Art, bands and bar are painted under this clip, so that their square corners do not stick
    // out of the rounded card. It lasts until the matching restore.
    QPainterPath clip;
    clip.addRoundedRect(card, radius, radius);
    p.save();
    p.setClipPath(clip);
    QString image = deck::text(_deck, "box_image");
    // The same fallback as for the video in the constructor, so a deck without a picture shows the
    // default one in either form.
    if (image.isEmpty()) image = QStringLiteral("default");
    const QPixmap art = ThemeAssetImage::load(_theme, image + QStringLiteral(".box.png"));
    if (plain) {
        p.fillRect(card, QColor(0x0B, 0x10, 0x26));
        ThemeAssetImage::paint(p, card, art, false, 0.75);
    } else if (paper) {
        p.fillRect(card, QColor(0xF5, 0xE6, 0xC8));
        ThemeAssetImage::paint(p, card, art, false);
    } else {
        if (_video)
            _video->paint(p, card);
        else
            ThemeAssetImage::paint(p, card, art, true);
    }
    // Title band.
    const QRectF top(card.left(), card.top(), card.width(), 40);
    if (!paper) {
        // The dark fade lies behind the white title so that it stays readable on bright art, and
        // runs out at the band's lower edge.
        QLinearGradient band(top.topLeft(), top.bottomLeft());
        band.setColorAt(0, QColor(0, 0, 0, 170));
        band.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(top, band);
    } else {
        p.fillRect(top, QColor(0xFD, 0xF6, 0xE3, 220));
    }
    // A deck without boxStatus is read as an empty object instead of failing.
    const QColor level = statusColor(deck::text(_deck.value("boxStatus", Json::object()), "mainButtonLevel"));
    QFont titleFont = quillory::font(16, QFont::DemiBold, paper ? QStringLiteral("LucidaGrande") : font().family());
    p.setFont(titleFont);
    // Holds the 8 px gap and the 10 px dot that follow the title, with 2 px to spare. It is taken
    // off the title's width before eliding, so a long title cannot push the dot off the card.
    const qreal dotRoom = level.isValid() ? 20 : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The painter follows the card's direction: AlignLeft is the leading side.
    const QRectF titleRect = top.adjusted(12 + (rtl ? dotRoom : 0), 0, -12 - (rtl ? 0 : dotRoom), 0);
    const QString title =
        QFontMetricsF(titleFont).elidedText(deck::text(_deck, "box_title"), Qt::ElideRight, titleRect.width());
    const int align = Qt::AlignVCenter | Qt::AlignLeft;
    // A dark copy shifted by one pixel goes underneath first, as a drop shadow; the real title is
    // drawn over it.
    if (!paper) {
        p.setPen(QColor(0, 0, 0, 160));
        p.drawText(titleRect.translated(1, 1), align, title);
    }
    p.setPen(paper ? box_panel::kBrown : QColor(Qt::white));
    p.drawText(titleRect, align, title);
    if (level.isValid()) {
        const qreal textWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
        // The dot follows the end of the text, not the edge of the card. With the title starting
        // at 16 and 100 px wide, x is 124. From right to left, with the title's right edge at 296,
        // x is 296 - 100 - 8 - 10 = 178: the extra 10 is the dot's own width, as x is its left
        // edge.
        const qreal x = rtl ? titleRect.right() - textWidth - 8 - 10 : titleRect.left() + textWidth + 8;
        p.setPen(Qt::NoPen);
        p.setBrush(level);
        p.drawEllipse(QRectF(x, top.center().y() - 5, 10, 10));
    }
    // Progress band.
    const double progress = TabletBoxListData::progressOf(_deck);
    const QRectF bottom(card.left(), card.bottom() - 28, card.width(), 28);
    p.fillRect(bottom, paper ? QColor(0xFD, 0xF6, 0xE3, 220) : QColor(0, 0, 0, 120));
    // Besides 12 px on each side, 44 px stay free on the trailing side for the percentage. On a
    // 300 px card the bar is 232 px long; from right to left it starts 56 px in, so that the
    // number fits on its left.
    const QRectF bar(bottom.left() + 12 + (rtl ? 44 : 0), bottom.center().y() - 2, bottom.width() - 24 - 44, 4);
    p.setBrush(paper ? QColor(0xD7, 0xCC, 0xC8) : QColor(255, 255, 255, 60));
    p.drawRoundedRect(bar, 2, 2);
    p.setBrush(paper ? QColor(0x8D, 0x5B, 0x3A) : QColor(0x8B, 0x5C, 0xF6));
    QRectF filled = bar;
    // Progress counts from 0 to 100, and the clamp keeps values outside that range from drawing
    // past the bar. At 25 a 232 px bar is filled for 58 px.
    filled.setWidth(bar.width() * std::clamp(progress / 100.0, 0.0, 1.0));
    // Setting the width kept the left edge in place, so for right-to-left the filled part is moved
    // to grow from the right end.
    if (rtl) filled.moveRight(bar.right());
    if (filled.width() > 0) p.drawRoundedRect(filled, 2, 2);
    // Copied from the title's font to keep its family, which the paper theme replaces.
    QFont small = titleFont;
    small.setPixelSize(12);
    small.setWeight(QFont::Medium);
    p.setFont(small);
    p.setPen(paper ? box_panel::kBrown : QColor(Qt::white));
    p.drawText(QRectF(rtl ? bottom.left() + 8 : bar.right() + 6, bottom.top(), 40, bottom.height()), Qt::AlignCenter,
               deckPercentText(progress, rtl));
    // Drops the clip and the pen, brush and font set since the save, before the selection ring is
    // drawn.
    p.restore();
    // Just the plain look gets this ring. In the paper theme nothing painted here depends on the
    // selection; in the others the stronger shadow and, where there is one, the video mark it.
    if (_selected && plain) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(box_panel::kViolet, 3));
        p.drawRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.drawRoundedRect(card.adjusted(4, 4, -4, -4), radius - 3, radius - 3);
    }
}

void DeckCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        // Fires on the press, with a screen position, since the menu is a window of its own. The
        // return keeps a right click out of the tap and long press state.
        if (onSecondaryTap) onSecondaryTap(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Each left press starts from a clean state; _moved and _longPressed keep their values after a
    // release and are reset here.
    _pressed = true;
    _moved = false;
    _longPressed = false;
    _down = event->position().toPoint();
    _holdTimer->start();
}

void DeckCard::mouseMoveEvent(QMouseEvent *event) {
    // Small jitter still counts as a tap: a shift of 3 and 1 px sums to 4 and passes, 3 and 2 px
    // make a drag. Once set, _moved stays set for this press, even if the pointer returns to its
    // start.
    if (_pressed && (event->position().toPoint() - _down).manhattanLength() > 4) {
        _moved = true;
        _holdTimer->stop();
    }
}

void DeckCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !_pressed) return;
    _pressed = false;
    _holdTimer->stop();
    // The pointer must still be over the card, so sliding off it cancels the tap. The callback
    // comes last, with no member used after it, because it may lead to a rebuild that discards
    // this card.
    if (!_moved && !_longPressed && rect().contains(event->position().toPoint()) && onTap) onTap();
}

void DeckCard::keyPressEvent(QKeyEvent *event) {
    // Unused keys go on to QWidget, which ignores them, so that they climb to the parents; this is
    // how F5 can reach the panel while a card has the focus.
    if (!isActivationKey(event) || !onTap) return QWidget::keyPressEvent(event);
    onTap();
}

// ---- TabletBoxListPanel ----

TabletBoxListPanel::TabletBoxListPanel(Core &context, Config config, QWidget *parent)
    : QWidget(parent), _context(context), _config(std::move(config)) {
    setObjectName(QStringLiteral("tabletBoxListPanel"));
    setFixedWidth(kWidth);
    // The panel has to be able to take the focus, or F5 would not arrive in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget subclass does not paint the background and border of its style sheet without
    // this.
    setAttribute(Qt::WA_StyledBackground);
    _data = new TabletBoxListData(
        {DeckStore(context.database()), BoxOrderService(_context.preferences()), context.api(),
         context.connectionProvider(), std::make_shared<FolderService>(context.database(), context.clock()),
         context.sharedDatabase()},
        this);
    // Connected before the first fetch below, so that no change it reports is missed.
    connect(_data, &TabletBoxListData::changed, this, &TabletBoxListPanel::rebuild);
    // A new theme or language redraws the panel in its palette and direction.
    connect(&context.themeProvider(), &ThemeProvider::changed, this, &TabletBoxListPanel::rebuild);
    connect(&context.localeProvider(), &LocaleProvider::changed, this, &TabletBoxListPanel::rebuild);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 1, 0);  // the divider line on the right edge
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 4, 12, 0);
    header->setSpacing(8);
    // Created without text, icon or colours; rebuild sets these, so that they follow the language
    // and theme.
    _newDeck = new PillButton(this);
    _newDeck->setObjectName(QStringLiteral("newDeckButton"));
    _newDeck->setFixedHeight(48);
    _newDeck->setCursor(Qt::PointingHandCursor);
    _arrow = new ArrowButton(this);
    _arrow->setObjectName(QStringLiteral("categoryMenuButton"));
    _arrow->setCursor(Qt::PointingHandCursor);
    header->addWidget(_newDeck, 1);
    header->addWidget(_arrow);
    column->addLayout(header);
    connect(_newDeck, &QPushButton::clicked, this, [this] {
        Haptics::lightImpact();
        // Without a library callback there is nothing to choose between, so the click goes
        // straight to the new deck dialog; otherwise a sheet offers both ways.
        if (!_config.onOpenLibrary) {
            detach(addBox(), this, "Decks panel: new deck");
            return;
        }
        // The sheet's callbacks can run long after this click, so they hold a guarded pointer that
        // turns null if the panel is destroyed.
        QPointer<TabletBoxListPanel> self = this;
        detach(showAddOptionsSheet(
                   this, _context,
                   [self] {
                       if (self) detach(self->addBox(), self, "Decks panel: new deck");
                   },
                   [self] {
                       if (self && self->_config.onOpenLibrary) self->_config.onOpenLibrary();
                   }),
               this, "Decks panel: add sheet");
    });
    connect(_arrow, &QPushButton::clicked, this, &TabletBoxListPanel::toggleCategoryMenu);

    _menuRows = new QWidget(this);
    _menuRows->setObjectName(QStringLiteral("menuRows"));
    auto *rows = new QVBoxLayout(_menuRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    QScrollArea *categories = box_panel::chipStrip(_menuRows, 44, _categoryStrip);
    categories->setObjectName(QStringLiteral("categoryRow"));
    QScrollArea *folders = box_panel::chipStrip(_menuRows, 40, _folderStrip);
    folders->setObjectName(QStringLiteral("folderRow"));
    rows->addWidget(categories);
    rows->addWidget(folders);
    // The rows start closed. toggleCategoryMenu animates this maximum height, so it has to begin
    // at 0 for the first opening to grow from nothing.
    _menuRows->setMaximumHeight(0);
    _menuRows->hide();
    column->addWidget(_menuRows);

    _refreshIndicator = ListPull::indicator(28, this);
    column->addWidget(_refreshIndicator);

    _listStack = new QStackedWidget(this);
    _spinnerPage = new QWidget(_listStack);
    _spinnerPage->setObjectName(QStringLiteral("panelSpinner"));
    new LoadingRing(_spinnerPage, _spinnerPage);
    _scroll = new QScrollArea(_listStack);
    _scroll->setObjectName(QStringLiteral("deckScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse, wheel and touch events reach a scroll area through its viewport, so the filter sits
    // there and not on _scroll itself.
    _scroll->viewport()->installEventFilter(this);
    // Touch drags scroll the list, and pulled down past its top they refresh it.
    QScroller::grabGesture(_scroll->viewport(), QScroller::TouchGesture);
    QScrollerProperties touch = QScroller::scroller(_scroll->viewport())->scrollerProperties();
    touch.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    touch.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    // scrollerProperties returned a copy, so the changed values have no effect until they are set
    // back.
    QScroller::scroller(_scroll->viewport())->setScrollerProperties(touch);
    _listContent = new QWidget;
    _listContent->setAttribute(Qt::WA_TranslucentBackground);
    _listColumn = new QVBoxLayout(_listContent);
    _listColumn->setContentsMargins(12, 8, 12, 8);
    _listColumn->setSpacing(8);
    _scroll->setWidget(_listContent);
    _scroll->viewport()->setObjectName(QStringLiteral("panelViewport"));
    // The order fixes the page numbers that rebuild relies on: 0 is the spinner, 1 the list.
    _listStack->addWidget(_spinnerPage);
    _listStack->addWidget(_scroll);
    column->addWidget(_listStack, 1);

    // Comes after all widgets exist and before the fetches, so the panel has its texts and colours
    // while the first data is still on its way.
    rebuild();
    detach(_data->fetchBoxes(), this, "Decks panel: first fetch");
    detach(_data->loadFolders(), this, "Decks panel: folders");
}

TabletBoxListPanel::~TabletBoxListPanel() = default;

// The whole panel is rebuilt because the selected card differs in shadow, ring and video.
// Callbacks read _config when they fire, so the new ones take effect at once.
void TabletBoxListPanel::setConfig(Config config) {
    _config = std::move(config);
    rebuild();
}

void TabletBoxListPanel::refresh() {
    detach(_data->fetchBoxes(), this, "Decks panel: refresh");
    // Archived decks are a separate list and are fetched again just while they are on show. The
    // two fetches run side by side, with no order between them.
    if (_data->isArchiveShown()) detach(_data->fetchArchivedBoxes(), this, "Decks panel: archive refresh");
}

QString TabletBoxListPanel::themeName() const {
    return _context.themeProvider().themeName();
}

// Compares ids, not contents, so a deck still counts as selected after its title or progress has
// changed. With nothing selected the answer is false.
bool TabletBoxListPanel::isSelected(const Json &deck) const {
    return _config.selectedBox && deck::boxUgid(*_config.selectedBox) == deck::boxUgid(deck);
}

void TabletBoxListPanel::toggleCategoryMenu() {
    _menuOpen = !_menuOpen;
    // No start value is set, so the turn begins at the arrow's present angle and a click in
    // mid-turn reverses it without a jump.
    auto *turn = new QPropertyAnimation(_arrow, "turn", _arrow);
    turn->setDuration(300);
    turn->setEndValue(_menuOpen ? 0.5 : 0.0);
    turn->start(QAbstractAnimation::DeleteWhenStopped);
    // The heights of the category and folder strips plus the spacing between them, 88 in all. It
    // must follow if the sizes in the constructor change, or the open rows are cut off or
    // squeezed.
    const int full = 44 + 40 + 4;
    // Shown before growing, also when closing, since a hidden widget takes no space in the layout
    // whatever its maximum height.
    _menuRows->show();
    auto *grow = new QPropertyAnimation(_menuRows, "maximumHeight", _menuRows);
    grow->setDuration(300);
    grow->setEasingCurve(QEasingCurve::InOutCubic);
    grow->setStartValue(_menuRows->maximumHeight());
    grow->setEndValue(_menuOpen ? full : 0);
    QPointer<QWidget> rows = _menuRows;
    const bool open = _menuOpen;
    connect(grow, &QPropertyAnimation::finished, this, [rows, open] {
        // Hidden only once a closing run has finished. A height of 0 alone would still cost the
        // column's 8 px spacing and leave the chips reachable with the Tab key.
        if (rows && !open) rows->hide();
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// Brings the whole panel in line with the current theme, language, data and config. It can run at
// any time after construction and keeps no chips or cards, so pointers to them must not be held
// across it.
void TabletBoxListPanel::rebuild() {
    const DeckLook look = DeckLook::of(_context.core());
    // Has to come first: the side of the divider below is read from layoutDirection, which this
    // sets.
    look.applyDirection(this);
    // Opaque behind the scrolling parts, which move their content.
    const QString fill = Theme::css(look.paper ? look.background : QColor(0x0E, 0x14, 0x2E));
    // The divider faces the content, on the end side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The free pixel moves with the border: on the right for left-to-right, on the left for
    // right-to-left. Otherwise the children would cover the divider line.
    if (QLayout *column = layout()) column->setContentsMargins(rtl ? 1 : 0, 8, rtl ? 0 : 1, 0);
    // Selecting by object name keeps the border off the child widgets. The side in %4 must agree
    // with the margin set just above.
    setStyleSheet(QStringLiteral("#tabletBoxListPanel{background:%1;border-%4:1px solid %2;}"
                                 "#refreshIndicator{color:%3;}#panelViewport,#deckScroll,QStackedWidget{background:%1;"
                                 "border:none;}")
                      .arg(fill, Theme::css(look.border), Theme::css(look.mutedText),
                           rtl ? QStringLiteral("left") : QStringLiteral("right")));
    _newDeck->setText(deckTexts().homeAddYourBox());
    _newDeck->setIcon(deckIcon("add", look.paper ? QColor(Qt::white) : QColor(Qt::white)));
    _newDeck->setFont(quillory::font(15, QFont::DemiBold, look.fontFamily));
    if (look.paper) {
        _newDeck->setFill(QColor(0x8D, 0x5B, 0x3A));
    } else {
        QLinearGradient fill(0, 0, 1, 0);
        fill.setColorAt(0, QColor(0x7C, 0x4D, 0xFF));
        fill.setColorAt(1, QColor(0x5B, 0x3C, 0xC4));
        _newDeck->setFill(fill);
    }
    // The same choice as the sheet's fill above; the two have to stay alike, or the scroll areas
    // would stand out from the panel.
    const QColor panelFill = look.paper ? look.background : QColor(0x0E, 0x14, 0x2E);
    for (QScrollArea *area : findChildren<QScrollArea *>()) DeckLook::fillScrollArea(area, panelFill);
    _arrow->fill = look.paper ? look.surface : QColor(255, 255, 255, 25);
    _arrow->ink = look.text;
    _arrow->update();
    // Picked chips and restyled cards change their look over 200 ms.
    crossFade(_categoryStrip);
    // These fades are requested before the three rebuilds below, while the strips and the list
    // still hold their old contents.
    crossFade(_folderStrip);
    crossFade(_listContent);
    rebuildCategories(look);
    rebuildFolders(look);
    rebuildList(look);
    // While loading, the spinner page replaces the list, which has nevertheless been rebuilt
    // behind it.
    _listStack->setCurrentIndex(_data->isLoading() ? 0 : 1);
}

void TabletBoxListPanel::rebuildCategories(const DeckLook &look) {
    // The cast relies on chipStrip, which gives its content a QHBoxLayout; the folder row does the
    // same.
    auto *row = static_cast<QHBoxLayout *>(_categoryStrip->layout());
    box_panel::clearLayout(row);
    for (const QString &category : _data->categories()) {
        const bool selected = category == _data->selectedCategory();
        auto *chip = new QPushButton(SubjectsData::deckCategoryLabel(category), _categoryStrip);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("category", category);
        chip->setProperty("selected", selected);
        chip->setFont(quillory::font(13, selected ? QFont::Medium : QFont::Normal, look.fontFamily));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(deckChipCss(look, look.paper ? look.accent : box_panel::kViolet, selected));
        // The category is captured by value, because the loop's reference is gone by the time of
        // the click.
        connect(chip, &QPushButton::clicked, this, [this, category] {
            Haptics::lightImpact();
            _data->pickCategory(category);
        });
        row->addWidget(chip);
        // The archive and "all" chips stand for no single subject, so they get no analytics
        // button.
        if (category != QLatin1String(TabletBoxListData::kArchive) &&
            category != QLatin1String(TabletBoxListData::kAll))
            row->addWidget(
                new AnalyticsIconButton(category, look.language, true, 14, std::nullopt, look.paper, _categoryStrip));
    }
    // Keeps the chips together at the leading side. clearLayout removes the stretch as well, so it
    // is added anew on each pass.
    row->addStretch(1);
}

// Makes both kinds of chip. With isAllButton the folder is ignored: shown and pick are both empty,
// so a tap calls pickFolder with no id and there is no edit action. Otherwise a tap picks the
// folder's id.
QWidget *TabletBoxListPanel::buildFolderChip(const std::optional<Folder> &folder, const DeckLook &look, bool selected,
                                             bool isAllButton, QWidget *parent) {
    const std::optional<Folder> shown = isAllButton ? std::nullopt : folder;
    const std::optional<QString> pick = shown ? std::optional<QString>(shown->folderUgid) : std::nullopt;
    std::function<void()> edit;
    // The folder is copied into the callback, so the dialog does not depend on a list that may
    // have been reloaded since.
    if (shown) edit = [this, f = *shown] { detach(openFolderDialog(f), this, "Decks panel: folder dialog"); };
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return quillory::buildFolderChip(
        shown, look, selected, parent, [this, pick] { _data->pickFolder(pick); }, edit);
}

void TabletBoxListPanel::rebuildFolders(const DeckLook &look) {
    auto *row = static_cast<QHBoxLayout *>(_folderStrip->layout());
    box_panel::clearLayout(row);
    look.applyDirection(_folderStrip);
    const QList<Folder> &folders = _data->folders();
    // With no folders yet the chip spells out what it does; once there are some, the icon alone
    // saves room.
    auto *add = new QPushButton(folders.isEmpty() ? deckTexts().folderNewFolder() : QString(), _folderStrip);
    add->setObjectName(QStringLiteral("addFolderChip"));
    add->setIcon(deckIcon("add", look.text, 16));
    add->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(deckChipCss(look, look.accent, false));
    connect(add, &QPushButton::clicked, this, [this] {
        Haptics::lightImpact();
        detach(openFolderDialog(std::nullopt), this, "Decks panel: new folder");
    });
    row->addWidget(add);
    if (!folders.isEmpty()) {
        for (const Folder &f : folders)
            row->addWidget(buildFolderChip(f, look, _data->selectedFolderUgid() == f.folderUgid, false, _folderStrip));
        // The chip for all decks appears just when there are folders to leave, and is marked while
        // no folder is picked.
        row->addWidget(buildFolderChip(std::nullopt, look, !_data->selectedFolderUgid(), true, _folderStrip));
    }
    row->addStretch(1);
}

QWidget *TabletBoxListPanel::buildArchivedRow(const Json &deck, const DeckLook &look, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("archivedRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setFixedHeight(56);
    row->setStyleSheet(
        QStringLiteral("#archivedRow{background:%1;border:1px solid %2;border-radius:12px;}")
            .arg(Theme::css(look.paper ? look.surface : QColor(255, 255, 255, 14)), Theme::css(look.border)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 6, 0);
    auto *sign = new QLabel(row);
    // Rendered for the screen's pixel ratio, so the icon stays sharp on dense displays.
    sign->setPixmap(MenuIcons::tinted(deckIconPath("archive"), 22, look.mutedText, devicePixelRatioF()));
    auto *title = new QLabel(row);
    title->setObjectName(QStringLiteral("archivedTitle"));
    // Titles are typed by users; as plain text, characters such as < and & show as they are
    // instead of being read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(14, QFont::Medium, look.fontFamily));
    title->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(look.text)));
    title->setMinimumWidth(10);
    // With the width hint ignored, a long title cannot widen the row; the label takes what the
    // icon and button leave.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString text = deck::text(deck, "box_title");
    // Shortened once for a fixed 230 px and not again on resizing, which suits a panel of fixed
    // width.
    title->setText(QFontMetrics(title->font()).elidedText(text, Qt::ElideRight, 230));
    auto *restore = new QPushButton(row);
    restore->setObjectName(QStringLiteral("unarchiveButton"));
    restore->setFixedSize(40, 40);
    restore->setIcon(deckIcon("unarchive", box_panel::kGreen, 22));
    restore->setIconSize(QSize(22, 22));
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    // The id is all the handler needs, so the callback does not carry a copy of the deck.
    const QString id = deck::boxUgid(deck);
    connect(restore, &QPushButton::clicked, this,
            [this, id] { detach(handleUnarchive(id), this, "Decks panel: unarchive"); });
    line->addWidget(sign);
    line->addWidget(title, 1);
    line->addWidget(restore);
    return row;
}

void TabletBoxListPanel::rebuildList(const DeckLook &look) {
    box_panel::clearLayout(_listColumn);
    // The old list has just been handed over for deletion. The archive view makes no new one, so
    // _cards stays null there and has to be checked before use.
    _cards = nullptr;
    const Json shown = _data->visibleBoxes();
    if (_data->isArchiveShown()) {
        for (const Json &d : shown) _listColumn->addWidget(buildArchivedRow(d, look, _listContent));
        _listColumn->addStretch(1);
        return;
    }
    _cards = new ReorderableList(DeckCard::kHeight, 12, _context.clock(), _listContent);
    _cards->setObjectName(QStringLiteral("deckCards"));
    QList<QWidget *> cards;
    const QString theme = themeName();
    for (const Json &d : shown) {
        auto *card = new DeckCard(d, theme, isSelected(d));
        card->setFont(quillory::font(16, QFont::Normal, look.fontFamily));
        // Each callback holds its own copy of the deck as it was at this rebuild; after a change
        // in the data the next rebuild supplies new cards with new copies.
        card->onTap = [this, d] {
            if (_config.onBoxSelected) _config.onBoxSelected(d);
        };
        card->onLongPress = [this, d] { detach(showMoveToFolderDialog(d), this, "Decks panel: move sheet"); };
        card->onSecondaryTap = [this, d](QPoint global) { showBoxMenu(d, global); };
        cards << card;
    }
    // Whether dragging is allowed is settled here for the life of this list, so a change in
    // canReorder takes effect with the next rebuild.
    _cards->setRows(cards, _data->canReorder());
    _cards->onReorder = [this](int from, int to) { _data->reorder(from, to); };
    _listColumn->addWidget(_cards);
    _listColumn->addStretch(1);
}

QMenu *TabletBoxListPanel::showBoxMenu(Json deck, QPoint global) {
    Haptics::selectionClick();
    const DeckLook look = DeckLook::of(_context.core());
    const DecksTexts &l = deckTexts();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("deckMenu"));
    // The menu deletes itself on closing, so right clicks do not pile up menus under the panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
    look.applyDirection(menu);
    menu->setStyleSheet(
        QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %3;border-radius:12px;"
                       "padding:6px;}QMenu::item{min-height:40px;padding:0 18px 0 10px;"
                       "border-radius:8px;}QMenu::item:selected{background:%4;}")
            .arg(Theme::css(look.background), Theme::css(look.text), Theme::css(look.border), Theme::css(look.border)));
    QPointer<TabletBoxListPanel> self = this;
    // Each entry carries a fixed word as its data, since the labels are translated and cannot tell
    // the actions apart. The words must match those compared in the handler below.
    auto entry = [&](const char *value, const char *iconName, const QString &label, const QColor &colour) {
        QAction *a = menu->addAction(deckIcon(iconName, colour), label);
        a->setData(QString::fromLatin1(value));
    };
    entry("edit", "edit", l.boxEditBox(), look.text);
    entry("move", "folder", l.folderMoveToFolder(), look.text);
    entry("archive", "archive", l.boxArchiveBox(), look.text);
    entry("delete", "delete", l.boxDeleteBox(), box_panel::kRed);
    connect(menu, &QMenu::triggered, this, [self, deck](QAction *action) {
        if (!self) return;
        const QString value = action->data().toString();
        // Runs after the menu has gone.
        QTimer::singleShot(0, self, [self, deck, value] {
            if (!self) return;
            if (value == QLatin1String("edit"))
                detach(self->editBox(deck), self, "Decks panel: edit");
            else if (value == QLatin1String("move"))
                detach(self->showMoveToFolderDialog(deck), self, "Decks panel: move");
            else if (value == QLatin1String("archive"))
                detach(self->archiveBox(deck), self, "Decks panel: archive");
            else if (value == QLatin1String("delete"))
                detach(self->deleteBox(deck), self, "Decks panel: delete");
        });
    });
    // Returns at once, unlike exec, so the choice arrives later through the triggered signal. The
    // returned pointer is good only until the menu closes.
    menu->popup(global);
    return menu;
}

void TabletBoxListPanel::onBoxGone(const Json &deck) {
    // The owner is told to drop the selection before the fetch starts, so that the rebuilds it
    // brings do not depend on a deck that is gone.
    if (isSelected(deck) && _config.onBoxSelected) _config.onBoxSelected(std::nullopt);
    detach(_data->fetchBoxes(), this, "Decks panel: after removal");
}

QCoro::Task<void> TabletBoxListPanel::addBox() {
    QPointer<TabletBoxListPanel> self = this;
    const std::optional<QVariantMap> result = co_await AddEditBox::open(this, _context);
    // No result means the dialog ended without a deck being saved. The panel can also have been
    // destroyed while it was open, so self is checked before any member is used.
    if (!result || !self) co_return;
    detach(_data->fetchBoxes(), this, "Decks panel: after create");
    if (_config.onBoxesChanged) _config.onBoxesChanged();
}

QCoro::Task<void> TabletBoxListPanel::editBox(Json deck) {
    QPointer<TabletBoxListPanel> self = this;
    const std::optional<QVariantMap> result = co_await AddEditBox::open(this, _context, deck);
    if (!result || !self) co_return;
    // Waits for the fetch, where addBox lets it run on its own, because the edited deck is then
    // read from boxes().
    co_await _data->fetchBoxes();
    // Checked after the wait, since the user can pick another deck meanwhile; an edit must not
    // pull the selection back.
    if (!self || !isSelected(deck)) co_return;
    // If the fetched list does not contain the id, the copy from before the edit is passed on.
    Json fresh = deck;
    for (const Json &d : _data->boxes())
        if (deck::boxUgid(d) == deck::boxUgid(deck)) fresh = d;
    // The owner still holds the old copy as its selection, so it gets the fresh one first and then
    // the notice that it was edited.
    if (_config.onBoxSelected) _config.onBoxSelected(fresh);
    if (_config.onSelectedBoxEdited) _config.onSelectedBoxEdited();
}

QCoro::Task<void> TabletBoxListPanel::deleteBox(Json deck) {
    QPointer<TabletBoxListPanel> self = this;
    const bool paper = themeName() == AppThemes::kPapercraft;
    const bool confirmed =
        co_await DeleteConfirmDialog::show(this, paper, _context.localeProvider().languageCode(),
                                           deckTexts().boxDeleteConfirm(deck::text(deck, "box_title")));
    if (!confirmed || !self) co_return;
    bool failed = false;
    try {
        co_await _data->deleteBox(deck::boxUgid(deck));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[TabletBoxListPanel] Error deleting box:" << e.what();
        // Only noted here, because the panel may be gone after the wait. The message is shown
        // below, once self has been checked.
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        ToastService::showError(this, deckTexts().boxFailedToDelete());
        co_return;
    }
    onBoxGone(deck);
}

QCoro::Task<void> TabletBoxListPanel::archiveBox(Json deck) {
    QPointer<TabletBoxListPanel> self = this;
    Json display = Json::object();
    display["boxTitle"] = deck::text(deck, "box_title").toStdString();
    // Named first: g++ 12 mishandles temporaries inside a co_await expression.
    std::function<void()> onArchived = [self, deck] {
        // Runs the same clean-up as a deletion, but through the modal's callback, by which time
        // the panel may no longer exist.
        if (self) self->onBoxGone(deck);
    };
    co_await ArchiveBoxModal::show(deck, display, this, std::move(onArchived), _data->removal(),
                                   DeckLook::of(_context.core()));
}

QCoro::Task<void> TabletBoxListPanel::handleUnarchive(QString boxUgid) {
    QPointer<TabletBoxListPanel> self = this;
    const bool restored = co_await _data->unarchive(boxUgid);
    // A failed restore is not reported to the owner. The order of the tests matters: self comes
    // before _config, which is a member of the panel.
    if (restored && self && _config.onBoxesChanged) _config.onBoxesChanged();
}

QCoro::Task<void> TabletBoxListPanel::moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid) {
    QPointer<TabletBoxListPanel> self = this;
    const bool moved = co_await _data->moveBoxToFolder(boxUgid, folderUgid);
    if (moved && self && _config.onBoxesChanged) _config.onBoxesChanged();
}

// The sheet gets the folder list as it is now. Its callback starts the move as a separate task, so
// the move does not depend on the sheet staying open.
QWidget *TabletBoxListPanel::buildMoveSheet(const Json &deck, const DeckLook &look) {
    QPointer<TabletBoxListPanel> self = this;
    const QString id = deck::boxUgid(deck);
    return buildMoveToFolderSheet(deck, _data->folders(), look, [self, id](std::optional<QString> folderUgid) {
        if (self) detach(self->moveBoxToFolder(id, folderUgid), self, "Decks panel: move to folder");
    });
}

QCoro::Task<void> TabletBoxListPanel::showMoveToFolderDialog(Json deck) {
    ModalSheetOptions options;
    options.maxHeightFactor = 0.6;
    // Nothing of the panel is used after this wait, so no guarded pointer is needed here.
    co_await showModalSheet(this, buildMoveSheet(deck, DeckLook::of(_context.core())), options);
}

QCoro::Task<void> TabletBoxListPanel::openFolderDialog(std::optional<Folder> folder) {
    QPointer<TabletBoxListPanel> self = this;
    // A plain pointer, which the lambdas below use only after seeing that the panel is alive, as
    // _data belongs to it.
    TabletBoxListData *data = _data;
    // The arguments are taken by value because a coroutine keeps its parameters in its own frame,
    // where references could dangle after a pause. Captures stay in the lambda object instead;
    // these objects are locals of openFolderDialog and last until the dialog's wait is over.
    FolderCreateOperation create = [self, data](QString name, QString colour) -> QCoro::Task<std::optional<Folder>> {
        if (!self) co_return std::nullopt;
        co_return co_await data->createFolder(name, colour);
    };
    FolderUpdateOperation update = [self, data](QString id, QString name, QString colour) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await data->updateFolder(id, name, colour);
    };
    FolderDeleteOperation remove = [self, data](QString id) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await data->deleteFolder(id);
    };
    // An empty folder, as passed by the add chip, opens the dialog for a new one; a folder chip
    // passes its own to edit.
    co_await showFolderDialog(this, DeckLook::of(_context.core()), create, remove, update, folder);
}

QCoro::Task<void> TabletBoxListPanel::pullToRefresh() {
    // The archive view is not refreshed this way, and a second pull or F5 during a running refresh
    // is dropped instead of starting another fetch.
    if (_data->isArchiveShown() || _refreshing) co_return;
    QPointer<TabletBoxListPanel> self = this;
    _refreshing = true;
    _refreshIndicator->setText(QStringLiteral("⟳"));
    _refreshIndicator->show();
    co_await _data->fetchBoxes();
    if (!self) co_return;
    // Cleared only after the check above, as the flag and the indicator belong to the panel. From
    // here on the next pull is accepted.
    _refreshing = false;
    _refreshIndicator->hide();
    // Not waited for: the indicator covers the decks alone, and the folders appear when they
    // arrive.
    detach(_data->loadFolders(), this, "Decks panel: folders after pull");
    if (_config.onBoxesChanged) _config.onBoxesChanged();
}

void TabletBoxListPanel::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        detach(pullToRefresh(), this, "Decks panel: F5");
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TabletBoxListPanel::eventFilter(QObject *watched, QEvent *event) {
    // Pulling past the top of the list refreshes.
    if (watched == _scroll->viewport() && _pull.pulled(event, *_scroll))
        detach(pullToRefresh(), this, "Decks panel: pull");
    // The event is passed on even when it set off a refresh, so the list goes on scrolling as
    // usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory

#include "tablet_box_list_panel.moc"
