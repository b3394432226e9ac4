/*
 * Serves pictures by reference from a bounded memory cache and lets simultaneous requests for one
 * reference share a load. fetchImage answers from the cache, joins a load under way or starts one;
 * load asks the loader, files the bytes and wakes the waiters. Clearing raises the generation, by
 * which an earlier load knows not to file its bytes.
 */
#include "features/study/card_image_cache.h"

#include <QPointer>

#include "core/core.h"
#include "core/imageloader.service.h"
#include "utils/async.h"

namespace quillory {

struct CardImageCache::Pending {
    AsyncEvent done;
    QByteArray bytes;
};

CardImageCache &CardImageCache::of(ImageLoaderService &loader) {
    // A child of the loader: it goes before the loader it uses.
    if (auto *found = loader.findChild<CardImageCache *>(QString(), Qt::FindDirectChildrenOnly)) return *found;
    return *new CardImageCache(loader, &loader);
}

CardImageCache::CardImageCache(ImageLoaderService &loader, QObject *parent) : QObject(parent), _loader(loader) {
    connect(&loader, &ImageLoaderService::frontCachesCleared, this, &CardImageCache::clearCache);
}

CardImageCache::~CardImageCache() {
    // Waiters hold their own share of the entry, so firing lets them end although the cache goes
    // away.
    for (const auto &pending : std::as_const(_inflight))
        if (!pending->done.isFired()) pending->done.fire();
}

QCoro::Task<QByteArray> CardImageCache::fetchImage(QString reference, QString boxUgid) {
    if (reference.isEmpty()) co_return QByteArray();
    if (auto hit = _imageCache.constFind(reference); hit != _imageCache.constEnd()) {
        const QByteArray bytes = *hit;
        _order.removeOne(reference);
        _order.append(reference);
        co_return bytes;
    }
    std::shared_ptr<Pending> pending = _inflight.value(reference);
    if (!pending) {
        pending = std::make_shared<Pending>();
        _inflight.insert(reference, pending);
        detach(load(pending, reference, boxUgid), this, "session image load");
    }
    // A load that ended at once has already fired, and waiting for the signal then would never
    // end.
    if (!pending->done.isFired())
        co_await waitForSignal(&pending->done, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    const QByteArray bytes = pending->bytes;
    co_return bytes;
}

QCoro::Task<void> CardImageCache::load(std::shared_ptr<Pending> pending, QString reference, QString boxUgid) {
    QPointer<CardImageCache> self(this);
    const int generation = _generation;
    QByteArray bytes;
    try {
        bytes = co_await _loader.loadImage(reference, boxUgid);
    } catch (...) {
        bytes.clear();
    }
    if (self) {
        // Empty bytes, as after an exception, are not kept, so the next request tries again.
        if (!bytes.isEmpty() && generation == self->_generation) {
            self->_order.removeOne(reference);
            self->_order.append(reference);
            self->_imageCache.insert(reference, bytes);
            while (self->_order.size() > kEntries) self->_imageCache.remove(self->_order.takeFirst());
        }
        // After a clear, a newer load may own this reference, so a load removes nothing but its
        // own entry.
        if (self->_inflight.value(reference) == pending) self->_inflight.remove(reference);
    }
    // The bytes must be set before the event fires, since woken waiters read them.
    pending->bytes = bytes;
    if (!pending->done.isFired()) pending->done.fire();
}

void CardImageCache::clearCache() {
    ++_generation;
    _inflight.clear();
    _imageCache.clear();
    _order.clear();
}

}  // namespace quillory
