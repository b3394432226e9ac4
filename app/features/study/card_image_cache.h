#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace quillory {

class ImageLoaderService;

// The study session's picture cache in front of the loader: keyed by the
// reference alone, its ready bytes asked synchronously by the picture views,
// and emptied at once by a generation counter.
class CardImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kEntries = 150;

    explicit CardImageCache(ImageLoaderService &loader, QObject *parent = nullptr);
    // The session cache over `loader`, made on first use; a child of it.
    static CardImageCache &of(ImageLoaderService &loader);
    ~CardImageCache() override;

    // Empty for an empty reference, without other work.
    QCoro::Task<QByteArray> fetchImage(QString reference, QString boxUgid);
    // Loads begun before still complete for their callers; their bytes are
    // not kept.
    void clearCache();

    // The ready bytes of a reference (empty when not cached); no reordering.
    QByteArray readyBytes(const QString &reference) const { return _imageCache.value(reference); }
    int count() const { return int(_order.size()); }
    int generation() const { return _generation; }

private:
    struct Pending;
    QCoro::Task<void> load(std::shared_ptr<Pending> pending, QString reference, QString boxUgid);

    ImageLoaderService &_loader;
    QHash<QString, QByteArray> _imageCache;
    QList<QString> _order;  // least recently used first
    QHash<QString, std::shared_ptr<Pending>> _inflight;
    int _generation = 0;
};

}  // namespace quillory
