#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "features/focus/focus_timer.model.h"

namespace quillory {

class Preferences;

// The minimal views of a running timer, in the order they are offered; the
// hourglass is offered in focus phases only.
enum class FocusMinimalView { hourglass, timer };

// "hourglass" or "timer": the names a timer's own minimal view holds.
QString focusMinimalViewName(FocusMinimalView view);
// The view of a name, or nullopt for anything else (case-sensitive).
std::optional<FocusMinimalView> tryParseFocusMinimalView(const std::optional<QString> &name);
// Whether the view is offered only while a focus phase runs.
bool focusOnly(FocusMinimalView view);
// The views a phase offers, in declaration order.
QList<FocusMinimalView> availableIn(FocusPhase phase);

// The user's default minimal view, kept under "focus_minimal_view". One per
// process: every controller, settings row and editor shares it.
class FocusMinimalViewStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kKey = "focus_minimal_view";

    static FocusMinimalViewStore &instance();
    // The preferences it reads and writes: the newest handed by an owner
    // (the focus feature of each context) that has not taken it back.
    void useStore(const void *owner, Preferences &store);
    void stopUsing(const void *owner);

    FocusMinimalView view() const { return _view; }
    bool loaded() const { return _loaded; }
    // Reads the preference once after start or logout; later calls return at
    // once.
    QCoro::Task<void> load();
    // Takes effect at once (a later load keeps it), then writes it.
    QCoro::Task<void> set(FocusMinimalView view);
    // Back to the hourglass; the next load reads again.
    void onLogout();

Q_SIGNALS:
    void viewChanged(FocusMinimalView view);

private:
    FocusMinimalViewStore() = default;
    void _take(FocusMinimalView view);

    Preferences *store() const;

    QList<std::pair<const void *, Preferences *>> _stores;
    FocusMinimalView _view = FocusMinimalView::hourglass;
    bool _loaded = false;
};

}  // namespace quillory
