/*
 * Shows one deck's cards as a searchable, filterable list built page by page, with statistics,
 * editing and removal. The first show reads the cards from the local table and draws them; then a
 * server refresh rewrites the table and the list is read again. _allCards is the source: filters
 * and search narrow it through currentSource(), loadMoreCards() moves a page into _displayedCards,
 * and refreshList() turns that page into widgets. refreshChrome() then brings header, badge,
 * statistics and chips into line with the fields. Coroutines hold a QPointer to the widget and
 * test it after a wait before touching members.
 */
#include "features/cards/ui/manage.module.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <tuple>

#include "config/look.h"
#include "core/core.h"
#include "core/imageloader.service.h"
#include "features/cards/cards_module.h"
#include "features/cards/ui/icon_disc.h"
#include "features/cards/ui/remove_card_dialog.h"
#include "features/cards/ui/wait_dialog.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "l10n/current_text.h"
#include "l10n/texts/cards_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "ui/field_side.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/fixed_text.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/card_image_gallery.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString kIcons = QStringLiteral(":/images/card_list/");
const QString kDeckIcons = QStringLiteral(":/images/deck/");

QString css(const QColor &c) {
    return Theme::css(c);
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// A single-colour icon that can turn (the drawer arrow, the filter icon).
class TurningIcon : public QWidget {
public:
    TurningIcon(QString resource, int size, QColor colour, QWidget *parent)
        : QWidget(parent), _resource(std::move(resource)), _size(size), _colour(std::move(colour)) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setAngle(qreal angle) {
        _angle = angle;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the middle of the widget first, so that the rotation turns the icon
        // about its own centre instead of about the top left corner. The icon is then drawn at (0,
        // 0).
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_angle);
        MenuIcons::draw(p, _resource, QPointF(0, 0), _size, _colour);
    }

private:
    QString _resource;
    int _size;
    QColor _colour;
    qreal _angle = 0;
};

// The progress line: weighted segments on a faint track.
class ProgressBar : public QWidget {
public:
    ProgressBar(QList<card_list::ProgressPart> parts, bool paper, QWidget *parent)
        : QWidget(parent), _parts(std::move(parts)), _paper(paper) {
        setObjectName(QStringLiteral("cardListProgressBar"));
        setFixedHeight(8);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        p.setClipPath(clip);
        p.fillRect(rect(), Theme::paperOrDark(_paper).meterTrack);
        int total = 0;
        for (const auto &part : _parts) total += part.weight;
        // With no weight to share out, the faint track stays as the whole picture, and the
        // division below is not reached with a total of 0.
        if (total <= 0) return;
        // From the start of the line: the right end in a right-to-left row.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qreal x = 0;
        for (const auto &part : _parts) {
            const qreal w = width() * qreal(part.weight) / total;
            const qreal left = rtl ? width() - x - w : x;
            p.fillRect(QRectF(left, 0, w, height()), card_list::sectionColor(part.key, _paper));
            x += w;
        }
    }

private:
    QList<card_list::ProgressPart> _parts;
    bool _paper;
};

// Out of the tree at once (so nothing finds it), deleted once its events
// have run.
void retire(QWidget *widget) {
    // Hidden before it loses its parent, because a widget without a parent counts as a window of
    // its own.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The format is set explicitly, since a QLabel otherwise guesses it and would draw text that looks
// like HTML as formatted text.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *squareButton(const QString &icon, const QColor &colour, const QColor &fill, const char *name) {
    auto *button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIcon(QIcon(MenuIcons::tinted(icon, 18, colour, 2.0)));
    button->setIconSize(QSize(18, 18));
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:10px;}")
                              .arg(css(fill), css(withAlpha(colour, 90))));
    return button;
}

// The arguments live in the frame, not in a lambda that may go first.
QCoro::Task<QByteArray> loadCardListPicture(QPointer<ImageLoaderService> images, QString reference, QString boxUgid) {
    if (!images || reference.isEmpty()) co_return QByteArray();
    co_return co_await images->loadImage(reference, boxUgid);
}

// One picture across the side's width, 120 high, drawn to cover the box; a
// tap opens it full screen.
class SinglePicture : public QWidget {
public:
    SinglePicture(const QString &reference, CardImageGridOptions options, QWidget *parent)
        : QWidget(parent), _options(std::move(options)), _tile(new CardImageTile(reference, _options, this)) {
        setFixedHeight(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(_tile, &QAbstractButton::clicked, this,
                [this] { CardImageViewer::open(this, {_tile->reference()}, _options.loader, 0); });
    }
    // The tile goes before the options it reads.
    ~SinglePicture() override { delete _tile; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        _tile->setGeometry(rect());
    }

private:
    CardImageGridOptions _options;  // the tile reads it for its whole life
    // Has to stay declared after _options: members are initialised in the order of declaration,
    // and the constructor passes _options on to the tile. The explicit delete in the destructor is
    // needed because a child left to QWidget's destructor would go after the members of this
    // class.
    CardImageTile *_tile;
};

}  // namespace

// Turns the picture references of one side into a widget. One reference becomes a SinglePicture
// across the whole width; two or more become a grid of tiles with sizes between 56 and 120. An
// empty list would take the grid branch too, but buildCardSide() does not call it with one. The
// options are moved into the widget, so they are not to be read after that.
QWidget *cardListPictures(CardsModule &context, const QStringList &references, const QString &boxUgid,
                          const DeckLook &look, QWidget *parent) {
    // A load still out when the context goes ends with nothing.
    QPointer<ImageLoaderService> images(&context.core().imageLoader());
    CardImageGridOptions options;
    // The loader may be called long after this function has returned, so it holds copies: a
    // QPointer that turns null when the service is deleted, and its own boxUgid.
    options.loader = [images, boxUgid](QString reference) {
        return loadCardListPicture(images, std::move(reference), boxUgid);
    };
    options.maxTileSize = 120;
    options.minTileSize = 56;
    options.spacing = 6;
    options.cornerRadius = 10;
    options.tileBackground = withAlpha(look.text, 18);
    options.placeholderColor = look.mutedText;
    if (references.size() == 1) {
        auto *picture = new SinglePicture(references.first(), std::move(options), parent);
        picture->setObjectName(QStringLiteral("cardListPicture"));
        return picture;
    }
    auto *grid = new CardImageGrid(references, std::move(options), parent);
    grid->setObjectName(QStringLiteral("cardListPictureGrid"));
    return grid;
}

// The theme and the text direction are read once, here. The statistics animation has to exist
// before build(), which connects to it and, through refreshStatistics(), asks for its state. Its
// value runs from 0.0 to 1.0 and is used as the open share of the drawer's height.
ManageModule::ManageModule(CardsModule &context, Inputs inputs, QWidget *parent)
    : QWidget(parent), _context(context), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("manageModule"));
    _paper = context.core().themeProvider().themeName() == QLatin1String("papercraft");
    _rtl = context.core().localeProvider().isRTL();
    _statisticsAnimationController = new QVariantAnimation(this);
    _statisticsAnimationController->setDuration(300);
    _statisticsAnimationController->setStartValue(0.0);
    _statisticsAnimationController->setEndValue(1.0);
    _statisticsAnimationController->setEasingCurve(QEasingCurve::InOutCubic);
    build();
}

// The flag goes up first, for code that still runs while the object is being taken down: a
// QPointer to it is cleared later, in the base class destructors.
ManageModule::~ManageModule() {
    _isDisposed = true;
    if (_debounceTimer) _debounceTimer->stop();
    _statisticsAnimationController->stop();
}

void ManageModule::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown again after it was hidden, and the first load must not start over
    // then.
    if (_started) return;
    _started = true;
    // After the loading view's first frame, before any store work.
    QTimer::singleShot(0, this, [this] { detach(loadCardsFromLocalThenSync(), this, "card list load"); });
}

// ---- Loading, sync and paging

QCoro::Task<void> ManageModule::loadCardsFromLocalThenSync() {
    // The local cards come first, so the list can be used before the server has answered; the
    // refresh then runs detached. A failed read is dealt with inside loadCardsFromLocal(), which
    // returns normally, so the refresh starts in that case too and may still fill the table. The
    // catch below takes what is thrown later, while rows become records or widgets: it ends the
    // loading view, and no refresh follows.
    if (_isDisposed) co_return;
    QPointer<ManageModule> self(this);
    try {
        co_await loadCardsFromLocal();
        if (!self) co_return;
        detach(syncWithServerInBackground(), nullptr, "card list refresh");
    } catch (const std::exception &) {
        if (self) {
            _isLoading = false;
            refreshChrome();
        }
    }
}

// Reads the deck's rows and starts the list from the top: paging, counts and statistics are reset,
// the selected filters stay. It serves the first load, the server refresh, and the end of an edit
// or a removal. The reloaded signal goes out after a failed read as well, so a listener learns
// that the attempt has ended.
QCoro::Task<void> ManageModule::loadCardsFromLocal() {
    if (_isDisposed) co_return;
    QPointer<ManageModule> self(this);
    // The shared pointer in the coroutine's frame keeps the database alive through the wait, even
    // if the widget is deleted meanwhile.
    std::shared_ptr<DatabaseService> database = _context.core().sharedDatabase();
    const QString boxUgid = _inputs.boxUgid;
    Json rows;
    try {
        rows = co_await DeckStore(*database).getCardsForBox(boxUgid);
    } catch (const std::exception &) {
        if (self) {
            _isLoading = false;
            refreshChrome();
            ++_reloads;
            Q_EMIT reloaded();
        }
        co_return;
    }
    // The order of the two tests matters: once self is null, this object is gone and _isDisposed
    // may not be read.
    if (!self || _isDisposed) co_return;
    _allCards = card_list::cardRecordsFromRows(rows);
    _totalCards = int(_allCards.size());
    _displayedCards.clear();
    _nextIndex = 0;
    // Has to be false before loadMoreCards() runs, because refreshList() does not refresh the
    // chrome while it is set.
    _isLoading = false;
    _statisticsLoaded = false;
    _sectionCounts.clear();
    // An active search runs again over the new cards, so the list and the
    // field keep agreeing.
    if (_isSearching && !_searchQuery.isEmpty())
        _searchResults = card_list::searchCards(card_list::filteredCards(_allCards, _selectedFilters), _searchQuery);
    loadMoreCards(true);
    if (_showStatistics) loadStatistics();
    refreshChrome();
    ++_reloads;
    Q_EMIT reloaded();
}

QCoro::Task<void> ManageModule::loadCardsAsync() {
    co_await loadCardsFromLocal();
}

// Fetches the deck's cards from the server and replaces the local ones with them. When something
// was written, the list is read again from the table, so the table stays the one source of what is
// shown. A failed request or a reply of another shape writes nothing. refreshEnded goes out in
// those cases too, provided the widget still exists.
QCoro::Task<void> ManageModule::syncWithServerInBackground() {
    if (_isDisposed) co_return;
    QPointer<ManageModule> self(this);
    // The store and the deck outlive the screen: the write happens even when
    // the screen closed meanwhile.
    std::shared_ptr<DatabaseService> database = _context.core().sharedDatabase();
    const QString boxUgid = _inputs.boxUgid;
    bool written = false;
    try {
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/card/list/") + boxUgid);
        const auto data = reply.find("data");
        std::optional<Json> cards;
        // Two shapes are accepted: the cards as an array directly under data, or as an array under
        // data.cardsList. With anything else, cards stays empty and the table is not touched. An
        // empty array counts as a valid answer and replaces the local cards with none.
        if (data != reply.end() && data->is_array()) {
            cards = *data;
        } else if (data != reply.end() && data->is_object()) {
            const auto list = data->find("cardsList");
            if (list != data->end() && list->is_array()) cards = *list;
        }
        if (cards) {
            co_await DeckStore(*database).replaceCardsForBox(boxUgid, std::move(*cards));
            written = true;
        }
    } catch (const std::exception &) {
        // The client has shown its own toast; the local list stays.
    }
    if (!self || self->_isDisposed) co_return;
    if (written) co_await loadCardsFromLocal();
    if (self) Q_EMIT self->refreshEnded();
}

// Gives the cards that the pages are cut from. Search results were already narrowed by the
// selected filters when the search ran, so they are not filtered a second time.
QList<ManageModule::CardRecord> ManageModule::currentSource() const {
    if (_isSearching) return _searchResults;
    return card_list::filteredCards(_allCards, _selectedFilters);
}

// Must agree with the size of currentSource(), as paging compares it with the number of cards
// shown. Without a filter it reads the size of _allCards directly, which spares a filtered copy on
// scroll events.
int ManageModule::currentCardCount() const {
    if (_isSearching) return int(_searchResults.size());
    if (_selectedFilters.isEmpty()) return int(_allCards.size());
    return int(card_list::filteredCards(_allCards, _selectedFilters).size());
}

QString ManageModule::headerText() const {
    using Getter = QString (CardsTexts::*)() const;
    // A key that is not in the table comes back as a pair of null pointers, so the table has to
    // hold each key that headerTitleKey() can return.
    static const QHash<QByteArray, std::pair<Getter, const char *>> titles = {
        {"manageSearchInCategories", {&CardsTexts::manageSearchInCategories, "Search in Categories"}},
        {"manageSearchResults", {&CardsTexts::manageSearchResults, "Search Results"}},
        {"manageAllCards", {&CardsTexts::manageAllCards, "All Cards"}},
        {"manageFilteredCards", {&CardsTexts::manageFilteredCards, "Filtered Cards"}}};
    const auto [getter, english] = titles.value(card_list::headerTitleKey(_isSearching, !_selectedFilters.isEmpty()));
    const QString title = currentText(getter, english);
    return _paper ? QStringLiteral("📋 ") + title : title;
}

// Adds the next page to _displayedCards and has its widgets built. An initial call starts again at
// the first card and replaces the whole list; otherwise shownBefore is the index of the first new
// card, so that refreshList() leaves the existing items as they are. With 20 cards shown and a
// page that ends at 40, cards 20 to 39 are appended and built.
void ManageModule::loadMoreCards(bool isInitial) {
    if (_isDisposed) return;
    if (isInitial) _nextIndex = 0;
    const QList<CardRecord> source = currentSource();
    const int end = card_list::pageEnd(_nextIndex, int(source.size()));
    // Guards against a source that has shrunk below _nextIndex: with 30 and an end of 20, from
    // becomes 20 and the length 0 instead of -10.
    const int from = std::min(_nextIndex, end);
    const qsizetype shownBefore = isInitial ? 0 : _displayedCards.size();
    if (isInitial) _displayedCards.clear();
    _displayedCards.append(source.mid(from, end - from));
    _nextIndex = end;
    refreshList(isInitial, shownBefore);
    Q_EMIT stateChanged();
}

void ManageModule::onScroll() {
    if (_isDisposed || !_list) return;
    const QScrollBar *bar = _list->verticalScrollBar();
    // Loads early, 200 pixels before the bottom: with a maximum of 1000 the next page comes from a
    // value of 800 on. The count check ends the paging once the whole source is shown.
    if (bar->value() >= bar->maximum() - 200 && _displayedCards.size() < currentCardCount()) loadMoreCards(false);
}

void ManageModule::fillIfShort() {
    // Pages keep coming while the list cannot scroll, so a short first page
    // never leaves the rest out of reach.
    if (_isDisposed || !_list || !_list->isVisible()) return;
    // A maximum of 0 means there is nothing to scroll, so onScroll() would not be triggered. A
    // page that is added can change the scroll range, which leads back here until the list
    // overflows or the cards run out.
    if (_list->verticalScrollBar()->maximum() <= 0 && _displayedCards.size() < currentCardCount()) loadMoreCards(false);
}

// ---- Sections, filters and statistics

void ManageModule::loadStatistics() {
    // The counts are taken over _allCards, not over the filtered or searched cards, so statistics
    // and filter chips describe the whole deck whatever is shown. The flag guards against counting
    // twice; loadCardsFromLocal() lowers it when new cards arrive.
    if (_statisticsLoaded || _isDisposed) return;
    _sectionCounts = card_list::sectionCounts(_allCards);
    _statisticsLoaded = true;
    refreshStatistics();
    refreshFilterRow();
}

// Opens or closes the statistics drawer. _showStatistics is the state that counts, and the
// animation follows it. A tap while the animation runs flips the flag but leaves the run alone: it
// goes on to its end, and the finished handler in build() then starts a run the other way. Opened
// and tapped again after 100 ms, the drawer opens fully at 300 ms and then closes.
void ManageModule::toggleStatistics() {
    if (_isDisposed) return;
    _showStatistics = !_showStatistics;
    if (_showStatistics && !_statisticsLoaded) loadStatistics();
    refreshStatistics();
    Q_EMIT stateChanged();
    if (_statisticsAnimationController->state() == QAbstractAnimation::Running) return;
    _statisticsAnimationController->setDirection(_showStatistics ? QAbstractAnimation::Forward
                                                                 : QAbstractAnimation::Backward);
    _statisticsAnimationController->start();
}

// The chips are made from _sectionCounts, so opening the row counts the cards first if that has
// not happened; without counts refreshFilterRow() keeps the row shut.
void ManageModule::toggleFilters() {
    if (_isDisposed) return;
    _showFilters = !_showFilters;
    if (_showFilters && !_statisticsLoaded) loadStatistics();
    refreshFilterRow();
    Q_EMIT stateChanged();
}

// removeOne() reports whether the key was in the list, so one call both deselects and decides
// whether to add. The list thus holds a key at most once.
void ManageModule::toggleFilter(const QString &sectionKey) {
    if (_isDisposed) return;
    if (!_selectedFilters.removeOne(sectionKey)) _selectedFilters.append(sectionKey);
    applyFilterWithoutSearch();
}

void ManageModule::clearAllFilters() {
    if (_isDisposed) return;
    _selectedFilters.clear();
    applyFilterWithoutSearch();
}

// Used when the selected filters change: a new selection ends the search and empties its field, so
// the list shows the filtered cards alone.
void ManageModule::applyFilterWithoutSearch() {
    _searchQuery.clear();
    {
        // Without the blocker, clear() would emit textChanged and start a delayed search through
        // onSearchTextChanged().
        const QSignalBlocker quiet(_searchField);
        _searchField->clear();
    }
    // Closing the row also means that refreshFilterRow() builds no new chips now. The chip whose
    // click led here is thus not deleted while its signal is still being handled, and the old
    // chips stay in place for the closing animation.
    _showFilters = false;
    applyFilter();
}

void ManageModule::applyFilter() {
    if (_isDisposed) return;
    _isSearching = false;
    _nextIndex = 0;
    loadMoreCards(true);
    refreshChrome();
}

// ---- Search

void ManageModule::onSearchTextChanged(const QString &text) {
    // Two characters are needed before typing starts a search, but an emptied field counts as
    // well, since it has to bring the unsearched list back. A single character starts nothing. The
    // length is taken from the text as typed, spaces included; performSearch() trims it later.
    _clearButton->setVisible(!text.isEmpty());
    if (text.size() >= 2 || text.isEmpty()) debouncedSearch(text);
}

// Searches once 300 ms have passed without a newer request. A new timer replaces the pending one,
// so typing "ap" and then "app" within that time leads to one search, for "app".
void ManageModule::debouncedSearch(const QString &text) {
    if (_isDisposed) return;
    if (_debounceTimer) {
        _debounceTimer->stop();
        _debounceTimer->deleteLater();
        _debounceTimer = nullptr;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(300);
    connect(timer, &QTimer::timeout, this, [this, timer, text] {
        // deleteLater() leaves a replaced timer in existence for a moment, so the handler checks
        // that it is still the current one before it searches.
        if (_isDisposed || _debounceTimer != timer) return;
        _debounceTimer = nullptr;
        timer->deleteLater();
        performSearch(text);
    });
    _debounceTimer = timer;
    timer->start();
}

// Empties the field and shows the unsearched list at once, without the 300 ms wait. A pending
// search is stopped first, as it would otherwise bring the old query back. Because the field's
// signal is blocked, the clear button has to be hidden by hand.
void ManageModule::clearSearch() {
    if (_debounceTimer) {
        _debounceTimer->stop();
        _debounceTimer->deleteLater();
        _debounceTimer = nullptr;
    }
    {
        const QSignalBlocker quiet(_searchField);
        _searchField->clear();
    }
    _clearButton->setVisible(false);
    performSearch(QString());
}

// Runs a search now, for the timer, the return key or clearSearch(). The two character minimum
// does not apply here, so the return key can search for one letter. Spaces around the query are
// dropped, and a query of spaces alone counts as empty and ends the search. The selected filters
// stay in force: the search looks through the cards they leave.
void ManageModule::performSearch(const QString &text) {
    if (_isDisposed) return;
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        _isSearching = false;
        _searchQuery.clear();
        _searchResults.clear();
        _nextIndex = 0;
        applyFilter();
        return;
    }
    _isSearching = true;
    // Kept in lower case, for searchCards() here and again after a reload, and for the marking of
    // matches in buildSearchHighlightedContent().
    _searchQuery = query.toLower();
    _searchResults = card_list::searchCards(card_list::filteredCards(_allCards, _selectedFilters), _searchQuery);
    _nextIndex = 0;
    loadMoreCards(true);
    refreshChrome();
}

// ---- Edit and remove

QCoro::Task<void> ManageModule::editCard(CardRecord card) {
    // Opens the card in a dialog and waits for its route to complete. The card is taken by value,
    // so it lives in the coroutine's frame while the dialog is open; a reference into the list
    // could dangle after a reload.
    if (_isDisposed) co_return;
    QPointer<ManageModule> self(this);
    DialogHandlerBox::Config config;
    config.type = QStringLiteral("addedit");
    config.boxUgid = _inputs.boxUgid;
    config.boxTheme = _inputs.boxTheme;
    // The callback has nothing to do: the list is read again below once the route has completed.
    config.onDone = [] {};
    config.cardTop = card.cardTop;
    config.cardBottom = card.cardBottom;
    config.cardUgid = card.cardUgid;
    try {
        if (DialogHandlerBox *host = DialogHandlerBox::open(this, _context, std::move(config))) {
            if (Route *route = Navigator::routeOf(host)) co_await waitForSignal(route, &Route::completed, this, -1ms);
        }
        // Closed with or without a save: the list reads the table again.
        if (!self || _isDisposed) co_return;
        co_await loadCardsAsync();
    } catch (const std::exception &) {
    }
}

// Asks before a removal and gives the answer. The reference to the card stays valid through the
// wait, because removeCard() holds the card in its own frame and awaits this task. Without an
// overlay host there is nowhere to ask, and the answer is no, so nothing is removed.
QCoro::Task<bool> ManageModule::showRemoveCardDialog(const CardRecord &card) {
    if (!OverlayHost::of(this)) co_return false;
    RemoveCardPrompt prompt;
    std::tie(prompt.front, prompt.back) = card_list::removalPreview(card);
    prompt.frontLabel = fixedText(_paper ? "cardListFrontPaper" : "cardListFront");
    prompt.backLabel = fixedText(_paper ? "cardListBackPaper" : "cardListBack");
    prompt.direction = _rtl ? Qt::RightToLeft : Qt::LeftToRight;
    prompt.names = QStringLiteral("cardListRemove");
    prompt.frontName = QStringLiteral("cardListRemoveFront");
    prompt.backName = QStringLiteral("cardListRemoveBack");
    QPointer<ManageModule> self(this);
    // Keeps hold of the open dialog in _removeDialog. The widget is reached through a QPointer,
    // since the callback may come when it is already gone.
    const auto opened = [self](OverlayEntry *entry) {
        if (self) self->_removeDialog = entry;
    };
    QCoro::Task<bool> asked = confirmCardRemoval(this, DeckLook::of(_context.core()), std::move(prompt), opened);
    co_return co_await std::move(asked);
}

void ManageModule::closeProgress() {
    if (_progressDialog) _progressDialog->close();
}

// Removes one card: question, progress dialog, deletion, message, reload, in that order. After a
// wait the widget is checked before it is used again. A failed deletion leaves the list as it is;
// after success the list is read again from the table.
QCoro::Task<void> ManageModule::removeCard(CardRecord card) {
    if (_isDisposed) co_return;
    QPointer<ManageModule> self(this);
    const bool confirmed = co_await showRemoveCardDialog(card);
    if (!self || !confirmed) co_return;
    std::shared_ptr<DatabaseService> database = _context.core().sharedDatabase();

    if (OverlayHost::of(this)) {
        const DeckLook look = DeckLook::of(_context.core());
        const QColor ink = _paper ? look.text : QColor(Qt::white);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("cardListRemovingDialog"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#cardListRemovingDialog{background:%1;border-radius:20px;}"
                                          "QLabel{color:%2;background:transparent;}")
                               .arg(_paper ? "#FFF8E1" : "#1E3A5F", css(ink)));
        const QString sign = kIcons + (_paper ? QStringLiteral("scissors.svg") : QStringLiteral("trash.svg"));
        QLabel *icon = iconDisc(64, QColor(229, 62, 62, 45), [sign](QPainter &p) {
            MenuIcons::draw(p, sign, QPointF(32, 32), 30, QColor("#E53E3E"));
        });
        const QString removing = currentText(&CardsTexts::cardRemoving, "Removing Card...");
        auto *title = plainLabel(_paper ? QStringLiteral("✂️ ") + removing : removing);
        title->setFont(quillory::font(18, QFont::Bold, look.fontFamily));
        title->setAlignment(Qt::AlignCenter);
        auto *wait =
            plainLabel(_paper ? currentText(&CardsTexts::manageRemovingPaper, "Removing from your paper collection...")
                              : currentText(&CardsTexts::cardRemovingWait, "Please wait while we remove your card"));
        wait->setAlignment(Qt::AlignCenter);
        wait->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
        _progressDialog = showWaitDialog(this, box, icon, title, wait);
    }

    const bool ok = co_await card_list::deleteCardEverywhere(card.cardUgid, database);
    if (!self || _isDisposed) co_return;
    closeProgress();
    if (!ok) {
        ToastService::show(this, currentText(&CardsTexts::cardRemoveFailed, "Failed to remove card"), ToastIcon::Error);
        co_return;
    }
    ToastService::show(this, currentText(&CardsTexts::cardRemovedSuccess, "Card removed successfully"),
                       ToastIcon::Success);
    co_await loadCardsAsync();
}

// ---- Views

void ManageModule::build() {
    // Builds the three pages of the stack in a fixed order: loading is 0, content is 1, error is
    // 2. showState() and refreshChrome() select them by these numbers, so the order of the
    // addWidget() calls on _pages must not change on its own. Header, count and empty state texts
    // are left empty here and are filled by showState().
    const DeckLook look = DeckLook::of(_context.core());
    look.applyDirection(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#manageModule{background:transparent;} QLabel{background:transparent;}"));
    _pages = new QStackedLayout(this);

    // Loading view.
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("cardListLoading"));
    {
        auto *column = new QVBoxLayout(loading);
        column->addStretch(1);
        auto *emblem = new QLabel;
        QPixmap disc(72, 72);
        disc.fill(Qt::transparent);
        {
            QPainter p(&disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(look.accent, 5, Qt::SolidLine, Qt::RoundCap));
            p.drawEllipse(QRectF(8, 8, 56, 56));
            p.setPen(QPen(look.text, 5, Qt::SolidLine, Qt::RoundCap));
            // drawArc() counts in sixteenths of a degree, from three o'clock and counterclockwise:
            // the start of 90 degrees is the top of the ring, and the arc runs 100 degrees to the
            // left from there. This is a still picture, not an animation.
            p.drawArc(QRectF(8, 8, 56, 56), 90 * 16, 100 * 16);
        }
        emblem->setPixmap(disc);
        emblem->setAlignment(Qt::AlignCenter);
        column->addWidget(emblem);
        auto *text =
            plainLabel(_paper ? currentText(&CardsTexts::manageOrganizingPaperCards, "Organizing your paper cards...")
                              : currentText(&CardsTexts::manageLoadingCards, "Loading cards..."));
        text->setObjectName(QStringLiteral("cardListLoadingText"));
        text->setAlignment(Qt::AlignCenter);
        text->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
        text->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.text)));
        column->addWidget(text);
        if (_paper) {
            auto *line = plainLabel(QStringLiteral("✂️ Folding memories into perfect stacks..."));
            line->setAlignment(Qt::AlignCenter);
            line->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
            line->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.mutedText)));
            column->addWidget(line);
        }
        column->addStretch(1);
    }
    _pages->addWidget(loading);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cardListContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    const QColor panel = look.roles->well;
    const QColor ink = look.text;

    // Statistics drawer.
    _statistics = new QWidget;
    _statistics->setObjectName(QStringLiteral("cardListStatistics"));
    _statistics->setAttribute(Qt::WA_StyledBackground);
    _statistics->setStyleSheet(QStringLiteral("#cardListStatistics{background:%1;border:1px solid %2;"
                                              "border-radius:14px;}")
                                   .arg(css(panel), css(look.border)));
    {
        auto *drawer = new QVBoxLayout(_statistics);
        drawer->setContentsMargins(14, 10, 14, 10);
        drawer->setSpacing(0);
        auto *header = new QPushButton;
        header->setObjectName(QStringLiteral("cardListStatisticsHeader"));
        header->setFlat(true);
        header->setCursor(Qt::PointingHandCursor);
        header->setFixedHeight(30);
        header->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *chart = new TurningIcon(kIcons + QStringLiteral("chart.svg"), 20, look.accent, header);
        auto *title = plainLabel(_paper ? currentText(&CardsTexts::managePaperStatistics, "📊 Paper Stack Statistics")
                                        : currentText(&CardsTexts::manageStatistics, "Statistics"));
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setFont(quillory::font(15, QFont::DemiBold, look.fontFamily));
        title->setStyleSheet(QStringLiteral("color:%1;").arg(css(ink)));
        auto *arrow = new TurningIcon(kDeckIcons + QStringLiteral("arrow_down.svg"), 20, look.mutedText, header);
        _statisticsArrow = arrow;
        row->addWidget(chart);
        row->addWidget(title, 1);
        row->addWidget(arrow);
        connect(header, &QPushButton::clicked, this, &ManageModule::toggleStatistics);
        drawer->addWidget(header);
        _statisticsBody = new QWidget;
        _statisticsBody->setObjectName(QStringLiteral("cardListStatisticsBody"));
        _statisticsBody->setMaximumHeight(0);
        // refreshStatistics() fetches this layout back and casts it to QVBoxLayout, so the type
        // must stay the same.
        new QVBoxLayout(_statisticsBody);
        drawer->addWidget(_statisticsBody);
        auto *arrowTurn = new QVariantAnimation(this);
        arrowTurn->setDuration(200);
        connect(arrowTurn, &QVariantAnimation::valueChanged, arrow,
                [arrow](const QVariant &v) { arrow->setAngle(v.toReal()); });
        // stateChanged is emitted for many reasons, so this handler returns early when the arrow
        // is at its target or already on the way there. A new turn starts from the present angle:
        // closed again at 120 degrees, the arrow goes from 120 back to 0 without a jump. Before
        // the first turn there may be no current value, which counts as 0.
        connect(this, &ManageModule::stateChanged, arrowTurn, [this, arrowTurn] {
            const qreal target = _showStatistics ? 180 : 0;
            if (arrowTurn->endValue().toReal() == target && arrowTurn->state() == QAbstractAnimation::Running) return;
            const qreal now = arrowTurn->currentValue().isValid() ? arrowTurn->currentValue().toReal() : 0;
            if (now == target) return;
            arrowTurn->stop();
            arrowTurn->setStartValue(now);
            arrowTurn->setEndValue(target);
            arrowTurn->start();
        });
        connect(_statisticsAnimationController, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            // The height follows the content: halfway, with content 80 high, the limit is 40. The
            // size hint is asked for at each step, so content that changes during the run is taken
            // into account.
            _statisticsBody->setMaximumHeight(int(v.toReal() * _statisticsBody->sizeHint().height()));
        });
        connect(_statisticsAnimationController, &QVariantAnimation::finished, this, [this] {
            // The flag may have flipped while it ran: settle on the flag.
            const bool open = _statisticsAnimationController->direction() == QAbstractAnimation::Forward;
            if (open != _showStatistics) {
                _statisticsAnimationController->setDirection(_showStatistics ? QAbstractAnimation::Forward
                                                                             : QAbstractAnimation::Backward);
                _statisticsAnimationController->start();
                return;
            }
            // Once open, the limit is lifted altogether, so that content which grows later is not
            // cut off.
            _statisticsBody->setMaximumHeight(_showStatistics ? QWIDGETSIZE_MAX : 0);
        });
    }
    column->addWidget(_statistics);

    // Search field.
    _searchField = new QLineEdit;
    FieldSide::follow(_searchField);
    _searchField->setObjectName(QStringLiteral("cardListSearch"));
    _searchField->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
    _searchField->setPlaceholderText(
        _paper ? QStringLiteral("📝 ") + currentText(&CardsTexts::manageSearchPaperFuzzy,
                                                    "Search your paper cards... (e.g., \"aple\" finds \"apple\")")
               : currentText(&CardsTexts::manageSearchHintFuzzy, "Search cards... (e.g., \"aple\" finds \"apple\")"));
    _searchField->addAction(QIcon(MenuIcons::tinted(kIcons + QStringLiteral("search.svg"), 18, look.mutedText, 2.0)),
                            QLineEdit::LeadingPosition);
    _searchField->setMinimumHeight(44);
    _searchField->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;"
                                               "border-radius:14px;padding:4px 8px;}"
                                               "QLineEdit:focus{border:1.5px solid %4;}")
                                    .arg(css(panel), css(ink), css(look.border), css(look.accent)));
    _clearButton = new QToolButton(_searchField);
    _clearButton->setObjectName(QStringLiteral("cardListClearSearch"));
    _clearButton->setToolTip(currentText(&CardsTexts::manageClearSearch, "Clear Search"));
    _clearButton->setCursor(Qt::PointingHandCursor);
    _clearButton->setIcon(QIcon(MenuIcons::tinted(kDeckIcons + QStringLiteral("close.svg"), 16, look.mutedText, 2.0)));
    _clearButton->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    _clearButton->setVisible(false);
    auto *fieldRow = new QHBoxLayout(_searchField);
    fieldRow->setContentsMargins(0, 0, 10, 0);
    fieldRow->addStretch(1);
    fieldRow->addWidget(_clearButton);
    _searchField->setTextMargins(0, 0, 28, 0);
    connect(_clearButton, &QToolButton::clicked, this, &ManageModule::clearSearch);
    connect(_searchField, &QLineEdit::textChanged, this, &ManageModule::onSearchTextChanged);
    connect(_searchField, &QLineEdit::returnPressed, this, [this] { performSearch(_searchField->text()); });
    column->addWidget(_searchField);

    // Filter row.
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    auto *filterButton = new QPushButton;
    filterButton->setObjectName(QStringLiteral("cardListFilterButton"));
    filterButton->setCursor(Qt::PointingHandCursor);
    filterButton->setFixedSize(40, 32);
    filterButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:10px;}")
                                    .arg(css(panel), css(look.border)));
    auto *filterIcon = new TurningIcon(kIcons + QStringLiteral("filter.svg"), 18, ink, filterButton);
    // Centres the icon by hand: 11 + 18 / 2 = 20 and 7 + 18 / 2 = 16, the middle of the 40 by 32
    // button.
    filterIcon->move(11, 7);
    _filterBadge = plainLabel(QString(), filterButton);
    _filterBadge->setObjectName(QStringLiteral("cardListFilterBadge"));
    _filterBadge->setAlignment(Qt::AlignCenter);
    _filterBadge->setFixedSize(16, 16);
    _filterBadge->move(26, 0);
    _filterBadge->setFont(quillory::font(10, QFont::Bold, look.fontFamily));
    _filterBadge->setStyleSheet(
        QStringLiteral("background:%1;color:white;border-radius:8px;").arg(css(look.roles->alert)));
    _filterBadge->hide();
    _filterButton = filterButton;
    _filterTurn = new QVariantAnimation(this);
    _filterTurn->setDuration(300);
    _filterTurn->setStartValue(0.0);
    _filterTurn->setEndValue(90.0);
    connect(_filterTurn, &QVariantAnimation::valueChanged, filterIcon,
            [filterIcon](const QVariant &v) { filterIcon->setAngle(v.toReal()); });
    connect(filterButton, &QPushButton::clicked, this, &ManageModule::toggleFilters);
    filterRow->addWidget(filterButton);
    _chipRow = new QScrollArea;
    _chipRow->setObjectName(QStringLiteral("cardListChipRow"));
    _chipRow->setFrameShape(QFrame::NoFrame);
    _chipRow->setWidgetResizable(true);
    _chipRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipRow->setFixedHeight(0);
    _chipRow->setFixedWidth(0);
    DeckLook::fillScrollArea(_chipRow, Qt::transparent);
    _chipRow->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _chipAnimation = new QVariantAnimation(this);
    _chipAnimation->setDuration(400);
    _chipAnimation->setStartValue(0.0);
    _chipAnimation->setEndValue(1.0);
    _chipAnimation->setEasingCurve(QEasingCurve::OutBack);
    connect(_chipAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The OutBack curve runs past 1 before it settles, so both sizes are capped. With chips
        // 200 wide and a value of 1.1 the width swings out to 220 and returns to 200, while the
        // height stays at 32 instead of 35. Chips wider than 280 are held at 280.
        const qreal f = std::max<qreal>(0, v.toReal());
        const int wanted = _chipRow->widget() ? std::min(280, _chipRow->widget()->sizeHint().width()) : 0;
        _chipRow->setFixedWidth(std::min(280, int(wanted * f)));
        _chipRow->setFixedHeight(std::min(32, int(32 * f)));
    });
    filterRow->addWidget(_chipRow);
    filterRow->addStretch(1);
    column->addLayout(filterRow);

    // Header.
    auto *header = new QHBoxLayout;
    _headerTitle = plainLabel(QString());
    _headerTitle->setObjectName(QStringLiteral("cardListTitle"));
    _headerTitle->setFont(quillory::font(17, QFont::Bold, look.fontFamily));
    _headerTitle->setStyleSheet(QStringLiteral("color:%1;").arg(css(ink)));
    _countPill = plainLabel(QString());
    _countPill->setObjectName(QStringLiteral("cardListCount"));
    _countPill->setFont(quillory::font(12, QFont::DemiBold, look.fontFamily));
    _countPill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:11px;padding:3px 10px;")
                                  .arg(css(look.accent), css(withAlpha(look.accent, 40))));
    header->addWidget(_headerTitle, 1);
    header->addWidget(_countPill);
    column->addLayout(header);

    // The list, or the empty state.
    auto *body = new QStackedLayout;
    _body = body;
    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("cardListScroll"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWidgetResizable(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *itemsHost = new QWidget;
    itemsHost->setObjectName(QStringLiteral("cardListItems"));
    _items = new QVBoxLayout(itemsHost);
    _items->setContentsMargins(0, 4, 0, 16);
    _items->setSpacing(12);
    // This stretch stays the last entry of the layout. It pushes the cards to the top, and
    // refreshList() relies on it when it clears and inserts.
    _items->addStretch(1);
    _list->setWidget(itemsHost);
    // The host's page background shows through the list.
    _list->viewport()->setAutoFillBackground(false);
    itemsHost->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"
                                        "#cardListItems{background:transparent;}"
                                        "QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                                        "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:32px;}"
                                        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                                        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
                                        "{background:transparent;}")
                             .arg(css(withAlpha(look.text, 60))));
    _list->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Qt does not support exceptions that leave a slot, so a failure while a page is loaded
        // has to end here.
        try {
            onScroll();
        } catch (...) {
        }
    });
    // A zero timer postpones the check until the current layout work is done, since fillIfShort()
    // may insert widgets and so change the range again.
    connect(_list->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { QTimer::singleShot(0, this, &ManageModule::fillIfShort); });
    body->addWidget(_list);

    _empty = new QWidget;
    _empty->setObjectName(QStringLiteral("cardListEmpty"));
    {
        auto *rows = new QVBoxLayout(_empty);
        rows->addStretch(1);
        _emptyIcon = new QLabel;
        _emptyIcon->setAlignment(Qt::AlignCenter);
        rows->addWidget(_emptyIcon);
        _emptyTitle = plainLabel(QString());
        _emptyTitle->setObjectName(QStringLiteral("cardListEmptyTitle"));
        _emptyTitle->setAlignment(Qt::AlignCenter);
        _emptyTitle->setFont(quillory::font(18, QFont::DemiBold, look.fontFamily));
        _emptyTitle->setStyleSheet(QStringLiteral("color:%1;").arg(css(ink)));
        rows->addWidget(_emptyTitle);
        _emptyLine = plainLabel(QString());
        _emptyLine->setObjectName(QStringLiteral("cardListEmptyLine"));
        _emptyLine->setAlignment(Qt::AlignCenter);
        _emptyLine->setWordWrap(true);
        _emptyLine->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
        _emptyLine->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.mutedText)));
        rows->addWidget(_emptyLine);
        auto *clear = new QPushButton(currentText(&CardsTexts::manageClearSearch, "Clear Search"));
        clear->setObjectName(QStringLiteral("cardListEmptyClear"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setFont(quillory::font(14, QFont::DemiBold, look.fontFamily));
        clear->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;"
                                            "padding:10px 20px;}")
                                 .arg(css(look.accent)));
        connect(clear, &QPushButton::clicked, this, &ManageModule::clearSearch);
        _emptyClear = clear;
        rows->addSpacing(12);
        rows->addWidget(clear, 0, Qt::AlignHCenter);
        rows->addStretch(2);
    }
    body->addWidget(_empty);
    column->addLayout(body, 1);
    _pages->addWidget(content);

    // Error view.
    auto *error = new QWidget;
    error->setObjectName(QStringLiteral("cardListError"));
    {
        auto *rows = new QVBoxLayout(error);
        rows->addStretch(1);
        auto *icon = new QLabel;
        icon->setPixmap(MenuIcons::tinted(kIcons + QStringLiteral("error.svg"), 56, look.roles->danger, 2.0));
        icon->setAlignment(Qt::AlignCenter);
        rows->addWidget(icon);
        auto *title = plainLabel(currentText(&CardsTexts::commonSomethingWentWrong, "Something went wrong"));
        title->setAlignment(Qt::AlignCenter);
        title->setFont(quillory::font(18, QFont::DemiBold, look.fontFamily));
        title->setStyleSheet(QStringLiteral("color:%1;").arg(css(ink)));
        rows->addWidget(title);
        auto *line = plainLabel(currentText(&CardsTexts::commonPleaseTryAgain, "Please try again"));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.mutedText)));
        rows->addWidget(line);
        rows->addStretch(1);
    }
    _pages->addWidget(error);
    _pages->setCurrentIndex(0);
    refreshStatistics();
}

// Brings the visible state into line with the fields, then reports the change. If that throws, the
// error page is shown; the next call that succeeds selects one of the other pages again, so the
// error page is not final.
void ManageModule::refreshChrome() {
    if (_isDisposed) return;
    try {
        showState();
    } catch (...) {
        _pages->setCurrentIndex(2);  // the error view
    }
    Q_EMIT stateChanged();
}

void ManageModule::showState() {
    // A failed load also ends with _isLoading false and so leads to the content page, with
    // whatever cards are there. The error page is for failures inside this function.
    _pages->setCurrentIndex(_isLoading ? 0 : 1);
    _headerTitle->setText(headerText());
    _countPill->setText(card_list::cardCountText(currentCardCount()));
    _filterBadge->setVisible(!_selectedFilters.isEmpty());
    _filterBadge->setText(QString::number(_selectedFilters.size()));
    const DeckLook look = DeckLook::of(_context.core());
    QStackedLayout *body = _body;
    if (_displayedCards.isEmpty()) {
        _emptyIcon->setPixmap(MenuIcons::tinted(
            _isSearching ? kIcons + QStringLiteral("search_off.svg") : kDeckIcons + QStringLiteral("cards.svg"), 64,
            look.mutedText, 2.0));
        _emptyTitle->setText(_isSearching ? currentText(&CardsTexts::manageNoCardsFound, "No cards found")
                                          : currentText(&CardsTexts::manageNoCardsInBox, "No cards in this deck"));
        _emptyLine->setText(
            _isSearching
                ? currentText(&CardsTexts::manageTryDifferentOrClear, "Try a different search term or clear the search")
                : currentText(&CardsTexts::manageAddCardsToStart, "Add some cards to get started"));
        _emptyClear->setVisible(_isSearching);
        body->setCurrentWidget(_empty);
    } else {
        body->setCurrentWidget(_list);
    }
    refreshStatistics();
    refreshFilterRow();
}

// Builds the content of the drawer anew instead of updating it. The old rows are taken out and
// retired, then come either the waiting line or the counts per section with the progress line
// under them.
void ManageModule::refreshStatistics() {
    const DeckLook look = DeckLook::of(_context.core());
    QLayout *old = _statisticsBody->layout();
    // takeAt() hands over the layout item, which has to be deleted here. Deleting it does not
    // delete its widget, so that is retired separately; a spacing has no widget.
    while (QLayoutItem *item = old->takeAt(0)) {
        if (QWidget *w = item->widget()) retire(w);
        delete item;
    }
    auto *rows = static_cast<QVBoxLayout *>(old);
    rows->setContentsMargins(0, 6, 0, 4);
    rows->setSpacing(0);
    if (!_statisticsLoaded) {
        auto *waiting = plainLabel(currentText(&CardsTexts::manageLoadingStatistics, "Loading statistics..."));
        waiting->setObjectName(QStringLiteral("cardListStatisticsLoading"));
        waiting->setFont(quillory::font(13, QFont::Normal, look.fontFamily));
        waiting->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.mutedText)));
        rows->addWidget(waiting);
    } else {
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(css(look.border)));
        rows->addWidget(divider);
        rows->addSpacing(10);
        auto *stats = new QWidget;
        stats->setObjectName(QStringLiteral("cardListSectionStats"));
        auto *flow = new QHBoxLayout(stats);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(6);
        for (const auto &[key, count] : _sectionCounts) {
            if (count == 0) continue;
            const QColor colour = card_list::sectionColor(key, _paper);
            auto *chip = plainLabel(QStringLiteral("● ") + card_list::sectionName(key) + QStringLiteral("  ") +
                                    QString::number(count));
            chip->setObjectName(QStringLiteral("cardListSectionStat"));
            chip->setFont(quillory::font(12, QFont::DemiBold, look.fontFamily));
            chip->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:3px 8px;")
                                    .arg(css(colour), css(withAlpha(colour, 36))));
            flow->addWidget(chip);
        }
        flow->addStretch(1);
        rows->addWidget(stats);
        const QList<card_list::ProgressPart> parts = card_list::progressParts(_sectionCounts, _totalCards);
        if (!parts.isEmpty()) {
            rows->addSpacing(12);
            rows->addWidget(new ProgressBar(parts, _paper, nullptr));
            auto *labels = new QWidget;
            labels->setObjectName(QStringLiteral("cardListProgressLabels"));
            auto *line = new QHBoxLayout(labels);
            line->setContentsMargins(0, 6, 0, 0);
            line->setSpacing(4);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const QColor colour = card_list::sectionColor(parts[i].key, _paper);
                auto *cell = new QWidget;
                auto *stack = new QVBoxLayout(cell);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(0);
                // First at the start, last at the end, in the row's direction.
                const Qt::Alignment start = _rtl ? Qt::AlignRight : Qt::AlignLeft;
                const Qt::Alignment end = _rtl ? Qt::AlignLeft : Qt::AlignRight;
                // _rtl has already been used to choose the side, so AlignAbsolute stops Qt from
                // mirroring left and right once more. With three parts the first label sits at the
                // start, the second in the middle and the third at the end; a single part counts
                // as the first.
                const Qt::Alignment align = Qt::AlignAbsolute | (i == 0                  ? start
                                                                 : i == parts.size() - 1 ? end
                                                                                         : Qt::AlignHCenter);
                auto *share = plainLabel(parts[i].label);
                share->setObjectName(QStringLiteral("cardListShare"));
                share->setFont(quillory::font(12, QFont::Bold, look.fontFamily));
                share->setStyleSheet(QStringLiteral("color:%1;").arg(css(colour)));
                share->setAlignment(align);
                auto *name = plainLabel(card_list::sectionName(parts[i].key));
                name->setFont(quillory::font(10, QFont::Normal, look.fontFamily));
                name->setStyleSheet(QStringLiteral("color:%1;").arg(css(look.mutedText)));
                name->setAlignment(align);
                name->setMinimumWidth(1);
                // The name's own width is ignored and may shrink to 1, so a long section name is
                // cut off rather than making the drawer wider. The cells share the line equally,
                // whatever the widths of the segments above them.
                name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                stack->addWidget(share);
                stack->addWidget(name);
                line->addWidget(cell, 1);
            }
            rows->addWidget(labels);
        }
    }
    // During an animation the height belongs to that animation; setting it here would make the
    // drawer jump.
    if (_statisticsAnimationController->state() != QAbstractAnimation::Running)
        _statisticsBody->setMaximumHeight(_showStatistics ? QWIDGETSIZE_MAX : 0);
}

// Rebuilds the chips if the row is to be open, starts the opening or closing when that state has
// changed, and updates the badge. It runs as part of refreshChrome(), so repeated calls without a
// change must not restart the animation.
void ManageModule::refreshFilterRow() {
    const DeckLook look = DeckLook::of(_context.core());
    bool anyCards = false;
    for (const auto &entry : _sectionCounts) anyCards = anyCards || entry.second > 0;
    const bool shown = _showFilters && anyCards;
    if (shown) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("cardListChips"));
        auto *row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const auto chip = [&](const QString &text, const QColor &colour, bool selected, const char *name) {
            auto *button = new QPushButton(text);
            button->setObjectName(QLatin1String(name));
            button->setCursor(Qt::PointingHandCursor);
            button->setFixedHeight(30);
            button->setFont(quillory::font(12, QFont::DemiBold, look.fontFamily));
            button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1.5px solid %3;"
                                                 "border-radius:15px;padding:0 10px;}")
                                      .arg(css(selected ? colour : look.text),
                                           css(selected ? withAlpha(colour, 40) : Qt::transparent),
                                           css(selected ? colour : withAlpha(colour, 90))));
            row->addWidget(button);
            return button;
        };
        if (!_selectedFilters.isEmpty()) {
            const QColor red(_paper ? "#D32F2F" : "#FF6B6B");
            auto *clear = chip(QStringLiteral("✕ ") + currentText(&CardsTexts::manageClear, "Clear"), red, true,
                               "cardListClearChip");
            clear->setStyleSheet(clear->styleSheet() + QStringLiteral("QPushButton{color:%1;}").arg(css(red)));
            connect(clear, &QPushButton::clicked, this, &ManageModule::clearAllFilters);
        }
        for (const auto &[key, count] : _sectionCounts) {
            if (count <= 0) continue;
            const bool selected = _selectedFilters.contains(key);
            const QString text = (selected ? QStringLiteral("✓ ") : QString()) + card_list::sectionName(key) +
                                 QStringLiteral(" (%1)").arg(count);
            auto *button = chip(text, card_list::sectionColor(key, _paper), selected, "cardListSectionChip");
            button->setProperty("sectionKey", key);
            connect(button, &QPushButton::clicked, this, [this, key] { toggleFilter(key); });
        }
        // setWidget() takes ownership of the new chips and deletes the old ones at once. When the
        // row is closing this branch is not reached, and the old chips stay to be seen while it
        // shrinks.
        _chipRow->setWidget(chips);
        chips->setStyleSheet(QStringLiteral("#cardListChips{background:transparent;}"));
    }
    // The property remembers whether the row was open after the last call. It is unset at first,
    // which reads as false.
    const bool wasShown = _chipRow->property("open").toBool();
    _chipRow->setProperty("open", shown);
    if (shown != wasShown) {
        _chipAnimation->stop();
        _chipAnimation->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        _chipAnimation->start();
        _filterTurn->stop();
        _filterTurn->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        _filterTurn->start();
    } else if (shown && _chipAnimation->state() != QAbstractAnimation::Running) {
        // The row was open already, so the new chips get their final size without an animation.
        // Their width may differ from before, so it is measured again.
        _chipRow->setFixedWidth(std::min(280, _chipRow->widget()->sizeHint().width()));
        _chipRow->setFixedHeight(32);
    }
    _filterBadge->setVisible(!_selectedFilters.isEmpty());
    _filterBadge->setText(QString::number(_selectedFilters.size()));
}

// Builds the widgets for _displayedCards, beginning at the index given in from. An initial call
// first removes the old items and scrolls to the top; a later page is appended to what is there.
void ManageModule::refreshList(bool initial, qsizetype from) {
    if (initial) {
        while (_items->count() > 1) {
            QLayoutItem *item = _items->takeAt(0);
            if (QWidget *w = item->widget()) retire(w);
            delete item;
        }
        _list->verticalScrollBar()->setValue(0);
    }
    for (qsizetype i = from; i < _displayedCards.size(); ++i) {
        QWidget *item = nullptr;
        // A card that cannot be built is replaced by an error line and the loop goes on, so the
        // other cards still appear.
        try {
            item = buildCardItem(_displayedCards[i]);
        } catch (...) {
            auto *broken = plainLabel(currentText(&CardsTexts::manageErrorLoadingCard, "Error loading card"));
            broken->setObjectName(QStringLiteral("cardListBrokenItem"));
            broken->setAlignment(Qt::AlignCenter);
            broken->setMinimumHeight(60);
            broken->setStyleSheet(
                QStringLiteral("background:%1;color:%2;border-radius:12px;")
                    .arg(css(withAlpha(Theme::paperOrDark(_paper).danger, 40)), css(Theme::paperOrDark(_paper).alert)));
            item = broken;
        }
        // Inserts before the closing stretch. With the stretch alone the count is 1 and the first
        // card goes to 0; the next finds a count of 2 and goes to 1, so the order of the cards is
        // kept.
        _items->insertWidget(_items->count() - 1, item);
    }
    if (!_isLoading) refreshChrome();
}

// Builds the panel of one card: section chip and the two buttons on top, then the front and the
// back. The buttons work on copies of the card, so they do not depend on _displayedCards, which a
// reload replaces.
QWidget *ManageModule::buildCardItem(const CardRecord &card) {
    const DeckLook look = DeckLook::of(_context.core());
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("cardListItem"));
    item->setProperty("cardUgid", card.cardUgid);
    item->setAttribute(Qt::WA_StyledBackground);
    item->setStyleSheet(QStringLiteral("#cardListItem{background:%1;border:1px solid %2;border-radius:16px;}")
                            .arg(css(look.roles->item), css(look.border)));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    const QString section = card_list::sectionOf(card.cardPosition);
    const QColor colour = card_list::sectionColor(section, _paper);
    auto *chip = plainLabel(card_list::sectionName(section));
    chip->setObjectName(QStringLiteral("cardListItemSection"));
    chip->setFont(quillory::font(12, QFont::DemiBold, look.fontFamily));
    chip->setStyleSheet(
        QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:10px;padding:3px 10px;")
            .arg(css(colour), css(withAlpha(colour, 36)), css(withAlpha(colour, 80))));
    top->addWidget(chip);
    top->addStretch(1);
    auto *edit = squareButton(kDeckIcons + (_paper ? QStringLiteral("note_pencil.svg") : QStringLiteral("edit.svg")),
                              look.roles->accentLight, withAlpha(look.text, 14), "cardListEdit");
    auto *remove = squareButton(kIcons + (_paper ? QStringLiteral("scissors.svg") : QStringLiteral("trash.svg")),
                                look.roles->danger, withAlpha(look.roles->danger, 30), "cardListRemove");
    connect(edit, &QPushButton::clicked, this, [this, card] { detach(editCard(card), this, "card list edit"); });
    connect(remove, &QPushButton::clicked, this, [this, card] { detach(removeCard(card), this, "card list removal"); });
    top->addWidget(edit);
    top->addWidget(remove);
    column->addLayout(top);

    card_list::DecodedSide front, back;
    // Both sides are decoded in one step, so a failure in either shows the error text on both,
    // even if the front was decoded before.
    try {
        front = card_list::decodeSide(card.cardTop);
        back = card_list::decodeSide(card.cardBottom);
    } catch (...) {
        const QString broken = currentText(&CardsTexts::manageErrorLoadingContent, "Error loading content");
        front = {broken, {}};
        back = {broken, {}};
    }
    const QString frontTitle = currentText(&CardsTexts::cardFrontOfCard, "FRONT OF CARD");
    const QString backTitle = currentText(&CardsTexts::cardBackOfCard, "BACK OF CARD");
    column->addWidget(buildCardSide(_paper ? QStringLiteral("📝 ") + frontTitle : frontTitle, front, true));
    column->addWidget(buildCardSide(_paper ? QStringLiteral("📄 ") + backTitle : backTitle, back, false));
    return item;
}

// Shows the pictures first, then the text. A side with neither gets a line that says so, and the
// panel is not left blank.
QWidget *ManageModule::buildCardSide(const QString &title, const card_list::DecodedSide &side, bool front) {
    const DeckLook look = DeckLook::of(_context.core());
    // The sides wear the colours of the first two sections.
    const QColor colour = card_list::sectionColor(card_list::sectionKeys()[front ? 0 : 1], _paper);
    auto *panel = new QWidget;
    panel->setObjectName(front ? QStringLiteral("cardListFront") : QStringLiteral("cardListBack"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel by its object name, which therefore has to be set before. It
    // keeps the border off the widgets inside.
    panel->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                             .arg(panel->objectName(), css(withAlpha(colour, 14)), css(withAlpha(colour, 110))));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setDirection(_rtl ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);
    auto *dot = new QWidget;
    dot->setFixedSize(8, 8);
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;border:none;").arg(css(colour)));
    auto *name = plainLabel(title);
    name->setFont(quillory::font(11, QFont::Bold, look.fontFamily));
    name->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(css(colour)));
    heading->addWidget(dot, 0, Qt::AlignVCenter);
    heading->addWidget(name);
    heading->addStretch(1);
    column->addLayout(heading);
    if (!side.images.isEmpty())
        column->addWidget(cardListPictures(_context, side.images, _inputs.boxUgid, look, panel));
    if (!side.text.isEmpty()) column->addWidget(buildRichTextContent(side.text));
    if (side.text.isEmpty() && side.images.isEmpty()) {
        auto *none = plainLabel(currentText(&CardsTexts::reviewNoContent, "No content"));
        none->setObjectName(QStringLiteral("cardListNoContent"));
        QFont italic = quillory::font(13, QFont::Normal, look.fontFamily);
        italic.setItalic(true);
        none->setFont(italic);
        none->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(css(look.mutedText)));
        column->addWidget(none);
    }
    return panel;
}

namespace {

QFont sideFont(bool paper) {
    QFont font = quillory::font(15, QFont::Normal, paper ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    font.setFamilies({font.family(), QStringLiteral("NotoSansArabic")});
    return font;
}

QColor sideInk(bool paper) {
    return Theme::paperOrDark(paper).sideInk;
}

}  // namespace

// Chooses how a side's text is shown: during a search as plain text with marked matches, otherwise
// with its markup drawn. The direction is worked out from the text itself, not from _rtl. If
// either way throws, the text is shown as stored.
QWidget *ManageModule::buildRichTextContent(const QString &text) {
    const Qt::LayoutDirection direction = AiMarkdownText::resolveDirection(text);
    try {
        if (_isSearching && !_searchQuery.isEmpty()) return buildSearchHighlightedContent(text, direction);
        AiMarkdownText::Options options;
        options.font = sideFont(_paper);
        options.color = sideInk(_paper);
        options.accent = Theme::paperOrDark(_paper).markup;
        options.fullWidth = false;
        options.markup = AiMarkup::conservative;
        auto *view = new AiMarkdownText(text, options);
        view->setObjectName(QStringLiteral("cardListSideText"));
        view->setStyleSheet(QStringLiteral("border:none;"));
        return view;
    } catch (...) {
        return buildSimpleTextFallback(text, direction);
    }
}

QWidget *ManageModule::buildSimpleTextFallback(const QString &text, Qt::LayoutDirection direction) {
    auto *label = plainLabel(text);
    label->setObjectName(QStringLiteral("cardListSideText"));
    label->setWordWrap(true);
    label->setFont(sideFont(_paper));
    label->setLayoutDirection(direction);
    // AlignAbsolute keeps Qt from mirroring the side that was just chosen: with a right to left
    // layout, AlignLeft and AlignRight would otherwise change places.
    label->setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    label->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(css(sideInk(_paper))));
    return label;
}

// Marks the matches of the search in one side. The stretches are positions in the plain text, so
// the markup is removed first and the pieces are cut from that same string. For the text "apple
// pie" and a marked stretch from 0 to 5, "apple" goes into a coloured span and " pie" follows
// unmarked.
QWidget *ManageModule::buildSearchHighlightedContent(const QString &text, Qt::LayoutDirection direction) {
    const QString plain = AiMarkdownText::toPlainText(text);
    const auto stretches = card_list::highlightStretches(plain, _searchQuery);
    // A stretch past the end: the side as stored, unmarked.
    if (!stretches) return buildSimpleTextFallback(text, direction);
    QString html = QStringLiteral("<div dir=\"%1\">").arg(direction == Qt::RightToLeft ? "rtl" : "ltr");
    for (const auto &stretch : *stretches) {
        // Escaping comes after the cut, because it can lengthen the text and would shift the
        // positions. It is needed, since the label reads the result as rich text and a less-than
        // sign in a card could otherwise begin a tag. The piece is joined on after arg() has
        // filled in the colours, so a %1 in the card's text stays as it is.
        const QString piece = plain.mid(stretch.start, stretch.end - stretch.start).toHtmlEscaped();
        if (stretch.marked)
            html += QStringLiteral("<span style=\"font-weight:700;color:%1;background-color:%2;\">")
                        .arg(Theme::paperOrDark(_paper).matchInk.name().toUpper(),
                             Theme::paperOrDark(_paper).match.name().toUpper()) +
                    piece + QStringLiteral("</span>");
        else
            html += piece;
    }
    // Rich text treats a line break as a space, so the breaks are turned into tags. This can be
    // done on the whole string, since the tags put in above contain none.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    html += QStringLiteral("</div>");
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("cardListMarkedText"));
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setProperty("plainText", plain);
    label->setWordWrap(true);
    label->setFont(sideFont(_paper));
    label->setLayoutDirection(direction);
    label->setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    label->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(css(sideInk(_paper))));
    return label;
}

}  // namespace quillory
