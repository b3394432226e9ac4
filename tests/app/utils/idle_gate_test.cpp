#include "utils/idle_gate.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "support/app_test.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class IdleGateTest : public test::AppTest {};

TEST_F(IdleGateTest, ClosesAfterAQuietWindowAndInputReopensIt) {
    IdleGate gate(30ms);
    QSignalSpy changes(&gate, &IdleGate::activeChanged);
    QLineEdit edit;
    edit.show();
    gate.watch(QCoreApplication::instance());
    EXPECT_TRUE(gate.active());

    ASSERT_TRUE(waitUntil([&] { return !gate.active(); }, 1s));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());

    // Input reopens the gate at once, and is not swallowed.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_TRUE(gate.active());
    EXPECT_EQ(edit.text(), "a");
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(1).at(0).toBool());

    // Input within each window keeps it open.
    for (int i = 0; i < 6; ++i) {
        QTest::mouseMove(&edit, QPoint(5 + i, 5));
        QTest::qWait(15);
    }
    EXPECT_TRUE(gate.active());
    EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace quillory
