/*
 * Moves a given set of keys out of the shared preferences into a JSON file of their own and ties
 * the wiping of that file to the session cleanup. The move happens during construction;
 * registering with the cleanup is a separate later step, which the destructor undoes.
 */
#include "core/feature_store.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <utility>

#include "services/preferences.h"
#include "services/session_cleanup.service.h"

namespace quillory {

FeatureStore::FeatureStore(Preferences &preferences, QString name, QStringList keys)
    : _name(std::move(name)),
      _keys(std::move(keys)),
      _store(std::make_shared<Preferences>(pathFor(preferences, _name))) {
    _takeOver(preferences);
}

FeatureStore::~FeatureStore() {
    // The cleanup is held by a raw pointer, so a registered store must be destroyed before it.
    if (_cleanup) _cleanup->unregisterReset(_cleanupId);
}

QString FeatureStore::pathFor(const Preferences &preferences, const QString &name) {
    return pathFor(preferences.storagePath(), name);
}

QString FeatureStore::pathFor(const QString &preferencesPath, const QString &name) {
    if (preferencesPath.isEmpty()) return QString();
    // Preferences at /data/prefs.json and the name "cards" give /data/cards.json.
    return QFileInfo(preferencesPath).dir().filePath(name + QStringLiteral(".json"));
}

void FeatureStore::_takeOver(Preferences &preferences) {
    const QJsonObject old = preferences.values(_keys);
    if (old.isEmpty()) return;
    // A value already here is the newer one: an earlier move wrote it and
    // then could not remove the old one.
    QJsonObject copied;
    // If the preferences hold a and b and this store already has a, only b is copied, yet both are
    // removed from the preferences below.
    for (auto it = old.constBegin(); it != old.constEnd(); ++it)
        if (!_store->contains(it.key())) copied.insert(it.key(), it.value());
    if (!_store->update(copied)) {
        qWarning().noquote() << "[FeatureStore]" << _name
                             << "could not take over its data; it stays in the preferences";
        return;
    }
    if (!preferences.update({}, old.keys()))
        qWarning().noquote() << "[FeatureStore]" << _name << "could not remove its old copy from the preferences";
}

void FeatureStore::registerWith(SessionCleanup &cleanup) {
    if (_cleanup) return;
    _cleanup = &cleanup;
    // After the feature's own state objects, which may write as they reset.
    _cleanupId = cleanup.registerReset(ResetStage::StateObjects, 90, _name + QStringLiteral(" store"),
                                       SessionCleanup::SyncReset([this] { clear(); }));
}

bool FeatureStore::clear() {
    return _store->clear();
}

}  // namespace quillory
