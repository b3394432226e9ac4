#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class QScrollArea;
class QWidget;

namespace quillory {

class HomeMainState;
class HomeMainWidget;

// The views of the phone deck list. They read the list's state, call its
// operations and keep nothing of their own.
class UIBuilders {
public:
    using Json = nlohmann::ordered_json;
    // The drawer of a deck row's slide actions, as a share of its width.
    static constexpr double kSlideExtent = 0.22;
    static constexpr double kRowAspect = 0.52;
    static constexpr int kRowSpacing = 16;

    static QScrollArea *buildFolderList(HomeMainWidget &list, QWidget *parent);
    static QScrollArea *buildCategoryList(HomeMainWidget &list, QWidget *parent);
    static QWidget *buildCategoryChip(HomeMainWidget &list, const QString &category, QWidget *parent);
    // The deck list of the selected category and folder, scrolling.
    static QScrollArea *buildBoxList(HomeMainWidget &list, QWidget *parent);
    static QWidget *buildBoxItem(HomeMainWidget &list, const Json &deck, int index, QWidget *parent);
    static QWidget *buildArchivedBoxItem(HomeMainWidget &list, const Json &deck, QWidget *parent);
    static double calculateProgress(const Json &sections, double totalCards);
    // Row size at this list width.
    static QSize rowSize(int listWidth, bool reorderMode);

    static QCoro::Task<void> showBoxOptions(HomeMainWidget &list, Json deck);
    static QWidget *buildBoxOptionsSheet(HomeMainWidget &list, const Json &deck);

    // The decks the list shows for the state's category and folder.
    static Json shownBoxes(const HomeMainState &state);
    // The whole order after a drop in the shown list: `newIndex` is the slot
    // before which the deck landed, counted before the move.
    static Json reorderedBoxes(const Json &boxes, const QString &category, const std::optional<QString> &folderUgid,
                               int oldIndex, int newIndex);
    // Applies a drop to the state and saves the order.
    static void onReorder(HomeMainWidget &list, int oldIndex, int newIndex);

private:
    friend struct UIBuildersTestAccess;

    static QString _getLocalizedCategoryName(const QString &category);
    static QCoro::Task<void> _showMoveToFolderDialog(HomeMainWidget &list, Json deck);
};

}  // namespace quillory
