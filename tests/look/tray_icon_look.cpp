// The tray item's picture: mark and title in one image, left to right and
// right to left.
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

TEST_F(TrayIconLook, RunningPausedAndTaggedInBothDirections) {
    TrayArt art;
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    struct Case {
        const char *name;
        TrayLook::Mark mark;
        const char *title;
    } cases[] = {{"running", TrayLook::Mark::running, "24:59"},
                 {"paused", TrayLook::Mark::paused, "12:30"},
                 {"tag", TrayLook::Mark::tag, "Reading 1:05:00"}};
    for (const Case &c : cases) {
        for (const bool rtl : {false, true}) {
            TrayLook look;
            look.mark = c.mark;
            look.title = QString::fromUtf8(c.title);
            look.tagColor = QColor(59, 130, 246);
            look.rightToLeft = rtl;
            const QImage picture = art.render(look, ink, 2.0);
            const QString name = QStringLiteral("tray-icon-%1-%2").arg(QLatin1String(c.name), rtl ? "ar" : "en");
            // Seen on the panel: the transparent picture over the window colour.
            QImage onPanel(picture.size(), QImage::Format_ARGB32_Premultiplied);
            onPanel.fill(QGuiApplication::palette().color(QPalette::Window));
            QPainter(&onPanel).drawImage(0, 0, picture);
            EXPECT_TRUE(isDrawn(onPanel, name));
            EXPECT_EQ(picture.height(), 2 * TrayArt::kHeight);
            EXPECT_GT(picture.width(), 2 * TrayArt::kHeight);
            // The mark leads: ink in the leading square, on the right for Arabic.
            const QImage mark = picture.copy(rtl ? picture.width() - 44 : 0, 0, 44, 44);
            bool inked = false;
            for (int y = 0; y < mark.height() && !inked; ++y)
                for (int x = 0; x < mark.width() && !inked; ++x) inked = qAlpha(mark.pixel(x, y)) > 128;
            EXPECT_TRUE(inked) << name.toStdString();
            if (c.mark == TrayLook::Mark::tag)
                EXPECT_EQ(QColor(mark.pixel(22, 22)).rgb(), look.tagColor.rgb()) << name.toStdString();
        }
    }
    // The plain icon alone is square.
    EXPECT_EQ(art.render(TrayLook{}, ink).size(), QSize(TrayArt::kHeight, TrayArt::kHeight));
}

}  // namespace
}  // namespace quillory::test
