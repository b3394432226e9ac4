#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quillory {

class Preferences;

struct StoredCredentials {
    std::optional<QString> token;
    std::optional<QString> deviceId;
    // The store could not be read: the items may exist, so this is not the
    // same as being signed out.
    bool readFailed = false;
};

// The signed-in account's bearer token and device identifier, kept in the
// credential store. Values that earlier builds left in the preference store
// move into it the first time they are read.
class SecureStorageService {
public:
    static constexpr const char *kTokenKey = "macos_server_token";
    static constexpr const char *kDeviceIdKey = "macos_device_id";

    static QCoro::Task<std::optional<QString>> getToken(Preferences &prefs);
    static QCoro::Task<std::optional<QString>> getDeviceId(Preferences &prefs);
    static QCoro::Task<StoredCredentials> getCredentials(Preferences &prefs);

    // Storage failures of these reach the caller.
    static QCoro::Task<void> saveToken(QString token);
    static QCoro::Task<void> saveDeviceId(QString deviceId);
    static QCoro::Task<void> saveCredentials(QString deviceId, QString token);
    static QCoro::Task<void> clearCredentials(Preferences &prefs);
};

}  // namespace quillory
