/*
 * Picks which set of deck action buttons to show and swaps it when something it depends on
 * changes. The constructor, setInputs, resize events and the connection and theme signals lead to
 * rebuild, which chooses between empty, offline, wide and narrow and skips the work when its key
 * equals the one last built. The chosen widget becomes _content and replaces the previous one.
 * Taps in the wide and narrow layouts come back through addCards, openModule or _openStory, which
 * read the deck JSON at that moment, so those buttons hold no deck data themselves.
 */
#include "features/decks/ui/action_buttons_layout.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/ai/story/story_models.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/action_button.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/decks/ui/empty_box_state.h"
#include "features/decks/ui/module_factory.h"
#include "features/decks/ui/offline_layout.h"
#include "features/settings/test.settings.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "providers/theme.provider.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/device_helper.h"
#include "utils/field_box_theme_utils.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// The wide layout's round button: a circle with the icon, the label below.
class RoundActionButton : public QAbstractButton {
public:
    RoundActionButton(QString icon, QString label, bool paper, bool locked, QFont font, QWidget *parent)
        : QAbstractButton(parent), _icon(std::move(icon)), _paper(paper), _locked(locked), _font(std::move(font)) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(96, 96);
        // The class is local to this file and can't be named elsewhere; the dynamic property lets
        // other code read the lock state from a plain QAbstractButton.
        setProperty("isLocked", locked);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the fixed width of 96 the circle runs from x 20 to 76 and from y 2 to 58, which
        // leaves the label its own strip at y 64 to 88.
        const QRectF circle(width() / 2.0 - 28, 2, 56, 56);
        p.setOpacity(_locked ? 0.35 : 1.0);
        p.setPen(QPen(_paper ? QColor(0x8B, 0x5E, 0x3C, 150) : QColor(255, 255, 255, 50), 1.5));
        // Outside papercraft a press outranks hovering: alpha 40 when down, else 30 under the
        // mouse, else 18. The paper look keeps one fill for all three.
        p.setBrush(_paper ? QColor(0xFF, 0xF8, 0xE7) : QColor(255, 255, 255, isDown() ? 40 : (underMouse() ? 30 : 18)));
        p.drawEllipse(circle);
        const QColor ink = _paper ? QColor(0x8B, 0x45, 0x13) : QColor(255, 255, 255, 220);
        MenuIcons::draw(p, _icon, circle.center(), 24, ink);
        // The font has to be set before the label is drawn, because p.fontMetrics() measures with
        // the painter's current font and so decides where the text is cut.
        p.setFont(_font);
        p.setPen(ink);
        p.drawText(QRectF(0, 64, width(), 24), Qt::AlignCenter,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
        if (_locked) {
            // Back to full opacity, or the badge would be painted at the 0.35 of the locked
            // button.
            p.setOpacity(1);
            // With the circle ending at (76, 58) the badge covers x 58 to 78 and y 40 to 60, so it
            // overhangs the circle by 2 to the right and below.
            const QRectF badge(circle.right() - 18, circle.bottom() - 18, 20, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0x98, 0x00));
            p.drawEllipse(badge);
            MenuIcons::draw(p, QStringLiteral(":/images/deck/lock.svg"), badge.center(), 12, Qt::white);
        }
    }

private:
    QString _icon;
    bool _paper;
    bool _locked;
    QFont _font;
};

class CardPanel : public QWidget {
public:
    CardPanel(bool paper, QWidget *parent) : QWidget(parent), _paper(paper) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_paper ? QColor(0x8B, 0x5E, 0x3C, 90) : QColor(255, 255, 255, 26), 1));
        p.setBrush(_paper ? QColor(0xFA, 0xF3, 0xE3, 230) : QColor(255, 255, 255, 12));
        // Half a pixel inwards, the outline of width 1 falls inside the widget; on the bare rect
        // half of it would be clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }

private:
    bool _paper;
};

}  // namespace

ActionButtonsLayout::ActionButtonsLayout(DecksModule &context, Json boxData, Json boxInfo, Json boxStatus,
                                         std::function<void()> onAddCards, std::function<void()> onRefresh,
                                         QWidget *parent)
    : QWidget(parent),
      _context(context),
      _boxData(std::move(boxData)),
      _boxInfo(std::move(boxInfo)),
      _boxStatus(std::move(boxStatus)),
      _onAddCards(std::move(onAddCards)),
      _onRefresh(std::move(onRefresh)) {
    setObjectName(QStringLiteral("actionButtonsLayout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The receiver is this, so Qt drops the connection when the layout is destroyed. A deck
    // without cards stays on the empty layout whether online or not.
    connect(&context.core().connectionProvider(), &ConnectionProvider::changed, this, &ActionButtonsLayout::rebuild);
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        // The theme isn't part of the key, so without this rebuild would find an equal key and
        // keep the old colours. A built key contains separators and can't equal the cleared
        // string.
        _builtKey.clear();
        rebuild();
    });
    // Must come before rebuild: isLocked reads the preference, and with its default of false a
    // pending test would lock the add button even for a user who allowed adding.
    _loadSetting();
    rebuild();
}

void ActionButtonsLayout::_loadSetting() {
    // The preference store reads synchronously; the value holds until the
    // layout is built again.
    _allowAddCardsDuringTest = getAllowAddCardsDuringTest(_context.core().preferences());
}

// Replaces all three documents before a single rebuild, because the card count, the story check
// and the lock each read a different one. If mainButtonLevel goes from Start to a level other than
// Continue while the preference is off, for example, the lock field of the key changes and the
// buttons are built anew.
void ActionButtonsLayout::setInputs(Json boxData, Json boxInfo, Json boxStatus) {
    _boxData = std::move(boxData);
    _boxInfo = std::move(boxInfo);
    _boxStatus = std::move(boxStatus);
    rebuild();
}

// Start and Continue are the two levels that lock, and the preference overrides both.
bool ActionButtonsLayout::isLocked() const {
    const QString level = deck::text(_boxStatus, "mainButtonLevel");
    return (level == QLatin1String("Start") || level == QLatin1String("Continue")) && !_allowAddCardsDuringTest;
}

bool ActionButtonsLayout::_isStoryDeck() const {
    return isStoryDeck(deck::text(_boxInfo, "boxTheme"));
}

// Sizes come from the whole window rather than this widget, whose own width isn't settled yet
// while the constructor builds the first layout.
int ActionButtonsLayout::windowWidth() const {
    const QWidget *w = window();
    return w ? w->width() : width();
}

void ActionButtonsLayout::addCards() {
    // A locked add button still takes taps, so the refusal happens here, with a toast in place of
    // the callback. The empty layout calls _onAddCards directly and doesn't pass through this
    // check.
    if (isLocked()) {
        ToastService::show(this, deckTexts().examFinishFirst(), ToastIcon::Lock);
        return;
    }
    if (_onAddCards) _onAddCards();
}

// Opens the module host for the current deck. The fields are read at the tap, so values from a
// later setInputs count even when they left the key unchanged and no button was rebuilt.
void ActionButtonsLayout::openModule(const QString &type) {
    DialogHandlerBox::Config config;
    config.type = type;
    config.boxUgid = deck::text(_boxData, "box_ugid");
    config.boxTheme = deck::text(_boxInfo, "boxTheme");
    config.onDone = _onRefresh;
    DialogHandlerBox::open(this, _context, std::move(config));
}

void ActionButtonsLayout::_openStory() {
    Navigator *navigator = Navigator::of(this);
    // Without a Navigator for this widget the tap does nothing.
    if (!navigator) return;
    navigator->push(createStoryScreen(_context, deck::text(_boxData, "box_ugid"), deck::text(_boxInfo, "boxTitle")),
                    QStringLiteral("story"));
}

void ActionButtonsLayout::rebuild() {
    const qint64 cards = FieldBoxThemeUtils::intField(_boxData, "total_cards_count");
    const bool online = _context.core().connectionProvider().isOnline();
    const bool wide = DeviceHelper::isTablet(this);
    // The order of the tests decides: no cards wins over offline, and offline over the window
    // form. An offline tablet with 5 cards gets "offline"; with 0 cards it gets "empty".
    const QString shown = cards == 0 ? QStringLiteral("empty")
                          : !online  ? QStringLiteral("offline")
                          : wide     ? QStringLiteral("wide")
                                     : QStringLiteral("narrow");
    const int width = windowWidth();
    // The key lists what forces new widgets. Width counts for narrow and empty, so going from 400
    // to 401 rebuilds a narrow layout, while a wide one keeps its buttons as long as isTablet
    // stays true. A new input that changes what the wide or narrow builders produce needs a field
    // here, or has to clear _builtKey as the theme handler does.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(shown)
                            .arg(isLocked())
                            .arg(_isStoryDeck())
                            .arg(shown == QLatin1String("narrow") || shown == QLatin1String("empty") ? width : 0)
                            .arg(deck::text(_boxData, "box_ugid"));
    _shown = shown;
    if (key == _builtKey && _content) return;
    _builtKey = key;
    // Deletion waits for the event loop because a rebuild may start in the handler of a button
    // inside the old content, which must outlive its own signal. Hiding takes it off the screen at
    // once, and the layout gives hidden widgets no room.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    if (shown == QLatin1String("empty")) {
        // The guarded pointer turns null when this layout is destroyed, so a late call does
        // nothing. The builders below protect their tap handlers the same way.
        QPointer<ActionButtonsLayout> self = this;
        _content = new EmptyBoxActionButtons(
            _context, width,
            [self] {
                if (self && self->_onAddCards) self->_onAddCards();
            },
            this);
    } else if (shown == QLatin1String("offline")) {
        _content = new OfflineLayout(_context, int(0.28 * width), _boxData, _boxInfo, _onRefresh, this);
    } else if (shown == QLatin1String("wide")) {
        _content = _buildTabletLayout(isLocked());
    } else {
        _content = buildNarrow(isLocked());
    }
    layout()->addWidget(_content);
    _content->show();
}

// Puts three tiles in one row, or wraps them in a tight window, with the story bar underneath for
// story decks. The add tile alone receives the lock; review and manage pass false.
QWidget *ActionButtonsLayout::buildNarrow(bool locked) {
    const DecksTexts &l = deckTexts();
    const int width = windowWidth();
    const int button = int(0.28 * width);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("narrowActions"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    QPointer<ActionButtonsLayout> self = this;
    QList<QWidget *> buttons = {new ActionButton(
                                    _context, QStringLiteral("add"), l.boxAddCards(),
                                    [self] {
                                        if (self) self->addCards();
                                    },
                                    button, locked, area),
                                new ActionButton(
                                    _context, QStringLiteral("style"), l.boxReviewAll(),
                                    [self] {
                                        if (self) self->openModule(QStringLiteral("review"));
                                    },
                                    button, false, area),
                                new ActionButton(
                                    _context, QStringLiteral("settings"), l.commonManage(),
                                    [self] {
                                        if (self) self->openModule(QStringLiteral("manage"));
                                    },
                                    button, false, area)};
    buttons[0]->setObjectName(QStringLiteral("addCardsButton"));
    buttons[1]->setObjectName(QStringLiteral("reviewButton"));
    buttons[2]->setObjectName(QStringLiteral("manageButton"));
    // Each tile is given 28% of the window. At 400 that is 112, so three use 336 of the 352
    // between the margins and the two stretches share 16. At 320 the tiles are 89 and 267 of 272
    // is used.
    if (width >= 320) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < buttons.size(); ++i) {
            if (i > 0) row->addStretch(1);
            row->addWidget(buttons[i]);
        }
        column->addLayout(row);
    } else {
        // Too narrow for one row: wrapped and centred, 16 apart.
        const int inner = qMax(button, width - 48);
        // A row of n tiles needs n * button + (n - 1) * 16, which fits while n is at most (inner +
        // 16) / (button + 16). At width 300 the tile is 84 and inner 252, so 268 / 100 gives 2:
        // two tiles in the first row, one in the second. The loop steps by this value, so it must
        // not be 0.
        const int perRow = qMax(1, (inner + 16) / (button + 16));
        auto *grid = new QVBoxLayout;
        grid->setSpacing(16);
        for (int start = 0; start < buttons.size(); start += perRow) {
            auto *row = new QHBoxLayout;
            row->setSpacing(16);
            row->addStretch(1);
            for (int i = start; i < qMin(int(buttons.size()), start + perRow); ++i) row->addWidget(buttons[i]);
            row->addStretch(1);
            grid->addLayout(row);
        }
        column->addLayout(grid);
    }
    if (_isStoryDeck()) {
        column->addSpacing(14);
        // The bar is created with this as its parent; adding it to the column moves it under area,
        // so it is deleted together with the rest of the content.
        column->addWidget(_buildStoryBar());
    }
    return area;
}

QWidget *ActionButtonsLayout::_buildStoryBar() {
    const bool paper = _context.core().themeProvider().themeName() == AppThemes::kPapercraft;
    const DeckLook look = DeckLook::of(_context.core());
    auto *bar = new QPushButton(deckTexts().storyTitle(), this);
    bar->setObjectName(QStringLiteral("storyBar"));
    bar->setCursor(Qt::PointingHandCursor);
    bar->setFixedHeight(52);
    bar->setFont(paper ? QFont(QStringLiteral("LucidaGrande"), 15)
                       : quillory::font(15, QFont::DemiBold, look.fontFamily));
    const QColor ink = paper ? QColor(0x8B, 0x45, 0x13) : Qt::white;
    bar->setIcon(QIcon(MenuIcons::tinted(QStringLiteral(":/images/deck/open_book.svg"), 22, ink, 2.0)));
    bar->setIconSize(QSize(22, 22));
    bar->setStyleSheet(
        paper ? QStringLiteral("QPushButton{color:#8B4513;background:#FFF8E7;border:1.5px solid #B08B5E;"
                               "border-radius:16px;}")
              : QStringLiteral("QPushButton{color:white;border:none;border-radius:16px;"
                               "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #6A3FD8,stop:1 #3F7CF4);}"));
    // Icon and text stay side by side whatever the language's direction.
    bar->setLayoutDirection(Qt::LeftToRight);
    connect(bar, &QPushButton::clicked, this, &ActionButtonsLayout::_openStory);
    return bar;
}

QWidget *ActionButtonsLayout::_buildTabletButton(const QString &icon, bool papercraft, const QString &label,
                                                 std::function<void()> onTap, bool isLocked, const char *name) {
    QFont font = papercraft ? QFont(QStringLiteral("LucidaGrande"))
                            : quillory::font(13, QFont::Normal, DeckLook::of(_context.core()).fontFamily);
    // A pixel size set last overrides whatever size the font came with, so both looks get the same
    // label height.
    font.setPixelSize(13);
    // Created without a parent: the row it is added to hands it to the card. A caller that doesn't
    // put the result in a layout has to own it.
    auto *button = new RoundActionButton(icon, label, papercraft, isLocked, font, nullptr);
    button->setObjectName(QLatin1String(name));
    connect(button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return button;
}

QWidget *ActionButtonsLayout::_buildTabletLayout(bool locked) {
    const DecksTexts &l = deckTexts();
    const bool paper = _context.core().themeProvider().themeName() == AppThemes::kPapercraft;
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("wideActions"));
    auto *outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardPanel(paper, holder);
    card->setObjectName(QStringLiteral("wideActionCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(28, 14, 28, 10);
    // With buttons 96 wide, 32 between them and 28 at each side, the card needs 408 for three
    // buttons and 536 when a story deck adds a fourth.
    row->setSpacing(32);
    QPointer<ActionButtonsLayout> self = this;
    row->addWidget(_buildTabletButton(
        QStringLiteral(":/images/deck/add.svg"), paper, l.boxAddCards(),
        [self] {
            if (self) self->addCards();
        },
        locked, "addCardsButton"));
    row->addWidget(_buildTabletButton(
        QStringLiteral(":/images/deck/cards.svg"), paper, l.boxReviewAll(),
        [self] {
            if (self) self->openModule(QStringLiteral("review"));
        },
        false, "reviewButton"));
    if (_isStoryDeck())
        row->addWidget(_buildTabletButton(
            QStringLiteral(":/images/deck/open_book.svg"), paper, l.storyTitle(),
            [self] {
                if (self) self->_openStory();
            },
            false, "storyButton"));
    row->addWidget(_buildTabletButton(
        QStringLiteral(":/images/deck/sliders.svg"), paper, l.commonManage(),
        [self] {
            if (self) self->openModule(QStringLiteral("manage"));
        },
        false, "manageButton"));
    // Equal stretches on both sides keep the card centred at its own width.
    outer->addStretch(1);
    outer->addWidget(card);
    outer->addStretch(1);
    return holder;
}

// A resize goes straight to rebuild, whose key check lets height changes, and width changes in the
// wide layout, pass without new widgets. This is also how the narrow layout learns of a new window
// width and how a different isTablet answer takes effect.
void ActionButtonsLayout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuild();
}

}  // namespace quillory
