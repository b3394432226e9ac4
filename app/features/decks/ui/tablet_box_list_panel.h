#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/folder.model.h"
#include "widgets/common/list_pull.h"

class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;

namespace quillory {

class PillButton;

class Core;
class FolderService;
class ReorderableList;
class TabletBoxListData;
struct DeckLook;

// One deck of the wide panel: its art, the title band with the status dot,
// the progress band and the selection frame. "lift" (0 to 1) draws it raised
// while it is dragged.
class DeckCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double lift READ lift WRITE setLift)
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kHeight = 170;
    static constexpr int kLongPressMs = 500;

    DeckCard(Json deck, QString themeName, bool selected, QWidget *parent = nullptr);

    const Json &deck() const { return _deck; }
    bool isSelected() const { return _selected; }
    double lift() const { return _lift; }
    void setLift(double lift);
    // The dot's colour for a level; invalid when none is drawn.
    static QColor statusColor(const QString &level);

    std::function<void()> onTap;
    std::function<void()> onLongPress;
    std::function<void(QPoint global)> onSecondaryTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Json _deck;
    QString _theme;
    bool _selected;
    double _lift = 0;
    QPoint _down;
    bool _pressed = false;
    bool _moved = false;
    bool _longPressed = false;
    class QTimer *_holdTimer;
    class ThemeVideoPlayer *_video = nullptr;  // the selected card's, in themes with videos
};

// The deck list of the wide layout: header, category and folder rows, the
// decks (or the archive) and every deck and folder action.
class TabletBoxListPanel : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kWidth = 350;

    struct Config {
        std::optional<Json> selectedBox;
        std::function<void(std::optional<Json>)> onBoxSelected;
        std::function<void()> onBoxesChanged;
        std::function<void()> onSelectedBoxEdited;
        // "Ready-made Decks" of the add sheet; the sheet offers it only when set.
        std::function<void()> onOpenLibrary;
    };

    TabletBoxListPanel(Core &context, Config config, QWidget *parent = nullptr);
    ~TabletBoxListPanel() override;

    void setConfig(Config config);
    // Fetches the decks (and the archive while it is shown) again; returns
    // without waiting.
    void refresh();

    TabletBoxListData &data() { return *_data; }
    bool isCategoryMenuOpen() const { return _menuOpen; }
    void toggleCategoryMenu();
    bool isSelected(const Json &deck) const;
    bool isRefreshing() const { return _refreshing; }

    // The actions the views start (public for tests).
    QCoro::Task<void> addBox();
    QCoro::Task<void> editBox(Json deck);
    QCoro::Task<void> deleteBox(Json deck);
    QCoro::Task<void> archiveBox(Json deck);
    QCoro::Task<void> handleUnarchive(QString boxUgid);
    QCoro::Task<void> moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid);
    QCoro::Task<void> showMoveToFolderDialog(Json deck);
    QCoro::Task<void> openFolderDialog(std::optional<Folder> folder);
    QCoro::Task<void> pullToRefresh();
    // Opens the deck menu at `global`; the menu is returned for tests.
    QMenu *showBoxMenu(Json deck, QPoint global);
    void onBoxGone(const Json &deck);

    // The move sheet's content (its look test builds it alone).
    QWidget *buildMoveSheet(const Json &deck, const DeckLook &look);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildCategories(const DeckLook &look);
    void rebuildFolders(const DeckLook &look);
    void rebuildList(const DeckLook &look);
    QWidget *buildArchivedRow(const Json &deck, const DeckLook &look, QWidget *parent);
    QWidget *buildFolderChip(const std::optional<Folder> &folder, const DeckLook &look, bool selected, bool isAllButton,
                             QWidget *parent);
    QString themeName() const;

    Core &_context;
    Config _config;
    TabletBoxListData *_data;
    bool _menuOpen = false;
    bool _refreshing = false;
    ListPull _pull;

    PillButton *_newDeck = nullptr;
    class ArrowButton *_arrow = nullptr;
    QWidget *_menuRows = nullptr;
    QWidget *_categoryStrip = nullptr;
    QWidget *_folderStrip = nullptr;
    QStackedWidget *_listStack = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_listContent = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    ReorderableList *_cards = nullptr;
    QWidget *_archivedColumn = nullptr;
    QLabel *_refreshIndicator = nullptr;
    QWidget *_spinnerPage = nullptr;
};

}  // namespace quillory
