/*
 * Takes the items out of a layout one by one and deletes them, leaving their widgets to
 * deleteLater.
 */
#include "features/text_actions/ui/layout_clear.h"

#include <QLayout>
#include <QWidget>

namespace quillory {

void clearLayoutNow(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace quillory
