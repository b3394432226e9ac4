#include "ui/layout_retire.h"

#include <QLayout>
#include <QWidget>

namespace quillory {

void retireLayout(QLayout *layout) {
    if (!layout) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            for (QObject *child : w->findChildren<QObject *>()) child->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace quillory
