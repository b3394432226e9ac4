/*
 * Lets tests call the planner page's sections directly, without clicking widgets or sending input
 * through a window. It holds no state and only forwards to the navigation, drag, actions, sheets
 * and loads objects of the page it is given. The two calls that return a task have to be awaited
 * before their outcome is checked; after the others a test still has to let the page rebuild.
 */
#pragma once

#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "support/test_access.h"

namespace quillory {

// The planner tab's sections, for its tests.
struct PlannerScreenTestAccess {
    static void setView(PlannerScreen &s, PlannerView view, std::optional<QString> day = std::nullopt) {
        s._nav->setView(view, std::move(day));
    }
    static QCoro::Task<void> step(PlannerScreen &s, int n) { return s._nav->step(n); }
    static void toToday(PlannerScreen &s) { s._nav->toToday(); }
    static bool onKey(PlannerScreen &s, QKeyEvent *event) { return s._nav->onKey(event); }
    static void onSwipe(PlannerScreen &s, qreal velocityX) { s._nav->onSwipe(velocityX); }
    static void dragMoved(PlannerScreen &s, const QPoint &globalPos) { s._drag->moved(s._body, globalPos); }
    static void toggle(PlannerScreen &s, const TodoItem &todo) { s._actions->toggle(todo); }
    static void skip(PlannerScreen &s, const TodoItem &todo) { s._actions->skip(todo); }
    static void move(PlannerScreen &s, const TodoItem &todo, const QString &day) { s._actions->move(todo, day); }
    static void moveMany(PlannerScreen &s, const QList<TodoItem> &todos, const QString &day) {
        s._actions->moveMany(todos, day);
    }
    static void setSidePanel(PlannerScreen &s, bool open) { s._sheets->setSidePanel(open); }
    static void showReports(PlannerScreen &s, bool shown) { s._sheets->showReports(shown); }
    static QCoro::Task<void> hideDecision(PlannerScreen &s) { return s._sheets->hideDecision(); }
    // More than a read: asking for a period that is not built yet starts a build, and meanwhile
    // the answer is the kept frame of the same view or nothing.
    static std::optional<PlannerFrame> frameFor(PlannerScreen &s, PlannerView view, const QString &anchor,
                                                const PlannerSettings &settings, const QString &language) {
        return s._loads->frameFor(view, anchor, settings, language);
    }
};

}  // namespace quillory
