#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"

using namespace quillory;

namespace {

const QString kCache = QLatin1String(TodoRepository::kCacheKey);
const QString kSelection = QLatin1String(TodoRepository::kSelectionKey);
const QString kFocusCache = QLatin1String(FocusRepository::kCacheKey);

// A file that cannot be opened reads as empty, so two missing files would compare equal. That is
// why the focus file is asserted non-empty before it is compared.
QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FeatureStoreTest : public test::AppTest {
protected:
    QString fileOf(const QString &name) const { return QDir(configDir()).filePath(name + QStringLiteral(".json")); }
    // Encoded by the repository itself, so that the provider can load the string as a cache it
    // wrote.
    QString todoSnapshot(const QString &title) const {
        TodoSnapshot s;
        TodoItem t;
        t.todoUgid = QStringLiteral("todo-1");
        t.title = title;
        s.items << t;
        return TodoRepository::encode(s);
    }
};

TEST_F(FeatureStoreTest, TakesItsKeysOverFromThePreferencesOnce) {
    // What the preferences hold before, what the store file holds before,
    // and what each holds after the first open.
    const struct {
        const char *name;
        bool inPreferences, inStore;
        QString expected;
    } cases[] = {
        {"moved from the preferences", true, false, QStringLiteral("old")},
        {"an earlier move that could not clean up: the store's copy wins", true, true, QStringLiteral("new")},
        {"already moved", false, true, QStringLiteral("new")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences &prefs = preferences();
        // Each case starts bare; without these two steps the values of the case before would
        // decide the result.
        prefs.clear();
        QFile::remove(fileOf(QStringLiteral("todo")));
        // A key that is not in the store's list. It has to survive the move, which shows that only
        // listed keys are taken.
        prefs.setString(QStringLiteral("theme"), QStringLiteral("dark"));
        if (c.inPreferences) prefs.setString(kCache, QStringLiteral("old"));
        // The temporary is gone at the end of the statement, before the FeatureStore opens the
        // same file.
        if (c.inStore) Preferences(fileOf(QStringLiteral("todo"))).setString(kCache, QStringLiteral("new"));

        // kSelection is listed but set nowhere here: a listed key without a value does not disturb
        // the move.
        const FeatureStore store(prefs, QStringLiteral("todo"), {kCache, kSelection});
        EXPECT_EQ(const_cast<FeatureStore &>(store).store().getString(kCache), c.expected);
        EXPECT_FALSE(prefs.contains(kCache));
        EXPECT_EQ(prefs.getString(QStringLiteral("theme")), QStringLiteral("dark"));
        // Read back from the disk as the next start reads it.
        EXPECT_EQ(Preferences(fileOf(QStringLiteral("todo"))).getString(kCache), c.expected);
        EXPECT_FALSE(Preferences(prefs.storagePath()).contains(kCache));
    }
}

TEST_F(FeatureStoreTest, ATodoChangeWritesTheTodoFileAlone) {
    // Both caches must be in the preferences before the modules are first asked for below, since
    // the keys move when a feature's store is opened.
    preferences().setString(kCache, todoSnapshot(QStringLiteral("Moved over")));
    preferences().setString(kFocusCache, QStringLiteral("{\"timers\":[]}"));
    TodoProvider &todo = context().todo().todoProvider();
    // Called for its effect alone: it brings up the focus module, whose file must exist for the
    // comparison below to mean anything.
    context().focus().focusProvider();
    test::await(todo.ensureLoaded());
    ASSERT_EQ(todo.items().size(), 1);
    EXPECT_EQ(todo.items().first().title, QStringLiteral("Moved over"));
    // Writes still under way have to land before the bytes are taken, or they would look like an
    // effect of add().
    test::settleStartedWork();

    const QByteArray prefsBefore = bytesOf(preferences().storagePath());
    const QByteArray focusBefore = bytesOf(fileOf(QStringLiteral("focus")));
    const QByteArray todoBefore = bytesOf(fileOf(QStringLiteral("todo")));
    ASSERT_FALSE(focusBefore.isEmpty());
    ASSERT_FALSE(prefsBefore.contains("todo_cache_v1"));
    ASSERT_TRUE(todoBefore.contains("Moved over"));

    ASSERT_TRUE(todo.add(QStringLiteral("Written alone")));
    test::settleStartedWork();
    EXPECT_TRUE(bytesOf(fileOf(QStringLiteral("todo"))).contains("Written alone"));
    EXPECT_EQ(bytesOf(preferences().storagePath()), prefsBefore);
    EXPECT_EQ(bytesOf(fileOf(QStringLiteral("focus"))), focusBefore);
}

TEST_F(FeatureStoreTest, BothWipesEmptyTheStore) {
    for (const bool logout : {true, false}) {
        SCOPED_TRACE(logout ? "logout" : "account removal");
        const auto store = context().featureStore(QStringLiteral("todo"), {kCache});
        store->setString(kCache, QStringLiteral("{}"));
        // Not among the keys the store was opened with, so a wipe that removed only the listed
        // keys would leave it behind.
        store->setString(QStringLiteral("left behind by a newer version"), QStringLiteral("x"));
        if (logout)
            test::await(context().sessionCleanup().wipe());
        else
            test::await(context().sessionCleanup().clearLocalAccount());
        // First the live object, then the file read afresh: the wipe has to reach both.
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_TRUE(Preferences(fileOf(QStringLiteral("todo"))).keys().isEmpty());
    }
}

}  // namespace
