// The tag control: tap sequences, the faces it draws and its dropdown.
#include "features/study/ui/color_tag_button.h"

#include <gtest/gtest.h>

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "support/app_test.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// Spelled as palette() spells them: panelShows compares the texts themselves, so even a change of
// case would make it fail.
const QString kRed = "#FF5252", kGreen = "#4CAF50", kBlue = "#2196F3", kAmber = "#FFC107", kPurple = "#9C27B0";

// Feeds each tap the list that the last one returned. In the first case four taps fill the list,
// and purple then pushes out red, the oldest. In the last case the first tap on red removes it,
// leaving green, and the second puts it back behind green.
TEST(ColorTags, TapSequences) {
    const struct {
        const char *name;
        QStringList start;
        QStringList taps;
        QStringList result;
    } cases[] = {
        {"five colours keep the last four",
         {},
         {kRed, kGreen, kBlue, kAmber, kPurple},
         {kGreen, kBlue, kAmber, kPurple}},
        {"a selected colour goes, the others keep their order", {kRed, kGreen, kBlue}, {kGreen}, {kRed, kBlue}},
        {"the last tag removed", {kAmber}, {kAmber}, {}},
        {"re-adding goes to the end", {kRed, kGreen}, {kRed, kRed}, {kGreen, kRed}},
    };
    for (const auto &c : cases) {
        QStringList tags = c.start;
        for (const QString &tap : c.taps) tags = ColorTagButton::toggled(tags, tap);
        EXPECT_EQ(tags, c.result) << c.name;
    }
}

TEST(ColorTags, ColoursAndFaces) {
    EXPECT_EQ(ColorTagButton::hexToColor(kRed), QColor(0xFF, 0x52, 0x52));
    EXPECT_EQ(ColorTagButton::hexToColor("#9c27b0"), QColor(0x9C, 0x27, 0xB0));
    EXPECT_EQ(ColorTagButton::hexToColor("red").alpha(), 255);  // not a tag text: a neutral grey
    const QRectF r(0, 0, 36, 36);
    EXPECT_EQ(ColorTagButton::faceBrush({}, r).style(), Qt::NoBrush);
    EXPECT_EQ(ColorTagButton::faceBrush({kBlue}, r).color(), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(ColorTagButton::faceBrush({kRed, kGreen}, r).style(), Qt::LinearGradientPattern);
    // Three tags: three hard-edged thirds; each colour takes a third of the turn.
    const QBrush three = ColorTagButton::faceBrush({kRed, kGreen, kBlue}, r);
    // Must hold before the next line, since gradient() returns null for a brush without one.
    ASSERT_EQ(three.style(), Qt::ConicalGradientPattern);
    const QGradientStops stops = three.gradient()->stops();
    // Returns the colour of the nearer of the two stops around a position. Inside a hard-edged
    // part both have the same colour, so the middle of a part gives a clear answer.
    auto colourAt = [&](qreal pos) {
        for (int i = 1; i < stops.size(); ++i)
            if (pos <= stops[i].first)
                return pos - stops[i - 1].first < stops[i].first - pos ? stops[i - 1].second : stops[i].second;
        return stops.last().second;
    };
    // A conical gradient runs counter-clockwise, so the first tag, going clockwise, has the
    // highest positions. The middles of the three parts are 5/6, 1/2 and 1/6.
    EXPECT_EQ(colourAt(1.0 - 1.0 / 6), QColor(0xFF, 0x52, 0x52));
    EXPECT_EQ(colourAt(0.5), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(colourAt(1.0 / 6), QColor(0x21, 0x96, 0xF3));
    // Nine stops fit two for each of the four quarters and one more.
    EXPECT_EQ(ColorTagButton::faceBrush({kRed, kGreen, kBlue, kAmber}, r).gradient()->stops().size(), 9);
}

class ColorTagDropdown : public AppTest {};

// Whether the open panel's swatch of `colour` is drawn selected: its white
// ring and tick (an unselected one has a faint ring and no tick). Five 28 px
// swatches in a column, 8 apart inside 8 of padding.
bool ticked(QWidget &panel, const QString &colour) {
    // Index 1 gives rows 44 to 71, index 2 rows 80 to 107. The colour must be in the palette,
    // which tickedIn ensures by asking only for palette colours. Image pixels are taken as widget
    // pixels, so the scan expects a device pixel ratio of 1.
    const int i = int(ColorTagButton::palette().indexOf(colour));
    const QImage image = panel.grab().toImage();
    int white = 0;
    for (int y = 8 + i * 36; y < 8 + i * 36 + 28; ++y)
        for (int x = 8; x < 8 + 28; ++x) {
            const QColor c = image.pixelColor(x, y);
            white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    // More than 20 near-white pixels are needed, so a few stray bright ones do not count as a
    // tick.
    return white > 20;
}
QStringList tickedIn(QWidget &panel) {
    QStringList out;
    for (const QString &colour : ColorTagButton::palette())
        if (ticked(panel, colour)) out << colour;
    return out;
}
// Sorts both lists, because the tags come in the order of the taps and the swatches in that of the
// palette.
bool panelShows(QWidget &panel, QStringList tags) {
    QStringList shown = tickedIn(panel);
    std::sort(tags.begin(), tags.end());
    std::sort(shown.begin(), shown.end());
    return shown == tags;
}

TEST_F(ColorTagDropdown, OpensFollowsTheButtonAndClosesOnAnOutsideTapThatStillActs) {
    QWidget host;
    host.resize(400, 400);
    new OverlayHost(&host);
    auto *bar = new QWidget(&host);
    bar->setGeometry(0, 0, 400, 60);
    auto *button = new ColorTagButton({kRed}, false, bar);
    button->move(100, 10);
    auto *beneath = new QPushButton("beneath", &host);
    beneath->setGeometry(250, 300, 100, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The spies are in place before the first tap, so they count from zero.
    QSignalSpy changed(button, &ColorTagButton::colorsChanged);
    QSignalSpy pressed(beneath, &QPushButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isOpen());
    QWidget *panel = button->panel();
    ASSERT_TRUE(waitUntil([&] { return panel->pos() == QPoint(98, 54); }));  // 2 left, 44 below
    bar->move(0, 30);
    // No wait here: the panel has to follow within the move itself.
    EXPECT_EQ(panel->pos(), QPoint(98, 84));

    // Swatch taps change the tags at once and keep the panel open.
    button->handleColorTap(kGreen);
    // Green makes the list red, green; red is already in it and goes, which leaves green alone in
    // the second signal.
    button->handleColorTap(kRed);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toStringList(), QStringList{kGreen});
    EXPECT_TRUE(button->isOpen());
    EXPECT_TRUE(waitUntil([&] { return panelShows(*panel, {kGreen}); }))
        << tickedIn(*panel).join(QLatin1Char(' ')).toStdString();
    // Another card while open: its tags show in the panel.
    button->setCurrentCardColors({kBlue, kAmber});
    EXPECT_TRUE(waitUntil([&] {
        return panelShows(*panel, {kBlue, kAmber});
    })) << tickedIn(*panel).join(QLatin1Char(' ')).toStdString();

    QTest::mouseClick(beneath, Qt::LeftButton);
    // The tap that closes the panel reaches the button beneath too, exactly once.
    EXPECT_EQ(pressed.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !button->isOpen(); }));
}

}  // namespace
}  // namespace quillory::test
