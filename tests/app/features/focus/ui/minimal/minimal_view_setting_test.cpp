/*
 * Tests the choice of minimal view from the cards up to the stored preference. The picker tests
 * build a FocusMinimalViewPicker alone and check its layout, its taps and what it tells its
 * callback. The row test joins a picker to the shared FocusMinimalViewStore and follows a choice
 * both ways, from preferences to cards and from a click back to preferences. The preview test
 * needs no widgets: it paints into images and measures how wide the drawn shape is.
 */
#include "features/focus/ui/minimal/minimal_view_setting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>

#include "features/focus/ui/minimal/minimal_view_preview.h"
#include "services/preferences.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

const MinimalViewPickerLook kLook{false, QColor(0x61, 0xE4, 0xDC), Qt::white, QColor(255, 255, 255, 150), {}};

class MinimalViewSettingTest : public AppTest {
protected:
    // The store is shared by the whole process, so it is cleared before use and again afterwards,
    // or one test's view would reach the next. The fixture's own pointer is the key given to
    // useStore, and stopUsing must get the same one.
    void SetUp() override {
        AppTest::SetUp();
        FocusMinimalViewStore::instance().onLogout();
        // No context here: the test hands the store its preferences.
        FocusMinimalViewStore::instance().useStore(this, preferences());
    }
    void TearDown() override {
        // The store lets go of the preferences before the base fixture is torn down.
        FocusMinimalViewStore::instance().stopUsing(this);
        FocusMinimalViewStore::instance().onLogout();
        AppTest::TearDown();
    }
    static QStringList keys(const FocusMinimalViewPicker &picker) {
        QStringList out;
        for (const MinimalViewCard *card : picker.cards()) out << card->objectName();
        return out;
    }
};

TEST_F(MinimalViewSettingTest, CardsTakeAThirdOfTheWidthWithinTheirBoundsAndWrap) {
    // The gaps of 8 come off before the width is shared out, and the result is held between 72 and
    // 150. For 300 and three cards, (300 - 16) / 3 is 94 after rounding down; for two, (300 - 8) /
    // 2 is 146. At 40 the single card stays at 72, wider than its picker.
    const struct {
        int width, entries, card;
    } widths[] = {
        {150, 3, 72}, {1000, 3, 150}, {1000, 2, 150}, {300, 3, 94}, {300, 2, 146}, {100, 2, 72}, {40, 1, 72},
    };
    for (const auto &w : widths) {
        SCOPED_TRACE(testing::Message() << w.width << " wide, " << w.entries << " cards");
        EXPECT_EQ(FocusMinimalViewPicker::cardWidth(w.width, w.entries), w.card);
    }

    // Three cards at 150: one per row, 8 between the rows.
    FocusMinimalViewPicker picker(std::nullopt, {}, kLook, true, FocusMinimalView::hourglass);
    EXPECT_EQ(keys(picker), (QStringList{"default", "minimal-view-hourglass", "minimal-view-timer"}));
    // Two cards of 72 with a gap of 8 need 152, so at 150 each card gets its own row. No layout
    // manages the picker here, so the test passes it the height for its width.
    picker.resize(150, picker.heightForWidth(150));
    picker.show();
    const QList<MinimalViewCard *> &cards = picker.cards();
    EXPECT_EQ(cards[0]->width(), 72);
    EXPECT_EQ(cards[1]->y(), cards[0]->y() + cards[0]->height() + 8);
    EXPECT_EQ(cards[2]->y(), cards[1]->y() + cards[1]->height() + 8);
    EXPECT_EQ(picker.heightForWidth(150), 3 * cards[0]->height() + 16);
    // At 1000 they sit side by side at 150, the first at the start.
    picker.resize(1000, picker.heightForWidth(1000));
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 150, cards[0]->height()));
    EXPECT_EQ(cards[1]->x(), 158);
    EXPECT_EQ(cards[2]->y(), 0);
    // The picture keeps 1.45 : 1.
    EXPECT_NEAR(double(cards[0]->preview()->width()) / cards[0]->preview()->height(), 1.45, 0.02);
    // Right to left, the first card is on the right.
    picker.setLayoutDirection(Qt::RightToLeft);
    // QRect::right() is the last column inside the rectangle, so 999 is the right edge of a picker
    // 1000 wide.
    EXPECT_EQ(cards[0]->geometry().right(), 999);
}

TEST_F(MinimalViewSettingTest, TappingAnotherCardChoosesItAndTheSelectedCardIgnoresTaps) {
    QList<std::optional<FocusMinimalView>> told;
    FocusMinimalViewPicker picker(
        std::nullopt, [&](std::optional<FocusMinimalView> v) { told << v; }, kLook, true, FocusMinimalView::timer);
    picker.resize(500, picker.heightForWidth(500));
    picker.show();
    const QList<MinimalViewCard *> &cards = picker.cards();
    // The default card stands for no choice of its own, so the nullopt passed in selects it and
    // choosing it later reports nullopt. Its picture still needs a view to show, which is the last
    // constructor argument.
    ASSERT_TRUE(cards[0]->isDefault());
    EXPECT_EQ(cards[0]->preview()->view(), FocusMinimalView::timer) << "the default card shows the default view";
    EXPECT_TRUE(cards[0]->selected());
    EXPECT_TRUE(cards[0]->isChecked());
    // Qt unchecks the other auto-exclusive buttons of the same parent when one is checked, and a
    // click on the checked one leaves it checked.
    EXPECT_TRUE(cards[0]->autoExclusive());

    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->rect().center());
    EXPECT_TRUE(told.isEmpty());
    QTest::mouseClick(cards[2], Qt::LeftButton, {}, cards[2]->rect().center());
    // The callback has run once by now: the click on the already selected card told nothing.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], FocusMinimalView::timer);
    EXPECT_EQ(picker.value(), FocusMinimalView::timer);
    EXPECT_TRUE(cards[2]->isChecked());
    EXPECT_FALSE(cards[0]->isChecked());
    QTest::mouseClick(cards[2], Qt::LeftButton, {}, cards[2]->rect().center());
    EXPECT_EQ(told.size(), 1);
    // Back to the default card: none.
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->rect().center());
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1], std::nullopt);
    // A new default moves the default card's picture only.
    picker.setDefaultView(FocusMinimalView::hourglass);
    EXPECT_EQ(cards[0]->preview()->view(), FocusMinimalView::hourglass);
    EXPECT_EQ(cards[2]->preview()->view(), FocusMinimalView::timer);
    // Accessibility reads each card as a checkable button with its name.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(cards[1]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Hourglass"));
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);
}

TEST_F(MinimalViewSettingTest, TheRowLoadsTheStoreWhenShownFollowsItAndWritesTheChoice) {
    // The value must be in the preferences before the row is shown, because showing it starts the
    // load. Until then the picker stands at hourglass, so the later change to timer proves that
    // the stored value arrived.
    preferences().setString(FocusMinimalViewStore::kKey, QStringLiteral("timer"));
    FocusMinimalViewStore &store = FocusMinimalViewStore::instance();
    MinimalViewRowLook look;
    look.textColor = Qt::white;
    look.dimColor = Qt::gray;
    FocusMinimalViewRow row(store, look);
    FocusMinimalViewPicker *picker = row.picker();
    EXPECT_FALSE(store.loaded()) << "nothing is read before the row shows";
    EXPECT_EQ(picker->cards().size(), 2) << "no default card";
    EXPECT_EQ(picker->value(), FocusMinimalView::hourglass);
    row.resize(500, 300);
    row.show();
    ASSERT_TRUE(waitUntil([&] { return store.loaded(); }));
    settleStartedWork();
    EXPECT_EQ(picker->value(), FocusMinimalView::timer);

    MinimalViewCard *hourglass = picker->cards()[0];
    QTest::mouseClick(hourglass, Qt::LeftButton, {}, hourglass->rect().center());
    // The click starts work that finishes later, so it is settled before the store and the
    // preferences are read.
    settleStartedWork();
    EXPECT_EQ(store.view(), FocusMinimalView::hourglass);
    EXPECT_EQ(preferences().getString(FocusMinimalViewStore::kKey), "hourglass");
    // This change comes from the store and not from a click, and the picker must follow it all the
    // same.
    await(store.set(FocusMinimalView::timer));
    EXPECT_EQ(picker->value(), FocusMinimalView::timer);
    EXPECT_TRUE(picker->cards()[1]->selected());
}

// The previews on their own: nothing for an empty box; the hourglass scales
// with the height only, the ring with the shorter side.
TEST(MinimalViewPreview, DrawsNothingEmptyAndScalesByTheRightSide) {
    const auto drawn = [](FocusMinimalView view, QSize size) {
        // A QImage with a zero side is null and cannot be painted on, so the image is at least 1
        // by 1 while the preview still gets the real, empty size. For 0 by 40 the image is 1 by 40
        // and must stay transparent.
        QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        if (view == FocusMinimalView::timer)
            FocusMinimalViewPreview::paintTimer(p, QSizeF(size), false);
        else
            FocusMinimalViewPreview::paintHourglass(p, QSizeF(size), false);
        p.end();
        return image;
    };
    for (const FocusMinimalView view : {FocusMinimalView::hourglass, FocusMinimalView::timer})
        for (const QSize empty : {QSize(0, 40), QSize(40, 0)}) {
            const QImage image = drawn(view, empty);
            EXPECT_EQ(image.pixel(0, 0), 0u);
        }
    // The width of what differs from the plain ground, in the middle row.
    const auto inkWidth = [&](FocusMinimalView view, QSize size) {
        // The ground is painted alone at the same size, so that its own colours can be told apart
        // from the shape drawn over it.
        QImage ground(size, QImage::Format_ARGB32_Premultiplied);
        ground.fill(Qt::transparent);
        QPainter g(&ground);
        FocusMinimalViewPreview::paintGround(g, QSizeF(size), false);
        g.end();
        const QImage image = drawn(view, size);
        // The ring is measured across its middle, the hourglass at eight tenths of its height:
        // rows 60 and 96 of 120.
        const int y = view == FocusMinimalView::timer ? size.height() / 2 : size.height() * 8 / 10;
        int first = -1, last = -1;
        for (int x = 0; x < size.width(); ++x)
            if (qAbs(qRed(image.pixel(x, y)) - qRed(ground.pixel(x, y))) > 12 ||
                qAbs(qBlue(image.pixel(x, y)) - qBlue(ground.pixel(x, y))) > 12) {
                if (first < 0) first = x;
                last = x;
            }
        // This is the distance between the outermost differing columns, so the hollow inside the
        // ring counts as well: columns 60 and 140 give 80. No difference gives 0.
        return first < 0 ? 0 : last - first;
    };
    const int glass = inkWidth(FocusMinimalView::hourglass, {200, 120});
    EXPECT_GT(glass, 20);
    // Twice the width leaves the glass as it was, within 2 pixels, while twice the height must
    // make it more than half as wide again.
    EXPECT_NEAR(inkWidth(FocusMinimalView::hourglass, {400, 120}), glass, 2);
    EXPECT_GT(inkWidth(FocusMinimalView::hourglass, {200, 240}), glass * 3 / 2);
    const int ring = inkWidth(FocusMinimalView::timer, {200, 120});
    EXPECT_GT(ring, 60);
    EXPECT_NEAR(inkWidth(FocusMinimalView::timer, {400, 120}), ring, 2);
    // The shorter side is 120 in all three ring sizes, upright or lying, so the widths must agree.
    EXPECT_NEAR(inkWidth(FocusMinimalView::timer, {120, 400}), ring, 2);
}

}  // namespace
}  // namespace quillory::test
