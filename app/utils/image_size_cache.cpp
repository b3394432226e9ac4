/*
 * A hash holds the sizes and a list holds the references in insertion order; both change together
 * so that eviction can take the oldest from the front.
 */
#include "utils/image_size_cache.h"

namespace quillory {

ImageSizeCache &ImageSizeCache::shared() {
    static ImageSizeCache cache(300);
    return cache;
}

std::optional<QSize> ImageSizeCache::find(const QString &reference) const {
    const auto it = _sizes.constFind(reference);
    if (it == _sizes.constEnd()) return std::nullopt;
    return *it;
}

void ImageSizeCache::insert(const QString &reference, QSize size) {
    // A known reference gets its new size but keeps its age; listing it twice would make count()
    // wrong.
    if (!_sizes.contains(reference)) _order.append(reference);
    _sizes.insert(reference, size);
    while (_order.size() > _capacity) _sizes.remove(_order.takeFirst());
}

void ImageSizeCache::clear() {
    _sizes.clear();
    _order.clear();
}

}  // namespace quillory
