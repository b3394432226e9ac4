/*
 * Lets tests call underscore-named members of the deck widgets and helpers directly, without going
 * through taps or menus. Every struct stands for one class, and its static functions pass their
 * arguments straight on and return what the member returns, adding no state, checks or waiting.
 * Where a member is a coroutine, the test gets its QCoro task and has to await it to see the work
 * finished. The widget goes in by reference, so it must stay alive until that task is done.
 */
#pragma once

#include "features/decks/ui/action_buttons_layout.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/decks/ui/online_main_button.h"
#include "features/decks/ui/papercraft_chart_widget.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "features/decks/ui/stars.box.h"
#include "features/decks/ui/ui_builders.h"
#include "support/test_access.h"

namespace quillory {

// The deck screens' private steps, for their tests.
struct ActionButtonsLayoutTestAccess {
    static void openStory(ActionButtonsLayout &layout) { layout._openStory(); }
};

struct FieldBoxTestAccess {
    // A plain function, not a coroutine: the task handed back is the member's own, with no extra
    // frame between.
    static QCoro::Task<void> handleRefresh(FieldBox &box) { return box._handleRefresh(); }
    static QCoro::Task<void> handleDelete(FieldBox &box) { return box._handleDelete(); }
    static QCoro::Task<void> handleArchive(FieldBox &box) { return box._handleArchive(); }
    static OverlayEntry *showBoxOptions(FieldBox &box) { return box._showBoxOptions(); }
};

struct HomeMainWidgetTestAccess {
    static QCoro::Task<void> handleRefresh(HomeMainWidget &list) { return list._handleRefresh(); }
    static void toggleCategoryMenu(HomeMainWidget &list) { list._toggleCategoryMenu(); }
    static QCoro::Task<void> showAddOptionsSheet(HomeMainWidget &list) { return list._showAddOptionsSheet(); }
};

struct OnlineMainButtonTestAccess {
    static int cardCount(const OnlineMainButton &button) { return button._getCardCount(); }
};

struct PapercraftChartWidgetTestAccess {
    static OverlayEntry *handlePieChartTap(PapercraftChartWidget &chart, const QPointF &position) {
        return chart._handlePieChartTap(position);
    }
};

struct PieChartPainterTestAccess {
    static QList<RingChart::Section> generateSections(const PieChartPainter &chart) {
        return chart._generateSections();
    }
    static QString sectionKeyByIndex(const PieChartPainter &chart, int index) {
        return chart._getSectionKeyByIndex(index);
    }
};

struct StarsBoxTestAccess {
    // The member is static, so star counts can be tested without building a widget.
    static int calculateFilledStars(const StarsBox::Json &sections) {
        return StarsBox::_calculateFilledStars(sections);
    }
};

struct UIBuildersTestAccess {
    // The deck comes by value and is moved on, so a caller passing an lvalue keeps its own JSON.
    static QCoro::Task<void> showMoveToFolderDialog(HomeMainWidget &list, UIBuilders::Json deck) {
        return UIBuilders::_showMoveToFolderDialog(list, std::move(deck));
    }
};

}  // namespace quillory
