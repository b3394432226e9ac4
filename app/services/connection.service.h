#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

class QNetworkAccessManager;

namespace quillory {

class PreferenceReader;

class ConnectionService {
public:
    // True exactly when a plain GET of the service's origin answers 200
    // within the time-out; every error means unreachable. Never throws.
    static QCoro::Task<bool> isOnline(const PreferenceReader &preferences, QNetworkAccessManager &network,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
};

}  // namespace quillory
