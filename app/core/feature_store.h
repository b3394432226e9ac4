#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace quillory {

class Preferences;
class SessionCleanup;

// One feature's offline data in a file of its own beside the preferences
// (`<name>.json`, replaced whole and atomically at each write), so that a
// change writes that feature's data only. Its keys move over from the
// preferences once: copied, then removed there only when the copy is on disk.
// Both wipes empty it.
class FeatureStore {
public:
    // `preferences` outlives the store.
    FeatureStore(Preferences &preferences, QString name, QStringList keys);
    ~FeatureStore();
    FeatureStore(const FeatureStore &) = delete;
    FeatureStore &operator=(const FeatureStore &) = delete;

    Preferences &store() { return *_store; }
    // For holders that may outlive this object (a provider's repository).
    std::shared_ptr<Preferences> shared() const { return _store; }
    const QString &name() const { return _name; }
    // The file beside the preferences, or empty when they keep no file.
    static QString pathFor(const Preferences &preferences, const QString &name);
    static QString pathFor(const QString &preferencesPath, const QString &name);
    // Registers the wipe of this store's data with `cleanup`; undone when the
    // store goes.
    void registerWith(SessionCleanup &cleanup);
    bool clear();

private:
    void _takeOver(Preferences &preferences);

    QString _name;
    QStringList _keys;
    std::shared_ptr<Preferences> _store;
    SessionCleanup *_cleanup = nullptr;
    int _cleanupId = -1;
};

}  // namespace quillory
