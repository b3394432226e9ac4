#include "services/secure_storage.service.h"

#include <QDebug>

#include "services/credential_store.h"
#include "services/preferences.h"

namespace quillory {

namespace {

QCoro::Task<std::optional<QString>> readItem(Preferences &prefs, QString key, bool *failed = nullptr) {
    // The keychain may answer after the store's owner has gone (a context
    // closed while its start still read): the store is then not touched.
    const std::weak_ptr<Preferences> owner = prefs.weak_from_this();
    const bool owned = !owner.expired();
    std::optional<QString> value;
    try {
        value = co_await credentialStore().read(key);
    } catch (const CredentialStoreError &e) {
        qWarning().noquote() << "[SecureStorage] read failed:" << e.what();
        if (failed) *failed = true;
    }
    if (value) co_return value;
    const std::shared_ptr<Preferences> held = owner.lock();
    if (owned && !held) co_return std::nullopt;

    // An earlier build kept the item in the preference store, in clear. Move
    // it; the clear copy goes even when the store refuses it, as the value is
    // handed to the caller for this session.
    if (!prefs.contains(key)) co_return std::nullopt;
    const QString legacy = prefs.getString(key);
    if (!legacy.isEmpty()) {
        try {
            co_await credentialStore().write(key, legacy);
        } catch (const CredentialStoreError &e) {
            qWarning().noquote() << "[SecureStorage] moving an old entry failed:" << e.what();
        }
    }
    prefs.remove(key);
    if (legacy.isEmpty()) co_return std::nullopt;
    co_return legacy;
}

}  // namespace

QCoro::Task<std::optional<QString>> SecureStorageService::getToken(Preferences &prefs) {
    co_return co_await readItem(prefs, QString::fromLatin1(kTokenKey));
}

QCoro::Task<std::optional<QString>> SecureStorageService::getDeviceId(Preferences &prefs) {
    co_return co_await readItem(prefs, QString::fromLatin1(kDeviceIdKey));
}

QCoro::Task<StoredCredentials> SecureStorageService::getCredentials(Preferences &prefs) {
    // Both reads start before either is awaited.
    bool tokenFailed = false;
    bool deviceFailed = false;
    auto token = readItem(prefs, QString::fromLatin1(kTokenKey), &tokenFailed);
    auto deviceId = readItem(prefs, QString::fromLatin1(kDeviceIdKey), &deviceFailed);
    StoredCredentials out;
    out.token = co_await std::move(token);
    out.deviceId = co_await std::move(deviceId);
    // A value found in the old preference copy still counts as read.
    out.readFailed = (tokenFailed && !out.token) || (deviceFailed && !out.deviceId);
    co_return out;
}

QCoro::Task<void> SecureStorageService::saveToken(QString token) {
    co_await credentialStore().write(QString::fromLatin1(kTokenKey), token);
}

QCoro::Task<void> SecureStorageService::saveDeviceId(QString deviceId) {
    co_await credentialStore().write(QString::fromLatin1(kDeviceIdKey), deviceId);
}

QCoro::Task<void> SecureStorageService::saveCredentials(QString deviceId, QString token) {
    auto device = saveDeviceId(deviceId);
    auto tok = saveToken(token);
    std::exception_ptr failure;
    try {
        co_await std::move(device);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(tok);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> SecureStorageService::clearCredentials(Preferences &prefs) {
    // The clear copies of earlier builds go first, so a keychain failure
    // below never leaves them behind.
    prefs.remove(QString::fromLatin1(kTokenKey));
    prefs.remove(QString::fromLatin1(kDeviceIdKey));
    co_await credentialStore().remove(QString::fromLatin1(kTokenKey));
    co_await credentialStore().remove(QString::fromLatin1(kDeviceIdKey));
}

}  // namespace quillory
