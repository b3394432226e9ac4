#pragma once

#include <QObject>

namespace quillory {

// A process-wide counter listeners watch.
class HgRevision : public QObject {
    Q_OBJECT
public:
    int value() const { return _value; }
    void bump() { Q_EMIT changed(++_value); }

Q_SIGNALS:
    void changed(int value);

private:
    int _value = 0;
};

// The bitmaps the hourglass painter draws, held by a count: loaded while
// somebody holds them, dropped when the last holder lets go. No art is built
// yet, so `current` stays none and the hourglass view keeps its digits and
// ring.
class HourglassArt {
public:
    static void retain();
    // Releasing more often than retaining leaves the count at 0.
    static void release();
    static int holders();
    // Raised each time a loaded art becomes current.
    static HgRevision &revision();
    // The loaded art, or none.
    static const HourglassArt *current();

private:
    HourglassArt() = default;
};

}  // namespace quillory
