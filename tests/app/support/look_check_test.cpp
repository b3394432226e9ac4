/*
 * Runs the look check over a small screen with two labels, once as drawn and once for each kind of
 * damage. A table row holds the function that does the damage and the words the verdict must then
 * contain. The screen is built anew in each round, so one row's damage can't reach the next.
 */
#include "support/look_check.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <functional>

namespace quillory {
namespace {

// The look check fails each way a screen can be broken and passes a drawn one.
TEST(LookCheck, FailsWhatABrokenScreenShows) {
    const struct {
        const char *what;
        std::function<void(QWidget &screen, QLabel &title)> breakIt;
        const char *says;  // empty: passes
    } cases[] = {
        {"drawn", [](QWidget &, QLabel &) {}, ""},
        {"one colour",
         [](QWidget &screen, QLabel &title) {
             // Both labels must lose their ink to leave one colour. In the blank row mark still
             // draws its text, so that row gets a message about title instead.
             title.setText({});
             screen.findChild<QLabel *>(QStringLiteral("mark"))->hide();
         },
         "one colour"},
        {"part hidden", [](QWidget &, QLabel &title) { title.hide(); }, "title is not shown"},
        {"part renamed", [](QWidget &, QLabel &title) { title.setObjectName(QStringLiteral("other")); },
         "title is not shown"},
        {"part squeezed", [](QWidget &, QLabel &title) { title.setFixedHeight(4); }, "title shows"},
        {"part outside", [](QWidget &screen, QLabel &title) { title.move(screen.width() - 10, 0); }, "title shows"},
        {"part blank", [](QWidget &, QLabel &title) { title.setText({}); }, "title is blank"},
    };
    for (const auto &c : cases) {
        QWidget screen;
        screen.resize(300, 200);
        screen.setStyleSheet(QStringLiteral("background: white; color: black;"));
        auto *title = new QLabel(QStringLiteral("Title"), &screen);
        title->setObjectName(QStringLiteral("title"));
        title->setGeometry(10, 10, 200, 40);
        auto *mark = new QLabel(QStringLiteral("elsewhere"), &screen);
        mark->setObjectName(QStringLiteral("mark"));
        mark->move(10, 150);
        screen.show();
        c.breakIt(screen, *title);
        // title is 200 by 40 and 100 by 30 is asked for. A height of 4 falls short, and so does a
        // move to x = 290 on a screen 300 wide, which leaves 10 pixels in view.
        const auto verdict = test::looksDrawn(screen, QStringLiteral("look_check"), {{"title", {100, 30}}});
        if (*c.says == 0) {
            EXPECT_TRUE(verdict) << c.what;
        } else {
            EXPECT_FALSE(verdict) << c.what;
            EXPECT_NE(std::string(verdict.message()).find(c.says), std::string::npos)
                << c.what << ": " << verdict.message();
        }
    }
}

}  // namespace
}  // namespace quillory
