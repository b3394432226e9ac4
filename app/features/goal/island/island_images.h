#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "features/goal/island/island_data.h"
#include "utils/clock_fwd.h"

namespace quillory {

struct IslandLook;
class IslandImageStore;

// One look's decoded art, shared by every island view that shows that look.
// Handed out by IslandImageStore::acquire; each holder releases it once.
class IslandImages : public std::enable_shared_from_this<IslandImages> {
public:
    // The art every look has; a look with a sky parallax also has `sky`.
    static const QStringList &names();

    const QString &folder() const { return _folder; }
    // Throws IslandAssetError for a name the set lacks.
    const QImage &operator[](const QString &name) const;
    // The day sky, or null.
    const QImage *sky() const;
    int users() const { return _users; }
    bool disposed() const { return _disposed; }

    // Gives one use back; the images go 2 s after the last use, unless the
    // set is acquired again in between.
    void release();

    // Sets decoded so far in this process, and those still in memory: what
    // shows that a set nobody holds any more is freed.
    static int made();
    static int living();

    ~IslandImages();
    IslandImages(const IslandImages &) = delete;
    IslandImages &operator=(const IslandImages &) = delete;

private:
    friend class IslandImageStore;
    struct Pool;
    IslandImages(QString folder, QMap<QString, QImage> images, std::weak_ptr<Pool> pool);
    void dispose();

    QString _folder;
    QMap<QString, QImage> _images;
    std::weak_ptr<Pool> _pool;
    int _users = 0;
    bool _disposed = false;
};

// The soft lights, glints and streaks drawn in code once per image set.
class IslandSprites {
public:
    explicit IslandSprites(const QImage &island);

    QImage tip, white, soft, warm, pool, teal, fly, blossom, gold, mist, spike, sparkle, sparkleWarm, streak;

    bool disposed() const { return _disposed; }
    void dispose();

    // A size × size square of a radial gradient about its centre, radius
    // size / 2; the last colour continues to the corners.
    static QImage radial(int size, const QList<QPair<double, QColor>> &stops);
    // Low 8 bits of each channel.
    static QColor c(int r, int g, int b, double a);
    // Draws on a bare painter into a fresh image of max(w, 1) × max(h, 1).
    static QImage record(int w, int h, const std::function<void(QPainter &)> &draw);

private:
    bool _disposed = false;
};

// Decodes each look's art folder once and shares it: one load in flight per
// folder, however many views ask; a set freed 2 s (on the given clock) after
// its last user lets go; a failed load forgotten, so the next acquire tries
// again. Owned by whoever serves the island views; outlived by its clock.
class IslandImageStore {
public:
    using ReadAsset = std::function<QFuture<QByteArray>(const QString &path)>;
    static constexpr qint64 kGraceMs = 2000;

    // The default reads the compiled resources.
    explicit IslandImageStore(Clock &clock, ReadAsset read = {});
    ~IslandImageStore();

    // The shared set of the look's folder, with one more user counted.
    // Throws IslandAssetError when an image is missing or undecodable.
    QCoro::Task<std::shared_ptr<IslandImages>> acquire(const IslandLook &look);

    // The sprite set of an image set, drawn on first request; disposed with it.
    std::shared_ptr<IslandSprites> spritesOf(const IslandImages &images);

private:
    std::shared_ptr<IslandImages::Pool> _pool;
};

}  // namespace quillory
