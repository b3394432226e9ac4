// The cross-fade over a rebuilt widget: a picture of the old look on top,
// clicks passing through to what lies under it, gone once faded.
#include "ui/cross_fade.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "support/animation_frames.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

TEST(CrossFade, LiesOverTheOldLookLetsClicksThroughAndGoes) {
    QWidget strip;
    strip.resize(200, 40);
    auto *chip = new QPushButton(QStringLiteral("Math"), &strip);
    chip->setGeometry(0, 0, 200, 40);
    QWidget hidden;
    crossFade(&hidden);  // not shown: nothing to fade
    EXPECT_EQ(hidden.findChild<QLabel *>("crossFade"), nullptr);

    strip.show();
    crossFade(&strip, 120);
    crossFade(&strip, 120);  // already fading
    EXPECT_EQ(strip.findChildren<QLabel *>("crossFade").size(), 1);
    auto *picture = strip.findChild<QLabel *>("crossFade");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry(), strip.rect());
    EXPECT_FALSE(picture->pixmap().isNull());

    QSignalSpy clicks(chip, &QPushButton::clicked);
    QTest::mouseClick(strip.childAt(100, 20), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    stepAnimations(std::chrono::milliseconds(120));
    // The picture goes once the fade ends (a deferred delete).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(strip.findChild<QLabel *>("crossFade"), nullptr);
}

}  // namespace
}  // namespace quillory::test
