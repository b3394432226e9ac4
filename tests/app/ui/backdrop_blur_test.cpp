/*
 * Checks the two halves of a backdrop blur on pictures small enough to work out by hand. blurImage
 * is fed a flat colour and a hard black and white edge, and grabBehind is asked for what lies
 * under a widget that has one sibling below it and one above.
 */
#include "ui/backdrop_blur.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

namespace quillory {
namespace {

TEST(BackdropBlurTest, KeepsFlatColourAndSoftensAnEdgeSymmetrically) {
    for (const qreal sigma : {2.0, 20.0}) {
        SCOPED_TRACE(sigma);
        QImage flat(120, 40, QImage::Format_ARGB32_Premultiplied);
        flat.fill(QColor(40, 120, 200));
        const QImage flatOut = blurImage(flat, sigma);
        ASSERT_EQ(flatOut.size(), flat.size());
        for (const QPoint at : {QPoint(0, 0), QPoint(60, 20), QPoint(119, 39)})
            EXPECT_LE(qAbs(qBlue(flatOut.pixel(at)) - 200), 1) << at.x();

        // Black left half, white right half: a ramp, dark to light, grey in the middle.
        QImage step(120, 40, QImage::Format_ARGB32_Premultiplied);
        step.fill(Qt::black);
        // The painter is a temporary that ends with this statement, so it has let go of the image
        // before the blur reads it.
        QPainter(&step).fillRect(60, 0, 60, 40, Qt::white);
        const QImage out = blurImage(step, sigma);
        int previous = -1;
        for (int x = 0; x < 120; ++x) {
            const int v = qRed(out.pixel(x, 20));
            // A drop of one level between neighbours is allowed for rounding; a larger one would
            // be a ripple in the ramp.
            EXPECT_GE(v, previous - 1) << x;
            previous = v;
        }
        // The edge runs between pixels 59 and 60, so an even blur gives them values that mirror
        // each other, such as 120 and 135, with a sum near 255.
        EXPECT_NEAR(qRed(out.pixel(59, 20)) + qRed(out.pixel(60, 20)), 255, 24);
        EXPECT_GT(qRed(out.pixel(55, 20)), 0);  // the edge spread out
        EXPECT_LT(qRed(out.pixel(64, 20)), 255);
        EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);  // borders repeat, no dark rim
    }
}

TEST(BackdropBlurTest, GrabBehindSeesWhatIsBelowAndNothingAbove) {
    QWidget parent;
    parent.resize(200, 100);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::green);
    parent.setPalette(pal);
    // Siblings stack in the order they are created, so the order of these three blocks decides
    // what is below self and what is above.
    auto *below = new QWidget(&parent);
    below->setGeometry(0, 0, 100, 100);
    below->setAutoFillBackground(true);
    pal.setColor(QPalette::Window, Qt::red);
    below->setPalette(pal);
    auto *self = new QWidget(&parent);
    self->setGeometry(50, 20, 100, 60);
    auto *above = new QWidget(&parent);
    above->setGeometry(120, 0, 80, 100);
    above->setAutoFillBackground(true);
    pal.setColor(QPalette::Window, Qt::blue);
    above->setPalette(pal);
    parent.show();

    const QImage behind = grabBehind(self, self->rect());
    ASSERT_EQ(behind.size(), self->size());
    // self starts at (50, 20), so x = 10, 60 and 90 are 60, 110 and 140 in the parent. Red ends at
    // 100 and blue begins at 120: the points lie on red, between the two, and under blue.
    EXPECT_EQ(QColor(behind.pixel(10, 10)), QColor(Qt::red));    // the sibling below
    EXPECT_EQ(QColor(behind.pixel(60, 10)), QColor(Qt::green));  // the parent itself
    EXPECT_EQ(QColor(behind.pixel(90, 10)), QColor(Qt::green));  // not the sibling above
}

}  // namespace
}  // namespace quillory
