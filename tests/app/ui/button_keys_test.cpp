#include "ui/button_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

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
        int clicks;
    } cases[] = {{Qt::Key_Return, {}, 1},
                 {Qt::Key_Enter, Qt::KeypadModifier, 1},
                 {Qt::Key_Space, {}, 1},
                 {Qt::Key_Return, Qt::ControlModifier, 0},
                 {Qt::Key_A, {}, 0}};
    for (const auto &c : cases) {
        button->setFocus();
        clicks = 0;
        QTest::keyClick(window.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks) << int(c.key);
    }
    // A disabled button and a text field keep their own ways.
    button->setEnabled(false);
    clicks = 0;
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    field->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    qApp->removeEventFilter(&keys);
}

}  // namespace
}  // namespace quillory
