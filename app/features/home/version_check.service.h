#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class QObject;

namespace quillory {

class ApiClient;
class Clock;
class DatabaseService;
class Notices;

// Asks the REST service for its version once per home screen and shows the
// release messages of a version not seen before, one toast after another.
class VersionCheckService {
public:
    static constexpr std::chrono::milliseconds kToastDuration{4000};
    static constexpr std::chrono::milliseconds kToastSpacing{4500};

    // Never throws. The first check on a device only records the version in
    // `database`. The messages are info `notices`, spaced on `clock`, and stop
    // when `owner` (the screen that asked) or the notices go.
    static QCoro::Task<void> checkVersion(ApiClient &api, std::shared_ptr<DatabaseService> database, Clock &clock,
                                          Notices &notices, const QObject *owner);
};

}  // namespace quillory
