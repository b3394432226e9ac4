#pragma once

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace quillory {

class CardImageCache;

// A face's content: its pictures, its text (or "No content") and room to
// scroll clear of the buttons at the bottom edge.
class ContentBuilder {
public:
    struct Pictures {
        QStringList references;
        QString deckId;
        int cardIndex = 0;
        QString keyPrefix;  // "test_", "study_q_", "study_a_"
        QSize singleMax;    // one picture
        int gridMaxWidth;   // two or more
        bool papercraft = false;
        std::function<void(const QByteArray &)> onImageTap;
        // Where the pictures load from; none shows no pictures.
        CardImageCache *cache = nullptr;
    };
    // The pictures of a side: one stable picture or a grid, loaded through
    // the card picture caches.
    static QWidget *makeCardPictures(const Pictures &pictures, QWidget *parent);
    static QSize picturesSize(const Pictures &pictures);

    static QWidget *buildTestCardContent(const QString &deckId, CardImageCache &cache, int cardIndex,
                                         const QStringList &images, std::function<void(const QByteArray &)> onImageTap,
                                         const QString &text, bool papercraft, QWidget *parent);
    // The shared column: pictures, text, end space; scrolls when longer.
    static QWidget *buildColumn(const Pictures &pictures, const QString &text, bool papercraft, int endSpace,
                                bool alwaysScrollable, QWidget *parent);
    static QWidget *errorContent(QWidget *parent);
};

}  // namespace quillory
