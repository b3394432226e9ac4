#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>

class QPainter;

namespace quillory {

class AnimationController;

// Where card pictures come from: a reference in, its encoded bytes out; empty
// bytes mean there is no picture (missing, failed).
using CardImageLoader = std::function<QCoro::Task<QByteArray>(QString reference)>;
// Bytes already in memory for a reference (empty when there are none), asked
// synchronously when a view is built.
using CardImageReadyBytes = std::function<QByteArray(const QString &reference)>;
// Decodes bytes for a device pixel ratio; replaces a view's own decode size.
using CardImageSource = std::function<QImage(const QByteArray &bytes, qreal devicePixelRatio)>;

namespace card_image_paint {
// A turning ring (a three-quarter arc at `angle` degrees).
void progressRing(QPainter &p, const QRectF &area, const QColor &colour, int angle);
// A picture frame with a torn corner, for a picture that is not there.
void brokenImage(QPainter &p, const QPointF &centre, qreal size, const QColor &colour);
// Decodes `bytes` at `width` device pixels wide, the height by the aspect
// (full size when `width` ≤ 0); a null image when they are no picture.
QImage decodeAtWidth(const QByteArray &bytes, int width);
}  // namespace card_image_paint

struct CardImageGridOptions {
    CardImageLoader loader;
    CardImageReadyBytes readyBytes;  // optional
    CardImageSource imageSource;     // optional
    qreal maxTileSize = 140;
    qreal minTileSize = 72;
    qreal spacing = 6;
    qreal cornerRadius = 10;
    QColor tileBackground = QColor(255, 255, 255, 20);
    QColor placeholderColor = QColor(255, 255, 255, 140);
};

// One square picture of a grid: its own load of the reference, the picture
// drawn to cover the square.
class CardImageTile : public QAbstractButton {
    Q_OBJECT
public:
    CardImageTile(QString reference, const CardImageGridOptions &options, QWidget *parent = nullptr);

    const QString &reference() const { return _reference; }
    // Another reference starts a new load; the same one keeps the running one.
    void setReference(const QString &reference);
    bool isLoading() const { return _loading; }
    bool isBroken() const { return !_loading && _image.isNull(); }
    const QByteArray &bytes() const { return _bytes; }
    // The width the picture is decoded at (device pixels): twice a square's
    // side, at least the width of a wider box.
    int decodeWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startLoad();
    void spin();
    void setBytes(const QByteArray &bytes, int generation);
    void decode();

    QString _reference;
    const CardImageGridOptions &_options;
    QByteArray _bytes;
    QImage _image;
    bool _loading = false;
    int _generation = 0;
    int _decodedWidth = -1;
    int _spinTimer = 0;
    int _angle = 0;
};

// Two or more card pictures as square tiles whose side follows the width; a
// tap opens the full-screen viewer at that picture.
class CardImageGrid : public QWidget {
    Q_OBJECT
public:
    CardImageGrid(const QList<QString> images, CardImageGridOptions options, QWidget *parent = nullptr);

    struct Layout {
        int columns = 0;
        int tileSize = 0;
    };
    // The tile side and the columns it allows for `n` pictures in `width`
    // (negative or not a number: unbounded).
    static Layout layoutFor(int n, qreal width, qreal maxTileSize, qreal minTileSize, qreal spacing);

    const QList<QString> &images() const { return _images; }
    void setImages(const QList<QString> &images);
    const CardImageGridOptions &options() const { return _options; }
    QList<CardImageTile *> tiles() const { return _tiles; }
    int tileSize() const { return _tileSize; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A tile was tapped; the viewer opens unless a handler set `openViewer`
    // to false.
    void tileTapped(int index);

public:
    bool openViewer = true;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();

    QList<QString> _images;
    CardImageGridOptions _options;
    QList<CardImageTile *> _tiles;
    int _tileSize = 0;
};

// The viewer's 44 × 44 round button.
class CardImageRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Icon { Close, Previous, Next };
    CardImageRoundButton(Icon icon, const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Icon _icon;
    AnimationController *_hover;
};

class CardImagePage;

// A side's pictures full screen: one page per picture, paging by swipe,
// buttons and arrow keys, zoom from 1 to 4 and page dots.
class CardImageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMaxZoom = 4.0;
    static constexpr qreal kZoomedAbove = 1.01;
    static constexpr int kPageMs = 250;

    // Opens over the window holding `context` (its overlay when it has one)
    // and completes when the viewer is closed.
    static QCoro::Task<void> show(QWidget *context, QList<QString> images, CardImageLoader loader,
                                  int initialIndex = 0);
    // The same, without waiting: the viewer shown.
    static CardImageViewer *open(QWidget *context, QList<QString> images, CardImageLoader loader, int initialIndex = 0);

    CardImageViewer(QList<QString> images, CardImageLoader loader, int initialIndex, QWidget *parent = nullptr);
    ~CardImageViewer() override;

    int index() const { return _index; }
    int count() const { return int(_images.size()); }
    bool isZoomed() const { return _zoomed; }
    bool isRightToLeft() const;
    // The current page's scale (1 without a zoom of its own yet).
    qreal currentScale() const;
    CardImagePage *page(int index) const;
    // Moves one page towards the end (+1) or the start (−1) when there is one.
    void go(int step);
    // Zooms page `index` (1 to 4) around its centre.
    void setZoom(int index, qreal scale);
    // The number of loads started so far (one per reference).
    int loadCount() const { return int(_loads.size()); }
    void close();

Q_SIGNALS:
    void closed();
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class CardImagePage;
    void loadDone(const QString &reference, const QByteArray &bytes);
    struct Load;
    std::shared_ptr<Load> loadFor(const QString &reference);
    void ensurePage(int index);
    void layoutPages();
    void onPageChanged(int index);
    void onZoom();
    void updateControls();
    qreal pageX(int index) const;

    QList<QString> _images;
    CardImageLoader _loader;
    int _index;
    bool _zoomed = false;
    QHash<QString, std::shared_ptr<Load>> _loads;
    QHash<int, CardImagePage *> _pages;
    // The pager: the shown position in pages, animated between whole pages.
    qreal _position;
    AnimationController *_pager;
    qreal _pagerFrom = 0, _pagerTo = 0;
    AnimationController *_dots;
    int _dotsFrom;
    bool _dragging = false;
    bool _dragMoved = false;
    QPointF _dragStart;
    qreal _dragOrigin = 0;
    CardImageRoundButton *_close;
    CardImageRoundButton *_previous;
    CardImageRoundButton *_next;
    QPointer<QObject> _entry;
    bool _closed = false;
};

// One page of the viewer: its picture in a pan-and-zoom area.
class CardImagePage : public QWidget {
    Q_OBJECT
public:
    CardImagePage(CardImageViewer *viewer, int index, QWidget *parent);

    bool isLoading() const { return _loading; }
    bool hasPicture() const { return !_image.isNull(); }
    bool hasZoom() const { return _hasZoom; }
    qreal scale() const { return _scale; }
    void setScale(qreal scale, QPointF around = QPointF(-1, -1));
    void resetZoom();
    // Where the picture is drawn ("contain" inside the margins), unzoomed.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class CardImageViewer;
    void clampOffset();
    void setBytes(const QByteArray &bytes);
    QRectF zoomedRect() const;

    CardImageViewer *_viewer;
    int _index;
    QImage _image;
    bool _loading = true;
    bool _hasZoom = false;
    qreal _scale = 1;
    QPointF _offset;
    int _spinTimer = 0;
    int _angle = 0;
};

}  // namespace quillory
