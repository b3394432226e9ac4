/*
 * Holds one process-wide flag and signals only when a call really changes it, so repeated reports
 * stay silent.
 */
#include "utils/keyboard_visibility.h"

namespace quillory {

KeyboardVisibility &KeyboardVisibility::instance() {
    static KeyboardVisibility *visibility = new KeyboardVisibility;
    return *visibility;
}

void KeyboardVisibility::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    Q_EMIT changed(visible);
}

}  // namespace quillory
