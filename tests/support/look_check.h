#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <vector>

class QWidget;

namespace quillory::test {

// A part a drawn screen must show: the first visible widget of that object
// name below the screen, lying inside it at this size or larger.
struct ShownPart {
    const char *objectName;
    QSize atLeast;
};

// Grabs `screen` (shown) and checks what a broken screen fails: a picture of
// one colour (nothing drawn, a black web view), or a part that is missing,
// hidden, squeezed, outside the screen or blank itself. With `patience` it
// grabs again, the events running, until the check passes or the time is
// up (a web page's first frame). The last picture is kept as `<name>.png` in
// QUILLORY_SCREENSHOT_DIR when that is set.
::testing::AssertionResult looksDrawn(QWidget &screen, const QString &name, const std::vector<ShownPart> &parts = {},
                                      std::chrono::milliseconds patience = std::chrono::milliseconds(0));

// The same check of a picture drawn some other way (a widget rendered into an
// image, a higher pixel density).
::testing::AssertionResult isDrawn(const QImage &picture, const QString &name);

// Keeps a picture as `<name>.png` in QUILLORY_SCREENSHOT_DIR when that is set.
void keepPicture(const QImage &picture, const QString &name);

}  // namespace quillory::test
