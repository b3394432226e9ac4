#pragma once

namespace quillory {

// The answer panel's rules: where a drag or a pull leaves it.
class PanelDragHandler {
public:
    static constexpr double kFlingSpeed = 700;
    static constexpr int kSettleMs = 280;
    // The target of a settle for a velocity (px/s, downward positive), the
    // current value and the open value.
    static double settleTarget(double velocity, double value, double openValue);
    // The value under the pointer during a drag; none while there is no
    // travel.
    static double dragValue(double startValue, double startY, double y, double travel);
};

}  // namespace quillory
