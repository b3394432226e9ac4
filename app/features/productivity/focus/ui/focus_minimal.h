#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "features/productivity/focus/focus_minimal_view.h"
#include "features/productivity/focus/focus_timer.model.h"

namespace quillory {

class AnimationController;
class FocusProvider;
class IdlePausableLoops;

// A boolean listeners watch (the minimal-view flag a face and its host share).
class BoolNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool value() const { return _value; }
    void setValue(bool value) {
        if (value == _value) return;
        _value = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool _value = false;
};

// The app-wide default minimal view, kept in `focus_minimal_view`.
class FocusMinimalViewStore : public QObject {
    Q_OBJECT
public:
    static FocusMinimalViewStore &instance();
    FocusMinimalView view() const;
    void setView(FocusMinimalView view);

Q_SIGNALS:
    void changed();

private:
    FocusMinimalViewStore() = default;
};

// Drives the minimal view of one timer: which view shows and the fades of the
// backdrop, the hourglass, the ring and the clock digits.
class PomodoroMinimalController : public QObject {
public:
    PomodoroMinimalController(FocusProvider &provider, BoolNotifier &minimal, QString timerUgid,
                              QObject *parent = nullptr);
    ~PomodoroMinimalController() override;

    void setEnvironment(bool paper, bool reduced, bool tickersEnabled);
    bool active() const;
    QList<FocusMinimalView> views() const;
    FocusMinimalView shownView() const;
    bool swipe(bool next);
    void dispose();

    bool paper() const { return _paper; }
    // Opacities 0..1.
    AnimationController *digits() const { return _digits; }
    AnimationController *backdrop() const { return _backdrop; }
    AnimationController *ring() const { return _ring; }
    AnimationController *hourglass() const { return _hourglass; }
    std::optional<FocusTimer> timer() const;
    qint64 nowMs() const;
    FocusProvider *provider() const { return _provider; }

private:
    void _retarget();

    QPointer<FocusProvider> _provider;
    QPointer<BoolNotifier> _minimal;
    QString _timerUgid;
    bool _paper = false, _reduced = false, _tickers = true, _environmentSet = false;
    bool _disposed = false;
    AnimationController *_digits, *_backdrop, *_ring, *_hourglass;
};

// The minimal backdrop, a plain hourglass and the view dots; takes no pointers.
class PomodoroMinimalScene : public QWidget {
public:
    PomodoroMinimalScene(PomodoroMinimalController *controller, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<PomodoroMinimalController> _controller;
};

// The ring of the timer view: 1.2023 times `size`, centred, faded in with the
// controller's ring animation.
class OrganicRing : public QWidget {
public:
    OrganicRing(PomodoroMinimalController *controller, qreal size, QWidget *parent = nullptr);
    void setRingSize(qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<PomodoroMinimalController> _controller;
    qreal _size;
};

}  // namespace quillory
