/*
 * Keeps secrets in a hash in memory and hands out one replaceable store for the whole process;
 * nothing is written to disk, and a failing flag makes read, write and remove throw.
 */
#include "services/credential_store.h"

namespace quillory {

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key) {
    if (_failing) throw CredentialStoreError("credential store unavailable");
    const auto it = _items.constFind(key);
    if (it == _items.constEnd()) co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> InMemoryCredentialStore::write(QString key, QString value) {
    if (_failing) throw CredentialStoreError("credential store unavailable");
    _items.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemoryCredentialStore::remove(QString key) {
    if (_failing) throw CredentialStoreError("credential store unavailable");
    _items.remove(key);
    co_return;
}

namespace {
std::unique_ptr<CredentialStore> &storeSlot() {
    static std::unique_ptr<CredentialStore> store = std::make_unique<InMemoryCredentialStore>();
    return store;
}
}  // namespace

CredentialStore &credentialStore() {
    return *storeSlot();
}

// Null is ignored, so the slot is never empty and credentialStore() can dereference it. Replacing
// destroys the old store, so references taken earlier dangle.
void setCredentialStore(std::unique_ptr<CredentialStore> store) {
    if (store) storeSlot() = std::move(store);
}

}  // namespace quillory
