#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

#include "services/device.service.h"
#include "services/keychain_credential_store.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "support/app_test.h"

namespace quillory {
namespace {

using test::await;

class SecureStorageTest : public test::AppTest {};

// A keychain whose reads answer, with nothing found, when the test opens
// the gate.
class HeldCredentialStore : public InMemoryCredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override {
        co_await qCoro(&gate, &QObject::objectNameChanged);
        co_return std::nullopt;
    }
    QObject gate;
};

TEST_F(SecureStorageTest, SavesReadsAndClears) {
    await(SecureStorageService::saveCredentials(QStringLiteral("dev-1"), QStringLiteral("a.b.c")));
    EXPECT_EQ(credentials().items().value("macos_server_token"), "a.b.c");
    EXPECT_EQ(credentials().items().value("macos_device_id"), "dev-1");
    const StoredCredentials both = await(SecureStorageService::getCredentials(preferences()));
    EXPECT_EQ(both.token, QStringLiteral("a.b.c"));
    EXPECT_EQ(both.deviceId, QStringLiteral("dev-1"));

    await(SecureStorageService::clearCredentials(preferences()));
    const StoredCredentials none = await(SecureStorageService::getCredentials(preferences()));
    EXPECT_FALSE(none.token.has_value());
    EXPECT_FALSE(none.deviceId.has_value());
}

TEST_F(SecureStorageTest, OnlyATokenGivesAnAbsentDeviceId) {
    await(SecureStorageService::saveToken(QStringLiteral("t")));
    const StoredCredentials c = await(SecureStorageService::getCredentials(preferences()));
    EXPECT_EQ(c.token, QStringLiteral("t"));
    EXPECT_FALSE(c.deviceId.has_value());
}

// The start of a context that closes reads the keychain; the answer comes
// after the context and its store are gone, and the store is not touched.
TEST_F(SecureStorageTest, AReadThatAnswersAfterItsStoreWentLeavesTheStoreAlone) {
    auto held = std::make_unique<HeldCredentialStore>();
    HeldCredentialStore &keychain = *held;
    setCredentialStore(std::move(held));
    QTemporaryDir dir;
    auto store = std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json")));
    store->setString(QStringLiteral("macos_server_token"), QStringLiteral("old-token"));
    QCoro::Task<std::optional<QString>> read = SecureStorageService::getToken(*store);
    store.reset();
    keychain.gate.setObjectName(QStringLiteral("open"));
    EXPECT_FALSE(await(std::move(read)).has_value());
}

TEST_F(SecureStorageTest, EntriesOfEarlierBuildsMoveIntoTheStore) {
    preferences().setString(QStringLiteral("macos_server_token"), QStringLiteral("old-token"));
    EXPECT_EQ(await(SecureStorageService::getToken(preferences())), QStringLiteral("old-token"));
    EXPECT_FALSE(preferences().contains(QStringLiteral("macos_server_token")));
    EXPECT_EQ(credentials().items().value("macos_server_token"), "old-token");
    // A keychain value wins over a clear one, which is dropped.
    preferences().setString(QStringLiteral("macos_server_token"), QStringLiteral("stale"));
    EXPECT_EQ(await(SecureStorageService::getToken(preferences())), QStringLiteral("old-token"));

    // Cleared, an earlier build's entry does not come back.
    preferences().setString(QStringLiteral("macos_device_id"), QStringLiteral("old-dev"));
    await(SecureStorageService::clearCredentials(preferences()));
    EXPECT_FALSE(await(SecureStorageService::getToken(preferences())).has_value());
    EXPECT_FALSE(await(SecureStorageService::getDeviceId(preferences())).has_value());
    EXPECT_TRUE(preferences().keys().isEmpty() || !preferences().contains(QStringLiteral("macos_device_id")));
}

TEST_F(SecureStorageTest, SaveFailuresReachTheCaller) {
    credentials().setFailing(true);
    EXPECT_THROW(await(SecureStorageService::saveCredentials(QStringLiteral("d"), QStringLiteral("t"))),
                 CredentialStoreError);
    EXPECT_THROW(await(SecureStorageService::clearCredentials(preferences())), CredentialStoreError);
    // Reads give absent rather than failing the start-up.
    EXPECT_FALSE(await(SecureStorageService::getToken(preferences())).has_value());
}

TEST_F(SecureStorageTest, StableDeviceIdIsFixed) {
    const QString id = await(generateStableDeviceId());
    EXPECT_EQ(id, QStringLiteral("8b06df0295926efcdcc1f9e13c49848e"));  // MD5 of "macOS"
    EXPECT_EQ(id, await(generateStableDeviceId()));
}

TEST_F(SecureStorageTest, WithoutAKeychainCredentialsStayInMemoryForTheSession) {
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillory-bus");
    KeychainCredentialStore store(QStringLiteral("Quillory-nowhere"));
    await(store.write(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(store.usingSessionMemory());
    EXPECT_EQ(await(store.read(QStringLiteral("k"))), QStringLiteral("v"));
    await(store.remove(QStringLiteral("k")));
    EXPECT_FALSE(await(store.read(QStringLiteral("k"))).has_value());
    if (saved.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

// Runs against the session's Secret Service (scripts/test starts one with an
// unlocked keyring); skipped where none is reachable.
TEST_F(SecureStorageTest, SecretServiceKeychainRoundTrip) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    const QString service = QStringLiteral("Quillory-test-%1").arg(QRandomGenerator::global()->generate());
    KeychainCredentialStore store(service);
    const QString key = QStringLiteral("macos_server_token");
    await(store.write(key, QStringLiteral("secret-value")));
    if (store.usingSessionMemory()) GTEST_SKIP() << "no Secret Service reachable";
    EXPECT_EQ(await(store.read(key)), QStringLiteral("secret-value"));
    // A second store of the same service sees it: it lives in the keychain.
    KeychainCredentialStore again(service);
    EXPECT_EQ(await(again.read(key)), QStringLiteral("secret-value"));
    await(store.remove(key));
    EXPECT_FALSE(await(store.read(key)).has_value());
    EXPECT_FALSE(store.usingSessionMemory());
}

}  // namespace
}  // namespace quillory
