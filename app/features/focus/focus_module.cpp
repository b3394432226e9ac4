/*
 * Builds the objects of the focus feature on first request and connects them to the core's
 * services. Each accessor creates its object once and then returns the same one, so asking for one
 * can create others: the permission guard brings the provider and the permissions platform with
 * it. Other parts register callbacks through whenFocusMade and whenScreenHooksMade, before or
 * after the object exists. The destructor takes apart what must go in a fixed order.
 */
#include "features/focus/focus_module.h"

#include <QPointer>

#include "channels/binary_messenger.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_minimal_view.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet_hooks.h"
#include "providers/connection.provider.h"
#include "services/session_cleanup.service.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/focus_time_sources.h"

namespace quillory {

FocusModule::FocusModule(Core &core) : _core(core) {
    // The module's address is the owner token; the destructor passes the same one to take the
    // preferences back.
    FocusMinimalViewStore::instance().useStore(this, core.preferences());
    // The default minimal view goes back to the hourglass; its stored value
    // goes with the preferences.
    core.whenSessionCleanupMade([](SessionCleanup &cleanup) {
        // The reset captures nothing and reaches the view through instance(), so it does not
        // depend on this module being alive.
        cleanup.registerReset(ResetStage::LogoutOnly, 10, QStringLiteral("focus minimal view"),
                              SessionCleanup::SyncReset([] { FocusMinimalViewStore::instance().onLogout(); }));
    });
}

// The guard before the object it asks for.
FocusModule::~FocusModule() {
    // Either pointer may still be null if its object was never requested; deleting null does
    // nothing.
    delete _focusPermissionGuard;
    delete _focusProvider;
    FocusMinimalViewStore::instance().stopUsing(this);
}

std::shared_ptr<Preferences> FocusModule::store() {
    return _core.featureStore(QStringLiteral("focus"), FocusRepository::accountKeys());
}

FocusProvider &FocusModule::focusProvider() {
    if (!_focusProvider) {
        FocusProvider::Seams seams;
        seams.sleepMonitor = std::make_unique<LogindSleepMonitor>();
        seams.clockSteps = std::make_unique<TimerfdClockSteps>();
        seams.repository = FocusRepository(FocusRepository::of(store()));
        // The pointer is set before the callbacks run, so one that calls focusProvider() gets this
        // object instead of starting a second construction.
        _focusProvider = new FocusProvider(
            {_core.clock(), _core.preferences(), _core.sessionCleanup(), _core.notices()}, std::move(seams), &_core);
        _focusProvider->bindLocale(&_core.localeProvider());
        // The todo list binds its tasks first, which keeps its on-online
        // callback ahead of the focus one; then the menu bar its feed.
        for (const auto &bind : QList(_onFocus)) bind(*_focusProvider);
        _focusProvider->setOnlineCheck([this] { return _core.connectionProvider().isOnline(); });
        // The guard is not built until the provider first reports a need. By then the provider
        // exists, so the guard's own call to focusProvider() simply returns it.
        _focusProvider->setPermissionNeedsHandler([this](FocusPermissionNeeds needs) {
            detach(focusPermissionGuard().handle(needs), &_core, "[FocusPermissions] guard");
        });
        _core.connectionProvider().appendOnOnline(QStringLiteral("focus"), [this] { _focusProvider->onOnline(); });
    }
    return *_focusProvider;
}

void FocusModule::whenFocusMade(std::function<void(FocusProvider &)> bind) {
    // A late caller is served at once, an early one when focusProvider() builds the object, so the
    // caller need not know which came first.
    if (_focusProvider) bind(*_focusProvider);
    _onFocus.append(std::move(bind));
}

FocusPermissionsPlatform &FocusModule::focusPermissions() {
    if (!_focusPermissions)
        _focusPermissions =
            new FocusPermissionsPlatform(BinaryMessenger::instance(), _core.clock(), AppLifecycle::instance(), &_core);
    return *_focusPermissions;
}

FocusScreenHooks &FocusModule::focusScreenHooks() {
    if (!_focusScreenHooks) {
        // The sheet hooks are the starting content; the registered callbacks then run in order,
        // and a later one can overwrite what an earlier one filled in.
        _focusScreenHooks = std::make_unique<FocusScreenHooks>(focusSheetHooks());
        for (const auto &fill : QList(_onScreenHooks)) fill(*_focusScreenHooks);
    }
    return *_focusScreenHooks;
}

void FocusModule::whenScreenHooksMade(std::function<void(FocusScreenHooks &)> fill) {
    if (_focusScreenHooks) fill(*_focusScreenHooks);
    _onScreenHooks.append(std::move(fill));
}

FocusPermissionGuard &FocusModule::focusPermissionGuard() {
    if (!_focusPermissionGuard) {
        // Asking for the provider here creates it if needed, and its switches are passed on below.
        // The callback holds a QPointer, so a permission granted after the provider is gone is
        // ignored.
        QPointer<FocusProvider> focus(&focusProvider());
        _focusPermissionGuard = new FocusPermissionGuard(
            *this, &focusDialogContext,
            [focus](FocusPermission permission) {
                if (focus) focus->permissionGranted(permission);
            },
            focusPermissions(), focus->switches(), &_core);
    }
    return *_focusPermissionGuard;
}

LabelSuggestions &FocusModule::labelSuggestions() {
    if (!_labelSuggestions) {
        _labelSuggestions = new LabelSuggestions(_core.clock(), &_core);
        QPointer<LabelSuggestions> suggestions = _labelSuggestions;
        // Registered together with the object, so the reset is added once and not at all if
        // suggestions were never requested. The QPointer turns it into a no-op after the object is
        // deleted.
        _core.sessionCleanup().registerReset(ResetStage::StateObjects, 41, QStringLiteral("label suggestions"),
                                             SessionCleanup::SyncReset([suggestions] {
                                                 if (suggestions) suggestions->reset();
                                             }));
    }
    return *_labelSuggestions;
}

}  // namespace quillory
