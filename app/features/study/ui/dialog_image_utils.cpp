/*
 * Puts a picture or the card editor on top of the window. The picture goes into a private viewer
 * widget that handles zooming, dragging and closing itself, shown as a modal dialog over the
 * overlay host. The editor opens as a page when the context lies on a navigator route, and
 * otherwise as a dialog of the same kind. In both dialogs the widget is sized to the host, shown,
 * and then given its overlay entry.
 */
#include "features/study/ui/dialog_image_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "features/decks/ui/dialoghandler.box.h"
#include "features/study/study_module.h"
#include "features/study/ui/session_icons.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// Keeps the picture fitted to the widget and applies zoom and pan on top of that. It closes
// through its overlay entry, which exists only after the dialog is shown, so setEntry() has to
// follow; until then closing does nothing.
class FullScreenImage : public QWidget {
public:
    FullScreenImage(QImage image, QWidget *parent) : QWidget(parent), _image(std::move(image)) {
        setObjectName(QStringLiteral("fullScreenImage"));
        _close = new PaintedButton(
            [](QPainter &p, const QRectF &box, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 40));
                p.drawEllipse(box.adjusted(1, 1, -1, -1));
                paintSessionIcon(p, SessionIcon::close, box.adjusted(10, 10, -10, -10), Qt::white);
            },
            this);
        _close->setObjectName(QStringLiteral("fullScreenClose"));
        _close->setFixedSize(44, 44);
        connect(static_cast<PaintedButton *>(_close), &PaintedButton::clicked, this, [this] { closeIt(); });
    }
    void setEntry(OverlayEntry *entry) { _entry = entry; }
    double zoom() const { return _zoom; }
    void setZoom(double zoom) {
        _zoom = DialogImageUtils::clampZoom(zoom);
        update();
    }
    QRectF imageRect() const {
        if (_image.isNull()) return {};
        // A 1000 by 500 picture in an 800 by 600 widget fits as 800 by 400, and zoom 2 makes it
        // 1600 by 800. It is centred on (400, 300) plus the pan.
        QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * _zoom;
        QRectF r(QPointF(), fitted);
        r.moveCenter(QRectF(rect()).center() + _pan);
        return r;
    }

protected:
    void resizeEvent(QResizeEvent *) override { _close->move(width() - 60, 16); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!_image.isNull()) p.drawImage(imageRect(), _image);
    }
    void wheelEvent(QWheelEvent *event) override { setZoom(_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1)); }
    void mousePressEvent(QMouseEvent *event) override {
        _pressAt = event->position();
        _panAtPress = _pan;
        _moved = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        const QPointF d = event->position() - _pressAt;
        // Up to 6 pixels of travel still counts as a tap. Once past that the press stays a drag,
        // even if the pointer comes back to where it started.
        if (d.manhattanLength() > 6) _moved = true;
        if (_moved) {
            _pan = _panAtPress + d;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Only a tap beside the picture closes the viewer. When the bytes gave no image the
        // rectangle is empty and contains no point, so a tap anywhere does.
        if (!_moved && !imageRect().contains(event->position())) closeIt();
    }

private:
    void closeIt() {
        if (_entry) _entry->close();
    }
    QImage _image;
    QWidget *_close;
    QPointer<OverlayEntry> _entry;
    double _zoom = 1;
    QPointF _pan, _pressAt, _panAtPress;
    bool _moved = false;
};

}  // namespace

double DialogImageUtils::clampZoom(double zoom) {
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

OverlayEntry *DialogImageUtils::showFullScreenImage(QWidget *context, const QByteArray &bytes) {
    OverlayHost *host = OverlayHost::of(context);
    // Checked before the viewer is created, so nothing is left without an owner when there is no
    // host.
    if (!host || !host->host()) return nullptr;
    auto *view = new FullScreenImage(QImage::fromData(bytes), nullptr);
    view->setFixedSize(host->host()->size());
    ModalDialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 230);
    detach(showModalDialog(context, view, options), context, "full-screen picture");
    // The entry is looked up by the viewer, so this has to come after showModalDialog() has been
    // given it.
    OverlayEntry *entry = modalEntryOf(view);
    view->setEntry(entry);
    return entry;
}

QWidget *DialogImageUtils::openEditCard(QWidget *context, StudyModule &app, const QString &deckId,
                                        const QString &deckTheme, const QString &front, const QString &back,
                                        const QString &cardId, std::function<void()> onDone) {
    DialogHandlerBox::Config config;
    config.type = QStringLiteral("addedit");
    config.boxUgid = deckId;
    config.boxTheme = deckTheme;
    config.cardTop = front;
    config.cardBottom = back;
    // An empty id leaves cardUgid as the config had it, so the editor can tell that no card was
    // named.
    if (!cardId.isEmpty()) config.cardUgid = cardId;
    config.onDone = std::move(onDone);
    // A page of the deck screen's navigator when there is one; a dialog
    // over the window otherwise.
    if (Navigator::routeOf(context)) return DialogHandlerBox::open(context, app, std::move(config));
    OverlayHost *host = OverlayHost::of(context);
    if (!host || !host->host()) return nullptr;
    auto *box = new DialogHandlerBox(app, std::move(config));
    box->setFixedSize(host->host()->size());
    ModalDialogOptions options;
    // Unlike the picture, the editor is not dismissible; it gets its own entry below to close
    // with.
    options.dismissible = false;
    detach(showModalDialog(context, box, options), context, "card editor dialog");
    box->setDialogEntry(modalEntryOf(box));
    return box;
}

}  // namespace quillory
