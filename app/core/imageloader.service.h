#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace quillory {

class PreferenceReader;

class Clock;

// Card pictures by (reference, deck): from a memory cache of the 150 most
// recently used, else from the disk cache, else from the service's image
// proxy; concurrent requests for one picture share one load. Never throws:
// a missing or failed picture is empty bytes, and empty bytes are never
// cached.
class ImageLoaderService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemoryEntries = 150;
    static constexpr std::chrono::milliseconds kTimeout{20000};
    // Longer file names are not cached on disk.
    static constexpr int kMaxFileNameBytes = 255;

    // `imagesDir` is the disk cache folder (<documents>/images in the app).
    // The app context's own is over <documents>/images; the wipes clear it
    // and the other picture caches (clearAllCaches). Its fetches go through
    // `network`, which outlives it, to the address `preferences` may set.
    ImageLoaderService(Clock &clock, const PreferenceReader &preferences, QNetworkAccessManager &network,
                       QString imagesDir, QObject *parent = nullptr);
    ~ImageLoaderService() override;

    // The wipes' step: the memory and disk caches of `loader` (when still
    // there), then the shared picture caches, each on its own so that one
    // failing does not stop the rest.
    static QCoro::Task<void> clearAllCaches(QPointer<ImageLoaderService> loader);

    QCoro::Task<QByteArray> loadImage(QString reference, QString boxUgid);
    // Empties the memory cache and forgets the loads in flight (they still
    // complete for their callers).
    void clearMemoryCache();
    // Deletes the disk cache folder; every error is swallowed.
    QCoro::Task<void> clearLocalStorage();

    // The disk file name of a picture: both parts encoded so that no two
    // pairs share a name; empty when the picture is not cached on disk.
    static QString localFileName(const QString &reference, const QString &boxUgid);
    QString localImagePath(const QString &reference, const QString &boxUgid) const;
    static QString cacheKey(const QString &reference, const QString &boxUgid) {
        return reference + QLatin1Char('-') + boxUgid;
    }

    bool isInMemory(const QString &reference, const QString &boxUgid) const;
    int memoryCount() const { return int(_order.size()); }
    int inflightCount() const { return int(_inflight.size()); }
    const QString &imagesDir() const { return _imagesDir; }

    struct Pending;

Q_SIGNALS:
    // In the wipe, after the loader's own caches: the caches in front of it
    // (the session's) empty themselves here.
    void frontCachesCleared();

private:
    QCoro::Task<void> run(std::shared_ptr<Pending> pending, QString reference, QString boxUgid, QString key);
    QCoro::Task<QByteArray> loadUncached(QString reference, QString boxUgid, QString key);
    QCoro::Task<QByteArray> fetch(QString reference, QString boxUgid);
    void rememberInMemory(const QString &key, const QByteArray &bytes);

    Clock &_clock;
    const PreferenceReader &_preferences;
    QNetworkAccessManager &_network;
    QString _imagesDir;
    QHash<QString, QByteArray> _memoryImageCache;
    QList<QString> _order;  // least recently used first
    QHash<QString, std::shared_ptr<Pending>> _inflight;
};

}  // namespace quillory
