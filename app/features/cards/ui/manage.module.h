#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "features/cards/manage_rules.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;
class QToolButton;

namespace quillory {

class CardsModule;
class OverlayEntry;
struct DeckLook;

// A card side's pictures in the card list, loaded for the deck `boxUgid`: a
// 120 px high box across the width for one reference, a grid of 56–120 px
// tiles for several.
QWidget *cardListPictures(CardsModule &context, const QStringList &references, const QString &boxUgid,
                          const DeckLook &look, QWidget *parent);

// The cards of one deck by learning section: shown at once from the local
// table, refreshed from the server in the background, paged five at a time,
// with section statistics and filters, a typo-tolerant search, and edit and
// remove on each card.
class ManageModule : public QWidget {
    Q_OBJECT
public:
    using CardRecord = card_list::CardRecord;
    struct Inputs {
        QString boxUgid;
        QString boxTheme;  // passed on to the card editor
    };

    ManageModule(CardsModule &context, Inputs inputs, QWidget *parent = nullptr);
    ~ManageModule() override;

    const Inputs &inputs() const { return _inputs; }
    bool isLoading() const { return _isLoading; }
    const QList<CardRecord> &allCards() const { return _allCards; }
    const QList<CardRecord> &displayedCards() const { return _displayedCards; }
    const QList<CardRecord> &searchResults() const { return _searchResults; }
    const card_list::SectionCounts &sectionCounts() const { return _sectionCounts; }
    int totalCards() const { return _totalCards; }
    bool isSearching() const { return _isSearching; }
    const QString &searchQuery() const { return _searchQuery; }
    const QStringList &selectedFilters() const { return _selectedFilters; }
    bool showStatistics() const { return _showStatistics; }
    bool statisticsLoaded() const { return _statisticsLoaded; }
    bool showFilters() const { return _showFilters; }
    int reloadCount() const { return _reloads; }
    bool isPapercraft() const { return _paper; }

    // The length of the list paging reads (search results, filtered or all).
    int currentCardCount() const;
    QString headerText() const;
    QLineEdit *searchField() const { return _searchField; }
    QScrollArea *listArea() const { return _list; }

    QCoro::Task<void> loadCardsFromLocalThenSync();
    QCoro::Task<void> loadCardsFromLocal();
    QCoro::Task<void> loadCardsAsync();
    QCoro::Task<void> syncWithServerInBackground();
    void loadMoreCards(bool isInitial = false);

    void toggleStatistics();
    void toggleFilters();
    void toggleFilter(const QString &sectionKey);
    void clearAllFilters();

    void debouncedSearch(const QString &text);
    void performSearch(const QString &text);
    void clearSearch();

    QCoro::Task<void> editCard(CardRecord card);
    QCoro::Task<void> removeCard(CardRecord card);

    // The removal's confirmation and progress dialogs, while open.
    OverlayEntry *removeDialog() const { return _removeDialog; }
    OverlayEntry *progressDialog() const { return _progressDialog; }

Q_SIGNALS:
    // Any change of what the list shows.
    void stateChanged();
    // A reload from the local table has ended.
    void reloaded();
    // The background refresh has ended (written or not); not emitted once
    // the screen has closed.
    void refreshEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<CardRecord> currentSource() const;
    void onScroll();
    void fillIfShort();
    void loadStatistics();
    void applyFilter();
    // A filter change ends the search and closes the filter row.
    void applyFilterWithoutSearch();
    void onSearchTextChanged(const QString &text);
    QCoro::Task<bool> showRemoveCardDialog(const CardRecord &card);
    void closeProgress();

    void build();
    void refreshChrome();
    void showState();
    void refreshStatistics();
    void refreshFilterRow();
    void refreshList(bool initial, qsizetype from);
    QWidget *buildCardItem(const CardRecord &card);
    QWidget *buildCardSide(const QString &title, const card_list::DecodedSide &side, bool front);
    QWidget *buildRichTextContent(const QString &text);
    QWidget *buildSimpleTextFallback(const QString &text, Qt::LayoutDirection direction);
    QWidget *buildSearchHighlightedContent(const QString &text, Qt::LayoutDirection direction);

    CardsModule &_context;
    Inputs _inputs;
    bool _paper = false;
    bool _rtl = false;

    QList<CardRecord> _allCards;
    QList<CardRecord> _displayedCards;
    QList<CardRecord> _searchResults;
    card_list::SectionCounts _sectionCounts;
    int _totalCards = 0;
    bool _isLoading = true;
    int _nextIndex = 0;
    bool _showStatistics = false;
    bool _statisticsLoaded = false;
    bool _isSearching = false;
    QString _searchQuery;
    QStringList _selectedFilters;
    QPointer<QTimer> _debounceTimer;
    bool _isDisposed = false;
    bool _showFilters = false;
    bool _started = false;
    int _reloads = 0;

    QStackedLayout *_pages = nullptr;
    QWidget *_statistics = nullptr;
    QWidget *_statisticsBody = nullptr;
    QWidget *_statisticsArrow = nullptr;
    QVariantAnimation *_statisticsAnimationController = nullptr;
    QLineEdit *_searchField = nullptr;
    QToolButton *_clearButton = nullptr;
    QWidget *_filterButton = nullptr;
    QLabel *_filterBadge = nullptr;
    QScrollArea *_chipRow = nullptr;
    QVariantAnimation *_chipAnimation = nullptr;
    QVariantAnimation *_filterTurn = nullptr;
    QLabel *_headerTitle = nullptr;
    QLabel *_countPill = nullptr;
    QScrollArea *_list = nullptr;
    QStackedLayout *_body = nullptr;
    QVBoxLayout *_items = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_emptyIcon = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyLine = nullptr;
    QWidget *_emptyClear = nullptr;
    QPointer<OverlayEntry> _removeDialog;
    QPointer<OverlayEntry> _progressDialog;
};

}  // namespace quillory
