/*
 * Judges whether a widget or an image has really been painted, and saves the picture if a
 * directory is set for it. looksDrawn() repeats check() while events run, until it passes or
 * patience ends; isDrawn() looks once at a finished image. Both rest on oneColour(), which takes a
 * flat area as not drawn, so a part that is meant to be one plain colour fails.
 */
#include "look_check.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QWidget>

namespace quillory::test {

namespace {

// Fewer than two colours in `area` of the picture (in its RGB32 form).
bool oneColour(const QImage &picture, const QRect &area) {
    const QRect box = area.intersected(picture.rect());
    // An area wholly outside the picture shows nothing, so it counts as blank.
    if (box.isEmpty()) return true;
    const QRgb first = picture.pixel(box.topLeft());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        // Reading whole lines as QRgb needs 32 bits per pixel, so callers convert to RGB32 first.
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

std::string sizeText(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

::testing::AssertionResult failure(const QString &name) {
    return ::testing::AssertionFailure() << name.toStdString() << ": ";
}

::testing::AssertionResult check(QWidget &screen, const QString &name, const std::vector<ShownPart> &parts,
                                 QImage &picture) {
    const QPixmap grab = screen.grab();
    // Handed out before any test can fail, so the caller can save the picture of a failed check
    // too.
    picture = grab.toImage().convertToFormat(QImage::Format_RGB32);
    if (!screen.isVisible()) return failure(name) << "the screen is hidden";
    if (picture.isNull()) return failure(name) << "no picture";
    if (oneColour(picture, picture.rect())) return failure(name) << "the picture is one colour";
    // Widget positions are in logical units and the grab is in device pixels. At a ratio of 2, a
    // part at (10, 20) sized 100x50 is looked up at (20, 40) sized 200x100.
    const qreal scale = grab.devicePixelRatio();
    for (const ShownPart &part : parts) {
        const QWidget *shown = nullptr;
        // Several widgets may share an object name, for example on hidden pages, so the first
        // visible one is taken.
        for (const QWidget *candidate : screen.findChildren<QWidget *>(QString::fromLatin1(part.objectName))) {
            if (candidate->isVisible()) {
                shown = candidate;
                break;
            }
        }
        if (!shown) return failure(name) << part.objectName << " is not shown";
        const QRect place(shown->mapTo(&screen, QPoint(0, 0)), shown->size());
        // Only what lies within the screen counts: a part 200 wide placed at x 150 on a screen 300
        // wide shows 150.
        const QSize inside = place.intersected(screen.rect()).size();
        if (inside.width() < part.atLeast.width() || inside.height() < part.atLeast.height())
            return failure(name) << part.objectName << " shows " << sizeText(inside) << " of the "
                                 << sizeText(part.atLeast) << " it needs";
        if (oneColour(picture, QRect(place.topLeft() * scale, place.size() * scale)))
            return failure(name) << part.objectName << " is blank";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

void keepPicture(const QImage &picture, const QString &name) {
    const QString dir = qEnvironmentVariable("QUILLORY_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // A failed save is reported as a test failure of its own and does not change the verdict on
    // the picture.
    EXPECT_TRUE(picture.save(QDir(dir).filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

::testing::AssertionResult isDrawn(const QImage &picture, const QString &name) {
    // Saved before the checks, so a picture that fails them can still be looked at.
    keepPicture(picture, name);
    if (picture.isNull()) return failure(name) << "no picture";
    if (oneColour(picture.convertToFormat(QImage::Format_RGB32), picture.rect()))
        return failure(name) << "the picture is one colour";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult looksDrawn(QWidget &screen, const QString &name, const std::vector<ShownPart> &parts,
                                      std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    QImage picture;
    auto verdict = check(screen, name, parts, picture);
    // The first check has already run, so even zero patience gives a real verdict. Each round lets
    // pending layout and paint events through before looking again.
    while (!verdict && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        verdict = check(screen, name, parts, picture);
    }
    // Only the last picture is kept, the one the verdict is about.
    keepPicture(picture, name);
    return verdict;
}

}  // namespace quillory::test
