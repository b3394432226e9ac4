/*
 * Shows one short message at a time over a window. show replaces the current toast, places the new
 * one in the overlay's toast layer or directly on the window, and starts a timer that hides it.
 * The toast widget lays itself out and follows its parent's size. g_current is the one shared
 * record of what is showing: a timer acts only if its own toast is still there, and the queries
 * read from it.
 */
#include "ui/toast.service.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "config/look.h"
#include "ui/overlay_host.h"
#include "utils/clock.h"
#include "utils/text_direction.h"

namespace quillory {

namespace {

// The pixmap has dpr times as many pixels, but the device pixel ratio lets each icon be drawn in a
// 20 × 20 space.
QPixmap iconPixmap(ToastIcon icon, qreal dpr) {
    const int size = 20;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF circle(2, 2, 16, 16);
    switch (icon) {
        case ToastIcon::Error:
            p.drawEllipse(circle);
            p.drawLine(QPointF(10, 6), QPointF(10, 11));
            // A point drawn with the round 1.8 pen comes out as a dot.
            p.drawPoint(QPointF(10, 14));
            break;
        case ToastIcon::Success:
            p.drawEllipse(circle);
            p.drawPolyline(QPolygonF({QPointF(6.5, 10.2), QPointF(9, 12.7), QPointF(13.8, 7.6)}));
            break;
        case ToastIcon::WifiOff:
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // This one runs from 40° to 140°, an arch centred on the top.
            p.drawArc(QRectF(1.5, 4, 17, 15), 40 * 16, 100 * 16);
            p.drawArc(QRectF(5, 8, 10, 9), 40 * 16, 100 * 16);
            p.drawPoint(QPointF(10, 15.5));
            p.drawLine(QPointF(3, 3), QPointF(17, 17));
            break;
        case ToastIcon::SyncProblem:
            // The two arcs cover 30° to 160° and 210° to 340°, leaving a gap of 50° on each side.
            p.drawArc(circle, 30 * 16, 130 * 16);
            p.drawArc(circle, 210 * 16, 130 * 16);
            p.drawLine(QPointF(10, 6.5), QPointF(10, 11));
            p.drawPoint(QPointF(10, 13.8));
            break;
        case ToastIcon::Lock:
            p.drawRoundedRect(QRectF(4.5, 9, 11, 8.5), 1.5, 1.5);
            p.drawArc(QRectF(6.5, 3, 7, 10), 0, 180 * 16);
            p.drawPoint(QPointF(10, 13.2));
            break;
        case ToastIcon::Info:
            p.drawEllipse(circle);
            p.drawLine(QPointF(10, 9), QPointF(10, 14));
            p.drawPoint(QPointF(10, 6));
            break;
        case ToastIcon::Sparkle: {
            QPainterPath star;
            star.moveTo(10, 2);
            // Each curve has its control point at the centre, which pulls the sides inwards
            // between the four tips.
            star.quadTo(10, 10, 18, 10);
            star.quadTo(10, 10, 10, 18);
            star.quadTo(10, 10, 2, 10);
            star.quadTo(10, 10, 10, 2);
            p.setBrush(Qt::white);
            p.drawPath(star);
            break;
        }
        case ToastIcon::Cloud: {
            QPainterPath cloud;
            cloud.moveTo(5.5, 15.5);
            // Unlike drawArc, arcTo takes plain degrees, and it joins each arc to the last point
            // with a line.
            cloud.arcTo(QRectF(1.5, 9, 7, 6.5), 270, -180);
            cloud.arcTo(QRectF(5, 4, 9, 9), 160, -160);
            cloud.arcTo(QRectF(12, 8, 6.5, 7.5), 90, -180);
            cloud.closeSubpath();
            p.drawPath(cloud);
            break;
        }
        case ToastIcon::Timer:
            p.drawEllipse(QRectF(3, 4, 14, 14));
            p.drawLine(QPointF(10, 11), QPointF(10, 7.5));
            p.drawLine(QPointF(10, 11), QPointF(12.5, 12.5));
            p.drawLine(QPointF(8, 1.8), QPointF(12, 1.8));
            break;
        case ToastIcon::None:
            break;
    }
    return pm;
}

class ToastWidget : public QWidget {
public:
    // `window` is the widget the toast floats over: the window, or the root
    // view that holds the overlay.
    ToastWidget(QWidget *window, const QString &message, ToastIcon icon) : QWidget(window), _message(message) {
        // Clicks and touches go to whatever lies under the toast, and it never takes the keyboard
        // focus.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("toast"));
        // Whatever style sheet the window carries, the toast paints itself.
        setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; } QLabel { color: white; }"));
        // Decided once: a later resize moves the toast but keeps its font, margins and fixed or
        // flexible width. A 1024 × 768 window is wide, a 390 × 844 one is not.
        _wide = qMin(window->width(), window->height()) >= 600;
        // The message's own script decides its direction, not the app's language.
        setLayoutDirection(textDirectionOf(message));

        auto *row = new QHBoxLayout(this);
        row->setSpacing(8);
        if (_wide)
            row->setContentsMargins(20, 10, 20, 10);
        else
            row->setContentsMargins(16, 8, 16, 8);
        // This stretch and its twin at the end keep the icon and text centred together.
        row->addStretch(1);
        if (icon != ToastIcon::None) {
            auto *iconLabel = new QLabel(this);
            iconLabel->setPixmap(iconPixmap(icon, window->devicePixelRatioF()));
            iconLabel->setFixedSize(20, 20);
            row->addWidget(iconLabel, 0, Qt::AlignVCenter);
        }
        _text = new QLabel(this);
        // The message is shown literally, so any markup in it isn't interpreted.
        _text->setTextFormat(Qt::PlainText);
        _text->setText(message);
        _text->setWordWrap(true);
        _text->setAlignment(Qt::AlignCenter);
        // The namespace is spelled out because a plain font here would not reach the free
        // function: QWidget has a member of that name, and so does this variable.
        QFont font = quillory::font(_wide ? 13 : 11, QFont::Medium);
        _text->setFont(font);
        QPalette pal = _text->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        _text->setPalette(pal);
        // A wrapping label asks for its narrowest width; give it the width of
        // its text so it breaks lines only when the toast is too narrow.
        const int sideMargins = row->contentsMargins().left() + row->contentsMargins().right();
        const int iconWidth = icon != ToastIcon::None ? 20 + row->spacing() : 0;
        // In a window 390 wide with an icon this is 390 - 32 - 32 - 28 = 298; in a wide one it is
        // 400 - 40 - 28 = 332. The 2 pixels added to the text's width guard against a line break
        // caused by rounding.
        const int available = (_wide ? 400 : qMax(0, window->width() - 32)) - sideMargins - iconWidth;
        _text->setMinimumWidth(qMin(available, _text->fontMetrics().horizontalAdvance(message) + 2));
        row->addWidget(_text, 0);
        row->addStretch(1);

        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, _wide ? 64 : 51));
        shadow->setOffset(0, _wide ? 4 : 2);
        shadow->setBlurRadius(_wide ? 8 : 4);
        setGraphicsEffect(shadow);

        // The toast isn't in the window's layout, so it has to watch for resizes itself. The
        // filter returns false, so the window still handles the event.
        window->installEventFilter(this);
        place();
    }

    QString message() const { return _message; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return false;
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The window behind shows through slightly. The colours carry the opacity, so the white
        // text and icon stay solid.
        const qreal opacity = _wide ? 0.9 : 0.85;
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        QColor violet(0x9B, 0x4D, 0xFF), blue(0x4D, 0x9B, 0xFF);
        violet.setAlphaF(float(opacity));
        blue.setAlphaF(float(opacity));
        gradient.setColorAt(0, violet);
        gradient.setColorAt(1, blue);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(path, gradient);
    }

private:
    void place() {
        QWidget *window = parentWidget();
        const int w = window->width();
        const int h = window->height();
        const int width = _wide ? 400 : qMax(0, w - 32);
        const int x = _wide ? (w - 400) / 2 : 16;
        // The label wraps, so the height depends on the width, which must be settled first.
        const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
        // The bottom edge sits 0.82 of the height above the window's bottom.
        const int y = qMax(8, int(h * 0.18) - height);
        setGeometry(x, y, width, height);
        raise();
    }

    QString _message;
    QLabel *_text = nullptr;
    bool _wide = true;
};

// Becomes null by itself when the toast is destroyed along with its parent, so it can't dangle.
QPointer<ToastWidget> g_current;

}  // namespace

void ToastService::show(QWidget *context, const QString &message, ToastIcon icon, std::chrono::milliseconds duration) {
    if (!context) return;
    QWidget *window = context->window();
    if (!window || !window->isVisible()) {
        qDebug() << "[ToastService] No Overlay found, skipping toast";
        return;
    }
    // Comes after the checks above, so a call that can't show anything leaves the current toast
    // alone.
    hideCurrentToast();
    // Over the screens in the overlay's toast layer when the window has one
    // (the root view's), above its sheets and dialogs.
    OverlayHost *overlay = OverlayHost::of(context);
    // An overlay is used only if its host is in the same window as context; otherwise the toast
    // would appear over a different one.
    const bool layered = overlay && overlay->host() && overlay->host()->window() == window;
    auto *toast = new ToastWidget(layered ? overlay->host() : window, message, icon);
    if (layered)
        overlay->insertFloating(toast, OverlayHost::ToastLayer);
    else
        toast->show();
    g_current = toast;
    // On the overlay's clock. The timer belongs to the toast: a replaced toast
    // takes its timer along, and the toast that replaced it keeps its own
    // full time.
    Clock &clock = layered ? overlay->clock() : Clock::system();
    // The callback may run after the toast is gone or replaced, so it holds a guarded pointer and
    // compares it with g_current before hiding anything.
    const QPointer<ToastWidget> shown(toast);
    const Clock::TimerId timer = clock.callLater(duration.count(), [shown] {
        if (shown && g_current == shown) hideCurrentToast();
    });
    // The clock may be destroyed before the toast, hence the guarded pointer to it as well.
    QObject::connect(toast, &QObject::destroyed, [clock = QPointer<Clock>(&clock), timer] {
        if (clock) clock->cancel(timer);
    });
}

void ToastService::showError(QWidget *context, const QString &message, std::chrono::milliseconds duration) {
    show(context, message, ToastIcon::Error, duration);
}

void ToastService::showSuccess(QWidget *context, const QString &message, std::chrono::milliseconds duration) {
    show(context, message, ToastIcon::Success, duration);
}

QWidget *ToastService::currentToast() {
    // Null as soon as a toast is hidden, even though the widget itself lives until the event loop
    // deletes it.
    return g_current.data();
}

QString ToastService::currentMessage() {
    return g_current ? g_current->message() : QString();
}

void ToastService::hideCurrentToast() {
    if (g_current) {
        ToastWidget *toast = g_current.data();
        // Cleared before hiding, so code that runs as a result of hide already sees no current
        // toast. deleteLater keeps the widget valid for callers still on the stack. With nothing
        // showing the call does nothing.
        g_current = nullptr;
        toast->hide();
        toast->deleteLater();
    }
}

}  // namespace quillory
