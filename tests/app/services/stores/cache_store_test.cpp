// The app-version and library-category caches.
#include <nlohmann/json.hpp>

#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

using CacheStoreTest = DatabaseTest;

// Saves through the caches and then checks both what they read back and what the tables hold. The
// version cache is a single value that a later save overwrites. The category cache keeps one JSON
// object per language, so saving one language leaves the other alone.
TEST_F(CacheStoreTest, AppVersionKeepsOneRow) {
    await(db().database())->execute("DROP TABLE app_version");
    EXPECT_EQ(await(caches().getAppVersion()), std::nullopt) << "the table is made on demand";
    await(caches().saveAppVersion("1.0"));
    await(caches().saveAppVersion("1.1"));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM app_version").toInt(), 1);
    EXPECT_EQ(await(caches().getAppVersion()), std::optional<QString>("1.1"));
}

TEST_F(CacheStoreTest, LibraryCategoriesPerLanguage) {
    await(db().ensureCategoriesTableExists());
    await(
        caches().saveLibraryCategories("en", ordered_json{{"Science", {"Physics", "Chemistry"}}, {"Arts", {"Music"}}}));
    await(caches().saveLibraryCategories("de", ordered_json{{"Kunst", {"Musik"}}}));
    const ordered_json en = await(caches().getLibraryCategories("en"));
    EXPECT_EQ(en, (ordered_json{{"Science", {"Physics", "Chemistry"}}, {"Arts", {"Music"}}}));

    // An empty object clears the two English categories saved before.
    await(caches().saveLibraryCategories("en", ordered_json::object()));
    EXPECT_TRUE(await(caches().getLibraryCategories("en")).empty());
    EXPECT_EQ(await(caches().getLibraryCategories("de")).size(), 1u);

    // Subjects are saved as lists, so an object in that column makes the read throw rather than
    // come back empty.
    await(db().database())->execute("UPDATE library_categories SET subjects = '{}'");
    EXPECT_ANY_THROW(await(caches().getLibraryCategories("de")));
}

}  // namespace
}  // namespace quillory::test
