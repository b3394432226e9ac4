#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quillory {

// Where a registered reset runs in the wipes.
enum class ResetStage {
    // App-wide state objects holding a user's data (both wipes), by order.
    StateObjects,
    // Bridges and queues reset at every wipe (text actions, home layout,
    // test answers).
    Bridges,
    // Only at logout (the focus minimal view's choice, the open-with readiness).
    LogoutOnly,
    // Only at logout, right after the state objects: the menu-bar panel's
    // binder signs out.
    PanelLogout,
    // After the state objects (both wipes), awaited: the menu bar forgets
    // what it was sent.
    MenuBar,
    // Scheduled notifications and reminders (both wipes), awaited, after the
    // focus alerts are cancelled.
    Notifications,
    // In-memory image caches (both wipes).
    ImageCaches,
    // The downloaded theme assets and their flags, before the documents
    // folder is emptied (account clear only).
    ThemeAssets,
    // Temporary-file helpers such as the drag-out helper (both wipes).
    TempFiles,
};

class Clock;
class DatabaseService;
class Preferences;

// Who signed in when the owner check runs.
enum class OwnerCheck {
    // A sign-in on the login screens: data with no recorded owner may be
    // another account's and is wiped.
    SignIn,
    // The saved session at launch: it made the data, so an unrecorded owner
    // is taken from its token.
    SavedSession,
};

// Removes a user's local traces: the logout wipe, and the account wipe when
// another account signs in on this installation. Each state object and bridge
// registers its own reset when it is created and removes it when destroyed.
// One per app context, over its store and clock.
class SessionCleanup {
public:
    using Reset = std::function<QCoro::Task<void>()>;
    using SyncReset = std::function<void()>;

    SessionCleanup(Clock &clock, Preferences &preferences, DatabaseService &database);
    ~SessionCleanup();
    SessionCleanup(const SessionCleanup &) = delete;
    SessionCleanup &operator=(const SessionCleanup &) = delete;

    // Lower `order` runs first within a stage. Gives an id for unregister.
    int registerReset(ResetStage stage, int order, QString name, Reset reset);
    int registerReset(ResetStage stage, int order, QString name, SyncReset reset);
    // The wipe waits for this one even in a stage that does not wait.
    int registerAwaitedReset(ResetStage stage, int order, QString name, Reset reset);
    void unregisterReset(int id);
    // A file of one account's data (a cache kept beside the preferences):
    // both wipes remove it and the owner check counts it as local data.
    // `path` is asked at each use. Removed with unregisterReset.
    int registerAccountFile(QString name, std::function<QString()> path);

    // The logout wipe. Never throws. True when no credential and no preference
    // is left; false means a step kept failing (logged) and the caller must not
    // report the logout as done.
    QCoro::Task<bool> wipe();
    // Logout and account deletion: the logout wipe, then once more the
    // picture caches, the downloaded theme assets, the app's own documents,
    // cache and temporary folders (never a shared one), and the database
    // handle. Each step is guarded: none is skipped because another failed.
    // Never throws; false when a credential, preference, folder or store
    // step failed (logged).
    QCoro::Task<bool> clearLocalAccount();
    // Records the token's account as the owner of the local data, wiping the
    // previous account's data first. After a sign-in, data with no recorded
    // owner counts as another account's. The owner is recorded only once the
    // queues are confirmed empty. Never throws.
    QCoro::Task<void> ensureLocalDataOwner(OwnerCheck check = OwnerCheck::SignIn);
    // A sign-in is under way: until its owner check has run, data of an
    // unrecorded owner is held back from every queue.
    void signInStarted();
    // Whether the local data may be used with the current token.
    QCoro::Task<bool> isLocalDataOwner();
    // Whether any account's data is held locally: queued or cached rows,
    // per-account preferences, registered files.
    QCoro::Task<bool> hasAccountData();

    // What a wipe in flight uses; it may outlive this object.
    struct State;

private:
    std::shared_ptr<State> _state;
};

// The cleanup as the rest of the app calls it: thin forwards to the cleanup
// of the app context that serves it (the newest alive).
class SessionCleanupService {
public:
    // The newest app context alive sets the cleanup (an empty getter: none).
    static void serve(std::function<SessionCleanup &()> cleanup);

    using Reset = SessionCleanup::Reset;
    using SyncReset = SessionCleanup::SyncReset;

    static constexpr const char *kOwnerKey = "local_data_owner_ugid";

    static int registerReset(ResetStage stage, int order, QString name, Reset reset);
    static int registerReset(ResetStage stage, int order, QString name, SyncReset reset);
    static void unregisterReset(int id);

    static QCoro::Task<bool> wipe();
    static QCoro::Task<void> ensureLocalDataOwner(OwnerCheck check = OwnerCheck::SignIn);
    static QCoro::Task<bool> isLocalDataOwner();
    static void signInStarted();
    static std::optional<QString> ownerOf(const QString &token);

    // The per-account preference keys and prefixes the account wipe removes.
    static const QStringList &accountKeys();
    static const QStringList &accountKeyPrefixes();
};

}  // namespace quillory
