/*
 * Refocuses a visible, unfocused field; a field with no overlay host counts as not covered by a
 * modal.
 */
#include "ui/typing_focus.h"

#include <QWidget>

#include "ui/overlay_host.h"

namespace quillory {

void TypingFocus::giveBack(QWidget *field) {
    if (!field || !field->isVisible() || field->hasFocus()) return;
    if (const OverlayHost *host = OverlayHost::of(field); host && host->isBelowModal(field)) return;
    field->setFocus(Qt::OtherFocusReason);
}

}  // namespace quillory
