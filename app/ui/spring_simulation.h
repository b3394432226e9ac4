#pragma once

namespace quillory {

// A damped spring: the physics of snapping back and of wobbles.
struct SpringDescription {
    double mass = 1.0;
    double stiffness = 100.0;
    double damping = 10.0;

    // The damping for a damping ratio (1 is critical).
    static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
};

// When a spring counts as at rest.
struct SpringTolerance {
    double distance = 1e-3;
    double time = 1e-3;
    double velocity = 1e-3;
};

// The closed-form motion of a spring from `start` towards `end` with an
// initial velocity (units per second), time in seconds.
class SpringSimulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     SpringTolerance tolerance = {}, bool snapToEnd = false);

    double x(double t) const;
    double dx(double t) const;
    // At rest: within the distance of the end and below the velocity.
    bool isDone(double t) const;

private:
    double raw(double t) const;

    enum class Kind { Critical, Over, Under };
    Kind _kind;
    double _end;
    double _r1 = 0, _r2 = 0, _c1 = 0, _c2 = 0, _w = 0;
    SpringTolerance _tolerance;
    bool _snap;
};

}  // namespace quillory
