// The panel's design kit: its palette rules, fonts by language, badges,
// pressed look, the toast, clock and ring geometry, the quick-start widths
// and the keyed column.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_font.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_symbols.h"
#include "panel/kit/keyed_column.h"
#include "panel/timers/quick_start.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using namespace runner;

// Surrounding white space and a single leading "#" are dropped, then exactly six hexadecimal
// digits must remain. The short form and the form with alpha are refused, and so is "60a5fg" for
// its last letter. A null text and an absent one both give no value.
TEST(BrandColours, HexTextsParseOnlyAsSixDigits) {
    struct Case {
        std::optional<QString> text;
        std::optional<quint32> value;
    } cases[] = {
        {QStringLiteral("60a5fa"), 0x60A5FA},
        {QStringLiteral("60A5FA"), 0x60A5FA},
        {QStringLiteral("#60a5fa"), 0x60A5FA},
        {QStringLiteral(" #60A5FA\n"), 0x60A5FA},
        {QStringLiteral("#fff"), std::nullopt},
        {QStringLiteral("#60a5fa80"), std::nullopt},
        {QStringLiteral("##60a5fa"), std::nullopt},
        {QStringLiteral("60a5fg"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The optional is streamed through value_or, since the last case has no text to print.
    for (const Case &c : cases) EXPECT_EQ(Brand::parseHex(c.text), c.value) << c.text.value_or("<none>").toStdString();
}

TEST(BrandColours, PhaseColoursKeepTheBreakPairsForPomodorosOnly) {
    const QColor red = QColor::fromRgb(0xFF0000);
    const QString redText = QStringLiteral("#FF0000");
    // Turns the fixed pair into the list type that phaseColors() returns, so the two can be
    // compared.
    const auto pair = [](const Brand::Pair &p) { return QList<QColor>{p[0], p[1]}; };
    // A pomodoro's breaks ignore the task's colour, which is why red is passed and not expected in
    // the first case. Outside a pomodoro the phase has no say, so a countdown in "longBreak" gets
    // the focus pair. A colour that does not parse falls back to that pair too.
    struct Case {
        const char *kind;
        const char *phase;
        std::optional<QString> color;
        QList<QColor> colours;
    } cases[] = {
        {"pomodoro", "shortBreak", redText, pair(Brand::shortBreak())},
        {"pomodoro", "longBreak", std::nullopt, pair(Brand::longBreak())},
        {"pomodoro", "focus", redText, {red, Brand::mixWithWhite(0xFF0000, 0.35)}},
        {"countdown", "longBreak", std::nullopt, pair(Brand::focus())},
        {"stopwatch", "", QStringLiteral("nonsense"), pair(Brand::focus())},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Brand::phaseColors(QString::fromLatin1(c.kind), QString::fromLatin1(c.phase), c.color), c.colours)
            << c.kind << " " << c.phase;
    const QColor mixed = Brand::mixWithWhite(0xFF0000, 0.35);
    // Mixing moves a channel towards 1 by the given share: green goes from 0 to 0.35, and red is
    // already at 1 and stays. The tolerance covers rounding to 8 bits, where one step is about
    // 0.004.
    EXPECT_NEAR(mixed.greenF(), 0.35, 0.005);
    EXPECT_NEAR(mixed.redF(), 1.0, 0.005);
}

TEST(BrandColours, MixingWithWhiteMovesEachChannel) {
    const QColor black = Brand::mixWithWhite(0x000000, 0.35);
    for (const float c : {black.redF(), black.greenF(), black.blueF()}) EXPECT_NEAR(c, 0.35, 0.005);
    // The ends of the range are exact: 0 gives the colour itself and 1 gives white. Comparing
    // rgb() values leaves out differences in how QColor stores them.
    EXPECT_EQ(Brand::mixWithWhite(0x60A5FA, 0).rgb(), QColor::fromRgb(0x60A5FA).rgb());
    EXPECT_EQ(Brand::mixWithWhite(0x60A5FA, 1).rgb(), QColor(Qt::white).rgb());
}

TEST(BrandColours, TheRoleTableHoldsThePanelsValues) {
    EXPECT_EQ(Brand::bgTop().rgb(), QColor::fromRgb(0x00123E).rgb());
    EXPECT_EQ(Brand::bgBottom().rgb(), QColor::fromRgb(0x011A53).rgb());
    EXPECT_NEAR(Brand::dim().alphaF(), 0.55, 0.005);
    // The mask drops the alpha byte, so this checks only that the colour is white; its opacity of
    // 0.55 is checked above.
    EXPECT_EQ(Brand::dim().rgb() & 0xFFFFFF, 0xFFFFFFu);
    // Each entry has to stand at the index equal to its role's number. A role added or moved in
    // the enum needs the same change in the table, or a lookup by index would give another role's
    // colour.
    for (size_t i = 0; i < Brand::roles().size(); ++i) EXPECT_EQ(size_t(Brand::roles()[i].role), i);
}

TEST(BrandFonts, TheLanguageIsTheLocaleUpToItsFirstSeparator) {
    // The cut comes at whichever of "-", "_" or "@" is first, so "sr@latin-RS" ends at the "@" and
    // gives "sr". The result is in lower case, as "DE" shows.
    struct Case {
        const char *locale;
        const char *lang;
    } cases[] = {{"pt-BR", "pt"}, {"zh_Hant_TW", "zh"}, {"fa_IR@calendar=persian", "fa"},
                 {"DE", "de"},    {"en", "en"},         {"sr@latin-RS", "sr"}};
    for (const Case &c : cases) EXPECT_EQ(BrandFont::lang(QString::fromLatin1(c.locale)), QString::fromLatin1(c.lang));
}

// Loading fonts in Qt needs a running GUI application, so this test uses the fixture, while the
// pure calculations around it are plain TESTs.
class BrandFontTest : public AppTest {};

TEST_F(BrandFontTest, FacesFollowTheLanguageOnceRegistered) {
    BrandFont::registerFonts();
    // Registering a second time must do no harm, since more than one place may ask for it.
    BrandFont::registerFonts();
    ASSERT_TRUE(BrandFont::registered());
    ASSERT_TRUE(BrandFont::lexendReady());
    ASSERT_TRUE(BrandFont::vazirmatnReady());
    using W = BrandFont::Weight;
    // Arabic gets Vazirmatn in normal weight even though semibold is asked for, so the requested
    // weight does not hold for each language.
    const QFont arabic = BrandFont::ui(13, W::semibold, QStringLiteral("ar"));
    EXPECT_EQ(arabic.families().value(0), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(arabic.weight(), QFont::Normal);
    EXPECT_EQ(arabic.pixelSize(), 13);
    const QFont russian = BrandFont::ui(13, W::semibold, QStringLiteral("ru"));
    // Russian does not get Lexend Deca, yet it keeps the requested weight, unlike Arabic.
    EXPECT_NE(russian.families().value(0), QStringLiteral("Lexend Deca"));
    EXPECT_EQ(russian.weight(), QFont::DemiBold);
    const QFont german = BrandFont::ui(13, W::semibold, QStringLiteral("de"));
    EXPECT_EQ(german.families().value(0), QStringLiteral("Lexend Deca"));
    EXPECT_EQ(german.weight(), QFont::DemiBold);
    // QFont only repeats the family that was asked for; QFontInfo names the one Qt really matched.
    // This line fails if the font was not loaded and another took its place.
    EXPECT_EQ(QFontInfo(german).family(), QStringLiteral("Lexend Deca"));
    EXPECT_EQ(BrandFont::lexendName(W::semibold), QStringLiteral("LexendDeca-SemiBold"));
    EXPECT_EQ(BrandFont::lexendName(W::heavy), QStringLiteral("LexendDeca-ExtraBold"));
    EXPECT_EQ(BrandFont::lexendName(W::regular), QStringLiteral("LexendDeca-Regular"));
}

TEST(BrandControls, BadgesPressedLookAndSpokenNames) {
    // Zero and negative counts give an empty text, so no badge says "0". 99 is the last number
    // shown as it is, and from 100 on the text is "99+".
    struct Badge {
        int count;
        const char *text;
    } badges[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {4200, "99+"}};
    for (const Badge &b : badges) EXPECT_EQ(brandBadgeText(b.count), QString::fromLatin1(b.text)) << b.count;
    // When the first argument is false the second makes no difference: both give 0.4. Only with
    // the first one true does pressing lower the opacity, from 1.0 to 0.75.
    EXPECT_DOUBLE_EQ(brandPressOpacity(false, true), 0.4);
    EXPECT_DOUBLE_EQ(brandPressOpacity(false, false), 0.4);
    EXPECT_DOUBLE_EQ(brandPressOpacity(true, true), 0.75);
    EXPECT_DOUBLE_EQ(brandPressOpacity(true, false), 1.0);
    EXPECT_EQ(brandAccessibleName(QStringLiteral("Start"), QStringLiteral("Essay")),
              QStringLiteral("Start \u00B7 Essay"));
    // Without a detail the name stands alone, with no separator left at its end.
    EXPECT_EQ(brandAccessibleName(QStringLiteral("Start"), std::nullopt), QStringLiteral("Start"));
    // A choice that is off ignores the colour passed in and uses the neutral pair. Only when on
    // does that colour become the fill, with white text over it.
    const BrandChipColors off = brandChipColors(BrandChipLook::choice(false, Brand::blue()));
    EXPECT_EQ(off.text, Brand::dim());
    EXPECT_EQ(off.fill, Brand::tileHover());
    const BrandChipColors on = brandChipColors(BrandChipLook::choice(true, Brand::blue()));
    EXPECT_EQ(on.text, QColor(Qt::white));
    EXPECT_EQ(on.fill, Brand::blue());
}

TEST(BrandMarks, ClockCellsAndRingGeometry) {
    EXPECT_DOUBLE_EQ(BrandClock::widthOf(QStringLiteral("12:34"), 10), 30.2);
    // Narrow and wide digits take the same room, so the clock does not shift sideways as its
    // digits change.
    EXPECT_DOUBLE_EQ(BrandClock::widthOf(QStringLiteral("88:88"), 22),
                     BrandClock::widthOf(QStringLiteral("11:11"), 22));
    // For a size of 40 the centre lies at 20, so the ring radius is 20 - 6 = 14. A glow 12 wide,
    // centred on that radius, reaches 14 + 6 = 20, just the edge of the square.
    const TimerRing::Geometry ring = TimerRing::geometry(40, 2);
    EXPECT_DOUBLE_EQ(ring.glowWidth, 12);
    EXPECT_DOUBLE_EQ(20 - ring.ringRadius, 6);
    EXPECT_DOUBLE_EQ(ring.discDiameter, 16);
    // The switch's knob is on the right when on, in every direction.
    const QRectF track(0, 0, 32, 18);
    // The knob keeps 2 from the end it rests at: 32 - 2 = 30 on the right and 0 + 2 on the left.
    // For QRectF, right() is the true edge, without the offset of one that QRect has.
    EXPECT_DOUBLE_EQ(BrandSwitch::knobRect(track, true).right(), 30);
    EXPECT_DOUBLE_EQ(BrandSwitch::knobRect(track, false).left(), 2);
}

TEST(QuickStartWidths, SpareIsSharedAndAShortageTakenInProportion) {
    const std::array<std::optional<qreal>, 3> natural{90.0, 80.0, 100.0};
    // The two gaps take 12 of the 300, leaving 288 for chips that want 90 + 80 + 100 = 270. The
    // spare 18 is shared equally, so each chip grows by 6.
    const auto wide = quickChipWidths(300, natural);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ((*wide)[0], 96);
    EXPECT_DOUBLE_EQ((*wide)[1], 86);
    EXPECT_DOUBLE_EQ((*wide)[2], 106);
    // Here 230 - 12 = 218 is less than 270, so each width is multiplied by 218 / 270, about 0.807:
    // 90 becomes 72.7. Wider chips give up more, unlike the equal shares above.
    const auto narrow = quickChipWidths(230, natural);
    ASSERT_TRUE(narrow);
    EXPECT_NEAR((*narrow)[0], 72.7, 0.05);
    EXPECT_NEAR((*narrow)[1], 64.6, 0.05);
    EXPECT_NEAR((*narrow)[2], 80.7, 0.05);
    // Unknown widths, no room, or a row narrower than its two gaps: natural widths.
    EXPECT_FALSE(quickChipWidths(std::nullopt, natural));
    EXPECT_FALSE(quickChipWidths(0, natural));
    EXPECT_FALSE(quickChipWidths(10, natural));
    // 12 is exactly the two gaps, which leaves nothing for the chips and counts as no room.
    EXPECT_FALSE(quickChipWidths(12, natural));
    // One unknown width is enough to give up on all three, since the sum is then unknown.
    EXPECT_FALSE(quickChipWidths(300, {90.0, std::nullopt, 100.0}));
}

class BrandWidgetsTest : public AppTest {};

TEST_F(BrandWidgetsTest, TheToastCutsItsTextButNeverItsAction) {
    // The text is measured in the kit's own fonts, so they have to be registered before the toast
    // is built.
    BrandFont::registerFonts();
    BrandUndoToast toast;
    toast.set(QStringLiteral("trash"), QStringLiteral("A task with a very long title was moved to the archive"),
              QStringLiteral("Undo"));
    toast.resize(200, 34);
    toast.show();
    // Qt would lay out the toast later, from the event loop. Activating the layout now makes the
    // widths below valid at once.
    toast.layout()->activate();
    EXPECT_EQ(toast.actionButton()->text(), QStringLiteral("Undo"));
    EXPECT_GE(toast.actionButton()->width(), toast.actionButton()->sizeHint().width());
    EXPECT_TRUE(toast.textLabel()->text().endsWith(QChar(0x2026)));
    // Only the displayed text is shortened; the label keeps the full one, so it can be cut again
    // for another width.
    EXPECT_EQ(toast.textLabel()->fullText(), QStringLiteral("A task with a very long title was moved to the archive"));
    // Task titles are typed by the user, and plain text keeps any tags in them from being read as
    // markup.
    EXPECT_EQ(toast.textLabel()->textFormat(), Qt::PlainText);
}

TEST_F(BrandWidgetsTest, TilesKeepTheirSizeAndSymbolsAreOurOwn) {
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency means that any alpha found below was put there by the tile.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintBrandTile(p, QRectF(0, 0, 40, 20), Qt::transparent, Qt::white, 4);
    }
    // The outline stays inside: the edge pixels are drawn, nothing beyond.
    EXPECT_GT(qAlpha(image.pixel(20, 0)), 100);
    EXPECT_GT(qAlpha(image.pixel(20, 19)), 100);
    EXPECT_EQ(qAlpha(image.pixel(20, 10)), 0);
    for (const char *symbol : {"play.fill", "pause.fill", "ellipsis", "menubar.rectangle", "tag.slash", "stopwatch",
                               "timer", "checkmark", "chevron.down", "xmark", "trash", "plus"})
        EXPECT_TRUE(hasPanelSymbol(QString::fromLatin1(symbol))) << symbol;
    // An unknown name has to be reported as missing, otherwise the loop above would pass for any
    // name.
    EXPECT_FALSE(hasPanelSymbol(QStringLiteral("no.such.symbol")));
}

TEST_F(BrandWidgetsTest, SegmentsReportEveryClickAndCarryTheirState) {
    BrandSegments bar(26, 12);
    QStringList picked;
    // The callback is the bar's only effect on a click here; nothing in this test sets the
    // selection again.
    bar.onSelect = [&](const QString &id) { picked << id; };
    bar.setItems({{QStringLiteral("a"), QStringLiteral("A"), QString(), 5, std::nullopt},
                  {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("timer"), 0, QStringLiteral("Bee")}},
                 QStringLiteral("a"));
    bar.segment(0)->click();
    // A click on the segment that is already selected is reported too, so the owner can react to a
    // repeated choice.
    bar.segment(0)->click();
    bar.segment(1)->click();
    EXPECT_EQ(picked, (QStringList{"a", "a", "b"}));
    // The bar's owner keeps the selection.
    EXPECT_TRUE(bar.segment(0)->isChecked());
    EXPECT_FALSE(bar.segment(1)->isChecked());
    // The count is also given as a description for screen readers. The tooltip is the item's own
    // text if it has one and the label otherwise, so "a" shows "A".
    EXPECT_EQ(bar.segment(0)->accessibleDescription(), QStringLiteral("5"));
    EXPECT_EQ(bar.segment(1)->toolTip(), QStringLiteral("Bee"));
    EXPECT_EQ(bar.segment(0)->toolTip(), QStringLiteral("A"));
}

TEST_F(BrandWidgetsTest, AKeyedColumnUpdatesInPlaceAndReplacesOnlyWhatChanged) {
    KeyedColumn column(8);
    QHash<QString, int> updates;
    const auto make = [](const KeyedColumn::Key &key) {
        auto *label = new QLabel;
        // The name records the id and kind a widget was made for, so a check can tell a new widget
        // from an old one.
        label->setObjectName(key.id + u'-' + key.kind);
        return label;
    };
    const auto update = [&](QWidget *, const KeyedColumn::Key &key) { ++updates[key.id]; };
    column.sync({{"a", "row"}, {"b", "row"}}, make, update);
    QWidget *a = column.entry(QStringLiteral("a"));
    QWidget *b = column.entry(QStringLiteral("b"));
    // The order changes and "c" is added, but "a" and "b" have to keep their widgets. Only one new
    // widget is made, so made() goes from 2 to 3.
    column.sync({{"b", "row"}, {"a", "row"}, {"c", "row"}}, make, update);
    EXPECT_EQ(column.entry(QStringLiteral("a")), a);
    EXPECT_EQ(column.entry(QStringLiteral("b")), b);
    EXPECT_EQ(column.made(), 3);
    EXPECT_EQ(column.entries().value(0), b);
    // The same id with another kind counts as a different widget, so "b" is made anew and "a", now
    // missing from the keys, is dropped. The pointers taken earlier are not used after this.
    column.sync({{"b", "editor"}, {"c", "row"}}, make, update);
    EXPECT_EQ(column.made(), 4);
    EXPECT_EQ(column.entry(QStringLiteral("a")), nullptr);
    EXPECT_EQ(column.kindOf(QStringLiteral("b")), QStringLiteral("editor"));
    EXPECT_EQ(column.entries().value(0)->objectName(), QStringLiteral("b-editor"));
    // "c" was in two syncs, the one that made it and the one after, so update also runs for a
    // widget that has just been made.
    EXPECT_EQ(updates.value(QStringLiteral("c")), 2);
}

}  // namespace
}  // namespace quillory::test
