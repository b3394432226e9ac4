/*
 * Shows content widgets as bottom sheets or dialogs through an OverlayHost and suspends the caller
 * until the overlay entry closes. Each content widget carries its entry as a property, which lets
 * code deep inside it find and close its own modal. Sheets also get an event filter for dragging
 * and, when asked for, slide animations. These hold guarded pointers, since the sheet or its entry
 * may be gone when they run.
 */
#include "widgets/common/modal_sheet.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory {

namespace {

constexpr const char *kEntryProperty = "_quilloryModalEntry";
constexpr int kDragCloseDistance = 80;
constexpr const char *kSlideIn = "modal-slide-in";
constexpr const char *kSlideOut = "modal-slide-out";
// Read by the overlay host when it places a sheet.
constexpr const char *kHeightShare = "_overlayHeightShare";

// A press on the sheet that travels down far enough dismisses it.
class DragDownToClose : public QObject {
public:
    DragDownToClose(QWidget *sheet, OverlayEntry *entry) : QObject(sheet), _entry(entry) {}

protected:
    // Only the release decides, by the distance between the two points: 81 down closes, 80 does
    // not. Returning false lets the sheet handle the events as well.
    bool eventFilter(QObject *watched, QEvent *event) override {
        Q_UNUSED(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            _start = static_cast<QMouseEvent *>(event)->globalPosition().y();
            _pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && _pressed) {
            _pressed = false;
            const qreal travelled = static_cast<QMouseEvent *>(event)->globalPosition().y() - _start;
            if (travelled > kDragCloseDistance && _entry) _entry->close();
        }
        return false;
    }

private:
    QPointer<OverlayEntry> _entry;
    qreal _start = 0;
    bool _pressed = false;
};

// A drag that starts on the sheet's top strip changes its height between
// the least and the most; let go well under the least, it closes.
class DragToResize : public QObject {
public:
    static constexpr int kHandleStrip = 48;
    DragToResize(QWidget *sheet, OverlayEntry *entry, SheetHeights heights, bool dismissible)
        : QObject(sheet), _sheet(sheet), _entry(entry), _heights(heights), _dismissible(dismissible) {}

protected:
    // Positions are compared in global coordinates because the sheet's own top edge moves during
    // the drag, which would shift local ones.
    bool eventFilter(QObject *watched, QEvent *event) override {
        Q_UNUSED(watched);
        QWidget *backdrop = _sheet ? _sheet->parentWidget() : nullptr;
        if (!backdrop) return false;
        const int whole = backdrop->height();
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *e = static_cast<QMouseEvent *>(event);
            // A press below the handle strip also clears the flag, so moves and the release that
            // follow pass through untouched.
            _dragging = _sheet->mapFromGlobal(e->globalPosition()).y() < kHandleStrip;
            _startY = e->globalPosition().y();
            _startHeight = _sheet->height();
            return false;
        }
        if (!_dragging) return false;
        if (event->type() == QEvent::MouseMove) {
            const qreal dy = static_cast<QMouseEvent *>(event)->globalPosition().y() - _startY;
            // Dragging up gives a negative `dy` and a taller sheet: 600 with `dy` -50 becomes 650.
            // In a backdrop 1000 high, shares of 0.4 and 0.92 hold that between 400 and 920.
            const int wanted = int(std::lround(_startHeight - dy));
            resize(std::clamp(wanted, int(whole * _heights.min), int(whole * _heights.max)), whole);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            _dragging = false;
            const qreal dy = static_cast<QMouseEvent *>(event)->globalPosition().y() - _startY;
            // The height here is not clamped, so it can fall below the least. From 750 in a
            // backdrop of 1000 with a least share of 0.4, the limit is 320, and the drag must
            // travel more than 430.
            if (_dismissible && _startHeight - dy < whole * _heights.min - kDragCloseDistance && _entry)
                _entry->close();
            return true;
        }
        return false;
    }

private:
    // Keeps the bottom edge on the backdrop's and records the new share, so the host finds the
    // dragged height when it next places the sheet.
    void resize(int height, int whole) {
        _sheet->setProperty(kHeightShare, double(height) / whole);
        _sheet->setGeometry(_sheet->x(), whole - height, _sheet->width(), height);
    }
    QPointer<QWidget> _sheet;
    QPointer<OverlayEntry> _entry;
    SheetHeights _heights;
    bool _dismissible = true;
    bool _dragging = false;
    qreal _startY = 0;
    int _startHeight = 0;
};

// Prefers the host around `context` and falls back to the root overlay; the result may still be
// null, which callers check.
OverlayHost *hostFor(QWidget *context) {
    OverlayHost *host = context ? OverlayHost::of(context) : nullptr;
    return host ? host : rootOverlay();
}

QCoro::Task<QVariant> waitForClose(OverlayEntry *entry) {
    const auto result = co_await waitForSignal(entry, &OverlayEntry::closed, nullptr, std::chrono::milliseconds(-1));
    // A wait that ends without a value answers with a null QVariant, the same as a plain
    // dismissal.
    co_return result ? *result : QVariant();
}

}  // namespace

QCoro::Task<QVariant> showModalSheet(QWidget *context, QWidget *content, ModalSheetOptions options) {
    OverlayHost *host = hostFor(context);
    if (!host || !host->host()) {
        // The content was handed over by the caller, so it is deleted here when no host can take
        // it.
        delete content;
        co_return QVariant();
    }
    const int hostHeight = host->host()->height();
    if (options.heights) {
        const SheetHeights h = *options.heights;
        // An opening share outside the drag range is pulled into it: 0.3 with a least of 0.4 opens
        // at 0.4.
        content->setProperty(kHeightShare, std::clamp(h.open, h.min, h.max));
    } else {
        // A factor of 0.9 in a host 800 high allows 720; a very low window still leaves 80.
        content->setMaximumHeight(std::max(80, int(hostHeight * options.maxHeightFactor)));
    }
    if (options.margin > 0) content->setContentsMargins(options.margin, 0, options.margin, options.margin);
    OverlayModalOptions modal;
    modal.dismissible = options.dismissible;
    modal.barrierColor = options.barrierColor;
    OverlayEntry *entry = host->showBottomSheet(content, modal, options.maxWidth);
    // Stored as a QObject pointer because modalEntryOf() reads that exact type back.
    content->setProperty(kEntryProperty, QVariant::fromValue(static_cast<QObject *>(entry)));
    if (options.heights)
        content->installEventFilter(new DragToResize(content, entry, *options.heights, options.dismissible));
    else if (options.dismissible)
        content->installEventFilter(new DragDownToClose(content, entry));
    // Slides in from the bottom edge once the host has placed it; with motion
    // off it stands there at once.
    QPointer<QWidget> sheet = content;
    QPointer<OverlayEntry> open = entry;
    if (!MotionPrefs::reduceMotion() && options.slideInMs > 0) {
        // The zero timer waits for the event loop, so pos() below is where the host put the sheet;
        // it may have closed by then, hence the checks.
        QTimer::singleShot(0, content, [sheet, open, ms = options.slideInMs, entered = options.entered] {
            if (!sheet || !open || !open->isOpen()) return;
            auto *slide = new QPropertyAnimation(sheet, "pos", sheet);
            slide->setObjectName(QLatin1String(kSlideIn));
            slide->setDuration(ms);
            // Starts one sheet height below its resting place.
            slide->setStartValue(sheet->pos() + QPoint(0, sheet->height()));
            slide->setEndValue(sheet->pos());
            slide->setEasingCurve(QEasingCurve::OutCubic);
            // An animation stopped early does not emit finished(), so closing during the slide in
            // skips `entered`.
            if (entered) QObject::connect(slide, &QAbstractAnimation::finished, sheet, entered);
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        });
    } else if (options.entered) {
        // Without a slide the callback still waits for the event loop, so it runs after this
        // function has set up the exit below.
        QTimer::singleShot(0, content, [open, entered = options.entered] {
            if (open && open->isOpen()) entered();
        });
    }
    if (options.slideOutMs > 0) {
        // `done` reports the end of the exit: at once when there is nothing to move or motion is
        // reduced, otherwise when the slide finishes.
        entry->setExit([sheet, open, ms = options.slideOutMs](std::function<void()> done) {
            QWidget *backdrop = sheet ? sheet->parentWidget() : nullptr;
            if (!backdrop || !open || MotionPrefs::reduceMotion()) {
                done();
                return;
            }
            // A slide in still under way stops where it is and turns back.
            if (auto *in = sheet->findChild<QPropertyAnimation *>(QLatin1String(kSlideIn), Qt::FindDirectChildrenOnly))
                in->stop();
            // Begins at the current position, which may be partway through the slide in, and ends
            // with the sheet's top at the backdrop's bottom edge.
            const int from = sheet->y(), to = backdrop->height();
            // One progress value from 0 to 1 drives both the sheet and the barrier: from 300 to
            // 800, a value of 0.5 puts the sheet at 550 with the barrier at half opacity.
            auto *slide = new QVariantAnimation(sheet);
            slide->setObjectName(QLatin1String(kSlideOut));
            slide->setDuration(ms);
            slide->setStartValue(0.0);
            slide->setEndValue(1.0);
            // The slide in's ease-out cubic played backwards.
            slide->setEasingCurve(QEasingCurve::InCubic);
            QObject::connect(slide, &QVariantAnimation::valueChanged, sheet,
                             [sheet, open, from, to](const QVariant &v) {
                                 const double k = v.toDouble();
                                 // The x position is read afresh on each step, so a sideways move
                                 // by the host during the slide is kept.
                                 sheet->move(sheet->x(), from + int(std::lround((to - from) * k)));
                                 if (open) open->setBarrierOpacity(1 - k);
                             });
            QObject::connect(slide, &QAbstractAnimation::finished, sheet, std::move(done));
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    co_return co_await waitForClose(entry);
}

// Shares the hosting and the wait with showModalSheet(), but sets no size limits, drag filters or
// animations of its own.
QCoro::Task<QVariant> showModalDialog(QWidget *context, QWidget *content, ModalDialogOptions options) {
    OverlayHost *host = hostFor(context);
    if (!host || !host->host()) {
        delete content;
        co_return QVariant();
    }
    OverlayModalOptions modal;
    modal.dismissible = options.dismissible;
    modal.barrierColor = options.barrierColor;
    OverlayEntry *entry = host->showDialog(content, modal);
    content->setProperty(kEntryProperty, QVariant::fromValue(static_cast<QObject *>(entry)));
    co_return co_await waitForClose(entry);
}

OverlayEntry *modalEntryOf(QWidget *inside) {
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        auto *entry = qobject_cast<OverlayEntry *>(w->property(kEntryProperty).value<QObject *>());
        // The nearest entry settles it: inside a modal that is already closing the answer is null,
        // even when another open one surrounds it.
        if (entry) return entry->isOpen() ? entry : nullptr;
    }
    return nullptr;
}

void closeModal(QWidget *inside, const QVariant &result) {
    // With no open modal around `inside` this does nothing, so a repeated call cannot replace the
    // first result.
    if (OverlayEntry *entry = modalEntryOf(inside)) entry->close(result);
}

}  // namespace quillory
