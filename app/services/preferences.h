#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

#include "config/preference_reader.h"

namespace quillory {

// The app's key-value preference store. Values keep their type (string, bool,
// integer, double, string list) and every write reaches the disk at once, so a
// crash loses nothing. Stored as one JSON file: INI-style stores mangle keys
// that contain '/' (several stored keys are addresses) and lose value types.
//
// The store is its owner's: the runner's start and the app context hold one
// and hand it to whoever reads or writes preferences.
class Preferences : public PreferenceReader, public std::enable_shared_from_this<Preferences> {
public:
    // Read from the file at `path` (none yet: empty).
    explicit Preferences(QString path);
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // An owner makes its store known for as long as it lives, so that an
    // owner started inside it finds the same store (current()).
    static void serve(const void *owner, std::shared_ptr<Preferences> store);
    static void stopServing(const void *owner);
    // The store for an owner that was handed no location: the one the
    // process serves already (the runner's, when the app context starts in
    // it), else the file at the default location. One store per process
    // keeps one copy of the values.
    static std::shared_ptr<Preferences> current();
    static QString defaultStoragePath();

    bool contains(const QString &key) const;
    QStringList keys() const;

    QString getString(const QString &key, const QString &fallback = {}) const override;
    bool getBool(const QString &key, bool fallback = false) const;
    qint64 getInt(const QString &key, qint64 fallback = 0) const;
    double getDouble(const QString &key, double fallback = 0) const;
    QStringList getStringList(const QString &key) const;
    // The raw value, or an invalid QVariant when absent.
    QVariant value(const QString &key) const;

    // Setters and removers return false when the file could not be written;
    // the in-memory value still changes so the session goes on.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();
    // Several values in one write: `values` set, `removed` taken out.
    QJsonObject values(const QStringList &keys) const;
    bool update(const QJsonObject &values, const QStringList &removed = {});

    QString storagePath() const { return _path; }

private:
    void load();
    bool save();
    bool put(const QString &key, const QJsonValue &value);

    QString _path;
    QJsonObject _values;
};

// Holds a store and serves it for as long as it lives; as a member declared
// before what saves as it goes, it is the last to go.
class PreferencesHold {
public:
    explicit PreferencesHold(std::shared_ptr<Preferences> store) : _store(std::move(store)) {
        Preferences::serve(this, _store);
    }
    ~PreferencesHold() { Preferences::stopServing(this); }
    PreferencesHold(const PreferencesHold &) = delete;
    PreferencesHold &operator=(const PreferencesHold &) = delete;

    Preferences &store() const { return *_store; }

private:
    std::shared_ptr<Preferences> _store;
};

}  // namespace quillory
