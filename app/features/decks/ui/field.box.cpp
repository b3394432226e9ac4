/*
 * Shows one deck: a header with progress, the card content, the countdown to the next test and the
 * buttons, in a narrow or a wide layout. _boxData is the source; _initializeData() derives
 * _boxInfo, _boxStatus and the test interval from it, and applyData() passes them to the widgets,
 * so after a refresh the steps must run in that order. The constructor starts a refresh at once,
 * while the widgets wait for showEvent(). Edits, removal and leaving are reported through the
 * config's callbacks, which may end the page, so several steps check a guarded pointer before
 * going on.
 */
#include "features/decks/ui/field.box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/deck_removal.service.h"
#include "features/decks/decks_module.h"
#include "features/decks/refresh_box.service.h"
#include "features/decks/ui/action_buttons_layout.h"
#include "features/decks/ui/add_cards_options_modal.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/archive_box_modal.h"
#include "features/decks/ui/box_confirm_sheet.h"
#include "features/decks/ui/floating_fantasy_elements.h"
#include "features/decks/ui/main_button.h"
#include "features/decks/ui/main_content_widget.h"
#include "features/decks/ui/papercraft_background_painter.h"
#include "features/decks/ui/time_till_test.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/stores/deck.store.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "utils/field_box_theme_utils.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

qint64 intOf(const Json &map, const char *key) {
    return FieldBoxThemeUtils::intField(map, key);
}
Json sectionsOf(const Json &deck) {
    return FieldBoxThemeUtils::sectionsOf(deck);
}

// A thin bar filled to a fraction.
class ProgressLine : public QWidget {
public:
    ProgressLine(QColor track, QColor fill, int height, QWidget *parent) : QWidget(parent), _track(track), _fill(fill) {
        setObjectName(QStringLiteral("deckProgressBar"));
        setFixedHeight(height);
    }
    void setFraction(double fraction) {
        // Clamped so that an odd count can neither overrun the track nor give a negative width.
        _fraction = std::clamp(fraction, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(_track);
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (_fraction <= 0) return;
        QRectF done(0, 0, width() * _fraction, height());
        // Right to left the bar fills from the right: a quarter of a 200 px track covers 150 to
        // 200.
        if (layoutDirection() == Qt::RightToLeft) done.moveRight(width());
        p.setBrush(_fill);
        p.drawRoundedRect(done, r, r);
    }

private:
    QColor _track;
    QColor _fill;
    double _fraction = 0;
};

// With `round` the hover colour is also the resting background, so hovering changes nothing;
// without it the button is transparent until hovered. Half the side as radius makes a circle, 20
// for a side of 40.
QPushButton *iconButton(const QString &icon, const QColor &ink, const QColor &hover, int side, bool round,
                        QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(side, side);
    button->setIcon(QIcon(MenuIcons::tinted(icon, 22, ink, 2.0)));
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:%1px;background:%2;}"
                                         "QPushButton:hover{background:%3;}")
                              .arg(side / 2)
                              .arg(round ? Theme::css(hover) : QStringLiteral("transparent"), Theme::css(hover)));
    return button;
}

}  // namespace

FieldBox::FieldBox(DecksModule &context, Config config, QWidget *parent)
    : QWidget(parent), _context(context), _config(std::move(config)) {
    setObjectName(QStringLiteral("fieldBox"));
    // Replaced by an empty function so that later calls need no test. The other two callbacks are
    // left as given and are tested before use.
    if (!_config.onBoxUpdated) _config.onBoxUpdated = [] {};
    // A copy read once: a later configuration with the same key never
    // replaces it.
    _boxData = _config.boxData.is_object() ? _config.boxData : Json::object();
    // Needs _boxData in place, since it only reads from there.
    _initializeData();
    // Built when first shown: only then is the window known that picks the
    // layout.
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] {
        // Before the first show there is nothing to rebuild; build() will read the theme in force
        // by then.
        if (_built) build();
    });
    // May fire before the first build; refreshCountdown() returns at once while there is no slot.
    connect(&context.core().connectionProvider(), &ConnectionProvider::changed, this, &FieldBox::refreshCountdown);
    // The load can end before the widgets exist. applyData() then skips them, and build() later
    // starts from the refreshed data.
    detach(_loadOnEntry(), this, "Deck screen: entry load");
}

FieldBox *FieldBox::open(QWidget *from, DecksModule &context, Config config) {
    auto *screen = new FieldBox(context, std::move(config));
    // Null tells the caller that no page was pushed.
    return pushPage(from, screen, QStringLiteral("deck")) ? screen : nullptr;
}

// Rebuilds what is derived from _boxData, renaming its fields to the keys the child widgets are
// given. It changes no widget; applyData() does that.
void FieldBox::_initializeData() {
    // On a non-const json object operator[] would insert a missing key, so contains() is asked
    // first. A missing field becomes null in _boxInfo, and _boxData stays as it was.
    const auto copy = [&](const char *from) { return _boxData.contains(from) ? _boxData[from] : Json(nullptr); };
    _boxInfo = Json::object();
    _boxInfo["boxUgid"] = copy("box_ugid");
    _boxInfo["boxTitle"] = copy("box_title");
    _boxInfo["boxImage"] = copy("box_image");
    _boxInfo["timeLastFinish"] = copy("time_last_finish");
    _boxInfo["boxTestPositions"] = copy("test_positions");
    _boxInfo["boxTheme"] = copy("box_theme");
    // Anything but an object becomes an empty one, so the status can be read by key without
    // checking its kind again.
    _boxStatus =
        _boxData.contains("boxStatus") && _boxData["boxStatus"].is_object() ? _boxData["boxStatus"] : Json::object();
    _testTimeInterval = int(intOf(_boxData, "test_time_interval"));
}

// A percentage; refreshHeader() divides it by 100 for the bar.
double FieldBox::progress() const {
    return FieldBoxThemeUtils::calculateProgress(sectionsOf(_boxData), intOf(_boxData, "total_cards_count"));
}

TimeTillTest *FieldBox::countdown() const {
    return _countdown;
}

bool FieldBox::isWide() const {
    return DeviceHelper::isTablet(this);
}

// The callback goes to child widgets and sheets and may be called late; once the page is gone it
// does nothing. The refresh runs detached, so the caller does not wait for it.
std::function<void()> FieldBox::refreshCallback() {
    QPointer<FieldBox> self = this;
    return [self] {
        if (self) detach(self->_handleRefresh(), self, "Deck screen: refresh");
    };
}

QCoro::Task<void> FieldBox::_loadOnEntry() {
    QPointer<FieldBox> self = this;
    // Held as locals because the connection state is still set after the await, when the page
    // itself may be gone.
    DecksModule &context = _context;
    ConnectionProvider &connection = context.core().connectionProvider();
    try {
        RefreshBoxService refresher(DeckStore(context.core().database()), context.core().api(), context.core().clock());
        const std::optional<Json> fresh = co_await refresher.refreshBox(_boxData);
        // An empty result means there is nothing to apply. It raised no error, so the connection
        // still counts as online below.
        if (self && fresh) {
            _boxData = *fresh;
            // The derived objects must be renewed before applyData(), or the widgets would get new
            // deck data with the old status.
            _initializeData();
            applyData();
            if (_config.onBoxRefreshed) _config.onBoxRefreshed(_boxData);
        }
        connection.setOnline(true);
    } catch (const ApiException &e) {
        // Only these two phrases in the message mark the connection as offline; any other API
        // error leaves the state as it was. Rewording those messages would stop the detection.
        if (e.message().contains(QLatin1String("internet")) || e.message().contains(QLatin1String("timed out")))
            connection.setOnline(false);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Boxes] deck screen entry load failed:" << e.what();
    }
    // Set after a failure too: it says that the load has ended, not that it succeeded.
    if (self) _entryLoaded = true;
}

// Does the work of the entry load on demand, but leaves the connection state alone. Errors stop
// here, so callers that await it carry on after a failed refresh.
QCoro::Task<void> FieldBox::_handleRefresh() {
    QPointer<FieldBox> self = this;
    DecksModule &context = _context;
    try {
        RefreshBoxService refresher(DeckStore(context.core().database()), context.core().api(), context.core().clock());
        const std::optional<Json> fresh = co_await refresher.refreshBox(_boxData);
        // The page may have closed during the await, so this comes before any member is touched.
        // An empty result leaves the shown data as it is.
        if (!self || !fresh) co_return;
        _boxData = *fresh;
        _initializeData();
        applyData();
        if (_config.onBoxRefreshed) _config.onBoxRefreshed(_boxData);
    } catch (const std::exception &e) {
        // The client's own toast has told the user.
        qDebug().noquote() << "[Boxes] deck refresh failed:" << e.what();
    }
}

OverlayEntry *FieldBox::addCards() {
    return AddCardsOptionsModal::show(_context, _boxData, _boxInfo, this, refreshCallback());
}

OverlayEntry *FieldBox::_showBoxOptions() {
    const DecksTexts &l = deckTexts();
    // The actions run later, from the sheet, so each checks that the page still exists before it
    // starts its coroutine.
    QPointer<FieldBox> self = this;
    return showDeckOptionSheet(_context, this, "deckOptionsSheet", deck::text(_boxData, "box_title"),
                               l.boxManageYourBox(),
                               {{"editDeck",
                                 QStringLiteral(":/images/deck/edit.svg"),
                                 l.boxEditBox(),
                                 {QColor(0x60, 0xA5, 0xFA), QColor(0x63, 0x66, 0xF1)},
                                 [self] {
                                     if (self) detach(self->editBox(), self, "Deck screen: edit");
                                 }},
                                {"archiveDeck",
                                 QStringLiteral(":/images/deck/archive.svg"),
                                 l.boxArchiveBox(),
                                 {QColor(0xFB, 0xBF, 0x24), QColor(0xF9, 0x73, 0x16)},
                                 [self] {
                                     if (self) detach(self->_handleArchive(), self, "Deck screen: archive");
                                 }},
                                {"deleteDeck",
                                 QStringLiteral(":/images/deck/delete.svg"),
                                 l.boxDeleteBox(),
                                 {QColor(0xF8, 0x71, 0x71), QColor(0xDC, 0x26, 0x26)},
                                 [self] {
                                     if (self) detach(self->_handleDelete(), self, "Deck screen: delete");
                                 }}});
}

QCoro::Task<void> FieldBox::editBox() {
    QPointer<FieldBox> self = this;
    const std::optional<QVariantMap> result = co_await AddEditBox::open(this, _context, _boxData);
    // No result means nothing to take over: neither the refresh nor the report to the opener
    // happens.
    if (!result || !self) co_return;
    // Every deck picture is decoded again: the theme art lives in the
    // pixmap cache too.
    QPixmapCache::clear();
    // Awaited so that the opener is told only once this page has finished refreshing, whether or
    // not that succeeded.
    co_await _handleRefresh();
    // The refresh is a second await, so the page has to be checked again.
    if (!self) co_return;
    _config.onBoxUpdated();
}

QCoro::Task<void> FieldBox::_handleArchive() {
    QPointer<FieldBox> self = this;
    // Read before the modal opens; the callback then follows the layout in which archiving was
    // begun, even if the window is resized meanwhile.
    const bool wide = isWide();
    DeckRemovalService removal{DeckStore(_context.core().database())};
    std::function<void()> onArchived = [self, wide] {
        if (!self) return;
        self->_config.onBoxUpdated();
        // onBoxUpdated is the opener's code and may delete this page, so the pointer is tested
        // again.
        if (!self) return;
        // In the wide layout the page does not remove itself but leaves that to onBoxRemoved; in
        // the narrow one it takes its own route off the navigator.
        if (wide) {
            if (self->_config.onBoxRemoved) self->_config.onBoxRemoved();
        } else {
            self->closePage();
        }
    };
    // The await keeps this frame, and with it `removal`, alive until the modal has finished.
    co_await ArchiveBoxModal::show(_boxData, _boxInfo, this, std::move(onArchived), removal,
                                   DeckLook::of(_context.core()));
}

QCoro::Task<void> FieldBox::_handleDelete() {
    QPointer<FieldBox> self = this;
    DecksModule &context = _context;
    const std::optional<bool> answer = co_await showBoxConfirmSheet(
        this, BoxConfirmAction::Delete, deck::text(_boxData, "box_title"), DeckLook::of(context.core()));
    // A sheet closed without an answer gives an empty optional, which also differs from true, so
    // only an explicit yes goes on.
    if (!self || answer != true) co_return;
    const bool wide = isWide();
    // Carries the failure out of the handler, so that the page can be checked before the toast
    // uses it. After a failure the page stays open and nothing is reported to the opener.
    bool failed = false;
    try {
        DeckRemovalService removal{DeckStore(context.core().database())};
        co_await removal.deleteBox(deck::boxUgid(_boxData));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Boxes] deck delete failed:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        ToastService::showError(this, deckTexts().boxFailedToDelete());
        co_return;
    }
    _config.onBoxUpdated();
    // The callback just run may have deleted this page.
    if (!self) co_return;
    if (wide) {
        if (_config.onBoxRemoved) _config.onBoxRemoved();
    } else {
        closePage();
    }
}

void FieldBox::goBack() {
    // Leaving counts as an update: the opener is told even when nothing was changed here.
    _config.onBoxUpdated();
    closePage();
}

// Does nothing when the page has no route, or the route is no longer active or has lost its
// navigator.
void FieldBox::closePage() {
    if (Route *route = Navigator::routeOf(this); route && route->isActive() && route->navigator())
        route->navigator()->removeRoute(route);
}

void FieldBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The first show builds the page; a later one builds again only if the layout changed between
    // wide and narrow while it was hidden.
    if (!_built || isWide() != _builtWide) build();
}

void FieldBox::build() {
    _built = true;
    const QString theme = _context.core().themeProvider().themeName();
    // Layout and theme are recorded before the headers are built: the header builders and
    // paintEvent() read the theme from here, and resizeEvent() compares with the recorded layout.
    _builtWide = isWide();
    _builtTheme = theme;
    // Everything is built afresh (a theme or layout change).
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater() waits for the event loop, so without hiding them the old widgets would
        // show together with the new ones.
        child->hide();
        child->deleteLater();
    }
    // A widget takes only one layout, so the old one has to go now, not later. Deleting it leaves
    // the widgets it arranged to the loop above.
    delete layout();
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The old layers are waiting to be deleted, and resizeEvent() would still resize them through
    // these pointers.
    _paper = nullptr;
    _fantasy = nullptr;
    if (!_builtWide && theme == AppThemes::kPapercraft) {
        // Stands outside the layout, so it gets its size by hand, and lower() puts it behind
        // everything else.
        _paper = new PapercraftBackground(this);
        _paper->setGeometry(rect());
        _paper->lower();
        _paper->show();
    }
    const DeckLook look = DeckLook::of(_context.core());
    look.applyDirection(this);
    _header = _builtWide ? _buildTabletHeader() : buildNarrowHeader();
    _column->addWidget(_header);
    _column->addStretch(1);
    _content = new MainContentWidget(_context, _boxData, _boxInfo, _boxStatus, this);
    // Spare height is shared 1 to 4 with the stretch above, as far as minimum sizes allow: of 500
    // px the gap gets 100 and the content 400.
    _column->addWidget(_content, 4);
    _countdownSlot = new QWidget(this);
    _countdownSlot->setObjectName(QStringLiteral("countdownSlot"));
    // The height is fixed so that the rows around it do not move when the countdown comes or goes.
    // The margins leave 60 of the 72 px for it.
    _countdownSlot->setFixedHeight(72);
    auto *slotRow = new QHBoxLayout(_countdownSlot);
    slotRow->setContentsMargins(0, 6, 0, 6);
    // The old countdown goes with its old slot; the null makes refreshCountdown() below create a
    // new one.
    _countdown = nullptr;
    _column->addWidget(_countdownSlot);
    QPointer<FieldBox> self = this;
    _actions = new ActionButtonsLayout(
        _context, _boxData, _boxInfo, _boxStatus,
        [self] {
            if (self) self->addCards();
        },
        refreshCallback(), this);
    _column->addWidget(_actions);
    _column->addSpacing(12);
    _mainButton = new MainButton(_context, _boxStatus, _boxData, _boxInfo, refreshCallback(), this);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(_builtWide ? 0 : 16, 0, _builtWide ? 0 : 16, 0);
    buttonRow->addWidget(_mainButton);
    _column->addLayout(buttonRow);
    _column->addSpacing(16);
    if (theme == AppThemes::kFantasy) {
        _fantasy = new FloatingFantasyElements(_context.core().clock(),
                                               FieldBoxThemeUtils::getCurrentThemeMode(_boxStatus), this);
        // The layer is raised above the whole page, so it must let the mouse through or no button
        // below could be pressed.
        _fantasy->setAttribute(Qt::WA_TransparentForMouseEvents);
        _fantasy->setGeometry(rect());
        _fantasy->raise();
        _fantasy->show();
    }
    // The header and the slot were created empty; these two calls fill them from the current data.
    refreshHeader();
    refreshCountdown();
    update();
}

// Like the wide version, it must set _title, _progressBar and _percent, since refreshHeader()
// writes through them and the previous widgets are about to be deleted.
QWidget *FieldBox::buildNarrowHeader() {
    const bool paper = _builtTheme == AppThemes::kPapercraft;
    const DeckLook look = DeckLook::of(_context.core());
    const QColor ink = paper ? QColor(0x5D, 0x40, 0x37) : Qt::white;
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("deckHeader"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 8);
    auto *row = new QHBoxLayout;
    auto *back = iconButton(QStringLiteral(":/images/deck/back.svg"), ink, look.surface, 40, false, panel);
    back->setObjectName(QStringLiteral("deckBack"));
    if (look.rtl) {
        // The arrow points to the start of the reading direction, so it is mirrored for right to
        // left.
        QImage arrow = back->icon().pixmap(44, 44).toImage().mirrored(true, false);
        back->setIcon(QIcon(QPixmap::fromImage(arrow)));
    }
    connect(back, &QPushButton::clicked, this, &FieldBox::goBack);
    row->addWidget(back);
    _title = new ElidedLabel(panel);
    _title->setObjectName(QStringLiteral("deckTitle"));
    QFont font = paper ? QFont(QStringLiteral("LucidaGrande")) : QFont();
    font.setPixelSize(20);
    font.setWeight(QFont::Bold);
    _title->setFont(font);
    _title->setAlignment(Qt::AlignCenter);
    _title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(ink)));
    row->addWidget(_title, 1);
    auto *options = iconButton(QStringLiteral(":/images/deck/grid.svg"), ink, look.surface, 40, false, panel);
    options->setObjectName(QStringLiteral("deckOptions"));
    connect(options, &QPushButton::clicked, this, [this] { _showBoxOptions(); });
    row->addWidget(options);
    column->addLayout(row);
    auto *bar = new ProgressLine(paper ? QColor(0x8B, 0x5E, 0x3C, 50) : QColor(255, 255, 255, 40),
                                 paper ? QColor(0x8B, 0x5E, 0x3C) : QColor(0x42, 0x85, 0xF4), 6, panel);
    _progressBar = bar;
    column->addWidget(bar);
    _percent = new QLabel(panel);
    _percent->setObjectName(QStringLiteral("deckPercent"));
    _percent->setAlignment(Qt::AlignCenter);
    QFont small = font;
    small.setPixelSize(13);
    small.setWeight(QFont::Normal);
    _percent->setFont(small);
    _percent->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(ink)));
    column->addWidget(_percent);
    return panel;
}

// This header has no back arrow; goBack() is connected only in the narrow one.
QWidget *FieldBox::_buildTabletHeader() {
    const bool paper = _builtTheme == AppThemes::kPapercraft;
    const DeckLook look = DeckLook::of(_context.core());
    const QColor ink = paper ? QColor(0x5D, 0x40, 0x37) : Qt::white;
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("deckHeader"));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 20, 24, 0);
    auto *card = new QWidget(holder);
    card->setObjectName(QStringLiteral("deckHeaderCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#deckHeaderCard{background:%1;border:1px solid %2;border-radius:18px;}")
                            .arg(Theme::css(paper ? QColor(0xFF, 0xF8, 0xE7, 235) : QColor(255, 255, 255, 14)),
                                 Theme::css(paper ? QColor(0x8B, 0x5E, 0x3C, 90) : QColor(255, 255, 255, 28))));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 14, 14, 14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    _title = new ElidedLabel(card);
    _title->setObjectName(QStringLiteral("deckTitle"));
    QFont font = paper ? QFont(QStringLiteral("LucidaGrande")) : QFont();
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    _title->setFont(font);
    _title->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(Theme::css(ink)));
    texts->addWidget(_title);
    auto *progressRow = new QHBoxLayout;
    progressRow->setSpacing(10);
    auto *bar = new ProgressLine(paper ? QColor(0x8B, 0x5E, 0x3C, 50) : QColor(255, 255, 255, 40),
                                 paper ? QColor(0x8B, 0x5E, 0x3C) : QColor(0x42, 0x85, 0xF4), 6, card);
    // The bar stays between 60 and 180 px wide; the stretch at the end of the row takes up the
    // rest.
    bar->setMaximumWidth(180);
    bar->setMinimumWidth(60);
    _progressBar = bar;
    progressRow->addWidget(bar, 1);
    _percent = new QLabel(card);
    _percent->setObjectName(QStringLiteral("deckPercent"));
    QFont small = font;
    small.setPixelSize(12);
    small.setWeight(QFont::DemiBold);
    _percent->setFont(small);
    _percent->setStyleSheet(
        QStringLiteral("color:%1;background:%2;border:none;border-radius:9px;padding:2px 8px;")
            .arg(Theme::css(ink), Theme::css(paper ? QColor(0x8B, 0x5E, 0x3C, 40) : QColor(255, 255, 255, 30))));
    progressRow->addWidget(_percent);
    progressRow->addStretch(1);
    texts->addLayout(progressRow);
    row->addLayout(texts, 1);
    auto *options = iconButton(QStringLiteral(":/images/deck/more.svg"), ink,
                               paper ? QColor(0x8B, 0x5E, 0x3C, 40) : QColor(255, 255, 255, 30), 44, true, card);
    options->setObjectName(QStringLiteral("deckOptions"));
    connect(options, &QPushButton::clicked, this, [this] { _showBoxOptions(); });
    row->addWidget(options, 0, Qt::AlignVCenter);
    outer->addWidget(card);
    Q_UNUSED(look);
    return holder;
}

void FieldBox::refreshHeader() {
    if (_title) _title->setFullText(deck::text(_boxData, "box_title"));
    const double value = progress();
    // ProgressLine is private to this file, so the member has a more general type. The cast holds
    // because both header builders store nothing else there. A progress of 37.5 becomes 0.375.
    if (_progressBar) static_cast<ProgressLine *>(_progressBar)->setFraction(value / 100.0);
    if (_percent) {
        // Persian digits in Arabic and Persian, as the countdown beside it.
        _percent->setText(deckPercentText(value, _context.core().localeProvider().isRTL()));
    }
}

// Creates, updates or removes the countdown to suit the current state, so it can be called after
// any change of data, connection or layout.
void FieldBox::refreshCountdown() {
    if (!_countdownSlot) return;
    // The countdown needs a connection and at least one card.
    const bool show = _context.core().connectionProvider().isOnline() && intOf(_boxData, "total_cards_count") >= 1;
    if (!show) {
        if (_countdown) {
            _countdown->hide();
            _countdown->deleteLater();
            // Cleared at once, so the next call creates a new countdown instead of updating one
            // that is about to be deleted.
            _countdown = nullptr;
        }
        return;
    }
    TimeTillTest::Inputs inputs;
    inputs.timeLastFinish = deck::text(_boxInfo, "timeLastFinish");
    inputs.intervalHours = _testTimeInterval;
    inputs.boxUgid = deck::text(_boxInfo, "boxUgid");
    inputs.onRefresh = refreshCallback();
    inputs.themeName = _context.core().themeProvider().themeName();
    const QString level = deck::text(_boxStatus, "mainButtonLevel");
    // Any other level, an empty one included, counts as no open test.
    inputs.isTestOpen = level == QLatin1String("Start") || level == QLatin1String("Continue");
    const Json sections = sectionsOf(_boxData);
    // Cards in none of the six sections are the reserve: with 50 in total and 10, 8, 5, 3, 2 and 2
    // placed, 30 is less than 50, so there is a reserve.
    qint64 placed = 0;
    for (const char *key : {"section_one", "section_2", "section_3", "section_4", "section_5", "section_6"})
        placed += intOf(sections, key);
    inputs.hasReserveCards = placed < intOf(_boxData, "total_cards_count");
    // An existing countdown takes the new inputs in place and is not built again at each refresh.
    if (_countdown) {
        _countdown->setInputs(std::move(inputs));
        return;
    }
    _countdown = new TimeTillTest(_context, std::move(inputs), _countdownSlot);
    // The cast relies on build() having given the slot a QHBoxLayout.
    static_cast<QHBoxLayout *>(_countdownSlot->layout())->addWidget(_countdown, 0, Qt::AlignCenter);
    _countdown->show();
}

// Hands the present data to widgets that already exist, without building again. The pointers are
// tested because a refresh can end before the first show.
void FieldBox::applyData() {
    refreshHeader();
    if (_content) _content->setInputs(_boxData, _boxInfo, _boxStatus);
    refreshCountdown();
    if (_actions) _actions->setInputs(_boxData, _boxInfo, _boxStatus);
    // The status comes first here, unlike in the two calls above. All three values are json
    // objects, so the compiler would not notice a swap.
    if (_mainButton) _mainButton->setInputs(_boxStatus, _boxData, _boxInfo);
}

void FieldBox::paintEvent(QPaintEvent *) {
    // The wide layout lets the home screen's background show.
    if (_builtWide) return;
    QPainter p(this);
    DeckLook::paintPageBackground(p, rect(), _builtTheme == AppThemes::kPapercraft);
}

void FieldBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Resizes before the first show have nothing to adjust.
    if (!_built) return;
    // Crossing between narrow and wide replaces every widget, and build() sizes the new layers
    // itself, so nothing is left to do after it.
    if (isWide() != _builtWide) {
        build();
        return;
    }
    // Neither layer is in the layout, so both have to follow the page's size by hand.
    if (_paper) _paper->setGeometry(rect());
    if (_fantasy) _fantasy->setGeometry(rect());
}

}  // namespace quillory
