/*
 * Checks which scroll bars below a root widget are given a shared style sheet. The look object is
 * attached to the root and told the sheet; scroll areas then join the root through a layout, and
 * the bars are compared once they are visible. Bars styled by their screen or by themselves must
 * keep their own look, and bars in another window must stay untouched. The sheet is set on the bar
 * itself, so reading the bar's own style sheet shows whether it was reached.
 */
#include "ui/scroll_bar_look.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "support/app_test.h"

namespace quillory {
namespace {

class ScrollBarLookTest : public test::AppTest {};

const QString kSheet = QStringLiteral("QScrollBar:vertical{width:10px;}");
// Differs from the first sheet in the width alone, which is enough to tell an updated bar from one
// that kept the old sheet.
const QString kOther = QStringLiteral("QScrollBar:vertical{width:12px;}");

// A scroll area too short for its content, so its bar shows.
QScrollArea *overflowing(QWidget *parent = nullptr) {
    auto *area = new QScrollArea(parent);
    auto *content = new QLabel(QStringLiteral("tall"));
    // 2000 px of content in an area 150 px high forces the vertical bar to appear.
    content->setMinimumHeight(2000);
    area->setWidget(content);
    area->setFixedSize(200, 150);
    return area;
}

TEST_F(ScrollBarLookTest, BarsTakeTheSheetWhereverTheirScreenWasFirstLaidOut) {
    struct Case {
        const char *name;
        bool laidOutBeforeJoining;  // the screen computes its sizes before it is placed
        QString screenSheet;
        bool styled;
    };
    const Case cases[] = {
        {"built in place", false, QString(), true},
        // A screen measured before the navigator takes it: its bar is
        // polished while it is not below the root yet.
        {"laid out first", true, QString(), true},
        {"screen styles its own bars", false, QStringLiteral("QScrollBar{width:4px;}"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        root.resize(400, 300);
        // Built anew for each case and declared after the root, so it goes away before the widget
        // it is attached to.
        ScrollBarLook look(&root);
        look.setStyleSheet(kSheet);
        // Without a parent, so nothing done before the layout takes it happens below the root.
        auto *screen = new QWidget;
        screen->setStyleSheet(c.screenSheet);
        auto *area = overflowing(screen);
        if (c.laidOutBeforeJoining) {
            screen->adjustSize();
            (void)area->sizeHint();
            // Confirms that the bar really was polished outside the root; otherwise this case
            // would be the same as the first.
            ASSERT_TRUE(area->verticalScrollBar()->testAttribute(Qt::WA_WState_Polished));
        }
        auto *column = new QVBoxLayout(&root);
        column->addWidget(screen);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // The area shows its bar while it is laid out, which may come after the window is exposed,
        // so this waits.
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
        // A rule set on the screen does not appear in the bar's own sheet, so an unstyled bar
        // reads as empty here.
        EXPECT_EQ(area->verticalScrollBar()->styleSheet(), c.styled ? kSheet : QString());
    }
}

TEST_F(ScrollBarLookTest, ANewSheetReachesTheBarsItStyledAndOnlyThem) {
    QWidget root;
    root.resize(400, 300);
    ScrollBarLook look(&root);
    look.setStyleSheet(kSheet);
    auto *column = new QVBoxLayout(&root);
    auto *themed = overflowing();
    auto *own = overflowing();
    // Set before the area joins the root, so the look meets a bar that already has a sheet.
    own->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar{width:4px;}"));
    column->addWidget(themed);
    column->addWidget(own);
    // A window of its own, not below the root, so its bar is out of the look's reach.
    QWidget outside;
    auto *elsewhere = overflowing(&outside);
    root.show();
    outside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QTRY_VERIFY(themed->verticalScrollBar()->isVisible());
    QTRY_VERIFY(elsewhere->verticalScrollBar()->isVisible());

    look.setStyleSheet(kOther);
    // Read straight after the call: the new sheet has to reach bars that are already visible, with
    // no event loop run in between.
    EXPECT_EQ(themed->verticalScrollBar()->styleSheet(), kOther);
    EXPECT_EQ(own->verticalScrollBar()->styleSheet(), QStringLiteral("QScrollBar{width:4px;}"));
    EXPECT_EQ(elsewhere->verticalScrollBar()->styleSheet(), QString());
}

}  // namespace
}  // namespace quillory
