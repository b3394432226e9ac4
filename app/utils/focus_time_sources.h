#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace quillory {

// Tells when the machine goes to sleep and wakes: Qt timers do not count
// while it sleeps, so whoever plans by the wall clock must look again.
class SleepMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void sleeping();
    void woke();
};

// Tells when the wall clock was set (by the user, NTP, or a resume), so plans
// made by timers' remaining delays can be made again.
class ClockStepNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void stepped();
};

// logind's PrepareForSleep on the system bus. Without a bus (CI, containers)
// it logs once and never signals.
class LogindSleepMonitor : public SleepMonitor {
    Q_OBJECT
public:
    explicit LogindSleepMonitor(QObject *parent = nullptr);

private Q_SLOTS:
    void prepareForSleep(bool start);
};

// A timerfd armed far ahead with TFD_TIMER_CANCEL_ON_SET: the kernel cancels
// it whenever the realtime clock is set, which wakes the notifier.
class TimerfdClockSteps : public ClockStepNotifier {
    Q_OBJECT
public:
    explicit TimerfdClockSteps(QObject *parent = nullptr);
    ~TimerfdClockSteps() override;

private:
    bool arm();
    void readable();

    int _fd = -1;
    QSocketNotifier *_notifier = nullptr;
};

}  // namespace quillory
