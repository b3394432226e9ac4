/*
 * Solves the spring equation once, in the constructor, so that position and velocity at any time
 * come straight from a formula with no stepping. The sign of the discriminant picks one of three
 * solutions, and raw and dx must read the constants in the form chosen there. Nothing changes
 * after construction, so times may be asked for in any order.
 */
#include "ui/spring_simulation.h"

#include <cmath>

namespace quillory {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
    // Mass 1, stiffness 100 and ratio 1 give damping 20, which makes the discriminant 0.
    return {mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                                   SpringTolerance tolerance, bool snapToEnd)
    : _end(end), _tolerance(tolerance), _snap(snapToEnd) {
    // x(t) = end + the solution of m x'' + c x' + k x = 0 from (start - end, velocity).
    const double distance = start - end;
    const double m = spring.mass, c = spring.damping, k = spring.stiffness;
    const double cmk = c * c - 4 * m * k;
    if (cmk == 0.0) {
        _kind = Kind::Critical;
        _r1 = -c / (2 * m);
        _c1 = distance;
        // In each case _c1 and _c2 are chosen so that raw(0) is distance and dx(0) is velocity.
        _c2 = velocity - _r1 * distance;
    } else if (cmk > 0.0) {
        _kind = Kind::Over;
        _r1 = (-c - std::sqrt(cmk)) / (2 * m);
        _r2 = (-c + std::sqrt(cmk)) / (2 * m);
        _c2 = (velocity - _r1 * distance) / (_r2 - _r1);
        _c1 = distance - _c2;
    } else {
        _kind = Kind::Under;
        // The default spring has cmk = 100 - 400 = -300, so _w is about 8.66 and _r1 is -5.
        _w = std::sqrt(4 * m * k - c * c) / (2 * m);
        _r1 = -(c / (2 * m));
        _c1 = distance;
        _c2 = (velocity - _r1 * distance) / _w;
    }
}

double SpringSimulation::raw(double t) const {
    switch (_kind) {
        case Kind::Critical:
            return (_c1 + _c2 * t) * std::exp(_r1 * t);
        case Kind::Over:
            return _c1 * std::exp(_r1 * t) + _c2 * std::exp(_r2 * t);
        case Kind::Under:
            return std::exp(_r1 * t) * (_c1 * std::cos(_w * t) + _c2 * std::sin(_w * t));
    }
    return 0;
}

double SpringSimulation::x(double t) const {
    if (_snap && isDone(t)) return _end;
    return _end + raw(t);
}

double SpringSimulation::dx(double t) const {
    switch (_kind) {
        case Kind::Critical: {
            const double e = std::exp(_r1 * t);
            return _r1 * (_c1 + _c2 * t) * e + _c2 * e;
        }
        case Kind::Over:
            return _c1 * _r1 * std::exp(_r1 * t) + _c2 * _r2 * std::exp(_r2 * t);
        case Kind::Under: {
            const double e = std::exp(_r1 * t);
            const double cosine = std::cos(_w * t), sine = std::sin(_w * t);
            return e * (_c2 * _w * cosine - _c1 * _w * sine) + _r1 * e * (_c2 * sine + _c1 * cosine);
        }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: a swinging spring passes the end at speed and stands still at its
    // turning points. It uses raw because x calls isDone.
    return std::abs(raw(t)) < _tolerance.distance && std::abs(dx(t)) < _tolerance.velocity;
}

}  // namespace quillory
