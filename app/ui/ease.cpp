#include "ui/ease.h"

#include <cmath>

namespace quillory {

namespace {

// One coordinate of the curve with control values c1 and c2 (ends 0 and 1).
double bezier(double c1, double c2, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u;
}
double slope(double c1, double c2, double u) {
    const double v = 1 - u;
    return 3 * v * v * c1 + 6 * v * u * (c2 - c1) + 3 * u * u * (1 - c2);
}

}  // namespace

double easeInOutStandard(double x) {
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    constexpr double x1 = 0.42, x2 = 0.58, y1 = 0, y2 = 1;
    // x(u) rises monotonically: Newton from u = x, bisection where it stalls.
    double u = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(x1, x2, u) - x;
        if (std::abs(err) < 1e-9) return bezier(y1, y2, u);
        const double d = slope(x1, x2, u);
        if (std::abs(d) < 1e-6) break;
        u -= err / d;
    }
    double lo = 0, hi = 1;
    u = x;
    for (int i = 0; i < 40; ++i) {
        const double at = bezier(x1, x2, u);
        if (std::abs(at - x) < 1e-9) break;
        (at < x ? lo : hi) = u;
        u = (lo + hi) / 2;
    }
    return bezier(y1, y2, u);
}

}  // namespace quillory
