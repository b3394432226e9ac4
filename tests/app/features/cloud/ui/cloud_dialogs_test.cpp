/*
 * Drives the cloud dialogs through their widgets, found by object name, and checks what they hand
 * to their callbacks. Each dialog gets a coroutine that records the save, move or create and a
 * second callback that counts closes. The close is expected after the action has succeeded, so the
 * tests wait for the count before they read the record. The cleaning of file names is checked as a
 * plain function, with no widget.
 */
#include "features/cloud/ui/cloud_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app_context.h"
#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory {
namespace {

TEST(CloudDialogNamesTest, TypedNamesBecomeTextFileNames) {
    const struct {
        const char *typed;
        const char *name;
    } cases[] = {
        {"notes", "notes.txt"}, {"Notes.TXT", "Notes.TXT"}, {"  report.txt  ", "report.txt"},
        {"a/b\\c", "abc.txt"},  {"ab", "ab.txt"},           {"//", ".txt"},
    };
    // Slashes and backslashes are dropped, not replaced, and outer spaces go. The ending is added
    // unless it is there in either case, so "a/b\c" gives abc.txt while Notes.TXT stays. "//"
    // leaves nothing before the ending.
    for (const auto &c : cases)
        EXPECT_EQ(CloudDialogs::sanitizedFilename(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;
    // Control characters inside the name vanish too: the tab and the 0x01 go, and "ab" gets its
    // ending.
    EXPECT_EQ(CloudDialogs::sanitizedFilename(QStringLiteral("a\tb\x01")), QStringLiteral("ab.txt"));
}

class CloudDialogsTest : public test::AppTest {
protected:
    template <typename T>
    T *child(QWidget *w, const char *name) {
        auto *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
};

TEST_F(CloudDialogsTest, AFolderIsSavedTrimmedOnlyWithANameAndItsColourKept) {
    QStringList saved;
    int closed = 0;
    FileFolder edited;
    edited.folderUgid = QStringLiteral("f1");
    edited.folderName = QStringLiteral("Trip");
    edited.folderColor = QStringLiteral("#123456");
    std::unique_ptr<QWidget> dialog(CloudDialogs::buildFolderDialog(
        false, QStringLiteral("en"), edited,
        [&](QString name, QString colour) -> QCoro::Task<void> {
            // The callbacks hold references to the list and the counter, which are declared before
            // the dialog and so outlive it.
            saved.append(name + QLatin1Char(' ') + colour);
            co_return;
        },
        [&] { ++closed; }));
    auto *name = child<QLineEdit>(dialog.get(), "folderName");
    auto *save = child<QAbstractButton>(dialog.get(), "folderSave");
    name->setText(QStringLiteral("   "));
    save->click();
    // There is no condition to wait for when nothing should happen, so started work gets time to
    // finish; a wrong save would show by then.
    test::settleStartedWork();
    EXPECT_TRUE(saved.isEmpty()) << "spaces are no name";
    EXPECT_EQ(closed, 0);

    name->setText(QStringLiteral("  Trip 2 "));
    save->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(saved, QStringList{QStringLiteral("Trip 2 #123456")}) << "the colour outside the palette stays";
}

TEST_F(CloudDialogsTest, AMoveWithoutACurrentFolderGoesToTheRootAndAFailureKeepsTheDialogOpen) {
    QList<std::optional<QString>> targets;
    int closed = 0;
    bool fail = true;
    FileFolder f;
    f.folderUgid = QStringLiteral("f1");
    f.folderName = QStringLiteral("Lectures");
    std::unique_ptr<QWidget> dialog(CloudDialogs::buildMoveFileDialog(
        false, QStringLiteral("en"), {f}, std::nullopt,
        [&](std::optional<QString> target) -> QCoro::Task<void> {
            targets.append(target);
            // The target is recorded before the throw, so the failed attempt can be seen. Inside a
            // coroutine the exception goes into the task and surfaces where that task is awaited.
            if (fail) throw ApiException(QStringLiteral("Not found"), 404);
            co_return;
        },
        [&] { ++closed; }));
    EXPECT_TRUE(child<QAbstractButton>(dialog.get(), "moveRoot")->isChecked());
    auto *move = child<QAbstractButton>(dialog.get(), "moveConfirm");
    move->click();
    ASSERT_TRUE(test::waitUntil([&] { return targets.size() == 1; }));
    test::settleStartedWork();
    // The root is passed as no value, not as an empty id.
    EXPECT_EQ(targets[0], std::nullopt);
    EXPECT_EQ(closed, 0) << "a failed move leaves the dialog open";

    fail = false;
    child<QAbstractButton>(dialog.get(), "moveFolder_f1")->click();
    // The same button is pressed again, so a failure must also leave the dialog usable for a
    // second try.
    move->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(targets.last(), QStringLiteral("f1"));
}

TEST_F(CloudDialogsTest, ATextFileIsCreatedOnceWithItsSanitizedNameAndTheTextAsTyped) {
    QStringList created;
    int closed = 0;
    std::unique_ptr<QWidget> dialog(CloudDialogs::buildCreateTextFileDialog(
        false, QStringLiteral("en"),
        [&](QString name, QString text) -> QCoro::Task<void> {
            created.append(name + QLatin1Char('|') + text);
            co_return;
        },
        [&] { ++closed; }));
    auto *create = child<QAbstractButton>(dialog.get(), "textFileCreate");
    EXPECT_FALSE(create->isEnabled());
    child<QLineEdit>(dialog.get(), "textFileName")->setText(QStringLiteral(" a/b "));
    child<QPlainTextEdit>(dialog.get(), "textFileContent")->setPlainText(QStringLiteral("  two\nlines "));
    EXPECT_TRUE(create->isEnabled());
    create->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    // The name loses its slash and outer spaces, while the text keeps its leading and trailing
    // spaces and the line break. A single entry also shows that one click creates one file.
    EXPECT_EQ(created, QStringList{QStringLiteral("ab.txt|  two\nlines ")});
}

}  // namespace
}  // namespace quillory
