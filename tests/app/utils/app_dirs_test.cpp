/*
 * Creates folders, files and a link with known permissions, runs the code that makes them private
 * and reads the modes back. One test covers the start-up pass over the data, config and cache
 * folders and what lies in them; the other covers creating a single nested folder. Extra files go
 * below the temporary root that the test base class provides.
 */
#include "utils/app_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>

#include "support/app_test.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

fs::perms modeOf(const QString &path) {
    // symlink_status reads the entry itself and does not follow a link.
    return fs::symlink_status(path.toStdString()).permissions();
}

void make(const QString &path, fs::perms mode, bool folder = false) {
    if (folder) {
        QDir().mkpath(path);
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Replaces the whole mode after creation, so the process's umask has no say in the result.
    fs::permissions(path.toStdString(), mode, fs::perm_options::replace);
}

using AppDirsTest = test::AppTest;

// Folders and files left open to others by an older build are closed at start.
TEST_F(AppDirsTest, StartUpMakesTheAppFoldersAndWhatLiesInThemPrivate) {
    // Mode 755: everyone may list and enter the folder.
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    // Mode 644, readable by everyone.
    const auto openFile =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const QString folders[] = {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                               QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    for (const QString &dir : folders) {
        make(dir, open, true);
        make(QDir(dir).filePath("quillory.db"), openFile);
        make(QDir(dir).filePath("documents"), open, true);
    }
    // A link inside leads outside: what it points at is not the app's.
    const QString outside = QDir(tempRoot()).filePath("outside.txt");
    make(outside, openFile);
    // If the pass followed links when setting modes, the outside file would lose its read access
    // for others, which the last check would notice.
    fs::create_symlink(outside.toStdString(), QDir(folders[0]).filePath("link").toStdString());

    app_dirs::securePrivateFolders();

    for (const QString &dir : folders) {
        EXPECT_EQ(modeOf(dir), fs::perms::owner_all) << dir.toStdString();
        // Files end at 600 and folders at 700: a folder needs the execute bit to be entered, while
        // a data file does not.
        EXPECT_EQ(modeOf(QDir(dir).filePath("quillory.db")), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(modeOf(QDir(dir).filePath("documents")), fs::perms::owner_all);
    }
    EXPECT_EQ(modeOf(outside), openFile);
}

TEST_F(AppDirsTest, MissingFoldersAreMadePrivate) {
    // None of the three levels exists yet, so the parents have to be created along the way.
    const QString dir = QDir(tempRoot()).filePath("a/b/c");
    EXPECT_TRUE(app_dirs::ensurePrivateDir(dir));
    EXPECT_EQ(modeOf(dir), fs::perms::owner_all);
    const QString file = QDir(tempRoot()).filePath("plain");
    make(file, fs::perms::owner_read);
    // The path is taken by a file, so the call has to report failure and not claim that a folder
    // is there.
    EXPECT_FALSE(app_dirs::ensurePrivateDir(file)) << "a file is not made a folder";
}

}  // namespace
}  // namespace quillory
