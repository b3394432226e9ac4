/*
 * Turns a drag or its release into the panel's new position, where 1 is hidden and 0 fully raised.
 */
#include "features/study/ui/panel_drag_handler.h"

#include <algorithm>

namespace quillory {

double PanelDragHandler::settleTarget(double velocity, double value, double openValue) {
    if (velocity > kFlingSpeed) return 1;
    // Upward at 800 px/s with openValue 0.2: 0.5 settles at 0.2, 0.1 stays.
    if (velocity < -kFlingSpeed) return value > openValue ? openValue : std::min(value, 0.2);
    return value > 0.9 ? 1 : value;
}

double PanelDragHandler::dragValue(double startValue, double startY, double y, double travel) {
    if (travel <= 0) return startValue;
    return std::clamp(startValue + (y - startY) / travel, 0.0, 1.0);
}

}  // namespace quillory
