/*
 * Shows one card picture in a box that gets its size before the pixels are there. The constructor
 * calls loadImage, which uses ready bytes or awaits the loader, and then settles the first size.
 * Bytes that come later go through showWhenSized, which measures and decodes them and lets the box
 * glide to its new size. Natural sizes sit in a shared cache under the picture's reference, so a
 * picture measured before gets its final box at once when its bytes are ready. The loading and
 * error flags and the bytes together decide both the box size and what is painted.
 */
#include "features/study/ui/stable_image_widget.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "ui/animation_controller.h"
#include "utils/async.h"

namespace quillory {

ImageSizeCache &StableImageWidget::sizeCache() {
    return ImageSizeCache::shared();
}

void StableImageWidget::clearSizeCache() {
    sizeCache().clear();
}

QSizeF StableImageWidget::displaySize(QSize natural, qreal maxWidth, qreal maxHeight) {
    if (!natural.isValid() || natural.height() <= 0 || natural.width() <= 0) return {maxWidth, maxHeight};
    const qreal r = qreal(natural.width()) / natural.height();
    // std::clamp needs its low bound not to exceed the high one, so a maximum below kMinSide is
    // lifted to kMinSide.
    const auto clampTo = [](qreal v, qreal high) { return std::clamp(v, kMinSide, std::max(kMinSide, high)); };
    // With maxima of 300 × 250, a 1200 × 400 picture gets 300 × 100, 200 × 600 gets about 83 × 250
    // and 400 × 400 gets 250 × 250. A 3000 × 100 picture would be 10 high and is held at 40, so
    // the box can differ from the picture's aspect; paintEvent then centres the picture in it.
    if (r > 2) return {maxWidth, clampTo(maxWidth / r, maxHeight)};
    if (r < 0.5) return {clampTo(r * maxHeight, maxWidth), maxHeight};
    if (maxWidth / r > maxHeight) return {clampTo(r * maxHeight, maxWidth), maxHeight};
    return {maxWidth, clampTo(maxWidth / r, maxHeight)};
}

QImage StableImageWidget::provider(const QByteArray &bytes, qreal logicalWidth, qreal devicePixelRatio) {
    return card_image_paint::decodeAtWidth(bytes, int(std::lround(logicalWidth * devicePixelRatio)));
}

StableImageWidget::StableImageWidget(Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _resize(new AnimationController(kResizeMs, this)) {
    setObjectName(QStringLiteral("stableImage"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_resize, &AnimationController::valueChanged, this, [this](qreal v) {
        // The controller runs linearly; the easing is applied here, to the way from _from to _to.
        const qreal e = Curves::easeOutCubic().valueForProgress(v);
        _shown = QSize(int(std::lround(_from.width() + (_to.width() - _from.width()) * e)),
                       int(std::lround(_from.height() + (_to.height() - _from.height()) * e)));
        setFixedSize(_shown);
        updateGeometry();
    });
    // Loading goes first, because settle reads the flags and the natural size that loadImage may
    // already have set.
    loadImage();
    settle(false);
}

QSize StableImageWidget::targetSize() const {
    const qreal w = _inputs.maxWidth, h = _inputs.maxHeight;
    QSizeF inner;
    // Without a picture the box takes 60 % of the maximum height: 300 × 250 gives 300 × 150, and
    // 308 × 158 with the margins.
    if (_loading || _error || _bytes.isEmpty())
        inner = QSizeF(w, 0.6 * h);
    else
        inner = _natural ? displaySize(*_natural, w, h) : QSizeF(w, h);
    return QSize(int(std::ceil(inner.width())) + 2 * kMargin, int(std::ceil(inner.height())) + 2 * kMargin);
}

void StableImageWidget::settle(bool animate) {
    const QSize target = targetSize();
    if (!animate || _shown.isEmpty()) {
        _resize->stop();
        _shown = _to = target;
        setFixedSize(_shown);
        updateGeometry();
        return;
    }
    // Compared with _to and not with _shown, so a glide already on its way to this size is not
    // restarted. A new target in mid-glide starts from the size now shown.
    if (target == _to) return;
    _from = _shown;
    _to = target;
    _resize->setValue(0);
    _resize->animateTo(1, kResizeMs, Curves::linear());
}

void StableImageWidget::loadImage() {
    const QByteArray ready = _inputs.readyBytes ? _inputs.readyBytes(_inputs.reference) : QByteArray();
    if (!ready.isEmpty()) {
        if (auto known = sizeCache().find(_inputs.reference)) {
            // Known size and bytes: shown in the final size on the first frame.
            _bytes = ready;
            _natural = known;
            _image = provider(_bytes, _inputs.maxWidth, devicePixelRatioF());
            return;
        }
        _loading = true;
        showWhenSized(ready);
        return;
    }
    _loading = true;
    _error = false;
    spin();
    if (!_inputs.loader) {
        _loading = false;
        _error = true;
        return;
    }
    QPointer<StableImageWidget> self(this);
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // parameters in its own frame, while captures would die with the local lambda.
    auto run = [](QPointer<StableImageWidget> self,
                  std::function<QCoro::Task<QByteArray>()> loader) -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            bytes = co_await loader();
        } catch (...) {
            // A failed load becomes empty bytes and so takes the same error path as an empty
            // answer.
            bytes.clear();
        }
        if (!self) co_return;  // completion after the view went is ignored
        if (bytes.isEmpty()) {
            self->_loading = false;
            self->_error = true;
            self->spin();
            self->settle(true);
            self->update();
            co_return;
        }
        self->showWhenSized(bytes);
    };
    detach(run(self, _inputs.loader), this, "stable image load");
}

void StableImageWidget::showWhenSized(const QByteArray &bytes) {
    _natural = decodeImageSize(bytes);
    _bytes = bytes;
    _loading = false;
    _error = false;
    // Decoded at the maximum width: the same picture serves every display size.
    _image = provider(_bytes, _inputs.maxWidth, devicePixelRatioF());
    // spin and settle read the state set above, so they come after it. A view that is not visible
    // takes its size without a glide.
    spin();
    settle(isVisible());
    update();
}

std::optional<QSize> StableImageWidget::decodeImageSize(const QByteArray &bytes) {
    if (auto known = sizeCache().find(_inputs.reference)) return known;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();  // the header only
    if (!size.isValid()) return std::nullopt;
    // The reader reports the stored size, before any turn. This bit is set for 90 and 270 degrees
    // alike, so a stored 4000 × 3000 that is shown turned becomes 3000 × 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    sizeCache().insert(_inputs.reference, size);
    return size;
}

void StableImageWidget::spin() {
    // The timer runs only while loading and visible, so each change of either has to be followed
    // by a call to this method.
    const bool turning = _loading && isVisible();
    if (turning && !_spinTimer) _spinTimer = startTimer(60);
    if (!turning && _spinTimer) {
        killTimer(_spinTimer);
        _spinTimer = 0;
    }
}

void StableImageWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    spin();
}

void StableImageWidget::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    spin();
}

void StableImageWidget::timerEvent(QTimerEvent *event) {
    if (event->timerId() != _spinTimer) return QWidget::timerEvent(event);
    // Fifteen steps of 24 make a full turn, about 900 ms at 60 ms a tick.
    _angle = (_angle + 24) % 360;
    update();
}

void StableImageWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF inner = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (_loading || _error || _bytes.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawRoundedRect(inner, 12, 12);
        const QPointF c = inner.center();
        if (_loading)
            card_image_paint::progressRing(p, QRectF(c - QPointF(14, 14), QSizeF(28, 28)), QColor(0xB0, 0xC4, 0xDE),
                                           _angle);
        else
            card_image_paint::brokenImage(p, c, 32, QColor(0xB0, 0xC4, 0xDE));
        return;
    }
    if (_image.isNull()) return;  // undecodable: the reserved box stays empty
    // "Contain" inside the box, in rounded corners.
    const qreal scale = std::min(inner.width() / _image.width(), inner.height() / _image.height());
    const QSizeF drawn(_image.width() * scale, _image.height() * scale);
    const QRectF target(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    QPainterPath clip;
    // The clip follows the drawn picture and not the box, so the corners stay round when the
    // picture is smaller than its box.
    clip.addRoundedRect(target, 12, 12);
    p.setClipPath(clip);
    p.drawImage(target, _image);
}

void StableImageWidget::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the view cancels the tap, and a view without bytes does not answer one.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _inputs.onTap &&
        !_bytes.isEmpty())
        _inputs.onTap(_bytes);
}

}  // namespace quillory
