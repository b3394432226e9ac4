#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace quillory {

// Asks the REST service for its version once per home screen and shows the
// release messages of a version not seen before, one toast after another.
class VersionCheckService {
public:
    static constexpr std::chrono::milliseconds kToastDuration{4000};
    static constexpr std::chrono::milliseconds kToastSpacing{4500};

    // Never throws. The first check on a device only records the version.
    static QCoro::Task<void> checkVersion(QWidget *context);

    // Tests replace the pause between two messages and the toast itself.
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    using ToastSink = std::function<void(QWidget *, const QString &, std::chrono::milliseconds)>;
    static void setSleeper(Sleeper sleeper);
    static void setToastSink(ToastSink sink);
};

}  // namespace quillory
