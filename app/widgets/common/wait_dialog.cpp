/*
 * Lays the icon, title and message out in a column inside the caller's box and shows it through
 * the overlay host.
 */
#include "widgets/common/wait_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/overlay_host.h"

namespace quillory {

OverlayEntry *showWaitDialog(OverlayHost &host, QWidget *box, QWidget *icon, QLabel *title, QLabel *message) {
    // The layout is installed on `box`, which must not have one already.
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(message);
    OverlayModalOptions options;
    options.dismissible = false;
    return host.showDialog(box, options);
}

}  // namespace quillory
