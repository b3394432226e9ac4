#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <filesystem>
#include <functional>

#include "app_context.h"
#include "features/store/theme_download.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "services/stores/outbox.store.h"
#include "services/stores/test_action.store.h"
#include "support/app_test.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

using test::await;

QString jwt(const QByteArray &payload) {
    const auto enc = [](const QByteArray &b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return enc("{\"alg\":\"HS256\"}") + QLatin1Char('.') + enc(payload) + QStringLiteral(".sig");
}
QString tokenFor(const char *ugid) {
    return jwt(QByteArray("{\"ugid\":\"") + ugid + "\",\"x\":1}");
}

void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

class SessionCleanupTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context().database().closeAndReset();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
    }
    void TearDown() override {
        for (int id : _ids) context().sessionCleanup().unregisterReset(id);
        ApiService::setToken(std::nullopt);
        context().database().closeAndReset();
        AppTest::TearDown();
    }
    void queueWork() {
        await(OutboxStore(context().database())
                  .insertOutboxOp(QStringLiteral("deleteFile"), QStringLiteral("{}"), std::nullopt));
        QVariantMap row{{"op", "answer"},   {"action_id", "a1"}, {"session_id", "s"}, {"box_ugid", "b"},
                        {"card_ugid", "c"}, {"is_night", 0},     {"created_at", 1},   {"state", "pending"},
                        {"attempts", 0},    {"next_try_at", 0}};
        await(TestActionRows(context().database()).insertTestAction(row));
    }
    qint64 queuedRows() {
        return await(OutboxStore(context().database()).getOutboxOps()).size() +
               await(TestActionRows(context().database()).getTestActions()).size();
    }
    std::vector<int> _ids;
};

TEST(SessionOwnerTest, OwnerOfReadsTheUgidClaimOnly) {
    struct Case {
        const char *name;
        QString token;
        std::optional<QString> owner;
    } cases[] = {
        {"valid", tokenFor("u-1"), QStringLiteral("u-1")},
        {"padding needed", jwt("{\"ugid\":\"ab\"}"), QStringLiteral("ab")},
        {"two parts", QStringLiteral("a.b"), std::nullopt},
        {"four parts", tokenFor("u") + QStringLiteral(".d"), std::nullopt},
        {"middle not json", QStringLiteral("a.bm90IGpzb24.c"), std::nullopt},
        {"claim not text", jwt("{\"ugid\":5}"), std::nullopt},
        {"claim missing", jwt("{\"sub\":\"x\"}"), std::nullopt},
        {"not an object", jwt("[1]"), std::nullopt},
    };
    for (const auto &c : cases) EXPECT_EQ(SessionCleanupService::ownerOf(c.token), c.owner) << c.name;
}

TEST_F(SessionCleanupTest, OwnerCheckFollowsTheRecordedAccount) {
    auto &prefs = preferences();
    EXPECT_TRUE(await(context().sessionCleanup().isLocalDataOwner()));  // no token
    ApiService::setToken(QStringLiteral("not-a-jwt"));
    prefs.setString(SessionCleanupService::kOwnerKey, QStringLiteral("A"));
    EXPECT_TRUE(await(context().sessionCleanup().isLocalDataOwner()));
    await(context().sessionCleanup().ensureLocalDataOwner());
    EXPECT_EQ(prefs.getString(SessionCleanupService::kOwnerKey), QStringLiteral("A"));

    ApiService::setToken(tokenFor("B"));
    EXPECT_FALSE(await(context().sessionCleanup().isLocalDataOwner()));
    prefs.remove(SessionCleanupService::kOwnerKey);
    EXPECT_TRUE(await(context().sessionCleanup().isLocalDataOwner()));
}

TEST_F(SessionCleanupTest, SameAccountAgainWipesNothing) {
    auto &prefs = preferences();
    prefs.setString(SessionCleanupService::kOwnerKey, QStringLiteral("A"));
    prefs.setString(QStringLiteral("todo_cache_v1"), QStringLiteral("[]"));
    queueWork();
    ApiService::setToken(tokenFor("A"));
    await(context().sessionCleanup().ensureLocalDataOwner());
    EXPECT_TRUE(prefs.contains(QStringLiteral("todo_cache_v1")));
    EXPECT_EQ(queuedRows(), 2);
}

TEST_F(SessionCleanupTest, AccountSwitchRemovesExactlyTheAccountKeysAndData) {
    auto &prefs = preferences();
    prefs.setString(SessionCleanupService::kOwnerKey, QStringLiteral("A"));
    for (const QString &key : SessionCleanupService::accountKeys()) prefs.setString(key, QStringLiteral("v"));
    for (const QString &prefix : SessionCleanupService::accountKeyPrefixes())
        prefs.setString(prefix + QStringLiteral("42"), QStringLiteral("v"));
    const QStringList kept = {QStringLiteral("app_language"), QStringLiteral("selected_theme"),
                              QStringLiteral("sound_enabled"), QStringLiteral("dashboard_cach"),
                              QStringLiteral("xtodo_cache_v1")};
    for (const QString &key : kept) prefs.setString(key, QStringLiteral("keep"));
    await(SecureStorageService::saveCredentials(QStringLiteral("dev"), tokenFor("B")));
    queueWork();
    touch(QDir(app_dirs::outboxFiles()).filePath(QStringLiteral("x.pdf")));
    int resets = 0;
    _ids.push_back(context().sessionCleanup().registerReset(ResetStage::StateObjects, 5, QStringLiteral("todo"),
                                                            [&] { ++resets; }));
    _ids.push_back(context().sessionCleanup().registerReset(ResetStage::LogoutOnly, 1, QStringLiteral("minimal"),
                                                            [&] { resets += 100; }));

    ApiService::setToken(tokenFor("B"));
    await(context().sessionCleanup().ensureLocalDataOwner());

    EXPECT_EQ(resets, 1);  // the logout-only reset did not run
    EXPECT_EQ(prefs.getString(SessionCleanupService::kOwnerKey), QStringLiteral("B"));
    QStringList remaining = prefs.keys();
    remaining.removeAll(QString::fromLatin1(SessionCleanupService::kOwnerKey));
    remaining.removeAll(QStringLiteral("user_activity_streak"));  // today is marked active again
    remaining.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(remaining, expected);
    EXPECT_EQ(queuedRows(), 0);
    EXPECT_FALSE(QFileInfo::exists(app_dirs::outboxFiles()));
    EXPECT_EQ(credentials().items().size(), 2);  // credentials stay
    EXPECT_TRUE(ApiService::token().has_value());
}

// Data nobody is recorded as owning: a sign-in takes it as another
// account's, the saved session at launch as its own.
TEST_F(SessionCleanupTest, DataWithNoRecordedOwnerIsWipedAtASignInOnly) {
    const QString cacheFile = QDir(app_dirs::appData()).filePath(QStringLiteral("todo_cache.json"));
    struct Case {
        const char *name;
        OwnerCheck check;
        std::function<void()> hold;  // what the unrecorded owner left
        bool wiped;
    } cases[] = {
        {"queued rows, sign-in", OwnerCheck::SignIn, [&] { queueWork(); }, true},
        {"cached todos, sign-in", OwnerCheck::SignIn,
         [&] { preferences().setString(QStringLiteral("todo_cache_v1"), QStringLiteral("[1]")); }, true},
        {"registered file, sign-in", OwnerCheck::SignIn, [&] { touch(cacheFile); }, true},
        {"only today's mark, sign-in", OwnerCheck::SignIn,
         [&] { preferences().setString(QStringLiteral("user_activity_streak"), QStringLiteral("{}")); }, false},
        {"queued rows, saved session", OwnerCheck::SavedSession, [&] { queueWork(); }, false},
    };
    _ids.push_back(
        context().sessionCleanup().registerAccountFile(QStringLiteral("todo cache"), [&] { return cacheFile; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &prefs = preferences();
        prefs.remove(SessionCleanupService::kOwnerKey);
        ApiService::setToken(tokenFor("B"));
        c.hold();
        const bool held =
            queuedRows() > 0 || prefs.contains(QStringLiteral("todo_cache_v1")) || QFileInfo::exists(cacheFile);
        // Until a sign-in's check has run, no queue may send what is held.
        const bool signIn = c.check == OwnerCheck::SignIn;
        if (signIn) context().sessionCleanup().signInStarted();
        EXPECT_EQ(await(context().sessionCleanup().isLocalDataOwner()), !(held && signIn));

        await(context().sessionCleanup().ensureLocalDataOwner(c.check));
        EXPECT_EQ(prefs.getString(SessionCleanupService::kOwnerKey), QStringLiteral("B"));
        EXPECT_TRUE(await(context().sessionCleanup().isLocalDataOwner()));
        const bool left =
            queuedRows() > 0 || prefs.contains(QStringLiteral("todo_cache_v1")) || QFileInfo::exists(cacheFile);
        EXPECT_EQ(left, held && !c.wiped);
        EXPECT_TRUE(prefs.contains(QStringLiteral("user_activity_streak")) || !c.wiped);

        // Clean for the next case.
        await(context().database().clearAllTables());
        prefs.remove(QStringLiteral("todo_cache_v1"));
        QFile::remove(cacheFile);
    }
}

TEST_F(SessionCleanupTest, TheLogoutWipeRemovesTheRegisteredFiles) {
    const QString file = QDir(app_dirs::appData()).filePath(QStringLiteral("focus_cache.json"));
    touch(file);
    const int id = context().sessionCleanup().registerAccountFile(QStringLiteral("focus"), [&] { return file; });
    EXPECT_TRUE(await(context().sessionCleanup().hasAccountData()));
    await(context().sessionCleanup().wipe());
    EXPECT_FALSE(QFileInfo::exists(file));
    context().sessionCleanup().unregisterReset(id);
    touch(file);
    await(context().sessionCleanup().wipe());
    EXPECT_TRUE(QFileInfo::exists(file));  // no longer registered
    QFile::remove(file);
}

TEST_F(SessionCleanupTest, AnAccountSwitchThatCannotEmptyTheQueuesKeepsThemBlocked) {
    auto &prefs = preferences();
    prefs.setString(SessionCleanupService::kOwnerKey, QStringLiteral("A"));
    queueWork();
    // A store that refuses to let go of the queued work.
    auto db = await(context().database().database());
    db->execute("CREATE TRIGGER keep_outbox BEFORE DELETE ON outbox BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ApiService::setToken(tokenFor("B"));
    await(context().sessionCleanup().ensureLocalDataOwner());
    EXPECT_EQ(prefs.getString(SessionCleanupService::kOwnerKey), QStringLiteral("A"));
    EXPECT_FALSE(await(context().sessionCleanup().isLocalDataOwner()));

    db->execute("DROP TRIGGER keep_outbox");
    await(context().sessionCleanup().ensureLocalDataOwner());  // the wipe runs again
    EXPECT_EQ(prefs.getString(SessionCleanupService::kOwnerKey), QStringLiteral("B"));
    EXPECT_TRUE(await(context().sessionCleanup().isLocalDataOwner()));
    EXPECT_EQ(queuedRows(), 0);
}

TEST_F(SessionCleanupTest, LogoutLeavesNothingBehindAndNeverFollowsLinks) {
    await(SecureStorageService::saveCredentials(QStringLiteral("dev"), tokenFor("A")));
    ApiService::setToken(tokenFor("A"));
    ApiService::setDeviceId(QStringLiteral("dev"));
    auto &prefs = preferences();
    prefs.setString(QStringLiteral("app_language"), QStringLiteral("de"));
    prefs.setString(SessionCleanupService::kOwnerKey, QStringLiteral("A"));
    queueWork();
    const QString staged = QDir(app_dirs::outboxFiles()).filePath(QStringLiteral("f_1.pdf"));
    touch(staged);
    const QString temp = app_dirs::temp();
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    touch(QDir(temp).filePath(QStringLiteral("zorvi_drag_a/inner.txt")));
    touch(QDir(temp).filePath(QStringLiteral("other.txt")));
    // A link in the temp folder pointing at the user's own files.
    const QString outside = QDir(tempRoot()).filePath(QStringLiteral("precious/keep.txt"));
    touch(outside);
    std::filesystem::create_directory_symlink(QFileInfo(outside).path().toStdString(),
                                              QDir(temp).filePath(QStringLiteral("zorvi_drag_link")).toStdString());
    std::vector<QString> order;
    _ids.push_back(context().sessionCleanup().registerReset(ResetStage::StateObjects, 2, QStringLiteral("b"),
                                                            [&] { order.push_back(QStringLiteral("b")); }));
    _ids.push_back(context().sessionCleanup().registerReset(ResetStage::StateObjects, 1, QStringLiteral("a"), [&] {
        order.push_back(QStringLiteral("a"));
        throw std::runtime_error("fails");
    }));

    EXPECT_TRUE(await(context().sessionCleanup().wipe()));

    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(credentials().items().isEmpty());
    EXPECT_FALSE(ApiService::token().has_value());
    EXPECT_FALSE(ApiService::deviceId().has_value());
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_EQ(queuedRows(), 0);
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("zorvi_drag_a"))));
    EXPECT_FALSE(QFileInfo(QDir(temp).filePath(QStringLiteral("zorvi_drag_link"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("other.txt"))));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(SessionCleanupTest, LogoutReportsFailureWhileTheKeychainKeepsTheToken) {
    await(SecureStorageService::saveCredentials(QStringLiteral("dev"), tokenFor("A")));
    credentials().setFailing(true);
    EXPECT_FALSE(await(context().sessionCleanup().wipe()));
    EXPECT_TRUE(preferences().keys().isEmpty());  // the other steps still ran
    credentials().setFailing(false);
    EXPECT_TRUE(await(context().sessionCleanup().wipe()));
    EXPECT_TRUE(credentials().items().isEmpty());
}

TEST_F(SessionCleanupTest, AccountClearEmptiesOnlyTheAppsOwnFoldersAndEveryStepRuns) {
    namespace fs = std::filesystem;
    auto &prefs = preferences();
    prefs.setString(QStringLiteral("username"), QStringLiteral("Ada"));
    // A step that fails comes first; the rest runs all the same.
    _ids.push_back(
        context().sessionCleanup().registerReset(ResetStage::LogoutOnly, 0, QStringLiteral("broken"),
                                                 SessionCleanup::SyncReset([] { throw std::runtime_error("x"); })));
    _ids.push_back(
        context().sessionCleanup().registerReset(ResetStage::ImageCaches, 0, QStringLiteral("broken images"),
                                                 SessionCleanup::SyncReset([] { throw std::runtime_error("y"); })));
    const QString docs = app_dirs::documents(), cache = app_dirs::cache(), temp = app_dirs::temp();
    for (const QString &path : {docs + "/images/a.img", docs + "/themes/fantasy/bg.png", docs + "/deep/er/f.txt",
                                cache + "/c.bin", temp + "/t.tmp"})
        touch(path);
    // The user's own folder, reached through links inside the app's folders.
    const QString users = QDir(tempRoot()).filePath(QStringLiteral("home/Documents"));
    touch(users + QStringLiteral("/thesis.txt"));
    fs::create_directory_symlink(users.toStdString(), (docs + "/to-documents").toStdString());
    fs::create_symlink((users + "/thesis.txt").toStdString(), (cache + "/to-thesis").toStdString());
    // A socket of the running instance in the temporary folder stays.
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(QDir(temp).filePath(QStringLiteral("instance.sock"))));

    await(context().sessionCleanup().clearLocalAccount());

    for (const QString &dir : {docs, cache}) {
        const QStringList left =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << dir.toStdString() << ": " << left.join(",").toStdString();
    }
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("instance.sock")});
    EXPECT_TRUE(QFileInfo::exists(users + QStringLiteral("/thesis.txt")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("username")));
    EXPECT_FALSE(prefs.getBool(ThemeDownloadService::downloadedKey(QStringLiteral("fantasy")), true));
}

TEST_F(SessionCleanupTest, AFolderThatIsALinkLosesTheLinkNotItsTarget) {
    namespace fs = std::filesystem;
    const QString users = QDir(tempRoot()).filePath(QStringLiteral("home/Documents"));
    touch(users + QStringLiteral("/thesis.txt"));
    const QString docs = app_dirs::documents();
    app_dirs::removeTree(docs);
    QDir().mkpath(QFileInfo(docs).path());
    fs::create_directory_symlink(users.toStdString(), docs.toStdString());
    EXPECT_TRUE(app_dirs::emptyFolder(docs));
    EXPECT_FALSE(fs::exists(fs::symlink_status(docs.toStdString())));
    EXPECT_TRUE(QFileInfo::exists(users + QStringLiteral("/thesis.txt")));
    EXPECT_TRUE(app_dirs::emptyFolder(QDir(tempRoot()).filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace quillory
