// The deck's progress rings and the theme decorations: section titles and
// markers, presses and their tooltips, the papercraft slices and details, the
// paper's fixed texture and the fantasy elements' idle pause.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "app/features/decks/ui/decks_access.h"
#include "app_context.h"
#include "features/decks/ui/floating_fantasy_elements.h"
#include "features/decks/ui/papercraft_background_painter.h"
#include "features/decks/ui/papercraft_chart_widget.h"
#include "features/decks/ui/papercraft_icon_widget.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/idle_pausable_loops.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The window owns the widgets the tests put in it, so a test may leave them behind or delete them
// early; a deleted child takes itself off its parent's list.
class DeckVisualsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context().localeProvider().setLocale(QStringLiteral("en"));
        window = std::make_unique<QWidget>();
        window->resize(800, 700);
        overlay = new OverlayHost(window.get());
        window->show();
    }
    // The window goes first because its charts were built on the clock of the base class.
    void TearDown() override {
        window.reset();
        AppTest::TearDown();
    }
    // The size is fixed at 240, and the expected radii and thicknesses in the tests are fractions
    // of it: 0.35 gives a ring 84 thick.
    PieChartPainter *chart(Json sections, bool fantasy = false, bool anime = false) {
        auto *c = new PieChartPainter(clock(), std::move(sections), QStringLiteral("blue"), fantasy, anime, 240,
                                      window.get());
        c->move(20, 20);
        c->show();
        return c;
    }
    // A point in the middle of the ring of `index`, once the chart is at rest.
    static QPoint onSection(PieChartPainter *c, int index) { return c->chart()->titleCentre(index).toPoint(); }

    std::unique_ptr<QWidget> window;
    OverlayHost *overlay = nullptr;
};

TEST_F(DeckVisualsTest, SectionTitlesFromFivePercentAndAMarkerBelow) {
    struct Case {
        Json sections;
        QString firstTitle;
        bool marker;
        int count;
    } cases[] = {
        {{{"section_one", 49}, {"section_2", 951}}, QString(), true, 2},
        {{{"section_one", 1}, {"section_3", 19}}, QStringLiteral("5%"), false, 2},
        {{{"section_one", 1}, {"section_5", 7}}, QStringLiteral("13%"), false, 2},
        {{{"section_6", 4}}, QStringLiteral("100%"), false, 1},
        {{{"section_one", 0}, {"section_2", "7"}}, QString(), false, 0},  // texts are no numbers here
        {Json::object(), QString(), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sections.dump());
        PieChartPainter *view = chart(c.sections);
        const auto sections = PieChartPainterTestAccess::generateSections(*view);
        ASSERT_EQ(sections.size(), c.count);
        // With no sections there is no first one to look at; that chart stays in the window until
        // TearDown.
        if (c.count == 0) continue;
        EXPECT_EQ(sections[0].title, c.firstTitle);
        EXPECT_EQ(sections[0].marker, c.marker);
        EXPECT_DOUBLE_EQ(sections[0].thickness, 240 * 0.35);
        delete view;
    }
    // Hole radii per variant.
    EXPECT_DOUBLE_EQ(chart({{"section_one", 1}})->chart()->holeRadius(), 240 * 0.175);
    // The three radii are 42 for the plain ring, 49.2 for fantasy and 0 for anime, which has no
    // hole.
    EXPECT_DOUBLE_EQ(chart({{"section_one", 1}}, true)->chart()->holeRadius(), 240 * 0.205);
    EXPECT_DOUBLE_EQ(chart({{"section_one", 1}}, false, true)->chart()->holeRadius(), 0);
}

TEST_F(DeckVisualsTest, APressedSectionGrowsAndShowsItsTooltipForOneSecond) {
    PieChartPainter *view = chart({{"section_one", 1}, {"section_3", 1}});
    ASSERT_TRUE(waitUntil([&] { return view->chart()->startAngle() == 270; }));  // the intro turn ends at rest
    // Indexes count the sections present, not the numbers in their keys: with section_2 absent,
    // section_3 is at index 1.
    EXPECT_EQ(PieChartPainterTestAccess::sectionKeyByIndex(*view, 1), QStringLiteral("section_3"));

    QTest::mousePress(view->chart(), Qt::LeftButton, {}, onSection(view, 1));
    EXPECT_EQ(view->touchedIndex(), 1);
    // sections() holds the target thickness, here 94, as soon as the press is handled, so no wait
    // for the growth is needed.
    EXPECT_DOUBLE_EQ(view->chart()->sections()[1].thickness, 240 * 0.35 + 10);
    EXPECT_EQ(view->chart()->sections()[1].titleFont.pixelSize(), 18);
    EXPECT_EQ(view->tooltipTexts(), QStringList{"Getting Better (1 cards)"});
    QTest::mouseRelease(view->chart(), Qt::LeftButton, {}, onSection(view, 1));
    // A release leaves -1, whereas a press that misses the ring, as at the end of this test,
    // leaves no value at all.
    EXPECT_EQ(view->touchedIndex(), -1);
    EXPECT_DOUBLE_EQ(view->chart()->sections()[1].thickness, 240 * 0.35);

    // Each tooltip has its own second on the manual clock. The first appears at 0 and the second
    // at 500, so both show at 500, only the second at 1000 and none at 1500.
    clock().advance(500);
    QTest::mousePress(view->chart(), Qt::LeftButton, {}, onSection(view, 0));
    QTest::mouseRelease(view->chart(), Qt::LeftButton, {}, onSection(view, 0));
    EXPECT_EQ(view->tooltipTexts(), (QStringList{"Getting Better (1 cards)", "Starting Out (1 cards)"}));
    clock().advance(500);
    EXPECT_EQ(view->tooltipTexts(), QStringList{"Starting Out (1 cards)"});
    clock().advance(500);
    EXPECT_TRUE(view->tooltipTexts().isEmpty());

    // In the hole and outside the ring: nothing.
    const QPointF c = view->centre();
    // The ring at rest reaches from 42 to 42 + 84 = 126 from the centre. The points lie at 0, 40.8
    // and 130.2, so two are in the hole and one is past the rim.
    for (const QPointF at : {c, c + QPointF(0, 240 * 0.17), c + QPointF(240 * 0.53 + 3, 0)}) {
        QTest::mousePress(view->chart(), Qt::LeftButton, {}, at.toPoint());
        EXPECT_FALSE(view->touchedIndex().has_value());
        EXPECT_TRUE(view->tooltipTexts().isEmpty());
        QTest::mouseRelease(view->chart(), Qt::LeftButton, {}, at.toPoint());
    }
}

TEST_F(DeckVisualsTest, PapercraftTapsOpenTheSliceUnderThemAndBoundariesGoToTheEarlier) {
    // Unlike the rings, this chart accepts the text "1" as a count. The 9 cards of section_6 take
    // no part, so the two other sections have half the circle each: slice 1 on the right, slice 2
    // on the left.
    auto *paper =
        new PapercraftChartWidget({{"section_one", "1"}, {"section_2", 1}, {"section_6", 9}}, 300, window.get());
    paper->show();
    const QPointF c(150, 150);
    const qreal R = 130;
    // Slices are numbered from 1, and 0 means that nothing was hit. With R = 130 the centre disc
    // still covers 50.7, and the outer limit lies between 134.5, which hits, and 135.5, which does
    // not.
    struct Case {
        QPointF at;
        int slice;
    } cases[] = {
        {c + QPointF(0.7 * R, 0), 1},   // 3 o'clock
        {c + QPointF(-0.7 * R, 0), 2},  // 9 o'clock
        {c + QPointF(0, 0.7 * R), 1},   // the boundary at 6 o'clock
        {c + QPointF(0, -0.7 * R), 1},  // 12 o'clock starts the first
        {c + QPointF(0.39 * R, 0), 0},  // the centre disc
        {c + QPointF(R + 5.5, 0), 0},   // beyond the backdrop
        {c + QPointF(R + 4.5, 0), 1},
    };
    for (const Case &k : cases) EXPECT_EQ(paper->sliceAt(k.at), k.slice) << k.at.x() << "," << k.at.y();

    OverlayEntry *details = PapercraftChartWidgetTestAccess::handlePieChartTap(*paper, c + QPointF(-0.7 * R, 0));
    ASSERT_TRUE(details);
    QStringList values;
    for (QLabel *l : details->content()->findChildren<QLabel *>(QStringLiteral("value"))) values << l->text();
    // The share is 1 of 2 cards; had section_6 been counted, it would be 1 of 11, or 9.1%. The
    // values are compared in the order findChildren() meets the labels, so rearranging them in the
    // details affects this check.
    EXPECT_EQ(values, (QStringList{"1", "50.0%", "2"}));
    EXPECT_EQ(details->content()->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Learning"));
    EXPECT_EQ(PapercraftChartWidget::shareText(1, 3), QStringLiteral("33.3"));

    // Position 6 alone: nothing drawn, taps ignored.
    PapercraftChartWidget only6({{"section_6", 5}}, 300);
    EXPECT_EQ(only6.sliceAt(c + QPointF(0.7 * R, 0)), 0);
    QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first; after that any alpha above 0
    // means something was painted.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    PapercraftPieChartPainter(Json{{"section_6", 5}}).paint(p, QSizeF(300, 300));
    p.end();
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 7) ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0);
}

// The image is not cleared beforehand, so two papers can be compared only because the painter
// covers every pixel.
QImage paper(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    PapercraftBackgroundPainter().paint(p, QSizeF(size));
    return image;
}

TEST_F(DeckVisualsTest, ThePaperIsTheSameAtEveryPaintButForItsGrain) {
    const QImage a = paper({360, 640});
    const QImage b = paper({360, 640});
    int differing = 0, largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            // A pixel's difference is the largest of its three channel differences, so a change in
            // one colour alone still counts.
            const int d = std::max(
                {std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb))});
            differing += d > 0;
            largest = std::max(largest, d);
        }
    // Only the faint scratches move.
    EXPECT_GT(differing, 0);
    // Of 230,400 pixels fewer than 9,216 may differ, which is under 4%. The check above asks for
    // at least one, so grain that stopped varying would fail too.
    EXPECT_LT(differing, a.width() * a.height() / 25);
    EXPECT_LE(largest, 48) << "differing pixels: " << differing;
    // The tones run from the light top-left to the darker bottom-right.
    EXPECT_GT(qGray(a.pixel(5, 5)), qGray(a.pixel(350, 630)));

    // Painted once per size, not on rebuilds.
    PapercraftBackground background(window.get());
    // The background is a local with the window as parent; it is destroyed when the body ends,
    // before TearDown deletes the window's remaining children.
    background.resize(300, 400);
    background.grab();
    background.update();
    background.grab();
    EXPECT_EQ(background.paintCount(), 1);
    background.resize(320, 400);
    background.grab();
    EXPECT_EQ(background.paintCount(), 2);
}

TEST_F(DeckVisualsTest, FantasyElementsTakeTheModesColourAndRestWhileIdle) {
    struct Case {
        const char *mode;
        QRgb color;
    } cases[] = {{"purple", 0xFF9C27B0}, {"green", 0xFF4CAF50}, {"yellow", 0xFFFFC107},
                 {"blue", 0xFF2196F3},   {"red", 0xFF2196F3},   {"", 0xFF2196F3}};
    // A mode without a colour of its own, such as red, falls back to the blue one.
    for (const Case &c : cases) EXPECT_EQ(FloatingFantasyElements::colorOf(QLatin1String(c.mode)).rgba(), c.color);

    IdleActivity gate;
    // Never laid out: the elements lie inside 300 × 400.
    auto *hidden = new FloatingFantasyElements(clock(), QStringLiteral("green"), nullptr, &gate);
    QCoreApplication::processEvents();
    ASSERT_EQ(hidden->elements().size(), 30);
    for (const FloatingElementData &e : hidden->elements()) {
        EXPECT_TRUE(QRectF(0, 0, 300, 400).contains(e.position));
        EXPECT_GE(e.size, 3.2);
        EXPECT_LT(e.size, 8.0);
        EXPECT_TRUE(e.type == "plus" || e.type == "circle");
        EXPECT_EQ(e.color.rgba(), 0xFF4CAF50);
    }
    for (int i = 0; i < 30; ++i) {
        EXPECT_GE(hidden->controllerDuration(i), 1500);
        EXPECT_LT(hidden->controllerDuration(i), 3000);
    }
    const int before = clock().pendingTimers();
    EXPECT_EQ(hidden->pendingWaits(), 30);
    delete hidden;
    // Each waiting element holds one timer on the clock, and deleting the widget has to cancel all
    // 30, or they would later fire for an object that is gone.
    EXPECT_EQ(clock().pendingTimers(), before - 30);  // nothing left waiting

    auto *view = new FloatingFantasyElements(clock(), QStringLiteral("purple"), window.get(), &gate);
    view->setGeometry(0, 0, 500, 600);
    view->show();
    QCoreApplication::processEvents();
    clock().advance(1500);  // every element has begun to fade in
    ASSERT_TRUE(waitUntil([&] {
        for (qreal o : view->opacities())
            if (o <= 0.05) return false;
        return true;
    }));
    // This is a copy, so the positions can still be compared after the pause and the restart.
    const QList<FloatingElementData> placed = view->elements();
    gate.setActive(false);
    ASSERT_TRUE(waitUntil([&] {
        for (qreal o : view->opacities())
            if (o > 0) return false;
        return true;
    }));
    // Time passing on the clock must not start a new fade while the gate is inactive.
    clock().advance(10'000);
    for (qreal o : view->opacities()) EXPECT_EQ(o, 0);
    // Back: new runs at the same places.
    const int runs = view->runNumber(0);
    // The restart happens within setActive() itself: the run number is read at once, with no
    // events run or time passed in between.
    gate.setActive(true);
    EXPECT_EQ(view->runNumber(0), runs + 1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(view->elements()[i].position, placed[i].position);
    // Deleting the view here keeps it from outliving the gate, a local to which it was given a
    // pointer.
    delete view;

    // Idle from the start: no element shows until the user is back.
    gate.setActive(false);
    auto *sleeping = new FloatingFantasyElements(clock(), QStringLiteral("blue"), window.get(), &gate);
    QCoreApplication::processEvents();
    EXPECT_EQ(sleeping->pendingWaits(), 0);
    gate.setActive(true);
    EXPECT_EQ(sleeping->pendingWaits(), 30);
    delete sleeping;
}

TEST_F(DeckVisualsTest, PapercraftIconsAreTintedOrigamiPictures) {
    struct Case {
        const char *icon;
        const char *picture;
    } cases[] = {{"add", "horse"}, {"style", "kangaroo"}, {"settings", "butterfly"}, {"delete", "star"}, {"", "star"}};
    // Icons without a picture of their own, such as delete, get the star.
    for (const Case &c : cases) {
        const QString path = PapercraftIconWidget::pictureFor(QLatin1String(c.icon));
        EXPECT_EQ(path, QStringLiteral(":/images/theme/papercraft/%1.svg").arg(QLatin1String(c.picture)));
        PapercraftIconWidget icon{QLatin1String(c.icon)};
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // With DrawChildren alone the widget's background is not painted, so untouched pixels stay
        // transparent and are not taken for ink.
        icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor px = QColor::fromRgba(image.pixel(x, y));
                // Half-covered edge pixels are skipped, since blending can shift their colour;
                // only fully opaque ones must match the tint.
                if (px.alpha() < 255) continue;
                ++inked;
                EXPECT_EQ(px.rgb(), QColor::fromRgba(PapercraftIconWidget::kTint).rgb()) << c.icon;
            }
        // An empty picture would pass the colour check without a single comparison, so some ink is
        // required: more than 15 of the 576 pixels.
        EXPECT_GT(inked, 15) << c.picture;
    }
}

}  // namespace
}  // namespace quillory::test
