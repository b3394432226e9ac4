/*
 * Builds and runs the deck list screen: a top bar, a folding pair of category and folder rows, a
 * pull indicator, and a stack that shows either a spinner or the sliding category pages.
 * HomeMainState is shared with DataHandlers. User actions change it or start a fetch, and its
 * changed signal, like a theme or locale change, leads to rebuild(), which replaces the bar, the
 * rows and the current page's list. The frame around them is made once and must exist before the
 * first rebuild(). Long work runs in coroutines that can outlast the widget, so they hold a
 * QPointer to it and test that after an await before touching members.
 */
#include "features/decks/ui/home_main_widget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/data_handlers.h"
#include "features/decks/decks_module.h"
#include "features/decks/folder.service.h"
#include "features/decks/ui/add_options_sheet.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/deck_chips.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/folder_dialog.h"
#include "features/decks/ui/page_slider.h"
#include "features/decks/ui/theme_asset_image.h"
#include "features/decks/ui/ui_builders.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/value_notifier.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/loading_ring.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace {

QPixmap deckPixmap(const char *name, int size, const QColor &colour) {
    return MenuIcons::tinted(deckIconPath(name), size, colour, 2.0);
}

// The one banner over every screen, wherever the list is: it holds nothing,
// so the hide the handlers schedule may run after the list has gone.
class RootSyncBanner : public SyncBanner {
public:
    // The banner is looked up on each call and a null answer is skipped, so a call with no banner
    // on screen has no effect.
    void show(const QString &text) override {
        if (DeckSyncBanner *s = DeckSyncBanner::of(nullptr)) s->show(text);
    }
    void update(const QString &text, std::optional<Icon> icon) override {
        if (DeckSyncBanner *s = DeckSyncBanner::of(nullptr)) s->update(text, icon);
    }
    void hide() override {
        if (DeckSyncBanner *s = DeckSyncBanner::of(nullptr)) s->hide();
    }
};

// A function-local static is built on first use and lives until the program exits, so the
// reference handed to DataHandlers stays valid after the list that passed it is destroyed.
SyncBanner &rootBanner() {
    static RootSyncBanner banner;
    return banner;
}

// The first-sync check ends before the first load and merge start.
QCoro::Task<void> startData(std::shared_ptr<DataHandlers> handlers) {
    // The shared_ptr is taken by value and so lives in the coroutine frame. The handlers therefore
    // stay alive across both awaits even if the widget has dropped its own pointer.
    co_await handlers->checkIfFirstSync();
    co_await handlers->initializeData();
}

// QLocale turns a code into a full name and the part before the underscore is compared: "fa"
// becomes "fa_IR" and yields "fa". A code QLocale doesn't know becomes "C" and counts as
// left-to-right.
bool rightToLeftLanguage(const QString &code) {
    const QString language = QLocale(code).name().section(QLatin1Char('_'), 0, 0);
    return language == QLatin1String("fa") || language == QLatin1String("ar");
}

// Empties a layout but leaves the layout itself in place for refilling. Widgets go through
// deleteLater because a rebuild can start in the click handler of a button that is being removed.
// They are hidden first, since they would otherwise stay visible until the event loop deletes
// them. takeAt passes ownership of the item to this loop, and a nested layout is its own item, so
// it is emptied before the delete.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout *inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// A theme picture fitted as the theme wants it.
class ThemeArt : public QWidget {
public:
    ThemeArt(QPixmap art, bool cover, double scale) : _art(std::move(art)), _cover(cover), _scale(scale) {
        setObjectName(QStringLiteral("themeAssetImage"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        ThemeAssetImage::paint(p, QRectF(rect()), _art, _cover, _scale);
    }

private:
    QPixmap _art;
    bool _cover;
    double _scale;
};

}  // namespace

IntNotifier &HomeMainWidget::refreshTick() {
    return homeMainRefreshTick();
}

HomeMainWidget::HomeMainWidget(DecksModule &context, std::function<void()> onOpenLibrary, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _onOpenLibrary(std::move(onOpenLibrary)),
      _state(new HomeMainState(this)),
      _folders(std::make_shared<FolderService>(context.core().database(), context.core().clock())) {
    setObjectName(QStringLiteral("homeMainWidget"));
    // The toast callback is stored in handlers that a running coroutine can keep alive longer than
    // this widget, so it holds a QPointer and drops the message once the widget is gone.
    QPointer<HomeMainWidget> self = this;
    _handlers = std::make_shared<DataHandlers>(
        _state, DataHandlers::Seams{DeckStore(context.core().database()), context.core().preferences(),
                                    context.core().api(), context.core().connectionProvider(), rootBanner(),
                                    context.core().clock(), [self](const QString &text) {
                                        if (self) ToastService::show(self, text, ToastIcon::Info);
                                    }});
    // Must come before the connections and the first rebuild(), which uses the top bar, the rows,
    // the indicator and the pager without null checks.
    _initializeControllers();
    connect(_state, &DeckListState::changed, this, &HomeMainWidget::rebuild);
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, &HomeMainWidget::rebuild);
    connect(&context.core().localeProvider(), &LocaleProvider::changed, this, &HomeMainWidget::rebuild);
    rebuild();
    detach(startData(_handlers), this, "Decks: first load");
    detach(_loadFolders(), this, "Decks: folders");
    // The notifier is reached through a static function and isn't owned by this widget, so any
    // code holding it can ask the list to fetch again.
    connect(&refreshTick(), &IntNotifier::valueChanged, this, &HomeMainWidget::_onRefreshTick);
}

HomeMainWidget::~HomeMainWidget() {
    // QObject would also drop this connection, but only in its base destructor, after this class's
    // members are gone. Cutting it first keeps a tick from reaching a half-destroyed list.
    disconnect(&refreshTick(), nullptr, this, nullptr);
    // Its banner goes with it, the completed one still shown included.
    if (_handlers->cancelDelayedHides() || _state->isSyncing) rootBanner().hide();
}

bool HomeMainWidget::isPapercraft() const {
    return themeName() == AppThemes::kPapercraft;
}

QString HomeMainWidget::themeName() const {
    return _context.core().themeProvider().themeName();
}

// Finds the list of the selected category by object name instead of keeping a pointer, because
// rebuildPages() replaces the list each time it fills a page. A page that hasn't been filled yet
// has no such child, so callers must handle null.
QScrollArea *HomeMainWidget::scrollController() const {
    if (!_pager) return nullptr;
    const int page = int(_state->categories.indexOf(_state->selectedCategory));
    QWidget *holder = _pager->widget(page);
    return holder ? holder->findChild<QScrollArea *>(QStringLiteral("deckScroll")) : nullptr;
}

// Creates the parts that last as long as the widget. The bar and the two rows get empty layouts
// here, which rebuild() clears and refills.
void HomeMainWidget::_initializeControllers() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _topBar = new QWidget(this);
    _topBar->setObjectName(QStringLiteral("deckTopBar"));
    _topBar->setFixedHeight(kTopBarHeight);
    auto *bar = new QHBoxLayout(_topBar);
    bar->setContentsMargins(16, 4, 16, 4);
    bar->setSpacing(16);
    column->addWidget(_topBar);

    auto *menuRows = new QWidget(this);
    menuRows->setObjectName(QStringLiteral("menuRows"));
    auto *rows = new QVBoxLayout(menuRows);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(2);
    _categoryRow = new QWidget(menuRows);
    _categoryRow->setLayout(new QVBoxLayout);
    _categoryRow->layout()->setContentsMargins(0, 0, 0, 0);
    _folderRow = new QWidget(menuRows);
    _folderRow->setLayout(new QVBoxLayout);
    _folderRow->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(_categoryRow);
    rows->addWidget(_folderRow);
    // The rows start closed. The zero maximum height matters as well as the hide, because
    // _toggleCategoryMenu() starts its growth from the current maximum height.
    menuRows->setMaximumHeight(0);
    menuRows->hide();
    column->addWidget(menuRows);

    _refreshIndicator = ListPull::indicator(32, this);
    column->addWidget(_refreshIndicator);

    auto *body = new QStackedWidget(this);
    body->setObjectName(QStringLiteral("deckBody"));
    _spinner = new QWidget(body);
    _spinner->setObjectName(QStringLiteral("deckSpinner"));
    new LoadingRing(_spinner, _spinner);
    _pager = new PageSlider(body);
    connect(_pager, &PageSlider::pageChanged, this, &HomeMainWidget::onPageChanged);
    body->addWidget(_spinner);
    body->addWidget(_pager);
    column->addWidget(body, 1);

    // The value is in whole turns: 0.0 is closed and 0.5 is open, which the arrow button paints as
    // 360 * 0.5 = 180 degrees.
    _arrowAnimation = new QVariantAnimation(this);
    _arrowAnimation->setDuration(300);
    _arrowAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    _arrowAnimation->setStartValue(0.0);
    _arrowAnimation->setEndValue(0.5);
    connect(_arrowAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _arrowTurn = v.toDouble();
        // The button is looked up on each step because rebuildTopBar() replaces it, possibly while
        // the animation runs. In reorder mode there is no such button once the old one is deleted,
        // and only the stored turn moves on.
        if (auto *arrow = _topBar->findChild<QPushButton *>(QStringLiteral("categoryMenuButton"))) arrow->update();
    });
    setFocusPolicy(Qt::StrongFocus);
}

void HomeMainWidget::_onRefreshTick() {
    qDebug().noquote() << "[Boxes] external refresh tick → fetchBoxes";
    detach(_handlers->fetchBoxes(false), this, "Decks: refresh tick");
}

void HomeMainWidget::updateState() {
    rebuild();
}

// Brings the widgets in line with the state, theme and language. Pointers to row or list widgets
// taken before this call must not be kept, since those widgets are scheduled for deletion here.
void HomeMainWidget::rebuild() {
    const DeckLook look = DeckLook::of(_context.core());
    look.applyDirection(this);
    rebuildTopBar();
    clearLayout(_categoryRow->layout());
    clearLayout(_folderRow->layout());
    // The pointer is renewed with the row, so _scrollCategoryToCenter() works on the row now shown
    // and not on the one just discarded.
    _categoryScroll = UIBuilders::buildCategoryList(*this, _categoryRow);
    _categoryRow->layout()->addWidget(_categoryScroll);
    _folderRow->layout()->addWidget(UIBuilders::buildFolderList(*this, _folderRow));
    _refreshIndicator->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(look.text)));
    // The cast relies on the pager being a direct page of the stacked widget made in
    // _initializeControllers(). Putting a wrapper between them would break it.
    auto *body = static_cast<QStackedWidget *>(_pager->parentWidget());
    body->setCurrentWidget(_state->isLoading ? _spinner : static_cast<QWidget *>(_pager));
    // Pages can be swiped only while the category menu is open.
    _pager->setSwipeEnabled(_state->isCategoryMenuOpen);
    rebuildPages();
    update();
}

// Refills the bar in one of two forms: a lone Done button in reorder mode, or the new-deck button
// with the category arrow beside it.
void HomeMainWidget::rebuildTopBar() {
    const DeckLook look = DeckLook::of(_context.core());
    auto *bar = static_cast<QHBoxLayout *>(_topBar->layout());
    clearLayout(bar);
    QPointer<HomeMainWidget> self = this;
    QBrush fill = look.paper ? QBrush(QColor(0x8D, 0x5B, 0x3A)) : QBrush();
    if (!look.paper) {
        QLinearGradient g(0, 0, 1, 0);
        // In ObjectMode the coordinates run from 0 to 1 across the painted shape, so the gradient
        // spans the button from edge to edge at any width.
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, QColor(0x7C, 0x4D, 0xFF));
        g.setColorAt(1, QColor(0x5B, 0x3C, 0xC4));
        fill = g;
    }
    if (_state->isReorderMode) {
        auto *done = new PillButton(_topBar);
        done->setObjectName(QStringLiteral("reorderDoneButton"));
        done->setText(deckTexts().commonDone());
        done->setIcon(QIcon(deckPixmap("check", 20, Qt::white)));
        done->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
        done->setFill(fill);
        done->setFixedHeight(48);
        done->setCursor(Qt::PointingHandCursor);
        connect(done, &QPushButton::clicked, this, [self] {
            if (!self) return;
            Haptics::lightImpact();
            self->_state->isReorderMode = false;
            // This rebuild removes the very button whose click is being handled, which works
            // because clearLayout() defers the deletion.
            self->rebuild();
        });
        bar->addWidget(done, 1);
        return;
    }
    const bool rtl = rightToLeftLanguage(look.language);
    auto *newDeck = new PillButton(_topBar);
    newDeck->setObjectName(QStringLiteral("newDeckButton"));
    newDeck->setText(deckTexts().homeAddYourBox());
    newDeck->setIcon(QIcon(deckPixmap("add", 20, Qt::white)));
    newDeck->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
    newDeck->setFill(fill);
    newDeck->setFixedHeight(48);
    newDeck->setCursor(Qt::PointingHandCursor);
    newDeck->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    connect(newDeck, &QPushButton::clicked, this, [self] {
        if (!self) return;
        Haptics::lightImpact();
        detach(self->_showAddOptionsSheet(), self, "Decks: add sheet");
    });
    // The square category button, its arrow turning half a turn when open.
    class ArrowButton : public QPushButton {
    public:
        ArrowButton(HomeMainWidget *list, QWidget *parent, QColor fill, QColor ink)
            : QPushButton(parent), _list(list), _fill(fill), _ink(ink) {
            setFixedSize(48, 48);
        }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(_fill);
            p.drawRoundedRect(rect(), 12, 12);
            // The origin moves to the middle of the button, (24, 24) for its fixed size of 48, so
            // the rotation turns the arrow in place instead of around the top left corner.
            p.translate(width() / 2.0, height() / 2.0);
            // The turn is read from the list and not kept in the button, so a button created
            // halfway through the animation carries on at the current angle.
            p.rotate(360.0 * (_list ? _list->arrowTurn() : 0));
            MenuIcons::draw(p, QStringLiteral(":/images/deck/arrow_down.svg"), QPointF(0, 0), 24, _ink);
        }

    private:
        QPointer<HomeMainWidget> _list;
        QColor _fill;
        QColor _ink;
    };
    auto *arrow = new ArrowButton(this, _topBar, look.paper ? look.surface : QColor(255, 255, 255, 28), look.text);
    arrow->setObjectName(QStringLiteral("categoryMenuButton"));
    arrow->setCursor(Qt::PointingHandCursor);
    connect(arrow, &QPushButton::clicked, this, &HomeMainWidget::_toggleCategoryMenu);
    if (rtl) {
        bar->addWidget(arrow);
        bar->addWidget(newDeck, 1);
    } else {
        bar->addWidget(newDeck, 1);
        bar->addWidget(arrow);
    }
}

// Recreates the page frames only when the category list has changed, then refills just the
// selected page. Other pages keep the content they had, or stay empty until they are selected.
void HomeMainWidget::rebuildPages() {
    const QStringList &categories = _state->categories;
    if (categories != _builtCategories) {
        while (_pager->count() > 0) {
            QWidget *page = _pager->widget(0);
            _pager->removeWidget(page);
            page->deleteLater();
        }
        for (const QString &category : categories) {
            auto *page = new QWidget(_pager);
            page->setObjectName(QStringLiteral("categoryPage"));
            page->setProperty("category", category);
            page->setAttribute(Qt::WA_TranslucentBackground);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            _pager->addWidget(page);
        }
        _builtCategories = categories;
    }
    int index = int(categories.indexOf(_state->selectedCategory));
    // A selected category that is no longer in the list falls back to the kAll page for display.
    // The state's own selection is left as it is.
    if (index < 0) index = int(categories.indexOf(QString::fromLatin1(HomeMainState::kAll)));
    QWidget *page = _pager->widget(index);
    if (!page) return;
    // The list widget is thrown away on each refill, so its scroll position is read first and put
    // back on the new one. Otherwise each state change would send the user to the top.
    int keptScroll = 0;
    if (auto *old = page->findChild<QScrollArea *>(QStringLiteral("deckScroll")))
        keptScroll = old->verticalScrollBar()->value();
    clearLayout(page->layout());
    QScrollArea *list = UIBuilders::buildBoxList(*this, page);
    page->layout()->addWidget(list);
    // The viewport is new with each list, so the filter behind pull-to-refresh has to be installed
    // again each time.
    list->viewport()->installEventFilter(this);
    QScroller::grabGesture(list->viewport(), QScroller::TouchGesture);
    QScrollerProperties touch = QScroller::scroller(list->viewport())->scrollerProperties();
    // Always-on vertical overshoot lets a drag pull at the edge even when the list is too short to
    // scroll. Sideways overshoot is off.
    touch.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    touch.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(list->viewport())->setScrollerProperties(touch);
    if (keptScroll > 0) {
        // A scroll bar clamps its value to its range, and the range of a list that hasn't been
        // laid out is still empty. Sizing the content first gives the bar a real range. Without it
        // the kept position would be cut to 0.
        list->widget()->adjustSize();
        list->verticalScrollBar()->setValue(keptScroll);
    }
    // A slide in progress reports pages that rebuild on the way, so this can run in the middle of
    // one. Jumping then would cut the slide short.
    if (!_pager->isSliding() && _pager->currentIndex() != index) _pager->jumpToPage(index);
}

// Takes the pager's new page into the state. The chip row is centred last because rebuild() has
// just replaced it.
void HomeMainWidget::onPageChanged(int index) {
    if (index < 0 || index >= _state->categories.size()) return;
    _state->selectedCategory = _state->categories[index];
    if (_state->isArchiveSelected()) detach(_handlers->fetchArchivedBoxes(), this, "Decks: archive");
    rebuild();
    _scrollCategoryToCenter(index);
}

void HomeMainWidget::onCategorySelected(const QString &category) {
    _state->selectedCategory = category;
    if (_state->isArchiveSelected()) detach(_handlers->fetchArchivedBoxes(), this, "Decks: archive");
    // If the pager already shows the category, or the category isn't in the list, no page change
    // will be reported, so the rebuild is done directly.
    const int index = int(_state->categories.indexOf(category));
    // The turn reports its pages, which rebuild on the way.
    if (index >= 0 && index != _pager->currentIndex())
        _pager->animateToPage(index);
    else
        rebuild();
}

void HomeMainWidget::_scrollCategoryToCenter(int index) {
    if (!_categoryScroll || !_categoryScroll->isVisible()) return;
    QScrollBar *bar = _categoryScroll->horizontalScrollBar();
    // Puts the middle of the chip in the middle of the list, kept within the scroll range. With
    // chips 100 wide and a list 400 wide, index 3 gives 300 - 200 + 50 = 150, while index 0 gives
    // -150 and is clamped to 0.
    const int target = std::clamp(index * kChipWidth - width() / 2 + kChipWidth / 2, 0, bar->maximum());
    // The bar is the animation's parent, so a rebuild that deletes the row also ends the
    // animation.
    auto *scroll = new QPropertyAnimation(bar, "value", bar);
    scroll->setDuration(300);
    scroll->setEasingCurve(QEasingCurve::InOutCubic);
    scroll->setEndValue(target);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

// Flips the menu state, rebuilds so that the pager's swiping follows it, then animates the arrow
// and the height of the rows.
void HomeMainWidget::_toggleCategoryMenu() {
    _state->isCategoryMenuOpen = !_state->isCategoryMenuOpen;
    const bool open = _state->isCategoryMenuOpen;
    rebuild();
    // Changing the direction of a running animation turns it back from its present angle, so
    // start() is needed only when it stands still.
    _arrowAnimation->setDirection(open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (_arrowAnimation->state() != QAbstractAnimation::Running) _arrowAnimation->start();
    QWidget *rows = _categoryRow->parentWidget();
    rows->show();
    auto *grow = new QPropertyAnimation(rows, "maximumHeight", rows);
    grow->setDuration(300);
    grow->setEasingCurve(QEasingCurve::InOutCubic);
    // Starting from the current height lets a second tap during the animation reverse it without a
    // jump.
    grow->setStartValue(rows->maximumHeight());
    // The open height comes to 96. Its last 6 matches the top margin of 4 and the spacing of 2 set
    // on the rows.
    grow->setEndValue(open ? 50 + 40 + 6 : 0);
    QPointer<QWidget> guard = rows;
    connect(grow, &QPropertyAnimation::finished, rows, [guard, this, open] {
        // The state is checked again as well as the captured flag: if the menu was reopened before
        // this closing animation reported its end, the rows must stay visible.
        if (guard && !open && !_state->isCategoryMenuOpen) guard->hide();
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// An empty optional clears the folder selection, as deleteFolder() does when the selected folder
// is removed.
void HomeMainWidget::selectFolder(std::optional<QString> folderUgid) {
    _state->selectedFolderUgid = std::move(folderUgid);
    rebuild();
}

QCoro::Task<void> HomeMainWidget::_loadFolders() {
    QPointer<HomeMainWidget> self = this;
    rebuild();
    auto folders = _folders;
    // Numbers each load so that only the latest may store its result. If load 1 answers after load
    // 2 has started, 1 no longer equals 2 and it leaves without touching the state. The local copy
    // of the service pointer keeps the service alive during the await.
    const int load = ++_folderLoad;
    try {
        QList<Folder> loaded = co_await folders->getFolders();
        if (!self) co_return;
        if (load != _folderLoad) co_return;  // a newer load is on its way
        _state->folders = std::move(loaded);
    } catch (const std::exception &e) {
        // On failure the previous folders stay in the state and the rebuild below still runs.
        qDebug().noquote() << "[Boxes] folders failed:" << e.what();
    }
    if (self) rebuild();
}

// Runs one pull refresh at a time. The folders reload alongside without being awaited, so the
// indicator disappears when the decks or the archive are done, whether or not the folders are.
QCoro::Task<void> HomeMainWidget::_handleRefresh() {
    if (_refreshing) co_return;
    QPointer<HomeMainWidget> self = this;
    auto handlers = _handlers;
    _refreshing = true;
    _refreshIndicator->setText(QStringLiteral("⟳"));
    _refreshIndicator->show();
    detach(_loadFolders(), this, "Decks: folders on pull");
    if (_state->isArchiveSelected())
        co_await handlers->fetchArchivedBoxes();
    else
        co_await handlers->fetchBoxes(true);
    if (!self) co_return;
    _refreshing = false;
    _refreshIndicator->hide();
}

// Opens the deck screen and finishes without waiting for it. What happens afterwards comes through
// onBoxUpdated, which may fire when this list is gone.
QCoro::Task<void> HomeMainWidget::onBoxTap(Json deck) {
    FieldBox::Config config;
    config.boxData = deck;
    QPointer<HomeMainWidget> self = this;
    config.onBoxUpdated = [self] {
        if (!self) return;
        detach(self->_handlers->fetchBoxes(false), self, "Decks: after the deck screen");
        // The list is looked up when the callback fires, because the one that was tapped may have
        // been replaced by then.
        if (QScrollArea *list = self->scrollController()) {
            auto *top = new QPropertyAnimation(list->verticalScrollBar(), "value", list);
            top->setDuration(300);
            top->setEasingCurve(QEasingCurve::OutCubic);
            top->setEndValue(0);
            top->start(QAbstractAnimation::DeleteWhenStopped);
        }
    };
    FieldBox::open(this, _context, std::move(config));
    co_return;
}

QCoro::Task<void> HomeMainWidget::onEditBox(Json deck) {
    QPointer<HomeMainWidget> self = this;
    const std::optional<QVariantMap> result = co_await AddEditBox::open(this, _context, deck);
    // No result leaves the list as it is. Otherwise the spinner is shown at once and the decks are
    // fetched again.
    if (!result || !self) co_return;
    _state->isLoading = true;
    rebuild();
    detach(_handlers->fetchBoxes(false), this, "Decks: after edit");
}

QCoro::Task<void> HomeMainWidget::onEditBoxFromModal(QWidget *sheetContent, Json deck) {
    // The sheet is closed before the editor opens. The deck was passed by value, so it doesn't
    // depend on anything the sheet owned.
    if (sheetContent) closeModal(sheetContent);
    co_await onEditBox(std::move(deck));
}

void HomeMainWidget::onRefresh() {
    _state->isLoading = true;
    rebuild();
    detach(_handlers->fetchBoxes(false), this, "Decks: refresh");
    // Here the archive is fetched in addition to the decks, whereas a pull on the archive page
    // fetches the archive alone.
    if (_state->isArchiveSelected()) detach(_handlers->fetchArchivedBoxes(), this, "Decks: archive refresh");
}

void HomeMainWidget::onReorderModeChanged() {
    rebuild();
}

void HomeMainWidget::onReorderComplete() {
    rebuild();
}

// Stores the move, then patches the deck in memory so the list shows it without waiting for a
// fetch, and last reloads the folders. An exception is answered as false. If the list has gone
// meanwhile, the service's answer is still returned.
QCoro::Task<bool> HomeMainWidget::moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid) {
    QPointer<HomeMainWidget> self = this;
    auto folders = _folders;
    bool moved = false;
    try {
        moved = co_await folders->moveBoxToFolder(boxUgid, folderUgid);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] move failed:" << e.what();
        co_return false;
    }
    if (!moved || !self) co_return moved;
    for (Json &d : _state->boxes)
        if (deck::boxUgid(d) == boxUgid) {
            // No folder is written as a JSON null, not as an empty string. The loop ends right
            // after the rebuild, so it never continues over a list that the rebuild might have
            // affected.
            d["folder_ugid"] = folderUgid ? Json(folderUgid->toStdString()) : Json(nullptr);
            rebuild();
            break;
        }
    co_await _loadFolders();
    co_return moved;
}

// Answers the new folder only after the folder list has been reloaded, so the caller finds the row
// up to date. An exception becomes an empty answer, which the folder sheet treats as a failure and
// stays open.
QCoro::Task<std::optional<Folder>> HomeMainWidget::createFolder(QString name, QString color) {
    QPointer<HomeMainWidget> self = this;
    auto folders = _folders;
    std::optional<Folder> made;
    try {
        made = co_await folders->createFolder(name, color);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (made && self) co_await _loadFolders();
    co_return made;
}

// Follows createFolder(): reload on success, false on an exception, and the real result even if
// the list has gone.
QCoro::Task<bool> HomeMainWidget::updateFolder(QString folderUgid, QString name, QString color) {
    QPointer<HomeMainWidget> self = this;
    auto folders = _folders;
    bool ok = false;
    try {
        ok = co_await folders->updateFolder(folderUgid, name, color);
    } catch (const std::exception &) {
        co_return false;
    }
    if (ok && self) co_await _loadFolders();
    co_return ok;
}

QCoro::Task<bool> HomeMainWidget::deleteFolder(QString folderUgid) {
    QPointer<HomeMainWidget> self = this;
    auto folders = _folders;
    auto handlers = _handlers;
    bool ok = false;
    try {
        ok = co_await folders->deleteFolder(folderUgid);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!ok || !self) co_return ok;
    // A deleted folder must not stay selected, so the selection is cleared before the reload. The
    // decks are fetched last, since they carry a folder_ugid that may have named this folder.
    if (_state->selectedFolderUgid == folderUgid) selectFolder(std::nullopt);
    co_await _loadFolders();
    if (!self) co_return ok;
    co_await handlers->fetchBoxes(false);
    co_return ok;
}

// Wraps this list's folder methods as the operations the sheet calls. Each one tests the QPointer
// first and answers failure if the list was destroyed while the sheet was open.
QCoro::Task<void> HomeMainWidget::showFolderEditDialog(Folder folder) {
    QPointer<HomeMainWidget> self = this;
    FolderCreateOperation create = [self](QString name, QString colour) -> QCoro::Task<std::optional<Folder>> {
        if (!self) co_return std::nullopt;
        co_return co_await self->createFolder(name, colour);
    };
    FolderUpdateOperation update = [self](QString id, QString name, QString colour) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await self->updateFolder(id, name, colour);
    };
    FolderDeleteOperation remove = [self](QString id) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await self->deleteFolder(id);
    };
    // The delete operation comes before the update here, the reverse of the FolderDialog
    // constructor. Passing a folder is what selects edit mode. The answer is ignored because the
    // operations have already refreshed the list.
    co_await showFolderDialog(this, DeckLook::of(_context.core()), create, remove, update, folder);
}

// The default theme's art is drawn at 0.8 scale without cover, papercraft's at full scale without
// cover, and other themes' at full scale with cover. The widget is returned without a parent, so
// the caller has to take ownership.
QWidget *HomeMainWidget::buildThemeAssetImage(const QString &imageName, bool isDefaultTheme, const QString &themeName) {
    const QPixmap art = ThemeAssetImage::load(themeName, imageName);
    if (isDefaultTheme) return new ThemeArt(art, false, 0.8);
    return new ThemeArt(art, themeName != AppThemes::kPapercraft, 1.0);
}

QCoro::Task<void> HomeMainWidget::_showAddOptionsSheet() {
    QPointer<HomeMainWidget> self = this;
    auto create = [self] {
        if (!self) return;
        // The list is a parameter and not a capture because parameters are copied into the
        // coroutine frame. A capture would live in this local lambda, which is gone by the time
        // the editor answers.
        auto run = [](QPointer<HomeMainWidget> list) -> QCoro::Task<void> {
            const std::optional<QVariantMap> result = co_await AddEditBox::open(list, list->_context);
            if (!result || !list) co_return;
            list->_state->isLoading = true;
            list->rebuild();
            detach(list->_handlers->fetchBoxes(false), list, "Decks: after create");
        };
        detach(run(self), self, "Decks: new deck");
    };
    // Named locals: GCC 12 mishandles temporaries made in a statement that awaits.
    std::function<void()> onNewDeck = create;
    std::function<void()> onReadyDecks = [self] {
        if (self && self->_onOpenLibrary) self->_onOpenLibrary();
    };
    co_await showAddOptionsSheet(this, _context.core(), std::move(onNewDeck), std::move(onReadyDecks));
}

void HomeMainWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (themeName() != AppThemes::kDefault && AppThemes::isKnown(themeName())) {
        // The list's parts are opaque; the rest shows the theme's own page.
        DeckLook::paintPageBackground(p, rect(), isPapercraft());
        return;
    }
    // Reached for the default theme and also for any theme name that isKnown() rejects.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x00, 0x12, 0x3E));
    g.setColorAt(1, QColor(0x01, 0x1A, 0x53));
    p.fillRect(rect(), g);
}

void HomeMainWidget::resizeEvent(QResizeEvent *event) {
    // The old width is compared after the base handling, so a change in height alone doesn't
    // rebuild the page.
    const int before = event->oldSize().width();
    QWidget::resizeEvent(event);
    // Rows are sized from the list's width.
    if (before != width()) rebuildPages();
}

bool HomeMainWidget::eventFilter(QObject *watched, QEvent *event) {
    QScrollArea *list = scrollController();
    // Pages filled earlier keep their filters, so events from any viewport but the current list's
    // are passed straight on. For the current one, the pull tracker sees the event even during a
    // refresh, since it is asked before _refreshing is tested. The event still goes to the base
    // class, so normal scrolling isn't blocked.
    if (!list || watched != list->viewport()) return QWidget::eventFilter(watched, event);
    // Pulling past the top of the list refreshes it.
    if (_pull.pulled(event, *list) && !_refreshing) detach(_handleRefresh(), this, "Decks: pull");
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory
