#pragma once

#include <QObject>

namespace quillory {

// An app-wide integer that listeners watch; `bump` adds one and notifies.
class IntNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return _value; }
    void setValue(int value) {
        if (value == _value) return;
        _value = value;
        Q_EMIT valueChanged(_value);
    }
    void bump() { setValue(_value + 1); }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int _value = 0;
};

// Ticks the dashboard and the deck list listen to: each bump makes them
// reload their data (connection back, a queued test finish confirmed).
IntNotifier &dashboardRefreshTick();
IntNotifier &homeMainRefreshTick();

}  // namespace quillory
