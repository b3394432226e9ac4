#pragma once

#include <QObject>
#include <chrono>

#include "utils/clock_fwd.h"

namespace quillory {

// Whether the user is at the machine: open (true) at start and on any pointer
// or key input or return of the app to the foreground; closed after the first
// whole check window without input (5 to 10 s after the last input). No timer
// runs while closed.
class IdleGate : public QObject {
    Q_OBJECT
public:
    explicit IdleGate(std::chrono::milliseconds checkInterval = std::chrono::seconds(5), QObject *parent = nullptr,
                      Clock &clock = systemClock());
    ~IdleGate() override;

    // The app-wide gate.
    static IdleGate &instance();
    // Installs the app-wide gate as an application event filter (once).
    static void install();

    // Starts watching this application's input. Events pass through untouched.
    void watch(QObject *application);

    bool active() const { return _active; }
    void poke();

Q_SIGNALS:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    void arm();

    Clock &_clock;
    qint64 _intervalMs;
    ClockTimerId _timer = 0;
    bool _active = true;
    bool _seen = false;
    bool _watching = false;
};

}  // namespace quillory
