/*
 * Decodes one art folder into a shared set of images, counts its users and draws extra light
 * sprites from it. IslandImageStore::acquire looks in the pool for a loaded set, then for a
 * running load, and only then starts a decode, so views asking for the same folder wait on one
 * promise. Each acquire adds a user and each release takes one off; a release that leaves none
 * schedules a check that may dispose the set together with its sprites. The pool holds sets
 * strongly while sets hold the pool weakly, so neither keeps the other alive in a cycle. Pool maps
 * and use counts carry no lock and must stay on one thread; the decode tasks touch nothing but
 * their own bytes.
 */
#include "features/goal/island/island_images.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QLinearGradient>
#include <QPromise>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

#include "features/goal/island/island_data.h"
#include "features/goal/island/island_look.h"
#include "features/goal/island/island_model.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

// State shared by the store, its sets and running acquires. A null clock means the store is gone
// and nothing may be scheduled any more.
struct IslandImages::Pool {
    Clock *clock = nullptr;
    IslandImageStore::ReadAsset read;
    QMap<QString, std::shared_ptr<IslandImages>> loaded;
    struct Loading {
        // Tells one load from a later one of the same folder. Ids start at 1, so the zero of a
        // default entry never matches a real load.
        quint64 id;
        QFuture<std::shared_ptr<IslandImages>> future;
    };
    QMap<QString, Loading> loading;
    quint64 nextLoad = 0;
    // Keyed by the address of the set, so an entry has to go when its set is disposed; another set
    // could later live at the same address.
    QMap<const IslandImages *, std::shared_ptr<IslandSprites>> sprites;

    // Disposes before erasing because views may still hold the shared pointer: they keep the
    // object, but its images are emptied.
    void dropSpritesFor(const IslandImages *images) {
        auto it = sprites.find(images);
        if (it == sprites.end()) return;
        (*it)->dispose();
        sprites.erase(it);
    }
};

namespace {
std::atomic<int> islandSetsMade{0};
std::atomic<int> islandSetsLiving{0};
}  // namespace

// Starts with no users; acquire counts the first one after the load has ended.
IslandImages::IslandImages(QString folder, QMap<QString, QImage> images, std::weak_ptr<Pool> pool)
    : _folder(std::move(folder)), _images(std::move(images)), _pool(std::move(pool)) {
    ++islandSetsMade;
    ++islandSetsLiving;
}

IslandImages::~IslandImages() {
    --islandSetsLiving;
}

int IslandImages::made() {
    return islandSetsMade.load();
}

int IslandImages::living() {
    return islandSetsLiving.load();
}

const QStringList &IslandImages::names() {
    static const QStringList all{
        QStringLiteral("island"),      QStringLiteral("island_bare"), QStringLiteral("bonsai_trunk"),
        QStringLiteral("bonsai_pads"), QStringLiteral("islet_m"),     QStringLiteral("islet_l"),
        QStringLiteral("chunks"),      QStringLiteral("flora"),       QStringLiteral("grass"),
        QStringLiteral("boulder"),     QStringLiteral("crystal"),     QStringLiteral("lanternA"),
        QStringLiteral("lanternB"),    QStringLiteral("halo_main"),   QStringLiteral("halo_small")};
    return all;
}

// Also throws for every name once the set is disposed, since dispose empties the map. The
// reference points into the map and must not be kept past that.
const QImage &IslandImages::operator[](const QString &name) const {
    auto it = _images.constFind(name);
    if (it == _images.cend()) throw IslandAssetError(QStringLiteral("[Island] no image ") + name + " in " + _folder);
    return *it;
}

const QImage *IslandImages::sky() const {
    auto it = _images.constFind(QStringLiteral("sky"));
    return it == _images.cend() ? nullptr : &*it;
}

// Extra calls cannot take the count below zero. With the pool gone there is nothing to schedule
// on, and the images go with the last shared pointer to the set.
void IslandImages::release() {
    if (_users > 0) --_users;
    if (_users != 0 || _disposed) return;
    std::shared_ptr<Pool> pool = _pool.lock();
    if (!pool) return;
    if (!pool->clock) {
        dispose();
        return;
    }
    // A weak pointer, so that a waiting timer does not keep the set in memory.
    std::weak_ptr<IslandImages> weakSelf = weak_from_this();
    pool->clock->callLater(IslandImageStore::kGraceMs, [weakSelf] {
        std::shared_ptr<IslandImages> self = weakSelf.lock();
        // The set may have been acquired again or disposed since the timer was set, so both are
        // checked anew. The strong pointer keeps the set alive while dispose takes it out of the
        // pool.
        if (!self || self->_users >= 1 || self->_disposed) return;
        self->dispose();
    });
}

void IslandImages::dispose() {
    _disposed = true;
    _images.clear();
    if (std::shared_ptr<Pool> pool = _pool.lock()) {
        auto it = pool->loaded.find(_folder);
        // The folder may already map to a newer set, which must stay; only an entry for this very
        // object is removed.
        if (it != pool->loaded.end() && it->get() == this) pool->loaded.erase(it);
        pool->dropSpritesFor(this);
    }
}

// Sprites -----------------------------------------------------------------------

QColor IslandSprites::c(int r, int g, int b, double a) {
    return QColor::fromRgbF(float((r & 0xFF) / 255.0), float((g & 0xFF) / 255.0), float((b & 0xFF) / 255.0),
                            float(std::clamp(a, 0.0, 1.0)));
}

// The clip uses the unclamped size, so a width or height of 0 gives a transparent image with
// nothing drawn in it. The painter is ended before the image is handed out.
QImage IslandSprites::record(int w, int h, const std::function<void(QPainter &)> &draw) {
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(QRect(0, 0, w, h));
    draw(painter);
    painter.end();
    return image;
}

// For size 128 the radius is 64 while a corner lies about 90.5 from the centre, so corners take
// the last stop. The lists below all end at alpha 0, which leaves no visible square edge.
QImage IslandSprites::radial(int size, const QList<QPair<double, QColor>> &stops) {
    return record(size, size, [&](QPainter &p) {
        QRadialGradient gradient(QPointF(size / 2.0, size / 2.0), size / 2.0);
        for (const auto &stop : stops) gradient.setColorAt(stop.first, stop.second);
        gradient.setSpread(QGradient::PadSpread);
        p.fillRect(QRectF(0, 0, size, size), gradient);
    });
}

// The order matters: sparkle draws spike and white, and sparkleWarm draws sparkle, so each must
// exist before it is used.
IslandSprites::IslandSprites(const QImage &island) {
    auto w = [](double a) { return c(255, 255, 255, a); };

    tip = record(352, 323, [&](QPainter &p) {
        p.drawImage(QRectF(0, 0, 352, 323), island, QRectF(640, 560, 352, 323));
        // From here each fill only multiplies the alpha of the copied cutout, leaving its colour.
        // The first fades in the top 135.66 pixels, 42% of 323; the second fades the outer 18%,
        // about 63 pixels, on both sides.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient down(0, 0, 0, 135.66);
        down.setColorAt(0, c(0, 0, 0, 0));
        down.setColorAt(1, c(0, 0, 0, 1));
        p.fillRect(QRectF(0, 0, 352, 323), down);
        QLinearGradient across(0, 0, 352, 0);
        across.setColorAt(0, c(0, 0, 0, 0));
        across.setColorAt(0.18, c(0, 0, 0, 1));
        across.setColorAt(0.82, c(0, 0, 0, 1));
        across.setColorAt(1, c(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, 352, 323), across);
    });
    white = radial(128, {{0, w(1)}, {0.12, w(0.75)}, {0.32, w(0.22)}, {0.62, w(0.05)}, {1, w(0)}});
    soft = radial(128, {{0, w(0.9)}, {0.4, w(0.35)}, {1, w(0)}});
    warm = radial(128, {{0, c(255, 236, 190, 1)},
                        {0.1, c(255, 205, 120, 0.8)},
                        {0.35, c(255, 170, 70, 0.28)},
                        {0.7, c(255, 140, 50, 0.06)},
                        {1, c(255, 130, 40, 0)}});
    pool = radial(128, {{0, c(255, 196, 110, 0.55)}, {0.45, c(255, 170, 80, 0.2)}, {1, c(255, 150, 60, 0)}});
    teal = radial(128, {{0, c(190, 255, 245, 0.9)},
                        {0.15, c(110, 240, 220, 0.55)},
                        {0.45, c(60, 200, 190, 0.16)},
                        {1, c(40, 170, 170, 0)}});
    fly = radial(64, {{0, c(250, 255, 200, 1)},
                      {0.18, c(220, 255, 140, 0.75)},
                      {0.5, c(170, 240, 90, 0.15)},
                      {1, c(150, 230, 80, 0)}});
    blossom = radial(64, {{0, c(255, 240, 248, 1)},
                          {0.2, c(255, 190, 220, 0.7)},
                          {0.55, c(255, 160, 205, 0.14)},
                          {1, c(255, 150, 200, 0)}});
    gold = radial(64, {{0, c(255, 248, 215, 1)},
                       {0.2, c(255, 215, 130, 0.7)},
                       {0.55, c(255, 190, 90, 0.12)},
                       {1, c(255, 180, 80, 0)}});
    mist = radial(128, {{0, c(225, 245, 255, 0.55)}, {0.5, c(200, 232, 250, 0.2)}, {1, c(190, 225, 250, 0)}});
    spike = record(512, 24, [&](QPainter &p) {
        QLinearGradient ray(0, 0, 512, 0);
        ray.setColorAt(0, w(0));
        ray.setColorAt(0.42, c(255, 250, 235, 0.55));
        ray.setColorAt(0.5, w(1));
        ray.setColorAt(0.58, c(255, 250, 235, 0.55));
        ray.setColorAt(1, w(0));
        p.fillRect(QRectF(0, 0, 512, 24), ray);
        // Thins the ray towards its upper and lower edge by scaling the alpha already drawn; full
        // strength is left at half height.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient thin(0, 0, 0, 24);
        thin.setColorAt(0, c(0, 0, 0, 0));
        thin.setColorAt(0.5, c(0, 0, 0, 1));
        thin.setColorAt(1, c(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, 512, 24), thin);
    });
    sparkle = record(64, 64, [&](QPainter &p) {
        p.translate(32, 32);
        // Plus adds light where the two crossed rays and the round core overlap, so the centre is
        // the brightest spot.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(QRectF(-32, -3, 64, 6), spike);
        p.rotate(90);
        p.drawImage(QRectF(-32, -3, 64, 6), spike);
        p.rotate(-90);
        p.drawImage(QRectF(-10, -10, 20, 20), white);
    });
    sparkleWarm = record(64, 64, [&](QPainter &p) {
        p.drawImage(QPointF(0, 0), sparkle);
        // SourceAtop keeps the alpha of the sparkle and replaces its colour with the opaque fill.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRectF(0, 0, 64, 64), QColor(232, 150, 42));
    });
    streak = record(64, 512, [&](QPainter &p) {
        // The fixed seed gives the same streaks each time. The five draws per thread are made in
        // declaration order, so reordering them changes the picture.
        Mulberry32 rnd(77);
        for (int i = 0; i < 70; ++i) {
            const double a = rnd(), b = rnd(), cc = rnd(), d = rnd(), e = rnd();
            // The shifted copies make the image repeat without a seam from bottom to top. A thread
            // starting at 460.8 with height 200 runs past 512; its copy at -51.2 shows the missing
            // part, down to 148.8.
            for (const double offset : {0.0, -512.0, 512.0}) {
                const QRectF r(64 * a, offset + 512 * cc, 0.8 + 2.4 * d, 30 + 170 * b);
                QLinearGradient thread(r.topLeft(), r.bottomLeft());
                thread.setColorAt(0, c(230, 252, 255, 0));
                thread.setColorAt(0.35, c(230, 252, 255, 0.18 + 0.55 * e));
                thread.setColorAt(1, c(230, 252, 255, 0));
                p.fillRect(r, thread);
            }
        }
    });
}

// Holders of the shared pointer keep a live object with null images, so they should look at
// disposed() before drawing.
void IslandSprites::dispose() {
    _disposed = true;
    for (QImage *image : {&tip, &white, &soft, &warm, &pool, &teal, &fly, &blossom, &gold, &mist, &spike, &sparkle,
                          &sparkleWarm, &streak})
        *image = QImage();
}

// The store ---------------------------------------------------------------------

namespace {

using IslandImagesPtr = std::shared_ptr<IslandImages>;

// A null image stands for bytes that cannot be decoded; the caller turns it into an error naming
// the file. Premultiplied ARGB is a format QPainter draws quickly.
QImage islandDecodeBytes(const QByteArray &bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

IslandImageStore::IslandImageStore(Clock &clock, ReadAsset read) : _pool(std::make_shared<IslandImages::Pool>()) {
    _pool->clock = &clock;
    _pool->read = read ? std::move(read) : ReadAsset(&IslandDataSource::readResource);
}

// Sets still held, and loads still running, outlive the store but not its
// clock: their last release frees them at once.
IslandImageStore::~IslandImageStore() {
    _pool->clock = nullptr;
}

namespace {

// Reads and decodes one folder; the images decode side by side on the pool.
QCoro::Task<void> islandDecodeFolder(IslandImageStore::ReadAsset read, QString folder, bool withSky,
                                     std::shared_ptr<QPromise<IslandImagesPtr>> promise,
                                     std::function<IslandImagesPtr(QMap<QString, QImage>)> make) {
    QStringList names = IslandImages::names();
    if (withSky) names.append(QStringLiteral("sky"));
    try {
        QList<QFuture<QByteArray>> reads;
        // Every read is started before the first is awaited, so slow reads can overlap.
        for (const QString &name : names) reads.append(read(folder + name + QStringLiteral(".webp")));
        QList<QFuture<QImage>> decodes;
        for (QFuture<QByteArray> &bytes : reads) {
            co_await QFuture<void>(bytes);
            // A read that ends without a result becomes empty bytes, which decode to a null image
            // and fail below with the name of the image.
            const QByteArray data = bytes.resultCount() > 0 ? bytes.result() : QByteArray();
            auto decode = [data] { return islandDecodeBytes(data); };
            decodes.append(QtConcurrent::run(decode));
        }
        QMap<QString, QImage> images;
        // Decodes were appended in the order of names, so the index pairs each image with its
        // name.
        for (qsizetype i = 0; i < names.size(); ++i) {
            co_await QFuture<void>(decodes[i]);
            QImage image = decodes[i].result();
            if (image.isNull())
                throw IslandAssetError(QStringLiteral("[Island] image could not be decoded: ") + folder + names[i]);
            images.insert(names[i], std::move(image));
        }
        promise->addResult(make(std::move(images)));
    } catch (const IslandAssetError &e) {
        qDebug().noquote() << e.reason();
        promise->setException(std::current_exception());
    } catch (const std::exception &e) {
        const QString reason =
            QStringLiteral("[Island] images of ") + folder + QStringLiteral(" not read: ") + e.what();
        qDebug().noquote() << reason;
        // Other failures are rewrapped, so callers of acquire need to handle one error type with a
        // readable reason.
        promise->setException(std::make_exception_ptr(IslandAssetError(reason)));
    }
    // The result or the exception is in place before this wakes the waiters.
    promise->finish();
}

}  // namespace

QCoro::Task<std::shared_ptr<IslandImages>> IslandImageStore::acquire(const IslandLook &look) {
    // The pool, not `this`, after each wait: the store may go meanwhile.
    std::shared_ptr<IslandImages::Pool> pool = _pool;
    // Copied before the first wait, because look is a reference that the caller may not keep alive
    // until the coroutine resumes.
    const QString folder = look.folder;
    const bool withSky = look.skyParallax.has_value();
    while (true) {
        if (auto it = pool->loaded.constFind(folder); it != pool->loaded.cend() && !(*it)->disposed()) {
            (*it)->_users += 1;
            co_return *it;
        }
        if (!pool->loading.contains(folder)) {
            auto promise = std::make_shared<QPromise<IslandImagesPtr>>();
            promise->start();
            pool->loading.insert(folder, {++pool->nextLoad, promise->future()});
            // The set gets a weak pointer; a strong one would form a cycle with the loaded map.
            std::weak_ptr<IslandImages::Pool> weakPool = pool;
            auto make = [weakPool, folder](QMap<QString, QImage> images) {
                return IslandImagesPtr(new IslandImages(folder, std::move(images), weakPool));
            };
            detach(islandDecodeFolder(pool->read, folder, withSky, promise, make), nullptr, "[Island] art decode");
        }
        const IslandImages::Pool::Loading load = pool->loading.value(folder);
        IslandImagesPtr set;
        try {
            co_await QFuture<void>(load.future);
            set = load.future.result();
        } catch (...) {
            // A failed decode is forgotten: the next acquire tries again.
            if (pool->loading.value(folder).id == load.id) pool->loading.remove(folder);
            throw;
        }
        // Several waiters can resume from one load. The first removes the entry; for later ones it
        // is gone or belongs to a newer load, which the id check leaves alone.
        if (pool->loading.contains(folder) && pool->loading.value(folder).id == load.id) pool->loading.remove(folder);
        // An earlier waiter may have taken and released the set before this one resumed. Its
        // images are then gone, so the loop looks again or loads afresh.
        if (set->disposed()) continue;
        // Two waiters insert the same pointer and leave the count at 2. No wait lies between here
        // and the count, so the set cannot be disposed in between.
        pool->loaded.insert(folder, set);
        set->_users += 1;
        co_return set;
    }
}

// For a disposed set the lookup of "island" throws, so no sprites are stored for it.
std::shared_ptr<IslandSprites> IslandImageStore::spritesOf(const IslandImages &images) {
    auto it = _pool->sprites.constFind(&images);
    if (it != _pool->sprites.cend()) return *it;
    auto sprites = std::make_shared<IslandSprites>(images[QStringLiteral("island")]);
    _pool->sprites.insert(&images, sprites);
    return sprites;
}

}  // namespace quillory
