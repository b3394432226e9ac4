/*
 * Exercises the bottom menu alone, inside a plain host widget instead of the home screen. The
 * fixture holds the context, the host and a list of the tabs the menu's callback reports. Tests
 * steer the menu through its own setters, through the theme and locale providers, and through the
 * text scale and idle state, then read back its geometry, fonts and animation. The last two reach
 * beyond a single menu, so TearDown resets them. Each call of menu() replaces the host, which ends
 * the life of the menu returned before.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "app_context.h"
#include "features/home/ui/modern.menu.h"
#include "l10n/texts/home_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "utils/text_scale.h"

namespace quillory {
namespace {

class ModernMenuTest : public test::AppTest {
protected:
    void SetUp() override {
        test::AppTest::SetUp();
        context.themeProvider().setProfileThemeRequest({});  // no server here
        // Fixes the text scale so the expected sizes hold on every machine; the label test sets
        // its own value before it builds a menu.
        TextScale::setOverride(1.0);
    }
    void TearDown() override {
        // Destroys the host, and the menu with it, while the context and the base fixture are
        // still there.
        _host.reset();
        TextScale::setOverride(std::nullopt);
        IdleActivity::instance().setActive(true);
        test::AppTest::TearDown();
    }
    // A menu at the bottom of a phone-sized host, as the home screen places it.
    ModernMenu &menu(int tab, bool online = true, int width = 420) {
        // Assigning the new host deletes the previous one together with its child menu, so a
        // reference from an earlier call must not be used after this.
        _host = std::make_unique<QWidget>();
        _host->resize(width, 300);
        // The host is the parent and owns the menu, so nothing deletes it by hand. The callback
        // only records the tab and never calls setCurrentIndex, which is why a click leaves the
        // menu's index unchanged in these tests.
        auto *m = new ModernMenu(
            context, tab, [this](int t) { tabs << t; }, online, _host.get());
        m->setGeometry(0, 300 - ModernMenu::kHeight, width, ModernMenu::kHeight);
        _host->show();
        return *m;
    }
    void theme(const char *name) { context.themeProvider().setTheme(QString::fromLatin1(name)); }

    AppContext context;
    // menu() does not empty this list; a test that counts clicks clears it first.
    QList<int> tabs;
    // Declared last so that it is destroyed before the context and the list its menu refers to.
    std::unique_ptr<QWidget> _host;
};

TEST_F(ModernMenuTest, RocketLoopIsRegisteredOnlyWhileTheThemeIsFantasy) {
    theme("fantasy");
    ModernMenu &m = menu(2);
    // This one pointer is read through every theme change and hide below, so the controller has to
    // outlive the loop's registration.
    AnimationController *rocket = m.rocketController();
    EXPECT_TRUE(m.isRocketLoopRegistered());
    EXPECT_EQ(m.idleLoops().loopCount(), 1);
    EXPECT_TRUE(rocket->isAnimating());
    m.setCurrentIndex(3);  // rebuilds in the same theme add nothing
    m.setOnline(false);
    EXPECT_EQ(m.idleLoops().loopCount(), 1);

    theme("anime");
    EXPECT_FALSE(m.isRocketLoopRegistered());
    EXPECT_EQ(m.idleLoops().loopCount(), 0);
    EXPECT_FALSE(rocket->isAnimating());
    theme("papercraft");
    EXPECT_EQ(m.idleLoops().loopCount(), 0);

    theme("fantasy");
    EXPECT_EQ(m.idleLoops().loopCount(), 1);
    EXPECT_TRUE(rocket->isAnimating());

    // Hidden (the wide layout shows the rail instead), nothing runs.
    m.hide();
    EXPECT_EQ(m.idleLoops().loopCount(), 0);
    EXPECT_FALSE(rocket->isAnimating());
    m.show();
    EXPECT_EQ(m.idleLoops().loopCount(), 1);

    // Away from the machine the rocket settles half way and starts again on return.
    IdleActivity::instance().setActive(false);
    // A running rocket does not stop at once when the machine goes idle; frames are stepped until
    // it has come to rest.
    EXPECT_TRUE(test::stepAnimationsUntil([&] { return !rocket->isAnimating(); }));
    EXPECT_DOUBLE_EQ(rocket->value(), 0.5);
    theme("default");
    // Moves the value away from 0.5 while the loop is not registered; otherwise the next check
    // could pass on what the earlier settling left behind.
    rocket->setValue(0.1);
    theme("fantasy");  // registered while idle: at rest at once
    EXPECT_DOUBLE_EQ(rocket->value(), 0.5);
    EXPECT_FALSE(rocket->isAnimating());
    IdleActivity::instance().setActive(true);
    EXPECT_TRUE(rocket->isAnimating());
}

TEST_F(ModernMenuTest, FantasyRocketStandsStillInASmallCircleAwayFromTheDashboard) {
    theme("fantasy");
    ModernMenu &m = menu(3);
    EXPECT_DOUBLE_EQ(m.centreDiameter(), 56);
    EXPECT_TRUE(m.rocketTransform().isIdentity());
    // The loop runs, the rocket does not move: at every tick of the sway.
    AnimationController *rocket = m.rocketController();
    ASSERT_NE(rocket, nullptr);
    int ticks = 0;
    bool stood = true;
    // Looks at the transform on each tick, because one look at the end could miss a movement in
    // between. Once stood is false it stays false.
    const QMetaObject::Connection watch = QObject::connect(rocket, &AnimationController::valueChanged, [&] {
        ++ticks;
        stood = stood && m.rocketTransform().isIdentity();
    });
    // Without some ticks stood would be true for a loop that never ran, so three are required
    // first.
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 3; }));
    QObject::disconnect(watch);
    EXPECT_TRUE(stood);

    m.setCurrentIndex(2);
    // On a menu already shown the circle grows from 56 to 60 over time, so the test waits for the
    // end size.
    EXPECT_TRUE(test::waitUntil([&] { return m.centreDiameter() == 60; }));
    const QTransform first = m.rocketTransform();
    EXPECT_FALSE(first.isIdentity());
    // A second, different transform shows that the rocket sways and is not merely drawn with a
    // fixed offset.
    EXPECT_TRUE(test::waitUntil([&] { return m.rocketTransform() != first; }));
    // Within a pixel left and right, at most 3 up, a small tilt.
    const QTransform t = m.rocketTransform();
    EXPECT_LE(qAbs(t.dx()), 1.0);
    EXPECT_LE(t.dy(), 0.0);
    EXPECT_GE(t.dy(), -3.0);
    // In a rotation m12 is the sine of the angle, so this allows 0.026 radians, about 1.5 degrees,
    // to either side.
    EXPECT_LE(qAbs(t.m12()), std::sin(0.026));

    theme("default");  // the default centre button keeps one size
    EXPECT_DOUBLE_EQ(m.centreDiameter(), 56);
}

TEST_F(ModernMenuTest, CentreButtonShrinksWhilePressedAndOnlyAReleaseOnItSelectsTheDashboard) {
    for (const bool draggedAway : {true, false}) {
        SCOPED_TRACE(draggedAway ? "dragged away" : "released");
        tabs.clear();
        ModernMenu &m = menu(5);
        QAbstractButton *centre = m.centreButton();
        const QPoint onCircle(centre->width() / 2, centre->height() - 10 - 28);
        const QPoint away(2, 2);  // inside the button's box, outside its circle
        QTest::mousePress(centre, Qt::LeftButton, {}, onCircle);
        // The limit lies 0.0001 above 0.92, so the wait does not depend on the last fraction of
        // the animation.
        EXPECT_TRUE(test::waitUntil([&] { return m.centreScale() <= 0.9201; }));
        QPoint releaseAt = onCircle;
        if (draggedAway) {
            // A move is caused by no button but lists the left one as still held, which is how Qt
            // describes a drag.
            QMouseEvent move(QEvent::MouseMove, away, centre->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(centre, &move);
            releaseAt = away;
        }
        QTest::mouseRelease(centre, Qt::LeftButton, {}, releaseAt);
        EXPECT_TRUE(test::waitUntil([&] { return m.centreScale() == 1.0; }));
        // Dragged away, the release reports nothing; on the circle it reports tab 2, the
        // dashboard, exactly once.
        EXPECT_EQ(tabs, draggedAway ? QList<int>{} : QList<int>{2});
        EXPECT_EQ(m.currentIndex(), 5);  // the home screen decides what is shown
    }
}

TEST_F(ModernMenuTest, ButtonsFollowTheTabNumberingAndLibraryOrSettingsSelectNone) {
    theme("fantasy");
    // Tab numbers do not run from left to right: tabs 5, 3, 1 and 6 sit at positions 0, 1, 2 and
    // 3. Tabs 0, 2 and 4 have no tab button and give -1, tab 2 being the centre button's.
    const struct {
        int tab;
        int selected;
    } cases[] = {{0, -1}, {1, 2}, {2, -1}, {3, 1}, {4, -1}, {5, 0}, {6, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        ModernMenu &m = menu(c.tab);
        EXPECT_EQ(m.selectedPosition(), c.selected);
        // Read without waiting: a menu built on tab 2 starts at 60, and only a later change of tab
        // is animated.
        EXPECT_DOUBLE_EQ(m.centreDiameter(), c.tab == 2 ? 60 : 56);
    }
    ModernMenu &m = menu(0);
    tabs.clear();
    for (int i = 0; i < ModernMenu::kButtonCount; ++i) QTest::mouseClick(m.tabButton(i), Qt::LeftButton);
    EXPECT_EQ(tabs, (QList<int>{5, 3, 1, 6}));
    // Left to right also in right-to-left languages.
    context.localeProvider().setLocale(QStringLiteral("ar"));
    EXPECT_LT(m.tabButton(0)->x(), m.tabButton(3)->x());
}

TEST_F(ModernMenuTest, OfflineBadgeSitsAboveTheBarsRightPartUntilOnline) {
    ModernMenu &m = menu(2, false);
    QWidget *badge = m.offlineBadge();
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("offline"));
    EXPECT_EQ(badge->geometry().top(), 0);
    // QRect::right() is the last column inside the rectangle, hence the + 1. At a width of 420 the
    // badge ends at 380.
    EXPECT_EQ(badge->geometry().right() + 1, m.width() - 40);
    EXPECT_LT(badge->geometry().bottom(), m.barRect().top());
    // Only what lies inside the mask is shown and takes clicks, so the badge's area has to be part
    // of it while offline and leave it again when online.
    EXPECT_TRUE(m.mask().contains(badge->geometry().center()));

    m.setOnline(true);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(m.mask().contains(badge->geometry().center()));  // clicks there reach the tab below
    m.setOnline(false);
    EXPECT_TRUE(badge->isVisible());
}

TEST_F(ModernMenuTest, FontFollowsTheThemeAndArabicOrPersianUseVazirmatn) {
    // The language outranks the theme: fantasy gives Cinzel in English but Vazirmatn in Arabic.
    const struct {
        const char *theme;
        const char *lang;
        const char *family;
    } cases[] = {{"default", "en", "LexendDeca"}, {"fantasy", "en", "Cinzel"},
                 {"anime", "en", "Flower"},       {"papercraft", "en", "LucidaGrande"},
                 {"fantasy", "ar", "Vazirmatn"},  {"papercraft", "fa", "Vazirmatn"},
                 {"default", "fa", "Vazirmatn"}};
    // One menu goes through all cases, so it must pick up each theme and language while it is
    // alive.
    ModernMenu &m = menu(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + "/" + c.lang);
        theme(c.theme);
        context.localeProvider().setLocale(QString::fromLatin1(c.lang));
        EXPECT_EQ(m.fontFamily(), QLatin1String(c.family));
        EXPECT_EQ(m.labelFont(1).family(), QLatin1String(c.family));
        EXPECT_EQ(m.tabButton(1)->accessibleName(), HomeTexts::current()->navFlashcards());
        EXPECT_EQ(m.offlineBadge()->accessibleName(), HomeTexts::current()->navOffline());
    }
}

TEST_F(ModernMenuTest, LabelsShrinkToFitTheirButtonAndTextScaleStopsAt13) {
    TextScale::setOverride(2.0);
    ModernMenu &m = menu(3, true, 300);
    EXPECT_DOUBLE_EQ(m.textScale(), 1.3);
    // Sizes are rounded to whole pixels: 9 × 1.3 = 11.7 becomes 12, and 8 × 1.3 = 10.4 becomes 10.
    EXPECT_EQ(m.labelFont(1).pixelSize(), 12);  // selected: 9 × 1.3
    EXPECT_EQ(m.labelFont(0).pixelSize(), 10);  // 8 × 1.3
    // The English labels in button order, so that labels[i] is the text on tabButton(i).
    const QString labels[] = {QStringLiteral("Notebooks"), QStringLiteral("Flashcards"), QStringLiteral("Cloud"),
                              QStringLiteral("To-dos")};
    bool shrunk = false;
    for (int i = 0; i < ModernMenu::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        const qreal fit = m.labelFit(i);
        // labelFit is a factor on the drawn width: the label's natural width times it must not
        // exceed the button.
        EXPECT_LE(QFontMetricsF(m.labelFont(i)).horizontalAdvance(labels[i]) * fit, m.tabButton(i)->width());
        shrunk = shrunk || fit < 1;
    }
    // At least one label has to be too wide for the 300 pixel menu; otherwise the loop would pass
    // without any shrinking.
    EXPECT_TRUE(shrunk);

    TextScale::setOverride(1.0);
    ModernMenu &wide = menu(3);
    for (int i = 0; i < ModernMenu::kButtonCount; ++i) EXPECT_DOUBLE_EQ(wide.labelFit(i), 1.0) << i;
}

}  // namespace
}  // namespace quillory
