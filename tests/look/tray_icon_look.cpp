// The tray item's icon: the mark in a ring of the phase's progress, square,
// readable at 22 px on light and dark panels, in both directions.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "support/app_test.h"
#include "support/look_check.h"
#include "tray_art.h"

namespace quillory::test {
namespace {

using runner::TrayArt;
using runner::TrayLook;

class TrayIconLook : public AppTest {};

// Share of the pixels in a half of the icon that carry the fill colour.
double filled(const QImage &icon, bool rightHalf, const QColor &fill) {
    int hits = 0, all = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = rightHalf ? icon.width() / 2 + 1 : 0; x < (rightHalf ? icon.width() : icon.width() / 2 - 1); ++x) {
            ++all;
            const QColor c = QColor::fromRgba(icon.pixel(x, y));
            if (c.alpha() > 200 &&
                std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) <
                    60)
                ++hits;
        }
    return double(hits) / all;
}

TEST_F(TrayIconLook, TheRingFillsWithTheProgressOnLightAndDarkPanels) {
    const QColor tag(59, 130, 246);
    struct Case {
        const char *name;
        TrayLook::Mark mark;
        double progress;
    } cases[] = {{"running", TrayLook::Mark::running, 0.5},
                 {"paused", TrayLook::Mark::paused, 0.5},
                 {"tag", TrayLook::Mark::tag, 0.5},
                 {"brand", TrayLook::Mark::brand, 0}};
    for (const Case &c : cases) {
        for (const bool rtl : {false, true}) {
            for (const QColor &panel : {QColor(Qt::white), QColor(40, 40, 40)}) {
                const QColor ink = panel.lightness() > 127 ? QColor(30, 30, 30) : QColor(240, 240, 240);
                TrayLook look;
                look.mark = c.mark;
                look.progress = c.progress;
                look.tagColor = tag;
                look.rightToLeft = rtl;
                const QImage icon = TrayArt::ring(look, ink, 22);
                const QString name =
                    QStringLiteral("tray-icon-%1-%2-%3")
                        .arg(QLatin1String(c.name), rtl ? "ar" : "en", panel.lightness() > 127 ? "light" : "dark");
                ASSERT_EQ(icon.size(), QSize(22, 22)) << name.toStdString();
                QImage onPanel(icon.size() * 4, QImage::Format_ARGB32_Premultiplied);
                onPanel.fill(panel);
                QPainter(&onPanel).drawImage(QRect(QPoint(), onPanel.size()), icon);
                EXPECT_TRUE(isDrawn(onPanel, name));
                if (c.mark == TrayLook::Mark::brand) continue;
                // Half a turn, clockwise from the top: the leading half is
                // full, the other only has the faint track.
                const QColor fill = c.mark == TrayLook::Mark::tag ? tag : ink;
                const double lead = filled(icon, !rtl, fill), rest = filled(icon, rtl, fill);
                EXPECT_GT(lead, 0.12) << name.toStdString();
                EXPECT_GT(lead, rest * 1.5) << name.toStdString();
            }
        }
    }
}

TEST_F(TrayIconLook, HostsGetEverySizeSquare) {
    TrayLook look;
    look.mark = TrayLook::Mark::running;
    for (const QImage &size : TrayArt::ringSizes(look, Qt::black)) EXPECT_EQ(size.width(), size.height());
    EXPECT_TRUE(TrayArt::ringSizes(look, Qt::black).size() >= 4);
}

}  // namespace
}  // namespace quillory::test
