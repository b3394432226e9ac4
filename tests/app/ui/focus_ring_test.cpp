/*
 * Opens the whole app in three themes and checks how keyboard focus shows on a page pushed onto
 * its navigator. Most checks follow one rule: the ring, and the tint some buttons give themselves,
 * appear only while the keyboard is the last thing used, so the tests alternate key presses and
 * clicks before moving the focus. They then ask the app's focus ring for its target or compare
 * grabbed pictures pixel by pixel. The last test samples the scroll bar's colours against the
 * theme in the same way.
 */
#include "ui/focus_ring.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "config/look.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "quillory_app.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "widgets/common/pill_button.h"

namespace quillory {
namespace {

// A control that paints itself and never asks the style for a ring.
class PaintedButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // Without a hint the layout could leave the button no width, and the test waits for a width
    // above 0.
    QSize sizeHint() const override { return {120, 40}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x33, 0x66, 0x99));
    }
};

class FocusRingTest : public test::AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    // The app goes first, while what AppTest set up for it is still there.
    void TearDown() override {
        shown.reset();
        test::AppTest::TearDown();
    }
    // The app in the parameter's theme, shown and made the active window.
    QuilloryApp &openApp() {
        // The fixture owns the app, so the reference handed out holds until TearDown. Focus is
        // given only within the active window, which is why callers also wait for the window to
        // become active.
        shown = std::make_unique<QuilloryApp>(QStringLiteral("en"), QString::fromLatin1(GetParam()));
        shown->resize(900, 680);
        shown->show();
        QApplication::setActiveWindow(shown.get());
        return *shown;
    }
    std::unique_ptr<QuilloryApp> shown;
};

// Both points are read from the same picture, so the ring is measured against what is really
// painted beside it, not against a colour from the theme.
double ringContrast(const QImage &picture, QPoint onRing, QPoint outside) {
    return Theme::contrast(picture.pixelColor(onRing), picture.pixelColor(outside));
}

TEST_P(FocusRingTest, AKeyboardFocusedControlShowsTheThemesRingAndAClickHidesIt) {
    const QString theme = QString::fromLatin1(GetParam());
    QuilloryApp &app = openApp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));

    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    // The margins and the spacing leave bare page around each control, so the point sampled just
    // outside the ring doesn't fall on a neighbour.
    row->setContentsMargins(40, 40, 40, 40);
    row->setSpacing(24);
    auto *painted = new PaintedButton(page);
    painted->setFocusPolicy(Qt::StrongFocus);
    auto *push = new QPushButton(QStringLiteral("New Deck"), page);
    auto *field = new QLineEdit(page);
    row->addWidget(painted);
    row->addWidget(push);
    row->addWidget(field);
    row->addStretch();
    app.navigator().push(page, QStringLiteral("page"));
    ASSERT_TRUE(test::waitUntil([&] { return page->isVisible() && painted->width() > 0; }));
    // Taken before any key is pressed and once the row is laid out, so the same pixel can be
    // compared later with and without the ring.
    const QImage before = app.grab().toImage();

    const ThemeRoles &roles = Theme::roles(theme);
    EXPECT_EQ(app.focusRing().color(), roles.focusRing);
    // The keyboard in use: a Tab press, then each control in turn.
    QTest::keyClick(field, Qt::Key_Tab);
    for (QWidget *control : {static_cast<QWidget *>(painted), static_cast<QWidget *>(push)}) {
        // PaintedButton has no meta-object of its own, so its trace and its picture carry the name
        // QAbstractButton.
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(app.focusRing().target(), control);
        QWidget *ring = app.focusRing().ringWidget();
        EXPECT_TRUE(ring->geometry().contains(control->geometry()));
        const QImage after = app.grab().toImage();
        // One pixel in from the ring's left edge, halfway down, in the app's coordinates because
        // the app is what was grabbed. Going 4 to the left from there ends 3 pixels outside the
        // ring.
        const QPoint onRing = ring->mapTo(&app, QPoint(1, ring->height() / 2));
        EXPECT_NE(after.pixelColor(onRing), before.pixelColor(onRing)) << "the ring is drawn";
        EXPECT_GE(ringContrast(after, onRing, onRing - QPoint(4, 0)), 2.0) << "and stands out";
        test::keepPicture(after, QStringLiteral("focus-ring-%1-%2").arg(theme, control->metaObject()->className()));
    }

    // Tab moves the ring along; a click takes it away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop left the focus on push, and Tab follows the order of creation, so field is next.
    EXPECT_EQ(app.focusRing().target(), field);
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_EQ(app.focusRing().target(), nullptr);
    EXPECT_FALSE(app.focusRing().ringWidget()->isVisible());
    // Focus the app moves by itself after a click shows none either.
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(app.focusRing().target(), nullptr);
}

// A control that goes away with the focus (a sheet's button that closes it)
// hands the focus on, and Qt gives that move the Tab reason whatever closed
// it: the ring follows only when the keyboard closed it.
TEST_P(FocusRingTest, AControlThatClosesHandsTheRingOnOnlyWhenTheKeyboardClosedIt) {
    QuilloryApp &app = openApp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "closed by the keyboard" : "closed by a click");
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        auto *before = new QPushButton(QStringLiteral("Before"), page);
        auto *closing = new QPushButton(QStringLiteral("Allow"), page);
        auto *after = new QPushButton(QStringLiteral("Reports"), page);
        for (QPushButton *b : {before, closing, after}) row->addWidget(b);
        // Hiding a widget that has the focus makes Qt pass it on to the next one, here after.
        QObject::connect(closing, &QPushButton::clicked, closing, &QWidget::hide);
        app.navigator().push(page, QStringLiteral("page"));
        ASSERT_TRUE(test::waitUntil([&] { return page->isVisible() && closing->width() > 0; }));
        if (byKeyboard) {
            // The focus is set one button early so that a real Tab press brings it to closing, and
            // Space then closes it with the keyboard as the last input.
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), closing);
            QTest::keyClick(closing, Qt::Key_Space);
        } else {
            QTest::mouseClick(closing, Qt::LeftButton);
        }
        ASSERT_TRUE(closing->isHidden());
        // Both rounds must end with the focus on the same button, so the ring is the only
        // difference between them.
        ASSERT_EQ(QApplication::focusWidget(), after);
        EXPECT_EQ(app.focusRing().target(), byKeyboard ? after : nullptr);
        app.navigator().pop();
        // Stepping the time lets the old page leave before the next round pushes its own.
        test::stepAnimations(std::chrono::milliseconds(50));  // the page leaves
    }
}

// Buttons that tint themselves while focused do so only while the keyboard
// moves the focus: not for focus the app moved after a click, and a click
// takes the tint away again.
TEST_P(FocusRingTest, AFocusTintShowsOnlyWhileTheKeyboardIsInUse) {
    QuilloryApp &app = openApp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(40, 40, 40, 40);
    auto *elsewhere = new QPushButton(QStringLiteral("Elsewhere"), page);
    auto *pill = new PillButton(page);
    pill->setText(QStringLiteral("Pill"));
    auto *text = new TodoTextButton(TodoIcon::chevronBack, QStringLiteral("Back"), Qt::white, QFont(), page);
    for (QWidget *w : {static_cast<QWidget *>(elsewhere), static_cast<QWidget *>(pill), static_cast<QWidget *>(text)})
        row->addWidget(w);
    row->addStretch();
    app.navigator().push(page, QStringLiteral("page"));
    ASSERT_TRUE(test::waitUntil([&] { return page->isVisible() && text->width() > 0; }));
    for (QWidget *button : {static_cast<QWidget *>(pill), static_cast<QWidget *>(text)}) {
        SCOPED_TRACE(button->metaObject()->className());
        // The click makes the mouse the last input and takes the focus off the button, so the
        // picture taken next is the plain look that the rest are compared with.
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(button->grab().toImage(), plain) << "focus after a click";
        // This key press only marks the keyboard as in use. It also moves the focus away, so the
        // next line brings it back.
        QTest::keyClick(button, Qt::Key_Tab);
        button->setFocus(Qt::TabFocusReason);
        EXPECT_NE(button->grab().toImage(), plain) << "focus by the keyboard";
        // The press alone must end the tint, so the picture is taken with the mouse button still
        // down. The release comes afterwards, so that the next round doesn't start with it held.
        QTest::mousePress(elsewhere, Qt::LeftButton);
        button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(button->grab().toImage(), plain) << "after a click again";
        QTest::mouseRelease(elsewhere, Qt::LeftButton);
    }
}

TEST_P(FocusRingTest, ScrollBarsTakeTheThemesHandle) {
    const QString theme = QString::fromLatin1(GetParam());
    QuilloryApp app(QStringLiteral("en"), theme);
    app.resize(900, 680);
    app.show();
    auto *page = new QWidget;
    auto *bar = new QScrollBar(Qt::Vertical, page);
    // The handle takes about 10 / (100 + 10) of the 300 pixels, some 27, and sits at the top for
    // value 0. That puts y = 10 on the handle and y = 250 on the track.
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setGeometry(100, 100, 10, 300);
    app.navigator().push(page, QStringLiteral("page"));
    ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible(); }));
    ASSERT_TRUE(bar->styleSheet().contains(QLatin1String("QScrollBar")));
    // Cut to the bar's own rectangle, so the points below are in its coordinates, with x = 5 in
    // the middle of its 10 pixels.
    const QImage picture = app.grab().toImage().copy(QRect(bar->mapTo(&app, QPoint(0, 0)), bar->size()));
    // The handle sits at the top; below it the clear track shows the page.
    const QColor handle = picture.pixelColor(5, 10);
    const ThemeRoles &roles = Theme::roles(theme);
    const QColor track = picture.pixelColor(5, 250);
    // The theme's handle may be see-through, so what shows is its colour mixed with the track by
    // alpha: white at 0.25 over black gives about 64. An opaque handle comes out unchanged.
    auto blend = [](const QColor &fg, const QColor &bg) {
        const double a = fg.alphaF();
        return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)),
                                float(fg.greenF() * a + bg.greenF() * (1 - a)),
                                float(fg.blueF() * a + bg.blueF() * (1 - a)));
    };
    const QColor expected = blend(roles.scrollHandle, track);
    EXPECT_NEAR(handle.red(), expected.red(), 3);
    EXPECT_NEAR(handle.green(), expected.green(), 3);
    EXPECT_NEAR(handle.blue(), expected.blue(), 3);
    // A dark theme's bar is never the platform's light one.
    if (roles.dark) {
        EXPECT_LT(Theme::contrast(handle, Qt::black), 4.0);
    }
    test::keepPicture(picture, QStringLiteral("scroll-bar-%1").arg(theme));
}

// Each of the four tests runs once per theme, twelve runs in all. A theme added here has to pass
// the ring's contrast check as well as the scroll bar's colours.
INSTANTIATE_TEST_SUITE_P(DarkAndLight, FocusRingTest, ::testing::Values("default", "papercraft", "fantasy"));

}  // namespace
}  // namespace quillory
