#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quillory {

// The keychain could not be reached or read. Distinct from "no such item",
// which is a nullopt from read().
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where secrets live. The desktop build uses the Secret Service; tests use the
// in-memory store.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

class InMemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Test hooks: make every call fail as an unreachable keychain would.
    void setFailing(bool failing) { _failing = failing; }
    const QHash<QString, QString> &items() const { return _items; }

private:
    QHash<QString, QString> _items;
    bool _failing = false;
};

// The process-wide store. Defaults to the in-memory one until start-up installs
// the system keychain.
CredentialStore &credentialStore();
void setCredentialStore(std::unique_ptr<CredentialStore> store);

}  // namespace quillory
