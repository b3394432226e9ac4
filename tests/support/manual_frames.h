#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QtGlobal>

namespace quillory::test {

// Qt's animation timer on a hand-moved clock: every animation (fades, the
// frame ticker) advances only when `step` says so. Installed while it lives.
class ManualFrames : public QAnimationDriver {
public:
    ManualFrames() { install(); }
    ~ManualFrames() override { uninstall(); }

    qint64 elapsed() const override { return _ms - _base; }
    // A monotonic time in microseconds for frame tickers.
    qint64 us() const { return _ms * 1000; }

    // One frame `ms` later.
    void step(qint64 ms) {
        QCoreApplication::processEvents();
        _ms += ms;
        advance();
        QCoreApplication::processEvents();
    }

protected:
    void start() override {
        _base = _ms;
        QAnimationDriver::start();
    }

private:
    qint64 _ms = 0;
    qint64 _base = 0;
};

}  // namespace quillory::test
