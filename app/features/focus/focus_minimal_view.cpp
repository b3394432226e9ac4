/*
 * Keeps the process-wide choice of minimal view and moves it between memory and the preferences.
 * Owners hand in preferences with useStore, and load and set use whichever were handed in last.
 * Changes to the view go through _take, which signals them. A failed read or write is logged and
 * does not reach the caller.
 */
#include "features/focus/focus_minimal_view.h"

#include <exception>
#include <stdexcept>

#include "features/focus/focus_support.h"
#include "services/preferences.h"

namespace quillory {

QString focusMinimalViewName(FocusMinimalView view) {
    return view == FocusMinimalView::hourglass ? QStringLiteral("hourglass") : QStringLiteral("timer");
}

std::optional<FocusMinimalView> tryParseFocusMinimalView(const std::optional<QString> &name) {
    if (!name) return std::nullopt;
    if (*name == QLatin1String("hourglass")) return FocusMinimalView::hourglass;
    if (*name == QLatin1String("timer")) return FocusMinimalView::timer;
    return std::nullopt;
}

bool focusOnly(FocusMinimalView view) {
    return view == FocusMinimalView::hourglass;
}

QList<FocusMinimalView> availableIn(FocusPhase phase) {
    QList<FocusMinimalView> out;
    // Any phase other than focus is left with the timer alone.
    for (const FocusMinimalView v : {FocusMinimalView::hourglass, FocusMinimalView::timer})
        if (!focusOnly(v) || phase == FocusPhase::focus) out << v;
    return out;
}

FocusMinimalViewStore &FocusMinimalViewStore::instance() {
    static FocusMinimalViewStore store;
    return store;
}

void FocusMinimalViewStore::useStore(const void *owner, Preferences &store) {
    // Only the pointer is kept, so the preferences must stay alive until the owner calls
    // stopUsing. If A and then B hand theirs in, B's are used, and A's again once B stops.
    _stores.append({owner, &store});
}

void FocusMinimalViewStore::stopUsing(const void *owner) {
    _stores.removeIf([owner](const auto &held) { return held.first == owner; });
}

Preferences *FocusMinimalViewStore::store() const {
    return _stores.isEmpty() ? nullptr : _stores.last().second;
}

void FocusMinimalViewStore::_take(FocusMinimalView view) {
    // Setting the same view again emits nothing. The new value is stored before the signal, so a
    // slot that calls view() sees it.
    if (view == _view) return;
    _view = view;
    Q_EMIT viewChanged(view);
}

QCoro::Task<void> FocusMinimalViewStore::load() {
    if (_loaded) co_return;
    // Set before the read, so a failed read is not retried until a logout clears the flag.
    _loaded = true;
    try {
        Preferences *prefs = store();
        if (!prefs) throw std::runtime_error("no preferences handed");
        const QVariant stored = prefs->value(QLatin1String(kKey));
        // A missing value, another type or an unknown name falls back to the hourglass.
        const auto parsed =
            stored.typeId() == QMetaType::QString ? tryParseFocusMinimalView(stored.toString()) : std::nullopt;
        _take(parsed.value_or(FocusMinimalView::hourglass));
    } catch (const std::exception &e) {
        focus_support::log(QStringLiteral("[Focus] minimal view not read: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> FocusMinimalViewStore::set(FocusMinimalView view) {
    // Marks the choice as loaded, so a later load cannot replace it with the stored value, even if
    // the write below fails.
    _loaded = true;
    _take(view);
    try {
        Preferences *prefs = store();
        if (!prefs) throw std::runtime_error("no preferences handed");
        if (!prefs->setString(QLatin1String(kKey), focusMinimalViewName(view)))
            focus_support::log(
                QStringLiteral("[Focus] minimal view not saved: the preference file could not be written"));
    } catch (const std::exception &e) {
        focus_support::log(QStringLiteral("[Focus] minimal view not saved: ") + QString::fromUtf8(e.what()));
    }
    // There is nothing to await; this statement makes the function a coroutine, as its Task return
    // type requires.
    co_return;
}

void FocusMinimalViewStore::onLogout() {
    // Only memory is reset; the stored preference is not touched here.
    _loaded = false;
    _take(FocusMinimalView::hourglass);
}

}  // namespace quillory
