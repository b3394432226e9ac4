// Pictures of the deck screen's pieces in a window: the rings in each theme,
// the papercraft details, the paper and the fantasy elements, the countdown
// in its three states and both settings sheets, in English and Arabic. Each
// is checked for what a broken picture would lack; the pictures are kept when
// QUILLORY_SCREENSHOT_DIR is set (run with QT_QPA_PLATFORM=xcb under a
// virtual display for a real window).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimeZone>
#include <QWindow>

#include "app/features/decks/ui/decks_access.h"
#include "app_context.h"
#include "features/decks/ui/balance_cards_setting_dialog.h"
#include "features/decks/ui/floating_fantasy_elements.h"
#include "features/decks/ui/papercraft_background_painter.h"
#include "features/decks/ui/papercraft_chart_widget.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "features/decks/ui/time_till_test.h"
#include "providers/locale.provider.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/idle_pausable_loops.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

namespace deck_visuals_look {

// The window the pieces sit in, with the deck screen's backdrop of a theme.
class Stage : public QWidget {
public:
    explicit Stage(QColor top, QColor bottom) : _top(top), _bottom(bottom) {}

protected:
    // The gradient is rebuilt from the present height at each paint, so it spans the window at any
    // size. It runs straight down, so two points in the same row share one backdrop colour, which
    // the countdown test relies on.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, _top);
        g.setColorAt(1, _bottom);
        p.fillRect(rect(), g);
    }

private:
    QColor _top, _bottom;
};

// On xcb the pixels come from the screen, so the picture shows what the window system displays. On
// other platforms, or when there is no native window or screen, grab() renders the widget tree
// instead. The repaint and the event run come first so that pending changes are in either kind of
// picture.
QImage windowPicture(QWidget &window) {
    window.repaint();
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.windowHandle())
        if (QScreen *screen = window.windowHandle()->screen()) return screen->grabWindow(window.winId()).toImage();
    return window.grab().toImage();
}

// `logical` is in window coordinates and must lie inside the window. The picture can hold more
// pixels than the window has logical units: a 420 wide window with an 840 wide picture gives a
// scale of 2, so (80, 110) is read at pixel (160, 220). The width alone sets the scale for both
// axes.
QColor at(const QImage &picture, const QWidget &window, QPointF logical) {
    const qreal scale = qreal(picture.width()) / window.width();
    return picture.pixelColor(int(logical.x() * scale), int(logical.y() * scale));
}

// One stage exists at a time and is owned here; `_overlay` is the host made for the current stage,
// so sheets must be shown after the stage() call they belong to.
class DeckVisualsLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context().localeProvider().setLocale(QStringLiteral("en"));
    }
    // Assigning the new stage destroys the former one with its children, so neither the returned
    // reference nor a widget placed on it may be used after the next call. That is also how the
    // loops below clear away the previous case.
    Stage &stage(QColor top, QColor bottom, QSize size = {700, 520}) {
        _stage = std::make_unique<Stage>(top, bottom);
        _stage->resize(size);
        _overlay = new OverlayHost(_stage.get());
        _stage->show();
        QTest::qWaitForWindowExposed(_stage.get());
        return *_stage;
    }
    void settleAnimations(std::chrono::milliseconds ms = std::chrono::milliseconds(900)) { stepAnimations(ms); }
    // The widgets on the stage were built on context() and clock(), so they go before the locale
    // changes and before the base class winds down. This also runs when an ASSERT ends a test
    // halfway through its Arabic round, so the locale still returns to English.
    void TearDown() override {
        _stage.reset();
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }

    std::unique_ptr<Stage> _stage;
    OverlayHost *_overlay = nullptr;
};

// The ordered JSON type keeps the sections as written, so index 1 is section_2 with its 9 cards;
// the press and the tooltip text below depend on that. The six counts add up to 34, of which the
// first section has more than a third.
const Json kSections = {{"section_one", 12}, {"section_2", 9}, {"section_3", 6},
                        {"section_4", 4},    {"section_5", 2}, {"section_6", 1}};

TEST_F(DeckVisualsLook, RingsInEveryTheme) {
    struct Case {
        const char *name;
        bool fantasy, anime;
        QRgb top, bottom;
    } cases[] = {{"default", false, false, 0xFF241E45, 0xFF15122B},
                 {"fantasy", true, false, 0xFF2A1B4A, 0xFF120A24},
                 {"anime", false, true, 0xFFFFF0F6, 0xFFE3F2FD}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stage &s = stage(QColor::fromRgba(c.top), QColor::fromRgba(c.bottom), {420, 420});
        auto *view = new PieChartPainter(clock(), kSections, QStringLiteral("purple"), c.fantasy, c.anime, 300, &s);
        view->move((s.width() - view->width()) / 2, (s.height() - view->height()) / 2);
        view->show();
        // The sections turn during the intro, so titleCentre() gives a lasting place to press only
        // once the start angle has come to rest at 270.
        ASSERT_TRUE(waitUntil([&] { return view->chart()->startAngle() == 270; }, std::chrono::seconds(10)));
        const bool pressed = !c.fantasy && !c.anime;
        if (pressed) {
            QTest::mousePress(view->chart(), Qt::LeftButton, {}, view->chart()->titleCentre(1).toPoint());
            // The held section grows from 300 * 0.35 = 105 to 115. The picture waits for the
            // thickness actually shown, not just for the press to be registered.
            ASSERT_TRUE(waitUntil([&] { return view->chart()->shownThickness(1) == 300 * 0.35 + 10; },
                                  std::chrono::seconds(10)));
        }
        const QImage picture = windowPicture(s);
        EXPECT_TRUE(isDrawn(picture, QStringLiteral("deck-chart-%1").arg(QLatin1String(c.name))));
        // at() expects window coordinates, while centre() is in the chart's own, and the chart was
        // moved to the middle of the stage.
        const QPointF centre = view->mapTo(&s, view->centre());
        if (pressed) {
            EXPECT_EQ(view->tooltipTexts(), QStringList{"After First Test (9 cards)"});
            // The dark disc in the hole, the backdrop's purple end behind a light section.
            EXPECT_LT(at(picture, s, centre).lightness(), 60);
        }
        if (c.anime) {
            // A full pie: the middle is drawn over.
            EXPECT_GT(at(picture, s, centre).lightness(), 150);
        }
        keepPicture(picture, QStringLiteral("deck-chart-%1").arg(QLatin1String(c.name)));
        // The button is held until the picture has been kept, because a release returns the
        // section to its resting thickness.
        if (pressed) QTest::mouseRelease(view->chart(), Qt::LeftButton, {}, view->chart()->titleCentre(1).toPoint());
    }

    Stage &s = stage(QColor::fromRgba(0xFFFFFDF7), QColor::fromRgba(0xFFE8DCC0), {420, 420});
    auto *paper = new PapercraftChartWidget(kSections, 320, &s);
    // At (50, 50) and 320 wide, the chart has its centre at (210, 210). The sample below is taken
    // at (240, 110), about 17 degrees past 12 o'clock and 104 from the centre, well inside the
    // first slice.
    paper->move(50, 50);
    paper->show();
    settleAnimations(std::chrono::milliseconds(200));
    const QImage picture = windowPicture(s);
    EXPECT_TRUE(isDrawn(picture, QStringLiteral("deck-chart-papercraft")));
    // The first slice starts at 12 o'clock and runs clockwise.
    const QColor first = at(picture, s, QPointF(50 + 160 + 30, 50 + 160 - 100));
    // 0xE8 is 232, so red and blue may each lie from 220 to 244, which leaves room for shading on
    // the slice.
    EXPECT_NEAR(first.red(), 0xE8, 12);
    EXPECT_NEAR(first.blue(), 0xE8, 12);
    keepPicture(picture, QStringLiteral("deck-chart-papercraft"));
}

TEST_F(DeckVisualsLook, PapercraftDetailsInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // The locale is set before the stage and the chart are built, so that everything in the
        // picture is created under the language being tested.
        context().localeProvider().setLocale(QLatin1String(code));
        Stage &s = stage(QColor::fromRgba(0xFFFFFDF7), QColor::fromRgba(0xFFE8DCC0), {520, 520});
        auto *paper = new PapercraftChartWidget(kSections, 320, &s);
        paper->move(100, 100);
        paper->show();
        // The tap is given in the chart's own coordinates: 60 right of and 60 above the centre
        // (160, 160), which is 45 degrees past 12 o'clock and so in the first slice. A null entry
        // means no details opened, and the test stops there.
        OverlayEntry *entry = PapercraftChartWidgetTestAccess::handlePieChartTap(*paper, QPointF(160 + 60, 160 - 60));
        ASSERT_TRUE(entry);
        const QImage picture = windowPicture(s);
        EXPECT_TRUE(looksDrawn(s, QStringLiteral("deck-chart-details-%1").arg(QLatin1String(code)),
                               {{"sectionDetails", {260, 150}}, {"ok", {40, 24}}}));
        keepPicture(picture, QStringLiteral("deck-chart-details-%1").arg(QLatin1String(code)));
    }
}

TEST_F(DeckVisualsLook, PaperAndFantasyElements) {
    {
        // The stage is plain white, with equal red, green and blue, so the colour checks below can
        // pass only if the paper itself was painted over it.
        Stage &s = stage(Qt::white, Qt::white, {390, 700});
        auto *paper = new PapercraftBackground(&s);
        paper->setGeometry(s.rect());
        paper->show();
        settleAnimations(std::chrono::milliseconds(200));
        const QImage picture = windowPicture(s);
        EXPECT_TRUE(isDrawn(picture, QStringLiteral("deck-paper-background")));
        // Cream at the light corner, the dog-ear darker than the paper beside it.
        const QColor corner = at(picture, s, QPointF(4, 4));
        const QColor beside = at(picture, s, QPointF(120, 40));
        EXPECT_LT(corner.lightness(), beside.lightness());
        EXPECT_GT(beside.red(), beside.blue());
        keepPicture(picture, QStringLiteral("deck-paper-background"));
    }
    Stage &s = stage(QColor::fromRgba(0xFF1B1036), QColor::fromRgba(0xFF0B0618), {390, 600});
    IdleActivity gate;
    auto *elements = new FloatingFantasyElements(clock(), QStringLiteral("purple"), &s, &gate);
    elements->setGeometry(s.rect());
    elements->show();
    // The events run before the clock moves, so that the elements have been set up and their waits
    // are already counting when the 1500 ms pass.
    QCoreApplication::processEvents();
    clock().advance(1500);
    // Each fades in and holds while the clock stands.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (qreal o : elements->opacities())
                if (o < 1) return false;
            return true;
        },
        std::chrono::seconds(15)));
    settleAnimations(std::chrono::milliseconds(100));
    const QImage picture = windowPicture(s);
    EXPECT_TRUE(isDrawn(picture, QStringLiteral("deck-fantasy-elements")));
    int purple = 0;
    // Each element is sampled off its centre: a plus of size 5 at 2.5 to the right, on its arm,
    // and any other type at 4 to the right. A sample counts when red and blue both exceed green by
    // more than 10, and over 10 samples must do so.
    for (const FloatingElementData &e : elements->elements()) {
        const QColor c =
            at(picture, s,
               e.type == "plus" ? e.position + QPointF(e.size * 0.5, 0) : e.position + QPointF(0.8 * e.size, 0));
        purple += c.red() > c.green() + 10 && c.blue() > c.green() + 10;
    }
    EXPECT_GT(purple, 10);
    keepPicture(picture, QStringLiteral("deck-fantasy-elements"));
}

TEST_F(DeckVisualsLook, CountdownInItsStates) {
    for (const char *code : {"en", "ar"}) {
        context().localeProvider().setLocale(QLatin1String(code));
        struct Case {
            const char *state;
            qint64 ago;
            bool open;
        } cases[] = {{"counting", 3600 * 1000 * 20, false},
                     {"ready", 3600 * 1000 * 30, false},
                     {"open", 3600 * 1000 * 30, true}};
        // With an interval of 24 hours, a finish 20 hours ago leaves 4 hours to count down, and
        // one 30 hours ago is 6 hours past due. The last two cases share that time and differ only
        // in isTestOpen.
        for (const Case &c : cases) {
            const QString name =
                QStringLiteral("deck-countdown-%1-%2").arg(QLatin1String(c.state), QLatin1String(code));
            SCOPED_TRACE(name.toStdString());
            Stage &s = stage(QColor::fromRgba(0xFF1A53CC), QColor::fromRgba(0xFF4285F4), {700, 120});
            TimeTillTest::Inputs in;
            // The finish time is worked out from the manual clock and written as UTC text, so the
            // state shown depends neither on the real time nor on the machine's time zone.
            in.timeLastFinish =
                QDateTime::fromMSecsSinceEpoch(clock().nowMs() - c.ago, QTimeZone::utc()).toString(Qt::ISODateWithMs);
            in.intervalHours = 24;
            in.boxUgid = QStringLiteral("d1");
            in.isTestOpen = c.open;
            auto *view = new TimeTillTest(context(), in, &s);
            view->setGeometry(0, 30, 700, 60);
            view->show();
            // The pill fades in, and a picture taken before full opacity would weaken the tint
            // that is compared below.
            ASSERT_TRUE(stepAnimationsUntil([&] { return view->pillOpacity() == 1.0; }, std::chrono::seconds(10)));
            settleAnimations(std::chrono::milliseconds(100));
            const QImage picture = windowPicture(s);
            EXPECT_TRUE(isDrawn(picture, name));
            if (QLatin1String(c.state) == QLatin1String("ready") && QLatin1String(code) == QLatin1String("en"))
                EXPECT_EQ(view->labelText(), QStringLiteral("Test Ready"));
            // The pill's own tint over the blue backdrop.
            const QPointF inPill = view->mapTo(&s, view->rightHalf().topLeft() + QPointF(6, 22));
            const QColor inside = at(picture, s, inPill);
            // This point lies in the same row as the one in the pill, where the backdrop has the
            // same colour, so the difference comes from the pill and not from the gradient.
            const QColor outside = at(picture, s, QPointF(4, inPill.y()));
            EXPECT_GT(std::abs(inside.red() - outside.red()) + std::abs(inside.blue() - outside.blue()), 12);
            keepPicture(picture, name);
        }
    }
}

TEST_F(DeckVisualsLook, SettingsSheetsInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        context().localeProvider().setLocale(QLatin1String(code));
        {
            Stage &s = stage(QColor::fromRgba(0xFF1A53CC), QColor::fromRgba(0xFF4285F4), {560, 760});
            auto *sheet =
                new TestIntervalSettings(context(), QStringLiteral("d1"), 18, QStringLiteral("default"), [] {});
            // The sheet is handed the entry the overlay made for it, which exists only after
            // showBottomSheet() has returned.
            sheet->setEntry(_overlay->showBottomSheet(sheet));
            settleAnimations(std::chrono::milliseconds(300));
            const QString name = QStringLiteral("deck-interval-sheet-%1").arg(QLatin1String(code));
            EXPECT_TRUE(looksDrawn(s, name, {{"examNow", {200, 40}}, {"option18", {200, 50}}, {"save", {100, 40}}}));
            // The direction has to follow the app's locale: right to left for Arabic, left to
            // right for English.
            EXPECT_EQ(sheet->layoutDirection(),
                      QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            keepPicture(windowPicture(s), name);
        }
        {
            Stage &s = stage(QColor::fromRgba(0xFF1A53CC), QColor::fromRgba(0xFF4285F4), {560, 860});
            auto *sheet =
                new BalanceCardsSettingDialog(context(), QStringLiteral("d1"), QStringLiteral("default"), true, [] {});
            sheet->setEntry(_overlay->showBottomSheet(sheet));
            // Both changes are made on the open sheet and before the settling, so the picture
            // shows the sheet after use and not as it was first built.
            sheet->toggleSwitch(1);
            sheet->chooseBalance(40);
            settleAnimations(std::chrono::milliseconds(400));
            const QString name = QStringLiteral("deck-balance-sheet-%1").arg(QLatin1String(code));
            EXPECT_TRUE(
                looksDrawn(s, name, {{"shuffleTest", {250, 40}}, {"balanceSlider", {250, 60}}, {"save", {100, 40}}}));
            keepPicture(windowPicture(s), name);
        }
    }
}

}  // namespace deck_visuals_look
}  // namespace quillory::test
