/*
 * Checks what the store and the key files keep on disk and when they refuse to open. Both tests
 * use a directory of their own and go back to the same path, so that results come from the file
 * and not from memory.
 */
#include "store.h"

#include <sys/stat.h>

#include <fstream>

#include "keys.h"
#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

TEST(Store, MigratesOnceKeepsDataAndRefusesANewerSchema) {
    TempDir dir;
    const auto file = dir.path() / "s.db";
    {
        Store store(file);
        EXPECT_EQ(store.schemaVersion(), Store::latestSchemaVersion());
        store.exec("INSERT INTO accounts (ugid, created_at) VALUES (?, ?)", {std::string("u1"), std::int64_t{1}});
        // Text that looks like SQL stays text.
        store.exec("UPDATE accounts SET username = ? WHERE ugid = ?",
                   {std::string("x'); DROP TABLE accounts;--"), std::string("u1")});
        // The exception has to reach the caller and also undo the update, which the stars value
        // shows after reopening.
        EXPECT_THROW(store.transaction([&] {
            store.exec("UPDATE accounts SET stars = 5");
            throw std::runtime_error("abandon");
        }),
                     std::runtime_error);
    }
    {
        Store store(file);
        const auto row = store.queryOne("SELECT username, stars FROM accounts WHERE ugid = 'u1'");
        ASSERT_TRUE(row);
        EXPECT_EQ(asText((*row)[0]), "x'); DROP TABLE accounts;--");
        EXPECT_EQ(asInt((*row)[1]), 0);  // the abandoned transaction left nothing
        // One above the latest version stands for a file written by a newer program.
        store.exec("PRAGMA user_version = " + std::to_string(Store::latestSchemaVersion() + 1));
    }
    EXPECT_THROW(Store{file}, std::runtime_error);
}

TEST(Keys, MadeOnceReadBackAndRefusedWhenOthersCanRead) {
    TempDir dir;
    const auto file = dir.path() / "k.key";
    const std::string key = loadOrCreateKey(file);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(loadOrCreateKey(file), key);
    // A second path gets a different key, so keys are not one fixed value.
    EXPECT_NE(loadOrCreateKey(dir.path() / "other.key"), key);
    ::chmod(file.c_str(), 0644);
    EXPECT_THROW(loadOrCreateKey(file), std::runtime_error);
    // The temporary stream closes at the end of this statement, so the three bytes are on disk
    // before the key is loaded. Mode 0600 then leaves the length as the reason for refusal.
    std::ofstream(dir.path() / "short.key") << "abc";
    ::chmod((dir.path() / "short.key").c_str(), 0600);
    EXPECT_THROW(loadOrCreateKey(dir.path() / "short.key"), std::runtime_error);
}
