#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace quillory {

// The natural sizes of pictures by reference, the oldest inserted going
// first past the bound; reading does not refresh an entry.
class ImageSizeCache {
public:
    // The process's cache of picture sizes (emptied at sign-out).
    static ImageSizeCache &shared();

    explicit ImageSizeCache(int capacity = 300) : _capacity(capacity) {}
    std::optional<QSize> find(const QString &reference) const;
    void insert(const QString &reference, QSize size);
    void clear();
    int count() const { return int(_order.size()); }

private:
    int _capacity;
    QHash<QString, QSize> _sizes;
    QList<QString> _order;
};

}  // namespace quillory
