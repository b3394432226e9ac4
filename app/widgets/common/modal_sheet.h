#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace quillory {

class OverlayEntry;

// A sheet whose height the user drags, as shares of the window's height.
struct SheetHeights {
    double open = 0.75;
    double min = 0.4;
    double max = 0.92;
};

struct ModalSheetOptions {
    // Share of the window's height the sheet may take at most.
    double maxHeightFactor = 0.9;
    int maxWidth = 640;
    // Margin around the sheet at the sides and the bottom.
    int margin = 0;
    // Whether the backdrop, Escape and a drag down close it.
    bool dismissible = true;
    QColor barrierColor = QColor(0, 0, 0, 138);
    // The slide in from the bottom edge (none with reduced motion).
    int slideInMs = 200;
    // The slide back out on closing, as the backdrop fades (none with
    // reduced motion); 0 takes the sheet away at once. The answer comes
    // when the slide starts.
    int slideOutMs = 0;
    // Called once the sheet stands in place.
    std::function<void()> entered;
    // A draggable height: the sheet opens at `open` and a drag on its top
    // strip (the handle) resizes it within [min, max]; a drag well below the
    // least height closes a dismissible sheet. Unset: the content's height.
    std::optional<SheetHeights> heights;
};

struct ModalDialogOptions {
    // Whether the backdrop and Escape close it; work the user waits on
    // is not dismissed.
    bool dismissible = true;
    // The backdrop's shade; a picture shown full screen darkens more.
    QColor barrierColor = QColor(0, 0, 0, 138);
};

// A bottom sheet over a backdrop that slides in and completes with the
// result it was closed with: null when the backdrop, Escape or a drag down
// closed it (or there is no window to show it in). Takes `content`.
QCoro::Task<QVariant> showModalSheet(QWidget *context, QWidget *content, ModalSheetOptions options = {});
// The same centred as a dialog.
QCoro::Task<QVariant> showModalDialog(QWidget *context, QWidget *content, ModalDialogOptions options = {});
// Closes the sheet or dialog that holds `inside` with `result`.
void closeModal(QWidget *inside, const QVariant &result = {});
// The open sheet or dialog that holds `inside`, or null.
OverlayEntry *modalEntryOf(QWidget *inside);

}  // namespace quillory
