#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace quillory {

// The device identifier sign-in requests carry before the service assigns
// one: the same on every installation of this platform.
QCoro::Task<QString> generateStableDeviceId();

}  // namespace quillory
