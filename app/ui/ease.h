#pragma once

namespace quillory {

// The standard ease-in-out curve: the cubic Bézier through (0.42, 0) and
// (0.58, 1) at x clamped to 0..1 (NaN reads as 0). Cheap enough to call for
// every star of every frame.
double easeInOutStandard(double x);

}  // namespace quillory
