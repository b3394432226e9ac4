#pragma once

#include "services/credential_store.h"

namespace quillory {

// The system keychain (Secret Service). When no keychain can be reached the
// store keeps its items in memory for the rest of the session (and says so in
// the log once), so a missing keyring never leaves a secret on disk in clear.
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Quillory"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // True once the keychain proved unreachable in this session.
    bool usingSessionMemory() const { return _sessionOnly; }

private:
    void fallBack(const QString &reason);

    QString _service;
    bool _sessionOnly = false;
    QHash<QString, QString> _session;
};

// Makes the system keychain the process-wide credential store (start-up).
void installSystemCredentialStore();

}  // namespace quillory
