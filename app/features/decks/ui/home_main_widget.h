/*
 * Declares the state and the widget behind the phone's deck list. The widget works from one
 * HomeMainState, which carries the chosen category, the chosen folder and the reorder flag, and it
 * holds the data handlers and the folder service through shared pointers. Operations that may wait
 * are QCoro tasks, so control can return to the event loop before they finish and the state may
 * have changed by the time they resume. The static notifier lets code that has no pointer to the
 * widget ask for a new merge.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "features/decks/deck_list_state.h"
#include "models/folder.model.h"
#include "widgets/common/list_pull.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace quillory {

// Declarations are enough here because the members are references, raw pointers or shared
// pointers; a shared_ptr picks up its deleter where it is first given an object, so DataHandlers
// may stay incomplete in this header.
class DecksModule;
class DataHandlers;
class FolderService;
class IntNotifier;
class PageSlider;
class PillButton;

// What the phone deck list holds beyond the data handlers' part.
class HomeMainState : public DeckListState {
    Q_OBJECT
public:
    // These values are compared with selectedCategory by exact, case-sensitive match, so a changed
    // or translated spelling makes isArchiveSelected() return false.
    static constexpr const char *kArchive = "Archive";
    static constexpr const char *kAll = "All";

    using DeckListState::DeckListState;

    bool isCategoryMenuOpen = false;
    QString selectedCategory = QString::fromLatin1(kAll);
    bool isReorderMode = false;
    QList<Folder> folders;
    // No value means that no folder is chosen, which differs from holding an empty string.
    std::optional<QString> selectedFolderUgid;

    bool isArchiveSelected() const { return selectedCategory == QLatin1String(kArchive); }
};

// The decks tab of the narrow home screen: top bar, category and folder
// rows, one page per category with its deck list, and the deck and folder
// operations the list views and sheets call back into.
class HomeMainWidget : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kTopBarHeight = 56;
    static constexpr int kChipWidth = 80;

    HomeMainWidget(DecksModule &context, std::function<void()> onOpenLibrary, QWidget *parent = nullptr);
    ~HomeMainWidget() override;

    // Every bump asks the list to merge again.
    static IntNotifier &refreshTick();

    DecksModule &context() const { return _context; }
    // Dereferences without a null check, as handlers() does below, so neither may be called before
    // the constructor has set the members.
    HomeMainState &state() const { return *_state; }
    DataHandlers &handlers() const { return *_handlers; }
    PageSlider *pager() const { return _pager; }
    QScrollArea *scrollController() const;
    QScrollArea *horizontalScrollController() const { return _categoryScroll; }
    double arrowTurn() const { return _arrowTurn; }
    bool isPapercraft() const;
    QString themeName() const;

    void updateState();
    void selectFolder(std::optional<QString> folderUgid);
    void onCategorySelected(const QString &category);
    // The Json comes by value because a coroutine copies only its declared parameters into its
    // frame; a reference could dangle once the caller's object is gone after a suspension.
    QCoro::Task<void> onBoxTap(Json deck);
    QCoro::Task<void> onEditBox(Json deck);
    QCoro::Task<void> onEditBoxFromModal(QWidget *sheetContent, Json deck);
    void onRefresh();
    void onReorderModeChanged();
    void onReorderComplete();
    QCoro::Task<bool> moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid);
    QCoro::Task<std::optional<Folder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    QCoro::Task<bool> deleteFolder(QString folderUgid);
    static QWidget *buildThemeAssetImage(const QString &imageName, bool isDefaultTheme, const QString &themeName);

    bool isRefreshing() const { return _refreshing; }
    QCoro::Task<void> showFolderEditDialog(Folder folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend struct HomeMainWidgetTestAccess;

    // Pull-to-refresh; completes when the indicator goes.
    QCoro::Task<void> _handleRefresh();
    void _toggleCategoryMenu();
    QCoro::Task<void> _showAddOptionsSheet();
    QCoro::Task<void> _loadFolders();
    void _scrollCategoryToCenter(int index);
    void _initializeControllers();
    void _onRefreshTick();
    void rebuild();
    void rebuildTopBar();
    void rebuildPages();
    void onPageChanged(int index);

    // Held by reference, so the module must outlive this widget.
    DecksModule &_context;
    std::function<void()> _onOpenLibrary;
    HomeMainState *_state;
    std::shared_ptr<DataHandlers> _handlers;
    std::shared_ptr<FolderService> _folders;

    // These start null, so code that can run before the rows are built has to check them, and
    // pager() may return null until then.
    QWidget *_topBar = nullptr;
    QWidget *_categoryRow = nullptr;
    QScrollArea *_categoryScroll = nullptr;
    QWidget *_folderRow = nullptr;
    QLabel *_refreshIndicator = nullptr;
    QWidget *_spinner = nullptr;
    PageSlider *_pager = nullptr;
    QStringList _builtCategories;
    QVariantAnimation *_arrowAnimation = nullptr;
    double _arrowTurn = 0;
    bool _refreshing = false;
    // The newest folder load: an older reply that comes later is dropped.
    int _folderLoad = 0;
    ListPull _pull;
};

}  // namespace quillory
