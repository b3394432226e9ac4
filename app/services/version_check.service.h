#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

class QObject;

namespace quillory {

class AppContext;

// Asks the REST service for its version once per home screen and shows the
// release messages of a version not seen before, one toast after another.
class VersionCheckService {
public:
    static constexpr std::chrono::milliseconds kToastDuration{4000};
    static constexpr std::chrono::milliseconds kToastSpacing{4500};

    // Never throws. The first check on a device only records the version.
    // The messages are the context's info notices, spaced on its clock, and
    // stop when `owner` (the screen that asked) goes.
    static QCoro::Task<void> checkVersion(AppContext &context, const QObject *owner);
};

}  // namespace quillory
