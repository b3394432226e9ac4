/*
 * Widgets leave their layout at once but are deleted from the event loop, so a widget can be
 * retired by a slot that its own signal called.
 */
#include "ui/layout_retire.h"

#include <QLayout>
#include <QWidget>

namespace quillory {

namespace {

void retire(QWidget *w) {
    w->hide();
    w->setObjectName(QString());
    for (QObject *child : w->findChildren<QObject *>()) child->setObjectName(QString());
    w->deleteLater();
}

}  // namespace

void retireLayout(QLayout *layout) {
    if (!layout) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) retire(w);
        // takeAt() hands over the item; deleting it leaves the widget alive.
        delete item;
    }
}

void retireWidget(QWidget *widget) {
    if (!widget) return;
    if (QWidget *parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    retire(widget);
}

}  // namespace quillory
