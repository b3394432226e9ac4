#include "features/cards/ui/wait_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

OverlayEntry *showWaitDialog(QWidget *context, QWidget *box, QWidget *icon, QLabel *title, QLabel *message) {
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(message);
    ModalDialogOptions options;
    options.dismissible = false;
    // Without a window to show it in the box is gone at once.
    QPointer<QWidget> shown = box;
    detach(showModalDialog(context, box, options), context, "wait dialog");
    return shown ? modalEntryOf(shown) : nullptr;
}

}  // namespace quillory
