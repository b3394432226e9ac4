/*
 * Keeps preferences as one JSON object in memory, read from disk on construction and written back
 * whole after a change. The setters go through put(), which skips the write when nothing changes,
 * while update() gathers several changes into one write. Typed getters return the fallback when
 * the key is absent or holds another type. A process-wide list of served stores lets current()
 * hand out the one registered last.
 */
#include "services/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

namespace quillory {

namespace {
// The stores their owners hold, oldest first.
QList<std::pair<const void *, std::shared_ptr<Preferences>>> &heldStores() {
    static QList<std::pair<const void *, std::shared_ptr<Preferences>>> stores;
    return stores;
}
}  // namespace

Preferences::Preferences(QString path) : _path(std::move(path)) {
    load();
}

void Preferences::serve(const void *owner, std::shared_ptr<Preferences> store) {
    heldStores().append({owner, std::move(store)});
}

void Preferences::stopServing(const void *owner) {
    // Entries are found by owner, not by position, so owners may stop in any order; the newest
    // remaining one becomes current.
    heldStores().removeIf([owner](const auto &held) { return held.first == owner; });
}

std::shared_ptr<Preferences> Preferences::current() {
    if (!heldStores().isEmpty()) return heldStores().last().second;
    // This store is not added to the list: until someone serves it, another call makes a separate
    // object with its own copy of the values.
    return std::make_shared<Preferences>(defaultStoragePath());
}

QString Preferences::defaultStoragePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

void Preferences::load() {
    QFile f(_path);
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[Preferences] cannot read" << _path << f.errorString();
        return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the unreadable file for inspection rather than overwrite it silently.
        const QString aside = _path + QStringLiteral(".unreadable");
        // QFile::rename does not replace an existing file, so an earlier set-aside copy has to go
        // first.
        QFile::remove(aside);
        f.close();
        QFile::rename(_path, aside);
        qWarning().noquote() << "[Preferences] unreadable store set aside as" << aside;
        return;
    }
    _values = doc.object();
}

bool Preferences::save() {
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the old preferences in place. Write errors also surface in commit().
    QSaveFile f(_path);
    if (!f.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "[Preferences] cannot write" << _path << f.errorString();
        return false;
    }
    f.write(QJsonDocument(_values).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        qWarning().noquote() << "[Preferences] cannot write" << _path << f.errorString();
        return false;
    }
    QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool Preferences::put(const QString &key, const QJsonValue &value) {
    // An absent key reads as undefined, so contains() makes sure that the equal value is really
    // stored before the write is skipped.
    if (_values.value(key) == value && _values.contains(key)) return true;
    _values.insert(key, value);
    return save();
}

bool Preferences::contains(const QString &key) const {
    return _values.contains(key);
}

QStringList Preferences::keys() const {
    return _values.keys();
}

QString Preferences::getString(const QString &key, const QString &fallback) const {
    const QJsonValue v = _values.value(key);
    return v.isString() ? v.toString() : fallback;
}

bool Preferences::getBool(const QString &key, bool fallback) const {
    const QJsonValue v = _values.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 Preferences::getInt(const QString &key, qint64 fallback) const {
    const QJsonValue v = _values.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    // JSON has one number type, so a whole number is recognised by a round trip: 3.0 gives 3,
    // while 3.5 becomes 3, differs and yields the fallback.
    return d == double(qint64(d)) ? qint64(d) : fallback;
}

double Preferences::getDouble(const QString &key, double fallback) const {
    const QJsonValue v = _values.value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

QStringList Preferences::getStringList(const QString &key) const {
    const QJsonValue v = _values.value(key);
    QStringList out;
    if (!v.isArray()) return out;
    for (const QJsonValue &item : v.toArray())
        if (item.isString()) out << item.toString();
    return out;
}

QVariant Preferences::value(const QString &key) const {
    return _values.contains(key) ? _values.value(key).toVariant() : QVariant();
}

bool Preferences::setString(const QString &key, const QString &value) {
    return put(key, value);
}
bool Preferences::setBool(const QString &key, bool value) {
    return put(key, value);
}
bool Preferences::setInt(const QString &key, qint64 value) {
    // Stored as a double, which holds whole numbers exactly up to 2^53 in magnitude.
    return put(key, double(value));
}
bool Preferences::setDouble(const QString &key, double value) {
    return put(key, value);
}
bool Preferences::setStringList(const QString &key, const QStringList &value) {
    return put(key, QJsonArray::fromStringList(value));
}

bool Preferences::remove(const QString &key) {
    if (!_values.contains(key)) return true;
    _values.remove(key);
    return save();
}

QJsonObject Preferences::values(const QStringList &keys) const {
    QJsonObject out;
    for (const QString &key : keys)
        if (const auto it = _values.constFind(key); it != _values.constEnd()) out.insert(key, *it);
    return out;
}

bool Preferences::update(const QJsonObject &values, const QStringList &removed) {
    bool changed = false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (_values.contains(it.key()) && _values.value(it.key()) == it.value()) continue;
        _values.insert(it.key(), it.value());
        changed = true;
    }
    // take() returns undefined for an absent key, so only a real removal counts as a change.
    // Removals run after the insertions: a key in both arguments ends up removed.
    for (const QString &key : removed) changed = _values.take(key).isUndefined() ? changed : true;
    return !changed || save();
}

bool Preferences::clear() {
    _values = {};
    return save();
}

}  // namespace quillory
