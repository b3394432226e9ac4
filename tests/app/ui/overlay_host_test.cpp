#include "ui/overlay_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace quillory {
namespace {

class OverlayHostTest : public ::testing::Test {
protected:
    OverlayHostTest() : overlay(&host) {
        host.resize(800, 600);
        screen = new QWidget(&host);
        screen->setGeometry(host.rect());
        host.show();
    }
    QWidget *content(QSize size = {300, 200}) {
        auto *w = new QLabel(QStringLiteral("content"));
        w->setMinimumSize(size);
        return w;
    }
    QWidget host;
    OverlayHost overlay;
    QWidget *screen;
};

TEST_F(OverlayHostTest, DismissibleDialogClosesOnBackdropClickButNotOnItsContent) {
    OverlayEntry *dialog = overlay.showDialog(content());
    QSignalSpy closed(dialog, &OverlayEntry::closed);
    QWidget *barrier = dialog->barrier();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->geometry(), host.rect());
    EXPECT_EQ(dialog->content()->geometry().center(), host.rect().center());

    QTest::mouseClick(dialog->content(), Qt::LeftButton);  // a label leaves the press unhandled
    EXPECT_EQ(closed.count(), 0);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(closed.at(0).at(0).isValid());
    EXPECT_TRUE(overlay.entries().isEmpty());
}

TEST_F(OverlayHostTest, NonDismissibleModalIgnoresBackdropAndEscapeAndClosesWithAResult) {
    OverlayEntry *sheet = overlay.showBottomSheet(content({200, 150}), {.dismissible = false});
    QSignalSpy closed(sheet, &OverlayEntry::closed);
    const QRect g = sheet->content()->geometry();
    EXPECT_EQ(g.bottom(), host.rect().bottom());
    EXPECT_EQ(g.width(), 640);  // wide hosts keep sheets at their maximum width
    QTest::mouseClick(sheet->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(sheet->barrier(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 0);
    sheet->close(QStringLiteral("picked"));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("picked"));
}

TEST_F(OverlayHostTest, EscapeClosesTheTopDismissibleModalAndResizeFollows) {
    OverlayEntry *first = overlay.showDialog(content());
    OverlayEntry *second = overlay.showDialog(content());
    EXPECT_EQ(overlay.topModal(), second);
    QTest::keyClick(second->barrier(), Qt::Key_Escape);
    EXPECT_EQ(overlay.topModal(), first);
    host.resize(500, 400);
    EXPECT_EQ(first->barrier()->geometry(), QRect(0, 0, 500, 400));
}

TEST_F(OverlayHostTest, LayersStackToastsOverModalsAndBannersLeaveTheScreenReachable) {
    auto *toast = new QLabel(QStringLiteral("toast"));
    overlay.insertFloating(toast, OverlayHost::ToastLayer);
    OverlayEntry *banner = overlay.showBanner(content({100, 40}));
    EXPECT_EQ(banner->content()->geometry(), QRect(0, 0, 800, 40));
    EXPECT_EQ(host.childAt(400, 300), screen);  // no backdrop behind a banner

    OverlayEntry *dialog = overlay.showDialog(content());
    const QList<QObject *> kids = host.children();  // stacking order, bottom to top
    EXPECT_LT(kids.indexOf(dialog->barrier()), kids.indexOf(toast));
    EXPECT_LT(kids.indexOf(banner->content()), kids.indexOf(dialog->barrier()));

    delete toast;  // a widget deleted by its owner leaves the overlay
    EXPECT_EQ(overlay.entries().size(), 2);
}

}  // namespace
}  // namespace quillory
