/*
 * Keeps credentials in the system keychain and moves to a table in memory once the keychain proves
 * unreachable. Each operation runs one keychain job to its end and sorts the result three ways:
 * done, unreachable, which switches to memory and carries on there, or another error, which throws
 * CredentialStoreError. The switch lasts for the life of the object, and later calls no longer
 * touch the keychain.
 */
#include "services/keychain_credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QTimer>
#include <memory>

namespace quillory {

namespace {

// Starts the job from the event loop, so its finished() cannot fire before
// the coroutine listens for it.
template <typename JobT>
QCoro::Task<void> run(JobT &job) {
    // The job is a local of the calling coroutine, so the library must not delete it as well.
    job.setAutoDelete(false);
    QTimer::singleShot(0, &job, [&job] { job.start(); });
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// These errors mean the keychain as a whole is of no use, so the caller falls back to memory. Any
// other, such as a refusal by the user (AccessDeniedByUser), concerns the single request and is
// thrown.
bool unreachable(QKeychain::Error e) {
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError ||
           e == QKeychain::AccessDenied;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

// Several operations can be waiting on the keychain when it fails; the early return keeps the
// warning to one.
void KeychainCredentialStore::fallBack(const QString &reason) {
    if (_sessionOnly) return;
    _sessionOnly = true;
    // The reason is the keychain's own error text; it never holds a value.
    qWarning().noquote() << "[SecureStorage] system keychain unavailable (" + reason +
                                "); credentials are kept in memory for this session only";
}

// An entry that does not exist is a normal result and gives nullopt. Only an unreachable keychain
// leads on to the lookup in memory.
QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
    if (!_sessionOnly) {
        QKeychain::ReadPasswordJob job(_service);
        job.setKey(key);
        co_await run(job);
        if (job.error() == QKeychain::NoError) co_return job.textData();
        if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
        if (!unreachable(job.error()))
            throw CredentialStoreError("keychain read failed: " + job.errorString().toStdString());
        fallBack(job.errorString());
    }
    const auto it = _session.constFind(key);
    if (it == _session.constEnd()) co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value) {
    if (!_sessionOnly) {
        QKeychain::WritePasswordJob job(_service);
        job.setKey(key);
        job.setTextData(value);
        co_await run(job);
        if (job.error() == QKeychain::NoError) co_return;
        if (!unreachable(job.error()))
            throw CredentialStoreError("keychain write failed: " + job.errorString().toStdString());
        fallBack(job.errorString());
    }
    // Reached only without a usable keychain, including by the very write that found this out, so
    // that value is not lost. A value the keychain accepted is not copied here.
    _session.insert(key, value);
}

// Removing a key that does not exist succeeds, so the call can be repeated. The copy in memory
// goes first, whatever the keychain then answers.
QCoro::Task<void> KeychainCredentialStore::remove(QString key) {
    _session.remove(key);
    if (_sessionOnly) co_return;
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(key);
    co_await run(job);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) co_return;
    if (!unreachable(job.error()))
        throw CredentialStoreError("keychain delete failed: " + job.errorString().toStdString());
    fallBack(job.errorString());
}

void installSystemCredentialStore() {
    setCredentialStore(std::make_unique<KeychainCredentialStore>());
}

}  // namespace quillory
