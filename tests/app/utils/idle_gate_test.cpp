#include "utils/idle_gate.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

class IdleGateTest : public test::AppTest {};

TEST_F(IdleGateTest, ClosesAfterAQuietWindowAndInputReopensIt) {
    IdleGate gate(30ms, nullptr, clock());
    QSignalSpy changes(&gate, &IdleGate::activeChanged);
    QLineEdit edit;
    edit.show();
    // The window system's own events of a new window (the pointer entering
    // it) come before the gate watches.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    test::settleStartedWork();
    gate.watch(QCoreApplication::instance());
    EXPECT_TRUE(gate.active());

    // The first whole window without input closes it.
    clock().advance(29);
    EXPECT_TRUE(gate.active());
    clock().advance(1);
    EXPECT_FALSE(gate.active());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_EQ(clock().pendingTimers(), 0);  // nothing runs while closed

    // Input reopens the gate at once, and is not swallowed.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_TRUE(gate.active());
    EXPECT_EQ(edit.text(), "a");
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(1).at(0).toBool());

    // Input within each window keeps it open; the window after the last
    // input closes it, so between one and two windows after it.
    for (int i = 0; i < 6; ++i) {
        QTest::mouseMove(&edit, QPoint(5 + i, 5));
        clock().advance(15);
    }
    EXPECT_TRUE(gate.active());
    EXPECT_EQ(changes.count(), 2);
    clock().advance(60);
    EXPECT_FALSE(gate.active());
    EXPECT_EQ(changes.count(), 3);
}

}  // namespace
}  // namespace quillory
