/*
 * Sends keys to buttons and checks which of them count as a press. The first test puts the
 * ButtonKeys filter on the whole application and works with a stock button and a text field. The
 * second installs no filter and goes through the controls that paint themselves, which all report
 * to one shared tap counter. In both, Return, Enter on the keypad and Space press once, while
 * Ctrl+Return and a letter do nothing.
 */
#include "ui/button_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/focus/ui/focus_screen.h"
#include "features/study/ui/session_icons.h"
#include "features/study/ui/test_view_builder.h"

namespace quillory {
namespace {

TEST(ButtonKeys, EnterAndSpacePressTheFocusedButtonOnly) {
    ButtonKeys keys;
    qApp->installEventFilter(&keys);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("New Deck"), &window);
    auto *field = new QLineEdit(&window);
    column->addWidget(button);
    column->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The exact count matters: QPushButton already clicks on Space by itself, so a filter that
        // added its own click would make it 2.
        int clicks;
    } cases[] = {{Qt::Key_Return, {}, 1},
                 {Qt::Key_Enter, Qt::KeypadModifier, 1},
                 {Qt::Key_Space, {}, 1},
                 {Qt::Key_Return, Qt::ControlModifier, 0},
                 {Qt::Key_A, {}, 0}};
    for (const auto &c : cases) {
        button->setFocus();
        clicks = 0;
        // The key goes to the window, which passes it to whichever widget has the focus, as a real
        // key press would.
        QTest::keyClick(window.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks) << int(c.key);
    }
    // A disabled button and a text field keep their own ways.
    button->setEnabled(false);
    clicks = 0;
    // A disabled button can't hold the focus, so the key is sent straight to it.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    field->setFocus();
    // returnPressed fires only if the filter lets Return through to the field.
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    // The filter covers the whole application, so it comes off here and other tests see plain key
    // handling.
    qApp->removeEventFilter(&keys);
}

// Controls drawn by hand answer the same keys once Tab has brought them
// focus; a click does not take focus from where it is.
TEST(ButtonKeys, PaintedControlsAnswerEnterAndSpaceWhenFocused) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    column->addWidget(field);
    int taps = 0;
    const auto tap = [&taps] { ++taps; };
    auto *painted = new PaintedButton([](QPainter &, const QRectF &, bool) {}, &window);
    QObject::connect(painted, &PaintedButton::clicked, painted, tap);
    auto *mcq = new McqOptionTile(0, QStringLiteral("Paris"), false, &window);
    mcq->onTap = tap;
    auto *deck = new DeckCard(DeckCard::Json{{"box_ugid", "d1"}, {"box_title", "Cells"}}, QStringLiteral("default"),
                              false, &window);
    deck->onTap = tap;
    const struct {
        const char *name;
        QWidget *control;
    } controls[] = {{"painted button", painted},
                    {"answer button", new JellyButton(SessionIcon::checkCircle, Qt::green, tap, &window)},
                    {"choice", mcq},
                    {"deck tile", deck},
                    {"play button", new FocusPlayButton(tap, &window)}};
    for (const auto &c : controls) {
        // A control that paints itself may have no size of its own; the minimum gives the click at
        // its centre something to land on.
        c.control->setMinimumSize(40, 40);
        column->addWidget(c.control);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        // setFocus() works whatever the policy is, so whether Tab can reach the control has to be
        // asked separately.
        EXPECT_TRUE(c.control->focusPolicy() & Qt::TabFocus);
        field->setFocus();
        QTest::mouseClick(c.control, Qt::LeftButton, {}, c.control->rect().center());
        EXPECT_TRUE(field->hasFocus()) << "a click leaves the focus where it was";
        c.control->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int taps;
        } keys[] = {{Qt::Key_Return, {}, 1},
                    {Qt::Key_Enter, Qt::KeypadModifier, 1},
                    {Qt::Key_Space, {}, 1},
                    {Qt::Key_Return, Qt::ControlModifier, 0},
                    {Qt::Key_A, {}, 0}};
        for (const auto &k : keys) {
            // The mouse click above, and the keys before this one, may have counted taps, so each
            // key starts from 0.
            taps = 0;
            QTest::keyClick(c.control, k.key, k.modifiers);
            EXPECT_EQ(taps, k.taps) << int(k.key);
        }
    }
}

}  // namespace
}  // namespace quillory
