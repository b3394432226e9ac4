#include "font_start.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <future>

namespace quillory {

namespace {

// The worker that reads the configuration; waited for (at the latest) when
// the process ends.
std::future<void> &fontConfiguration() {
    static std::future<void> reading;
    return reading;
}

// A configuration read on the UI thread while the worker reads it too would
// be read twice, one copy thrown away.
void waitForFontConfiguration() {
    if (std::future<void> &reading = fontConfiguration(); reading.valid()) reading.wait();
}

std::future<void> &fontDatabase() {
    static std::future<void> building;
    return building;
}

}  // namespace

void startFontConfiguration() {
    std::future<void> &reading = fontConfiguration();
    if (!reading.valid()) reading = std::async(std::launch::async, [] { FcInit(); });
}

void startFontDatabase() {
    std::future<void> &building = fontDatabase();
    if (building.valid()) return;
    building = std::async(std::launch::async, [] {
        waitForFontConfiguration();
        // The font list is built under the database's lock: the UI thread's
        // first font waits for it rather than building it a second time.
        QFontDatabase::families();
    });
}

void waitForFontStart() {
    waitForFontConfiguration();
    if (std::future<void> &building = fontDatabase(); building.valid()) building.wait();
}

}  // namespace quillory
