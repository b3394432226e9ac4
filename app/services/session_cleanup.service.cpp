#include "services/session_cleanup.service.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmapCache>
#include <QPointer>
#include <algorithm>
#include <map>
#include <vector>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "services/api.service.h"
#include "services/credential_store.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

struct Entry {
    int id;
    ResetStage stage;
    int order;
    QString name;
    SessionCleanup::Reset reset;
    bool awaited = false;
};

struct AccountFile {
    int id;
    QString name;
    std::function<QString()> path;
};

}  // namespace

struct SessionCleanup::State {
    State(Clock &c, Preferences &p, DatabaseService &d) : clock(&c), prefs(p), db(d) {}
    std::vector<Entry> registry;
    std::vector<AccountFile> files;
    int nextId = 0;
    bool signInPending = false;  // a sign-in's owner check has not run yet
    QPointer<Clock> clock;
    Preferences &prefs;
    DatabaseService &db;
};

namespace {

using CleanupStatePtr = std::shared_ptr<SessionCleanup::State>;

constexpr int kAttempts = 3;

// Runs the resets of one stage in order; each failure is logged and skipped.
QCoro::Task<void> runStage(CleanupStatePtr state, ResetStage stage, bool await) {
    std::vector<Entry> entries;
    for (const auto &e : state->registry)
        if (e.stage == stage) entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    for (const auto &e : entries) {
        try {
            if (await || e.awaited) {
                co_await e.reset();
            } else {
                // Started, not awaited: the task runs on by itself.
                detach(e.reset(), nullptr, "SessionCleanup: reset");
            }
        } catch (const std::exception &err) {
            qDebug().noquote() << "[SessionCleanup] reset" << e.name << "failed:" << err.what();
        } catch (...) {
            qDebug().noquote() << "[SessionCleanup] reset" << e.name << "failed";
        }
    }
}

QCoro::Task<void> invokeQuietly(QString channel, QString method, QString failureTag) {
    try {
        co_await MethodChannel(channel).invokeMethod(method);
    } catch (const std::exception &e) {
        qDebug().noquote() << failureTag << e.what();
    } catch (...) {
        qDebug().noquote() << failureTag;
    }
}

QCoro::Task<void> cancelScheduledNotifications(CleanupStatePtr state, bool includeDaily) {
    if (includeDaily) {
        co_await invokeQuietly(channels::kNotification, QStringLiteral("cancelNotification"),
                               QStringLiteral("[Notification] Cancel error:"));
    }
    co_await invokeQuietly(channels::kNotification, QStringLiteral("cancelReengagementNotifications"),
                           QStringLiteral("Error canceling re-engagement notifications:"));
    co_await invokeQuietly(channels::kFocusAlerts, QStringLiteral("cancelAllFocusAlerts"),
                           QStringLiteral("[FocusAlerts] cancelAll failed:"));
    // The reminder store and the runner's reminders.
    co_await runStage(state, ResetStage::Notifications, true);
}

QCoro::Task<void> resetStateObjects(CleanupStatePtr state, bool logout) {
    co_await runStage(state, ResetStage::StateObjects, false);
    if (logout) co_await runStage(state, ResetStage::PanelLogout, true);
    // The menu bar forgets what it was last sent.
    co_await runStage(state, ResetStage::MenuBar, true);
}

QCoro::Task<void> resetBridges(CleanupStatePtr state) {
    co_await runStage(state, ResetStage::Bridges, false);
}

// Empties the tables and checks that no queued work is left. True when both
// queues are confirmed empty.
QCoro::Task<bool> clearDatabase(CleanupStatePtr state) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            co_await state->db.clearAllTables();
            auto db = co_await state->db.database();
            const qint64 left =
                db->scalar("SELECT (SELECT COUNT(*) FROM outbox) + (SELECT COUNT(*) FROM test_action)").toLongLong();
            if (left == 0) co_return true;
            qDebug().noquote() << "[SessionCleanup] db clear left" << left << "queued rows";
        } catch (const std::exception &e) {
            qDebug().noquote() << "[SessionCleanup] db clear failed: " << e.what();
        } catch (...) {
            qDebug().noquote() << "[SessionCleanup] db clear failed";
        }
    }
    co_return false;
}

void removeAccountFiles(const SessionCleanup::State &state) {
    for (const auto &file : state.files) {
        try {
            const QString path = file.path ? file.path() : QString();
            if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
                qDebug().noquote() << "[SessionCleanup] could not remove" << file.name;
        } catch (...) {
            qDebug().noquote() << "[SessionCleanup] could not remove" << file.name;
        }
    }
}

// Tables that hold one account's rows; each may be missing in an old store.
constexpr const char *kAccountTables[] = {"card",        "box",        "archived_box", "folder", "note_file",  "note",
                                          "note_folder", "cloud_file", "file_folder",  "outbox", "test_action"};

QCoro::Task<bool> storeHoldsRows(CleanupStatePtr state) {
    auto db = co_await state->db.database();
    for (const char *table : kAccountTables) {
        try {
            if (db->scalar(std::string("SELECT EXISTS (SELECT 1 FROM ") + table + ")").toBool()) co_return true;
        } catch (const std::exception &) {
        }
    }
    co_return false;
}

bool isAccountKey(const QString &key) {
    const auto &prefixes = SessionCleanupService::accountKeyPrefixes();
    return SessionCleanupService::accountKeys().contains(key) ||
           std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return key.startsWith(p); });
}

QCoro::Task<bool> holdsAccountData(CleanupStatePtr state) {
    for (const QString &key : state->prefs.keys()) {
        // Today's mark is set before any sign-in and after every wipe.
        if (key != QLatin1String("user_activity_streak") && isAccountKey(key)) co_return true;
    }
    for (const auto &file : state->files) {
        const QString path = file.path ? file.path() : QString();
        if (!path.isEmpty() && QFileInfo::exists(path)) co_return true;
    }
    const QDir staged(app_dirs::outboxFiles());
    if (staged.exists() && !staged.isEmpty()) co_return true;
    try {
        co_return co_await storeHoldsRows(state);
    } catch (const std::exception &e) {
        // An unreadable store counts as holding data: the wipe then runs.
        qDebug().noquote() << "[SessionCleanup] store check failed:" << e.what();
        co_return true;
    }
}

void wipeFiles() {
    // Staged uploads, card images and temporary files (the cloud empties its
    // mirror in the temporary-files stage).
    app_dirs::removeTree(app_dirs::outboxFiles());
    app_dirs::removeTree(QDir(app_dirs::documents()).filePath(QStringLiteral("images")));
    const QString temp = app_dirs::temp();
    app_dirs::removeTree(QDir(temp).filePath(QStringLiteral("zorvi_dl")));
    const auto entries =
        QDir(temp).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const auto &info : entries) {
        if (info.fileName().startsWith(QLatin1String("zorvi_drag_"))) app_dirs::removeTree(info.filePath());
    }
}

QCoro::Task<bool> wipeLocalStoreAndFiles(CleanupStatePtr state) {
    const bool queuesEmpty = co_await clearDatabase(state);
    co_await runStage(state, ResetStage::ImageCaches, false);
    co_await runStage(state, ResetStage::TempFiles, false);
    wipeFiles();
    removeAccountFiles(*state);
    co_return queuesEmpty;
}

// A credential clear that does not throw; true when neither item remains.
QCoro::Task<bool> clearCredentialsChecked(CleanupStatePtr state) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            co_await SecureStorageService::clearCredentials(state->prefs);
            const auto token = co_await credentialStore().read(QString::fromLatin1(SecureStorageService::kTokenKey));
            const auto device =
                co_await credentialStore().read(QString::fromLatin1(SecureStorageService::kDeviceIdKey));
            if (!token && !device) co_return true;
        } catch (const std::exception &e) {
            qDebug().noquote() << "[SessionCleanup] credential clear failed (attempt" << attempt << "):" << e.what();
        } catch (...) {
            qDebug().noquote() << "[SessionCleanup] credential clear failed (attempt" << attempt << ")";
        }
    }
    co_return false;
}

bool clearPreferencesChecked(Preferences &prefs) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (prefs.clear() && prefs.keys().isEmpty()) return true;
        qDebug().noquote() << "[SessionCleanup] preference clear failed (attempt" << attempt << ")";
    }
    return false;
}

void markTodayActive(const SessionCleanup::State &state) {
    Preferences &prefs = state.prefs;
    const QString key = QStringLiteral("user_activity_streak");
    QJsonObject days = QJsonDocument::fromJson(prefs.getString(key).toUtf8()).object();
    const qint64 now = (state.clock ? *state.clock : Clock::system()).nowMs();
    const QString today =
        QDateTime::fromMSecsSinceEpoch(now).toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (days.contains(today)) return;
    days.insert(today, true);
    prefs.setString(key, QString::fromUtf8(QJsonDocument(days).toJson(QJsonDocument::Compact)));
}

// Between two sign-ins of different accounts: the previous account's data
// goes, credentials and device settings stay. True when the queues are empty.
QCoro::Task<bool> wipeAccountData(CleanupStatePtr state) {
    co_await resetStateObjects(state, false);
    co_await resetBridges(state);
    co_await cancelScheduledNotifications(state, false);
    const bool queuesEmpty = co_await wipeLocalStoreAndFiles(state);
    Preferences &prefs = state->prefs;
    for (const QString &key : prefs.keys()) {
        if (isAccountKey(key)) prefs.remove(key);
    }
    markTodayActive(*state);
    co_return queuesEmpty;
}

}  // namespace

SessionCleanup::SessionCleanup(Clock &clock, Preferences &preferences, DatabaseService &database)
    : _state(std::make_shared<State>(clock, preferences, database)) {}

SessionCleanup::~SessionCleanup() = default;

int SessionCleanup::registerReset(ResetStage stage, int order, QString name, Reset reset) {
    const int id = ++_state->nextId;
    _state->registry.push_back(Entry{id, stage, order, std::move(name), std::move(reset)});
    return id;
}

int SessionCleanup::registerAwaitedReset(ResetStage stage, int order, QString name, Reset reset) {
    const int id = registerReset(stage, order, std::move(name), std::move(reset));
    _state->registry.back().awaited = true;
    return id;
}

int SessionCleanup::registerReset(ResetStage stage, int order, QString name, SyncReset reset) {
    // The sync reset lives in the frame, not in a lambda's captures.
    auto run = [](SyncReset r) -> QCoro::Task<void> {
        r();
        co_return;
    };
    return registerReset(stage, order, std::move(name), Reset([run, reset = std::move(reset)] { return run(reset); }));
}

void SessionCleanup::unregisterReset(int id) {
    auto &entries = _state->registry;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry &e) { return e.id == id; }),
                  entries.end());
    auto &files = _state->files;
    files.erase(std::remove_if(files.begin(), files.end(), [id](const AccountFile &f) { return f.id == id; }),
                files.end());
}

int SessionCleanup::registerAccountFile(QString name, std::function<QString()> path) {
    const int id = ++_state->nextId;
    _state->files.push_back(AccountFile{id, std::move(name), std::move(path)});
    return id;
}

QCoro::Task<bool> SessionCleanup::hasAccountData() {
    return holdsAccountData(_state);
}

namespace {
std::function<SessionCleanup &()> &servedCleanup() {
    static std::function<SessionCleanup &()> cleanup;
    return cleanup;
}
SessionCleanup &cleanup() {
    if (!servedCleanup())
        qFatal("SessionCleanupService: no app context is alive; the root view (or the test) must make one first");
    return servedCleanup()();
}
}  // namespace

void SessionCleanupService::serve(std::function<SessionCleanup &()> cleanup) {
    servedCleanup() = std::move(cleanup);
}

int SessionCleanupService::registerReset(ResetStage stage, int order, QString name, Reset reset) {
    return cleanup().registerReset(stage, order, std::move(name), std::move(reset));
}

int SessionCleanupService::registerReset(ResetStage stage, int order, QString name, SyncReset reset) {
    return cleanup().registerReset(stage, order, std::move(name), std::move(reset));
}

void SessionCleanupService::unregisterReset(int id) {
    cleanup().unregisterReset(id);
}

QCoro::Task<bool> SessionCleanupService::wipe() {
    return cleanup().wipe();
}

QCoro::Task<void> SessionCleanupService::ensureLocalDataOwner(OwnerCheck check) {
    return cleanup().ensureLocalDataOwner(check);
}

QCoro::Task<bool> SessionCleanupService::isLocalDataOwner() {
    return cleanup().isLocalDataOwner();
}

const QStringList &SessionCleanupService::accountKeys() {
    static const QStringList keys = {"user_activity_streak",
                                     "last_streak_sync",
                                     "cloud_storage_info",
                                     "custom_box_order",
                                     "has_synced_before",
                                     "user_stars",
                                     "playlists_cache",
                                     "shuffleStudyBoxes",
                                     "shuffleTestBoxes",
                                     "flipStudyBoxes",
                                     "flipTestBoxes",
                                     "todo_cache_v1",
                                     "todo_list_selection_v1",
                                     "todo_cache_v1_unreadable",
                                     "focus_cache_v1",
                                     "focus_pending_sessions_v1",
                                     "focus_labels_v1",
                                     "focus_held_sessions_v1",
                                     "focus_stats_cache_v1",
                                     "focus_recent_sessions_v1",
                                     "focus_keep_screen_on",
                                     "focus_notif_asked",
                                     "focus_history_cleared_before_v1",
                                     "focus_todo_totals_v1",
                                     "focus_goal_slots_v1",
                                     "focus_goal_reached_v1",
                                     "focus_goal_days_v1",
                                     "planner_settings",
                                     "planner_panel",
                                     "weekly_review_state",
                                     "mac_reminders_v1",
                                     "text_actions_v1",
                                     "home_layout_v1",
                                     "daily_goal_today_v1",
                                     "daily_goal_sheet_v1",
                                     "app_update_hidden_until",
                                     "store_review_prompted",
                                     "store_review_post_pending"};
    return keys;
}

const QStringList &SessionCleanupService::accountKeyPrefixes() {
    static const QStringList prefixes = {"playlist_items_", "dashboard_cache_", "pdf_reading_pos_", "story_level_"};
    return prefixes;
}

std::optional<QString> SessionCleanupService::ownerOf(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    QByteArray middle = parts[1].toLatin1();
    while (middle.size() % 4 != 0) middle.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue ugid = doc.object().value(QStringLiteral("ugid"));
    if (!ugid.isString()) return std::nullopt;
    return ugid.toString();
}

QCoro::Task<bool> SessionCleanup::isLocalDataOwner() {
    const CleanupStatePtr state = _state;
    const auto owner = SessionCleanupService::ownerOf(ApiService::token().value_or(QString()));
    if (!owner) co_return true;
    const QString key = QString::fromLatin1(SessionCleanupService::kOwnerKey);
    // Data of an unrecorded owner waits for the sign-in's check.
    if (!state->prefs.contains(key)) co_return !(state->signInPending && co_await holdsAccountData(state));
    co_return state->prefs.getString(key) == *owner;
}

void SessionCleanup::signInStarted() {
    _state->signInPending = true;
}

void SessionCleanupService::signInStarted() {
    cleanup().signInStarted();
}

QCoro::Task<void> SessionCleanup::ensureLocalDataOwner(OwnerCheck check) {
    const CleanupStatePtr state = _state;
    try {
        const auto owner = SessionCleanupService::ownerOf(ApiService::token().value_or(QString()));
        if (!owner || owner->isEmpty()) co_return;
        const QString key = QString::fromLatin1(SessionCleanupService::kOwnerKey);
        Preferences &prefs = state->prefs;
        const bool recorded = prefs.contains(key);
        // Unsent rows of an unknown owner are sent to no one: after a sign-in
        // they may be another account's (an old session, an unreadable one).
        const bool unknownOwner = !recorded && check == OwnerCheck::SignIn && co_await holdsAccountData(state);
        if ((recorded && prefs.getString(key) != *owner) || unknownOwner) {
            qDebug().noquote() << (unknownOwner ? "[SessionCleanup] local data has no recorded owner → wiping"
                                                : "[SessionCleanup] local data belongs to another account → wiping");
            if (!co_await wipeAccountData(state)) {
                // The old owner stays recorded, so every queue keeps holding its
                // work; the next check runs the wipe again.
                qDebug().noquote() << "[SessionCleanup] owner check failed: queues not empty; owner kept";
                co_return;
            }
        }
        prefs.setString(key, *owner);
        state->signInPending = false;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[SessionCleanup] owner check failed: " << e.what();
    } catch (...) {
        qDebug().noquote() << "[SessionCleanup] owner check failed";
    }
}

QCoro::Task<bool> SessionCleanup::wipe() {
    const CleanupStatePtr state = _state;
    qDebug().noquote() << "[SessionCleanup] wiping session state…";
    bool clean = true;
    try {
        co_await runStage(state, ResetStage::LogoutOnly, false);
        co_await resetStateObjects(state, true);
        co_await cancelScheduledNotifications(state, true);
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        co_await resetBridges(state);
        if (!co_await clearCredentialsChecked(state)) {
            qDebug().noquote() << "[SessionCleanup] credentials could not be removed";
            clean = false;
        }
        if (!clearPreferencesChecked(state->prefs)) {
            qDebug().noquote() << "[SessionCleanup] preferences could not be removed";
            clean = false;
        }
        co_await wipeLocalStoreAndFiles(state);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[SessionCleanup] wipe step failed:" << e.what();
        clean = false;
    } catch (...) {
        clean = false;
    }
    qDebug().noquote() << "[SessionCleanup] wipe complete";
    co_return clean;
}

QCoro::Task<bool> SessionCleanup::clearLocalAccount() {
    const CleanupStatePtr state = _state;
    bool clean = co_await wipe();
    // One step; a failure is logged and the next step runs all the same.
    const auto step = [&clean](const char *name, const std::function<bool()> &work) {
        try {
            if (work()) return;
            qDebug().noquote() << "[SessionCleanup]" << name << "left something behind";
        } catch (const std::exception &e) {
            qDebug().noquote() << "[SessionCleanup]" << name << "failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << "[SessionCleanup]" << name << "failed";
        }
        clean = false;
    };
    // The card pictures in memory and on disk (awaited), then the toolkit's.
    try {
        co_await runStage(state, ResetStage::ImageCaches, true);
    } catch (...) {
        clean = false;
    }
    step("picture cache", [] {
        QPixmapCache::clear();
        return true;
    });
    try {
        co_await runStage(state, ResetStage::ThemeAssets, false);
    } catch (...) {
        clean = false;
    }
    step("documents folder", [] { return app_dirs::emptyFolder(app_dirs::documents()); });
    step("cache folder", [] { return app_dirs::emptyFolder(app_dirs::cache()); });
    step("temporary folder", [] { return app_dirs::emptyFolder(app_dirs::temp()); });
    step("database handle", [state] {
        state->db.closeAndReset();
        return true;
    });
    co_return clean;
}

}  // namespace quillory
