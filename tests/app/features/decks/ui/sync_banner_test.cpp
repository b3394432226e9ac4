/*
 * Checks the sync banner that belongs to a window's overlay: its text and icon, the way the icon
 * turns, its place and its painted colours. The fixture shows a window with an overlay host and
 * fetches the banner through DeckSyncBanner::of; the tests then drive it with show, update and
 * hide. Show opens the banner and resets the icon, while update changes one that is already shown
 * and does nothing before a show or after a hide.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "features/decks/ui/deck_sync_banner.h"
#include "support/app_test.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

using Icon = SyncBanner::Icon;

class SyncBannerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window.resize(1000, 800);
        // The host is in place before the banner is asked for, as the banner is shown as one of
        // its entries.
        overlay = new OverlayHost(&window);
        window.show();
        banner = DeckSyncBanner::of(&window);
        ASSERT_NE(banner, nullptr);
    }
    QWidget window;
    OverlayHost *overlay = nullptr;
    DeckSyncBanner *banner = nullptr;
};

TEST_F(SyncBannerTest, OneBannerPerOverlayWithTheLatestText) {
    EXPECT_EQ(DeckSyncBanner::of(&window), banner);
    banner->update(QStringLiteral("early"));  // before any show: nothing
    EXPECT_FALSE(banner->isShown());
    EXPECT_TRUE(banner->text().isEmpty());

    banner->show(QStringLiteral("first"));
    banner->show(QStringLiteral("second"));
    ASSERT_TRUE(banner->isShown());
    EXPECT_EQ(banner->text(), "second");
    int shown = 0;
    // The open check comes first, so the content of a closed entry is never touched; each match
    // adds 1.
    for (OverlayEntry *e : overlay->entries()) shown += e->isOpen() && e->content()->objectName() == "syncBanner";
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(banner->isTurning());
    EXPECT_TRUE(banner->turnsBack());

    // In the upper part of the window, 16 px in from each side (its shadow
    // reaches a little further).
    const QRect r = banner->bannerWidget()->geometry();
    // 18 % of 800 is 144, so the bottom may reach 154.
    EXPECT_LE(r.bottom(), int(0.18 * 800) + 10);  // the pill ends at 18 %, its shadow below
    EXPECT_GT(r.top(), 0);
    EXPECT_NEAR(r.left(), 16, 6);
    // QRect::right() is left + width - 1, so an exact 16 px gap reads as 17 here; hence the
    // tolerance is one wider than on the left.
    EXPECT_NEAR(1000 - r.right(), 16, 7);
    window.resize(600, 500);
    EXPECT_LT(banner->bannerWidget()->geometry().right(), 600);

    // A second hide in a row must be harmless.
    banner->hide();
    banner->hide();
    EXPECT_FALSE(banner->isShown());
    banner->update(QStringLiteral("late"));
    EXPECT_FALSE(banner->isShown());
}

TEST_F(SyncBannerTest, TheCheckMarkStandsStillAndTheSyncIconTurnsForwardAgain) {
    banner->show(QStringLiteral("syncing"));
    banner->update(QStringLiteral("more"));  // no icon: still turning forth and back
    EXPECT_TRUE(banner->isTurning());
    EXPECT_TRUE(banner->turnsBack());
    banner->update(QStringLiteral("done"), Icon::CheckCircle);
    EXPECT_EQ(banner->icon(), Icon::CheckCircle);
    EXPECT_FALSE(banner->isTurning());
    banner->update(QStringLiteral("again"), Icon::Sync);
    EXPECT_TRUE(banner->isTurning());
    EXPECT_FALSE(banner->turnsBack());
    EXPECT_EQ(banner->text(), "again");
    // A new show starts over with the turning sync icon.
    banner->update(QStringLiteral("done"), Icon::CheckCircle);
    banner->show(QStringLiteral("anew"));
    EXPECT_EQ(banner->icon(), Icon::Sync);
    EXPECT_TRUE(banner->isTurning());
}

TEST_F(SyncBannerTest, ItIsDrawnAsAGradientPillWithWhiteText) {
    banner->show(QStringLiteral("Syncing your data for the first time..."));
    QWidget *view = banner->bannerWidget();
    const QImage image = view->grab().toImage();
    // Samples lie 30 px in from the ends, clear of the margin, and 5 px above the middle.
    const QColor left = image.pixelColor(30, image.height() / 2 - 5);
    const QColor right = image.pixelColor(image.width() - 30, image.height() / 2 - 5);
    EXPECT_GT(left.red(), right.red() + 30);  // purple to blue
    EXPECT_GT(right.blue(), right.red() + 60);
    int white = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2 - 5);
        // A pixel counts as white when all three channels exceed 230, which neither end of the
        // gradient should reach.
        white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
    }
    EXPECT_GT(white, 10);  // the icon and the letters
}

}  // namespace
}  // namespace quillory::test
