#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "utils/image_size_cache.h"
#include "widgets/common/card_image_gallery.h"

namespace quillory {

class AnimationController;

// The single picture of a card side. It reserves its space before the
// picture is decoded and remembers every picture's size, so a card's layout
// does not jump when the picture arrives or when the card comes back.
class StableImageWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSizeEntries = 300;
    static constexpr qreal kMinSide = 40;
    static constexpr int kMargin = 4;
    static constexpr int kResizeMs = 150;

    struct Inputs {
        QString reference;
        CardImageReadyBytes readyBytes;  // optional
        qreal maxWidth = 300;
        qreal maxHeight = 250;
        std::function<void(const QByteArray &)> onTap;
        std::function<QCoro::Task<QByteArray>()> loader;
    };

    explicit StableImageWidget(Inputs inputs, QWidget *parent = nullptr);

    // The size a picture of `natural` size is shown at within the maxima.
    static QSizeF displaySize(QSize natural, qreal maxWidth, qreal maxHeight);
    // The bytes decoded at `logicalWidth` × `devicePixelRatio` device pixels
    // wide (rounded), the height by the aspect.
    static QImage provider(const QByteArray &bytes, qreal logicalWidth, qreal devicePixelRatio);
    // The process's size cache (emptied at sign-out).
    static ImageSizeCache &sizeCache();
    static void clearSizeCache();

    bool isLoading() const { return _loading; }
    bool hasError() const { return _error; }
    const QByteArray &bytes() const { return _bytes; }
    std::optional<QSize> naturalSize() const { return _natural; }
    // The size the view settles at (margins included).
    QSize targetSize() const;
    const QString &reference() const { return _inputs.reference; }

    QSize sizeHint() const override { return _shown; }
    QSize minimumSizeHint() const override { return _shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadImage();
    void showWhenSized(const QByteArray &bytes);
    std::optional<QSize> decodeImageSize(const QByteArray &bytes);
    void settle(bool animate);
    void spin();

    Inputs _inputs;
    QByteArray _bytes;
    QImage _image;
    bool _loading = false;
    bool _error = false;
    std::optional<QSize> _natural;
    QSize _shown;
    QSize _from;
    QSize _to;
    AnimationController *_resize;
    int _spinTimer = 0;
    int _angle = 0;
};

}  // namespace quillory
