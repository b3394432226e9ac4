#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quillory {

// The app's key-value preference store. Values keep their type (string, bool,
// integer, double, string list) and every write reaches the disk at once, so a
// crash loses nothing. Stored as one JSON file: INI-style stores mangle keys
// that contain '/' (several stored keys are addresses) and lose value types.
class Preferences {
public:
    static Preferences &instance();

    // Points the store at another file and reloads it (tests, first start).
    static void setStoragePath(const QString &path);
    static QString defaultStoragePath();

    bool contains(const QString &key) const;
    QStringList keys() const;

    QString getString(const QString &key, const QString &fallback = {}) const;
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

    QString storagePath() const { return _path; }

private:
    Preferences() = default;
    void load();
    bool save();
    bool put(const QString &key, const QJsonValue &value);

    QString _path;
    QJsonObject _values;
};

}  // namespace quillory
