#pragma once

#include <QCoro/QCoroTask>

namespace quillory {

// The controller's do-not-disturb part. The desktop gives apps no way to
// silence other notifications, so no period ever starts and ending one is
// done at once.
class FocusDnd {
public:
    bool started() const { return _started; }
    QCoro::Task<void> end();

private:
    bool _started = false;
};

}  // namespace quillory
