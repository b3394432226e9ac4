/*
 * Shows a list of pictures as a grid of tiles and, when one is clicked and the grid allows it, in
 * a full-size viewer that pages and zooms. Tiles and viewer fetch bytes through the same
 * coroutine, which reports failure as empty bytes; tiles decode near their own size, viewer pages
 * at natural size. In the viewer, _position is the fractional page that the layout follows, while
 * _index is the settled page and changes when a slide completes. Scale and offset live on the
 * page, which reports changes back so that the viewer knows whether a drag pans or turns pages.
 */
#include "widgets/common/card_image_gallery.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

#include "ui/animation_controller.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory {

namespace card_image_paint {

// Draws three quarters of a circle. drawArc() counts in sixteenths of a degree and anticlockwise,
// so the negated angle turns the gap clockwise as `angle` grows. The ring is inset by half the pen
// so that the stroke stays inside `area`: a side of 36 gives a pen of 3.6, a side of 18 the
// minimum of 2.
void progressRing(QPainter &p, const QRectF &area, const QColor &colour, int angle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = std::max<qreal>(2.0, area.width() / 10);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = area.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.drawArc(ring, -angle * 16, 270 * 16);
    p.restore();
}

// The shape is defined in a 24-unit box centred on `centre`. The pen scales along with it, so a
// size of 48 doubles both the coordinates and the 1.8 line width.
void brokenImage(QPainter &p, const QPointF &centre, qreal size, const QColor &colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 24.0;
    p.translate(centre - QPointF(12 * s, 12 * s));
    p.scale(s, s);
    QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A frame whose lower right part is torn away along a zigzag.
    QPainterPath frame;
    frame.moveTo(21, 11);
    frame.lineTo(21, 3);
    frame.lineTo(3, 3);
    frame.lineTo(3, 16);
    frame.moveTo(3, 20);
    frame.lineTo(3, 21);
    frame.lineTo(13, 21);
    frame.moveTo(17, 21);
    frame.lineTo(21, 21);
    frame.lineTo(21, 15);
    p.drawPath(frame);
    p.drawPolyline(QList<QPointF>{{3, 16}, {7, 12}, {10, 15}, {13, 12}, {17, 16}, {21, 12}});
    p.drawPolyline(QList<QPointF>{{3, 20}, {7, 17}, {10, 20}, {13, 17}, {17, 21}});
    p.drawEllipse(QPointF(8.5, 7.5), 1.5, 1.5);
    p.restore();
}

// A `width` of 0 or less keeps the natural size. Empty or undecodable bytes give a null image,
// which callers draw as the broken sign.
QImage decodeAtWidth(const QByteArray &bytes, int width) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (width > 0 && natural.isValid() && natural.width() > 0) {
        // Keeps the proportions: 800 × 600 at width 400 becomes 400 × 300. A very flat picture
        // could round to height 0, which is not a usable size, hence the minimum of 1.
        const int height = std::max(1, int(std::lround(qreal(width) * natural.height() / natural.width())));
        reader.setScaledSize(QSize(width, height));
    }
    return reader.read();
}

}  // namespace card_image_paint

namespace {

// Milliseconds between two ring steps, shared by tiles and viewer pages.
constexpr int kSpinMs = 60;

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle after the first suspension. A missing loader and a loader that throws
// both end in `done` with empty bytes.
QCoro::Task<void> loadInto(QPointer<QObject> target, CardImageLoader loader, QString reference,
                           std::function<void(const QByteArray &)> done) {
    QByteArray bytes;
    try {
        if (loader) bytes = co_await loader(reference);
    } catch (...) {
        bytes.clear();
    }
    // The target may have been destroyed during the wait; `done` is then skipped.
    if (!target) co_return;
    done(bytes);
}

// Draws `image` filling `area`, cropping what overflows.
void drawCover(QPainter &p, const QImage &image, const QRectF &area) {
    // The larger ratio covers both sides: a 100 × 50 image in an 80 × 80 area scales by 1.6 to 160
    // × 80, and 40 units fall outside on the left and on the right. The image must not be null,
    // since its sides are divisors.
    const qreal scale = std::max(area.width() / image.width(), area.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF target(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    p.drawImage(target, image);
}

}  // namespace

// ---------------------------------------------------------------- tile

CardImageTile::CardImageTile(QString reference, const CardImageGridOptions &options, QWidget *parent)
    : QAbstractButton(parent), _reference(std::move(reference)), _options(options) {
    setObjectName(QStringLiteral("cardImageTile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Announced as a button holding a picture.
    setAccessibleName(QCoreApplication::translate("CardImageTile", "Image"));
    setAccessibleDescription(QStringLiteral("image"));
    // The tile is not visible yet, so the ring's timer does not start here; showEvent() starts it
    // if the load is still running.
    startLoad();
}

void CardImageTile::setReference(const QString &reference) {
    // The early return is what lets the grid pass its whole list again without restarting loads.
    if (reference == _reference) return;
    _reference = reference;
    _image = QImage();
    _bytes.clear();
    startLoad();
}

void CardImageTile::startLoad() {
    // Numbers the load so that late answers can be told apart. If the reference changes while load
    // 1 runs, load 2 starts, and setBytes() drops the answer that carries 1.
    const int generation = ++_generation;
    if (_options.readyBytes) {
        // Bytes that are at hand are shown at once. The loader is still asked below, and its
        // answer replaces them unless it is empty.
        const QByteArray ready = _options.readyBytes(_reference);
        if (!ready.isEmpty()) {
            _bytes = ready;
            decode();
        }
    }
    _loading = true;
    // Must follow decode(): with a picture already there, spin() leaves the timer off.
    spin();
    QPointer<CardImageTile> self(this);
    detach(loadInto(QPointer<QObject>(this), _options.loader, _reference,
                    [self, generation](const QByteArray &bytes) {
                        if (self) self->setBytes(bytes, generation);
                    }),
           this, "card image tile load");
}

void CardImageTile::setBytes(const QByteArray &bytes, int generation) {
    if (generation != _generation) return;
    _loading = false;
    spin();
    // A failed load does not wipe a picture shown from ready bytes. When both are empty, decode()
    // clears the image and the tile paints the broken sign.
    if (!bytes.isEmpty() || _bytes.isEmpty()) {
        _bytes = bytes;
        // Forces a new decode. The width has usually not changed, so the check in decode() would
        // otherwise keep the picture made from the earlier bytes.
        _decodedWidth = -1;
        decode();
    }
    update();
}

int CardImageTile::decodeWidth() const {
    // Twice the side of a square; a wide box needs at least its width to be
    // covered without blur.
    const qreal side = std::max(std::min(width(), height()) * 2.0, qreal(width()));
    // Device pixels: at ratio 2 a 100 × 100 tile decodes at 400, and a 300 × 100 tile at 600.
    return int(std::lround(side * devicePixelRatioF()));
}

void CardImageTile::decode() {
    if (_bytes.isEmpty()) {
        _image = QImage();
        return;
    }
    const int target = decodeWidth();
    // Saves work when a resize leaves the target width as it was. A null image does not count as
    // decoded, so it is tried again.
    if (target == _decodedWidth && !_image.isNull()) return;
    _decodedWidth = target;
    const QImage next = _options.imageSource ? _options.imageSource(_bytes, devicePixelRatioF())
                                             : card_image_paint::decodeAtWidth(_bytes, target);
    _image = next;  // a picture that cannot be decoded shows as broken
    update();
}

void CardImageTile::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // An image source receives the pixel ratio and not a width, so a resize gives it nothing new
    // to work with.
    if (!_bytes.isEmpty() && !_options.imageSource) decode();
}

// The one place that starts and stops the ring's timer, called whenever loading or visibility
// changes. A _spinTimer of 0 means that none is running, which keeps repeated calls from starting
// a second timer.
void CardImageTile::spin() {
    const bool turning = _loading && _image.isNull() && isVisible();
    if (turning && !_spinTimer) _spinTimer = startTimer(kSpinMs);
    if (!turning && _spinTimer) {
        killTimer(_spinTimer);
        _spinTimer = 0;
    }
}

void CardImageTile::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    spin();
}

void CardImageTile::hideEvent(QHideEvent *event) {
    QAbstractButton::hideEvent(event);
    spin();
}

void CardImageTile::timerEvent(QTimerEvent *event) {
    if (event->timerId() != _spinTimer) return QAbstractButton::timerEvent(event);
    // 24 degrees every 60 ms make a full turn in 15 steps, or 900 ms.
    _angle = (_angle + 24) % 360;
    update();
}

void CardImageTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, _options.cornerRadius, _options.cornerRadius);
    p.setClipPath(clip);
    p.fillRect(area, _options.tileBackground);
    // The picture comes first because ready bytes may be on screen while _loading is still true.
    if (!_image.isNull()) {
        drawCover(p, _image, area);
    } else if (_loading) {
        const qreal ring = 18;
        card_image_paint::progressRing(p, QRectF(area.center() - QPointF(ring / 2, ring / 2), QSizeF(ring, ring)),
                                       _options.placeholderColor, _angle);
    } else {
        card_image_paint::brokenImage(p, area.center(), 24, _options.placeholderColor);
    }
    if (hasFocus()) {
        // The focus outline follows the tile's edge, so the rounded clip is lifted to keep its
        // antialiased border whole.
        p.setClipping(false);
        p.setPen(QPen(_options.placeholderColor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), _options.cornerRadius, _options.cornerRadius);
    }
}

// ---------------------------------------------------------------- grid

CardImageGrid::Layout CardImageGrid::layoutFor(int n, qreal width, qreal maxTileSize, qreal minTileSize,
                                               qreal spacing) {
    // Picks the columns and the tile side for `n` tiles. With a maximum of 120, a minimum of 80
    // and spacing 8, three tiles in width 300 get (300 - 16) / 3 = 94.7 each, so three columns of
    // 94. In width 200 they would get 61.3, below the minimum, so two columns are used with a side
    // of (200 - 8) / 2 = 96.
    if (n <= 0) return {};
    // A width that is negative or not finite is replaced by the width that holds all tiles at full
    // size in one row.
    const qreal w = (std::isnan(width) || std::isinf(width) || width < 0) ? n * maxTileSize + (n - 1) * spacing : width;
    const qreal oneRow = (w - (n - 1) * spacing) / n;
    const int columns = oneRow >= minTileSize ? n : std::min(2, n);
    const qreal side = std::min(maxTileSize, (w - (columns - 1) * spacing) / columns);
    // Rounding down keeps the tiles of a row within the width. Where the spacing alone exceeds the
    // width the side would be negative; 0 tells callers that nothing fits.
    return {columns, std::max(0, int(std::floor(side)))};
}

CardImageGrid::CardImageGrid(const QList<QString> images, CardImageGridOptions options, QWidget *parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("cardImageGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Needs _options, which the new tiles copy from.
    setImages(images);
}

void CardImageGrid::setImages(const QList<QString> &images) {
    _images = images;
    // Tiles are kept by index: a tile whose reference stays keeps its load.
    while (_tiles.size() > _images.size()) delete _tiles.takeLast();
    for (int i = 0; i < _images.size(); ++i) {
        if (i < _tiles.size()) {
            // Restarts the load only if the reference at this index differs.
            _tiles[i]->setReference(_images[i]);
            continue;
        }
        auto *tile = new CardImageTile(_images[i], _options, this);
        tile->setObjectName(QStringLiteral("card-image-tile-%1").arg(i));
        // The captured index stays right because tiles are added and removed at the end of the
        // list. The images are read at the time of the click, so the viewer gets the current list.
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            Q_EMIT tileTapped(i);
            if (openViewer) CardImageViewer::open(this, _images, _options.loader, i);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        _tiles.append(tile);
    }
    updateGeometry();
    // The new height may leave the grid's size unchanged, in which case no resize event would
    // place the tiles.
    placeTiles();
}

int CardImageGrid::heightForWidth(int width) const {
    const int n = int(_images.size());
    const Layout layout = layoutFor(n, width, _options.maxTileSize, _options.minTileSize, _options.spacing);
    if (layout.tileSize <= 0) return 0;
    // Counts what really fits, which can exceed the columns of layoutFor() because the side is
    // capped. Five tiles with maximum 100, minimum 80 and spacing 10 in width 330 get two columns
    // and side 100, yet 340 / 110 allows three per row. That makes two rows and a height of 210.
    // placeTiles() uses the same formula, and the two must stay in step.
    const int perRow = std::max(1, int(std::floor((width + _options.spacing) / (layout.tileSize + _options.spacing))));
    const int rows = (n + perRow - 1) / perRow;
    return int(std::ceil(rows * layout.tileSize + (rows - 1) * _options.spacing));
}

QSize CardImageGrid::sizeHint() const {
    const int n = int(_images.size());
    // The width of one row at full tile size: three tiles of 120 with spacing 8 ask for 376.
    const int w = int(std::ceil(n * _options.maxTileSize + std::max(0, n - 1) * _options.spacing));
    return {w, n ? int(_options.maxTileSize) : 0};
}

QSize CardImageGrid::minimumSizeHint() const {
    return {0, 0};
}

void CardImageGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void CardImageGrid::placeTiles() {
    const int n = int(_tiles.size());
    const qreal w = width();
    const Layout layout = layoutFor(n, w, _options.maxTileSize, _options.minTileSize, _options.spacing);
    _tileSize = layout.tileSize;
    if (n == 0 || _tileSize <= 0) {
        // Empty geometry keeps tiles from lingering at their old places when there is no room.
        for (auto *tile : _tiles) tile->setGeometry(0, 0, 0, 0);
        return;
    }
    const qreal s = _options.spacing;
    const int perRow = std::max(1, int(std::floor((w + s) / (_tileSize + s))));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow;
        // The last row may be shorter and is centred by its own count. With five tiles of 100,
        // spacing 10 and three per row in width 330, the second row holds two, is 210 wide and
        // starts at 60.
        const int inRow = std::min(perRow, n - row * perRow);
        const qreal rowWidth = inRow * _tileSize + (inRow - 1) * s;
        const qreal left = (w - rowWidth) / 2;
        int col = i % perRow;
        // Mirrors within the row, so the first picture of a row stands at its right end.
        if (rtl) col = inRow - 1 - col;
        _tiles[i]->setGeometry(int(std::lround(left + col * (_tileSize + s))), int(std::lround(row * (_tileSize + s))),
                               _tileSize, _tileSize);
    }
}

// ---------------------------------------------------------------- round button

CardImageRoundButton::CardImageRoundButton(Icon icon, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _hover(new AnimationController(200, this)) {
    setFixedSize(44, 44);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus with the viewer, which handles the arrow
    // keys and Escape.
    setFocusPolicy(Qt::NoFocus);
    connect(_hover, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void CardImageRoundButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    _hover->animateTo(1, 200, Curves::fastOutSlowIn());
}

void CardImageRoundButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    _hover->animateTo(0, 200, Curves::fastOutSlowIn());
}

void CardImageRoundButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 51), 1));
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(circle);
    if (_hover->value() > 0 || isDown()) {  // the ink, clipped to the circle
        p.setPen(Qt::NoPen);
        // The strength starts at half and grows with the hover animation: alpha 15 to 30 under the
        // pointer, 30 to 60 while pressed. The floor of 0.5 also makes a press visible when the
        // hover value is 0.
        p.setBrush(QColor(255, 255, 255, int((isDown() ? 60 : 30) * std::max<qreal>(_hover->value(), 0.5))));
        p.drawEllipse(circle);
    }
    // A 26-point white icon.
    const QPointF c = circle.center();
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal r = 6.5;
    switch (_icon) {
        case Icon::Close:
            p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
            break;
        case Icon::Previous:
        case Icon::Next: {
            // Towards the start or the end of the reading direction.
            const bool pointsLeft = (_icon == Icon::Previous) != (layoutDirection() == Qt::RightToLeft);
            // The tip lies at -dx and both ends at dx, so a positive dx points left. Previous
            // points left in a left-to-right layout and right in a mirrored one; Next is the
            // reverse.
            const qreal dx = pointsLeft ? 3.5 : -3.5;
            p.drawPolyline(QList<QPointF>{c + QPointF(dx, -7.5), c + QPointF(-dx, 0), c + QPointF(dx, 7.5)});
            break;
        }
    }
}

// ---------------------------------------------------------------- viewer

struct CardImageViewer::Load {
    // Kept apart from the bytes because empty bytes are also the result of a failed load.
    bool done = false;
    QByteArray bytes;
};

QCoro::Task<void> CardImageViewer::show(QWidget *context, QList<QString> images, CardImageLoader loader,
                                        int initialIndex) {
    QPointer<CardImageViewer> viewer = open(context, std::move(images), std::move(loader), initialIndex);
    if (!viewer) co_return;
    // Resumes when the viewer emits closed, which close() or else the destructor does. If open()
    // refused, the coroutine has already returned.
    co_await waitForSignal(viewer.data(), &CardImageViewer::closed, nullptr, std::chrono::milliseconds(-1));
}

CardImageViewer *CardImageViewer::open(QWidget *context, QList<QString> images, CardImageLoader loader,
                                       int initialIndex) {
    // Without a context or pictures there is no viewer, and callers must expect null.
    if (!context || images.isEmpty()) return nullptr;
    OverlayHost *overlay = OverlayHost::of(context);
    QWidget *layer = overlay ? overlay->host() : context->window();
    auto *viewer = new CardImageViewer(std::move(images), std::move(loader), initialIndex, layer);
    // Taken from the context, since the viewer hangs under another parent; paging, buttons, dots
    // and arrow keys all depend on it.
    viewer->setLayoutDirection(context->layoutDirection());
    viewer->setGeometry(layer->rect());
    if (overlay) {
        OverlayEntry *entry = overlay->insertFloating(viewer, OverlayHost::ModalLayer);
        viewer->_entry = entry;
        QObject::connect(overlay, &OverlayHost::hostResized, viewer,
                         [viewer](const QSize &size) { viewer->setGeometry(QRect(QPoint(0, 0), size)); });
    } else {
        // Qualified because the static show() of this class hides the one inherited from QWidget.
        viewer->QWidget::show();
        viewer->raise();
    }
    viewer->setFocus(Qt::OtherFocusReason);
    return viewer;
}

// An out-of-range start index is clamped: 9 with three pictures opens the last one, 2. The
// position and the dots start from the same index, so nothing slides on opening.
CardImageViewer::CardImageViewer(QList<QString> images, CardImageLoader loader, int initialIndex, QWidget *parent)
    : QWidget(parent),
      _images(std::move(images)),
      _loader(std::move(loader)),
      _index(std::clamp(initialIndex, 0, std::max(0, int(_images.size()) - 1))),
      _position(_index),
      _pager(new AnimationController(kPageMs, this)),
      _dots(new AnimationController(200, this)),
      _dotsFrom(_index) {
    setObjectName(QStringLiteral("cardImageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    // Clicks and drags must not reach the widgets beneath the viewer.
    setAttribute(Qt::WA_NoMousePropagation);
    _dots->setValue(1);
    connect(_dots, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // The pager runs linearly from 0 to 1, and the easing is applied here between _pagerFrom and
    // _pagerTo. Both must be set before the animation is reset, because this handler reads them on
    // each value.
    connect(_pager, &AnimationController::valueChanged, this, [this](qreal v) {
        _position = _pagerFrom + (_pagerTo - _pagerFrom) * Curves::easeOutCubic().valueForProgress(v);
        layoutPages();
    });
    connect(_pager, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        // The page counts as changed when the slide completes; a slide stopped by a new drag does
        // not move _index.
        if (status == AnimationController::Status::Completed) onPageChanged(int(std::lround(_pagerTo)));
    });

    _close = new CardImageRoundButton(CardImageRoundButton::Icon::Close,
                                      QCoreApplication::translate("CardImageViewer", "Close"), this);
    _close->setObjectName(QStringLiteral("card-image-viewer-close"));
    connect(_close, &QAbstractButton::clicked, this, &CardImageViewer::close);
    _previous = new CardImageRoundButton(CardImageRoundButton::Icon::Previous,
                                         QCoreApplication::translate("CardImageViewer", "Previous page"), this);
    _previous->setObjectName(QStringLiteral("card-image-viewer-previous"));
    connect(_previous, &QAbstractButton::clicked, this, [this] { go(-1); });
    _next = new CardImageRoundButton(CardImageRoundButton::Icon::Next,
                                     QCoreApplication::translate("CardImageViewer", "Next page"), this);
    _next->setObjectName(QStringLiteral("card-image-viewer-next"));
    connect(_next, &QAbstractButton::clicked, this, [this] { go(1); });
    ensurePage(_index);
    updateControls();
}

CardImageViewer::~CardImageViewer() {
    // Covers destruction without close(), for instance along with the parent, so that a coroutine
    // waiting in show() is still released.
    if (!_closed) {
        _closed = true;
        Q_EMIT closed();
    }
}

bool CardImageViewer::isRightToLeft() const {
    return layoutDirection() == Qt::RightToLeft;
}

CardImagePage *CardImageViewer::page(int index) const {
    return _pages.value(index, nullptr);
}

qreal CardImageViewer::currentScale() const {
    CardImagePage *current = page(_index);
    return current && current->hasZoom() ? current->scale() : 1.0;
}

// Loads are shared by reference: a picture that occurs twice in the list is fetched once. Entries
// stay for the viewer's lifetime, failed ones included, so a page built later reuses the result.
std::shared_ptr<CardImageViewer::Load> CardImageViewer::loadFor(const QString &reference) {
    if (auto found = _loads.value(reference)) return found;
    auto load = std::make_shared<Load>();
    // Entered before the load starts, because loadDone() ignores references it cannot find here.
    _loads.insert(reference, load);
    QPointer<CardImageViewer> self(this);
    detach(loadInto(QPointer<QObject>(this), _loader, reference,
                    [self, reference](const QByteArray &bytes) {
                        if (self) self->loadDone(reference, bytes);
                    }),
           this, "card image viewer load");
    return load;
}

void CardImageViewer::loadDone(const QString &reference, const QByteArray &bytes) {
    auto load = _loads.value(reference);
    if (!load) return;
    load->done = true;
    load->bytes = bytes;
    // Several pages may show the same reference. Pages not built yet pick the bytes up from the
    // entry in ensurePage().
    for (auto it = _pages.cbegin(); it != _pages.cend(); ++it)
        if (_images.value(it.key()) == reference) it.value()->setBytes(bytes);
}

void CardImageViewer::ensurePage(int index) {
    // Out-of-range indexes are ignored, so layoutPages() may ask for neighbours beyond either end.
    if (index < 0 || index >= count() || _pages.contains(index)) return;
    auto *page = new CardImagePage(this, index, this);
    page->setObjectName(QStringLiteral("card-image-page-%1").arg(index));
    // The viewer itself receives presses, drags and the wheel, and decides whether they turn
    // pages, pan or close.
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must come before layoutPages(), which calls back into this method for indexes missing from
    // the map.
    _pages.insert(index, page);
    const auto load = loadFor(_images[index]);
    if (load->done) page->setBytes(load->bytes);
    page->show();
    // Puts the new page beneath the buttons, which are siblings.
    page->lower();
    layoutPages();
}

qreal CardImageViewer::pageX(int index) const {
    // At position 0.25 and width 400, page 0 lies at -100 and page 1 at 300. Right to left the
    // signs flip, so the next page comes in from the left.
    const qreal shift = (index - _position) * width();
    return isRightToLeft() ? -shift : shift;
}

void CardImageViewer::layoutPages() {
    // The pages beside the shown position are built when first needed.
    const int low = int(std::floor(_position)), high = int(std::ceil(_position));
    if (!_pages.contains(low)) ensurePage(low);
    if (!_pages.contains(high)) ensurePage(high);
    for (auto it = _pages.cbegin(); it != _pages.cend(); ++it) {
        const qreal x = pageX(it.key());
        it.value()->setGeometry(int(std::lround(x)), 0, width(), height());
        // A page a full width away is off screen. Hiding it also stops its ring through
        // hideEvent().
        it.value()->setVisible(std::abs(x) < width());
    }
}

void CardImageViewer::go(int step) {
    // Counted from the settled page, so a second press during a slide aims at the same target.
    const int target = _index + step;
    if (target < 0 || target >= count()) return;
    ensurePage(target);
    // Starts from the present position, so a slide begun halfway through another one does not jump
    // back.
    _pagerFrom = _position;
    _pagerTo = target;
    _pager->setValue(0);
    _pager->animateTo(1, kPageMs, Curves::linear());
}

void CardImageViewer::onPageChanged(int index) {
    index = std::clamp(index, 0, count() - 1);
    // Drops any remaining fraction so that the page sits exactly on the viewer.
    _position = index;
    layoutPages();
    if (index != _index) {
        // Remembers the page being left before _index is overwritten; paintEvent() shrinks its dot
        // while the new one grows.
        _dotsFrom = _index;
        _index = index;
        _dots->setValue(0);
        _dots->animateTo(1, 200, Curves::easeInOut());
        for (auto it = _pages.cbegin(); it != _pages.cend(); ++it)
            if (it.key() != _index && it.value()->hasZoom()) it.value()->resetZoom();
        Q_EMIT pageChanged(_index);
    }
    // Runs after _index has changed, because currentScale() reads the current page.
    onZoom();
    updateControls();
}

void CardImageViewer::onZoom() {
    // _zoomed caches whether the current page is past the threshold, and the drag handlers branch
    // on it.
    const bool zoomed = currentScale() > kZoomedAbove;
    if (zoomed != _zoomed) {
        _zoomed = zoomed;
        update();
    }
}

void CardImageViewer::setZoom(int index, qreal scale) {
    if (CardImagePage *p = page(index)) p->setScale(scale);
}

void CardImageViewer::updateControls() {
    const bool several = count() >= 2;
    _previous->setVisible(several && _index > 0);
    _next->setVisible(several && _index < count() - 1);
    update();
}

void CardImageViewer::close() {
    if (_closed) return;
    // Set before the signal, so neither a repeated close() nor the destructor emits it again.
    _closed = true;
    _pager->stop();
    Q_EMIT closed();
    hide();
    // In the branch without an overlay entry deletion is deferred, because close() is called from
    // the viewer's own event handlers and from a child button's click.
    if (auto *entry = qobject_cast<OverlayEntry *>(_entry.data()))
        entry->close();  // removes this widget later
    else
        deleteLater();
}

void CardImageViewer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    constexpr int margin = 16;
    const int w = width(), h = height();
    const bool rtl = isRightToLeft();
    // Start and end edges follow the reading direction (the layout mirrors).
    _close->move(rtl ? margin : w - margin - 44, margin);
    // 44 is the fixed side of the round buttons. In width 400 the end edge is at 400 - 16 - 44 =
    // 340.
    _previous->move(rtl ? w - margin - 44 : margin, (h - 44) / 2);
    _next->move(rtl ? margin : w - margin - 44, (h - 44) / 2);
    layoutPages();
}

void CardImageViewer::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void CardImageViewer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 235));
    if (count() < 2) return;
    // The page dots; the current one longer and brighter.
    p.setRenderHint(QPainter::Antialiasing);
    constexpr qreal dot = 6, longDot = 18, gap = 6;
    const qreal t = _dots->value();
    QList<qreal> widths;
    qreal total = 0;
    for (int i = 0; i < count(); ++i) {
        // Weight 1 is a long dot, 0 a short one. Halfway through a change both dots weigh 0.5 and
        // are 12 wide, so the row keeps its total width. When no page is being left, t and 1 - t
        // add up to 1 and the current dot stays long.
        const qreal weight = (i == _index ? t : 0) + (i == _dotsFrom && _dotsFrom != _index ? 1 - t : 0) +
                             (i == _index && _dotsFrom == _index ? 1 - t : 0);
        const qreal w = dot + (longDot - dot) * std::min<qreal>(weight, 1);
        widths.append(w);
        total += w;
    }
    total += gap * (count() - 1);
    qreal x = (width() - total) / 2;
    const qreal y = height() - 32;
    for (int k = 0; k < count(); ++k) {
        const int i = isRightToLeft() ? count() - 1 - k : k;
        // Brightness follows length: alpha 100 for a short dot, 240 for the long one.
        const qreal grow = (widths[i] - dot) / (longDot - dot);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(100 + 140 * grow)));
        p.drawRoundedRect(QRectF(x, y, widths[i], dot), dot / 2, dot / 2);
        x += widths[i] + gap;
    }
}

void CardImageViewer::keyPressEvent(QKeyEvent *event) {
    // Left and Right are screen directions; held keys repeat.
    switch (event->key()) {
        case Qt::Key_Left:
            // In a right-to-left layout the next page lies on the left, so the step is reversed.
            // With a single picture the key is still consumed.
            if (count() > 1) go(isRightToLeft() ? 1 : -1);
            return;
        case Qt::Key_Right:
            if (count() > 1) go(isRightToLeft() ? -1 : 1);
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CardImageViewer::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    _dragging = true;
    _dragMoved = false;
    _dragStart = event->position();
    _dragOrigin = _position;
}

void CardImageViewer::mouseMoveEvent(QMouseEvent *event) {
    if (!_dragging) return;
    const QPointF delta = event->position() - _dragStart;
    // Movement under 6 pixels still counts as a tap. Once the limit is passed, _dragMoved stays
    // set until the next press.
    if (!_dragMoved && delta.manhattanLength() < 6) return;
    _dragMoved = true;
    CardImagePage *current = page(_index);
    if (_zoomed && current) {
        // Pans move the picture while zoomed; the pager stays.
        current->_offset += event->position() - _dragStart;
        // Moves the reference point along, so that each event adds just its own part. Paging below
        // measures from the original press instead.
        _dragStart = event->position();
        current->clampOffset();
        current->update();
        return;
    }
    if (count() < 2 || width() <= 0) return;
    const qreal shift = delta.x() / width();
    // A slide still running would go on writing _position against the drag.
    _pager->stop();
    // Dragging left by 100 in width 400 adds 0.25, or subtracts it right to left. The ends give
    // way by a quarter page: three pictures allow -0.25 to 2.25.
    _position = std::clamp(_dragOrigin + (isRightToLeft() ? shift : -shift), -0.25, count() - 0.75);
    layoutPages();
}

void CardImageViewer::mouseReleaseEvent(QMouseEvent *event) {
    if (!_dragging || event->button() != Qt::LeftButton) return;
    _dragging = false;
    if (!_dragMoved) {
        // A tap beside the picture closes; a tap on it does not.
        CardImagePage *current = page(_index);
        // While the page is loading or shows the broken sign there is no picture to hit, so a tap
        // anywhere closes.
        if (!current || !current->hasPicture() || !current->zoomedRect().contains(event->position())) close();
        return;
    }
    if (_zoomed || count() < 2) return;
    const qreal moved = _position - _dragOrigin;
    int target = int(std::lround(_position));
    // Moving more than 0.15 of a page is enough to turn it: from 0 to 0.2 goes on to 1, whereas
    // 0.1 rounds back to 0.
    if (std::abs(moved) > 0.15) target = moved > 0 ? int(std::ceil(_position)) : int(std::floor(_position));
    target = std::clamp(target, 0, count() - 1);
    _pagerFrom = _position;
    _pagerTo = target;
    // Also runs when the target is the current page, which slides the picture back into place.
    _pager->setValue(0);
    _pager->animateTo(1, kPageMs, Curves::linear());
}

void CardImageViewer::wheelEvent(QWheelEvent *event) {
    CardImagePage *current = page(_index);
    if (!current || !current->hasPicture()) return;
    // Exponential, so equal turns up and down cancel out. An angle delta of 120 gives a factor of
    // about 1.2.
    const qreal factor = std::pow(1.0015, event->angleDelta().y());
    current->setScale(current->scale() * factor, event->position());
    event->accept();
}

bool CardImageViewer::event(QEvent *event) {
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (CardImagePage *current = page(_index))
                current->setScale(current->scale() * (1 + gesture->value()), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- page

CardImagePage::CardImagePage(CardImageViewer *viewer, int index, QWidget *parent)
    : QWidget(parent), _viewer(viewer), _index(index) {}

void CardImagePage::setBytes(const QByteArray &bytes) {
    _loading = false;
    // Empty or undecodable bytes leave a null image, and with _loading off the page paints the
    // broken sign.
    _image = card_image_paint::decodeAtWidth(bytes, 0);  // the viewer shows the full picture
    if (_spinTimer) {
        killTimer(_spinTimer);
        _spinTimer = 0;
    }
    update();
}

QRectF CardImagePage::pictureRect() const {
    if (_image.isNull()) return {};
    // Clear of the buttons (44 + 16 on each side) and the dots.
    const QRectF area = QRectF(rect()).adjusted(76, 72, -76, -56);
    if (area.width() <= 0 || area.height() <= 0) return {};
    // The smaller ratio fits the whole picture, and small pictures are enlarged. In a 1000 × 700
    // viewer the area is 848 × 572, so a 1696 × 572 picture is drawn at half size, 848 × 286.
    const qreal scale = std::min(area.width() / _image.width(), area.height() / _image.height());
    const QSizeF drawn(_image.width() * scale, _image.height() * scale);
    return QRectF(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
}

QRectF CardImagePage::zoomedRect() const {
    const QRectF base = pictureRect();
    const QPointF c = QRectF(rect()).center();
    // Scales about the centre of the page and then shifts by _offset. setScale() inverts this
    // formula, so the two must change together.
    return QRectF(c + (base.topLeft() - c) * _scale + _offset, base.size() * _scale);
}

void CardImagePage::setScale(qreal scale, QPointF around) {
    // Zooms to an absolute scale of at least 1. A negative x in `around` stands for no given point
    // and selects the centre.
    scale = std::clamp(scale, 1.0, CardImageViewer::kMaxZoom);
    _hasZoom = true;
    const QPointF c = QRectF(rect()).center();
    if (around.x() < 0) around = c;
    // Keep the point under `around` in place.
    const QPointF base = c + (around - c - _offset) / _scale;
    // Solves zoomedRect() for the offset that returns `base` to `around`. With the centre at 500,
    // the point at 700, no offset and a change from 1 to 2, the offset becomes 200 - 400 = -200,
    // and 500 + 400 - 200 is 700 again. The line above needs the old _scale, so the new one is
    // stored afterwards.
    _offset = around - c - (base - c) * scale;
    _scale = scale;
    clampOffset();
    update();
    _viewer->onZoom();
}

void CardImagePage::clampOffset() {
    const QRectF base = pictureRect();
    // Allows a shift until the picture's edge meets its unzoomed position. A fitted width of 800
    // at scale 2 may move 400 either way; at scale 1 the limit is 0 and the picture is centred
    // again.
    const qreal mx = std::max<qreal>(0, (base.width() * _scale - base.width()) / 2 + 0);
    const qreal my = std::max<qreal>(0, (base.height() * _scale - base.height()) / 2 + 0);
    _offset.setX(std::clamp(_offset.x(), -mx, mx));
    _offset.setY(std::clamp(_offset.y(), -my, my));
}

// Does not notify the viewer. onPageChanged() calls it for pages that are no longer current and
// runs onZoom() itself.
void CardImagePage::resetZoom() {
    _scale = 1;
    _offset = {};
    update();
}

void CardImagePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The ring ticks while the page is both loading and shown; hideEvent() and setBytes() stop it.
    if (_loading && !_spinTimer) _spinTimer = startTimer(kSpinMs);
}

void CardImagePage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (_spinTimer) {
        killTimer(_spinTimer);
        _spinTimer = 0;
    }
}

void CardImagePage::timerEvent(QTimerEvent *event) {
    if (event->timerId() != _spinTimer) return QWidget::timerEvent(event);
    _angle = (_angle + 24) % 360;
    update();
}

void CardImagePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    // Tested before the null image, since the image is also null during loading.
    if (_loading) {
        card_image_paint::progressRing(p, QRectF(c - QPointF(18, 18), QSizeF(36, 36)), QColor(255, 255, 255, 178),
                                       _angle);
    } else if (_image.isNull()) {
        card_image_paint::brokenImage(p, c, 48, QColor(255, 255, 255, 138));
    } else {
        p.drawImage(zoomedRect(), _image);
    }
}

}  // namespace quillory
