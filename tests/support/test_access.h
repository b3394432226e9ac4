#pragma once

// How tests reach a class's internals.
//
// A class keeps its helpers private and names one friend for its tests:
//
//     class PlannerScreen : public QWidget {
//         ...
//     private:
//         friend struct PlannerScreenTestAccess;
//         ...
//     };
//
// The tests define that struct once, in an `*_access.h` header beside the
// class's tests (one per class, as planner_screen_access.h, or one per test
// folder, as decks_access.h), in the class's namespace, with static functions
// that take the object (or nothing, for a static member) and reach it:
//
//     struct PlannerScreenTestAccess {
//         static QCoro::Task<void> step(PlannerScreen &s, int n) { return s._nav->step(n); }
//     };
//
// Every test of the class includes that one header: two definitions of the
// struct in one test program would break the one-definition rule. Test code
// calls `PlannerScreenTestAccess::step(page, 1)`. No production code names
// the struct, so a method that tests alone call needs no public name, and a
// leading underscore always means "private".
// scripts/count-members lists the public underscore methods left.
