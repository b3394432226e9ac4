// The cloud's folder, move, text-file and delete dialogs in English and
// Arabic, dark and on paper. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/cloud/ui/cloud_dialogs.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "widgets/common/delete_confirm_dialog.h"

namespace quillory::test {
namespace {

// Builds the cloud dialogs one by one with callbacks that do nothing, puts each on a plain window
// and checks that its named parts are drawn. The window made for a picture takes the dialog over
// and deletes it on return, so whatever a test wants to read or change in a dialog has to come
// before its picture. Names, ids and colours of the sample folders are read as Latin-1, which
// suits the plain ASCII used here.
FileFolder folder(const char *ugid, const char *name, const char *colour) {
    FileFolder f;
    f.folderUgid = QLatin1String(ugid);
    f.folderName = QLatin1String(name);
    f.folderColor = QLatin1String(colour);
    return f;
}

class CloudDialogsLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
    }
    void TearDown() override {
        // Pending work is finished while the context still exists, and the language is put back
        // before the base class tears down.
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // The dialog alone on a window of the backdrop's shade.
    ::testing::AssertionResult looks(QWidget *dialog, const QString &name, const std::vector<ShownPart> &parts) {
        // A local window. Adding the dialog to its layout makes the dialog its child, so the
        // dialog is gone once this method returns and the caller's pointer is no longer valid.
        QWidget window;
        window.setObjectName(QStringLiteral("lookWindow"));
        QPalette shade = window.palette();
        shade.setColor(QPalette::Window, QColor(40, 40, 48));
        window.setPalette(shade);
        window.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(40, 40, 40, 40);
        column->addWidget(dialog, 0, Qt::AlignCenter);
        // The 80 added to the height are the two margins of 40. In width the same margins leave
        // 520 - 80 = 440 pixels for the dialog.
        window.resize(520, dialog->sizeHint().height() + 80);
        window.show();
        settleStartedWork(std::chrono::milliseconds(100));
        return looksDrawn(window, name, parts);
    }
    // A coroutine that finishes at once, for callbacks that must return a task.
    static QCoro::Task<void> nothing() { co_return; }
};

TEST_F(CloudDialogsLook, EachDialogInEnglishAndArabic) {
    // The third name is longer than a row, so the move dialog has to cope with it next to short
    // ones.
    const QList<FileFolder> folders = {
        folder("f1", "Lectures", "#22c55e"), folder("f2", "Receipts", "#ec4899"),
        folder("f3", "A folder whose name is much too long to fit on one row", "#f97316")};
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        context().localeProvider().setLocale(QLatin1String(code));
        const QString lang = QLatin1String(code);
        const QString suffix = QLatin1Char('-') + lang;

        // A colour outside the palette: chosen, yet no swatch ticked.
        QWidget *edit = CloudDialogs::buildFolderDialog(
            false, lang, folder("f9", "Projects", "#123456"), [](QString, QString) { return nothing(); }, [] {});
        // Must run before looks(), which deletes the dialog.
        for (auto *swatch : edit->findChildren<QAbstractButton *>())
            if (swatch->objectName().startsWith(QLatin1String("folderSwatch"))) EXPECT_FALSE(swatch->isChecked());
        EXPECT_TRUE(looks(edit, "cloud-folder-dialog" + suffix,
                          {{"dialogTitle", {60, 16}},
                           {"folderName", {200, 30}},
                           {"folderPalette", {150, 32}},
                           {"folderSave", {60, 30}}}));

        // Only the move dialog is drawn in both styles. The file name differs for paper, so the
        // second picture does not overwrite the first.
        for (const bool paper : {false, true}) {
            QWidget *move = CloudDialogs::buildMoveFileDialog(
                paper, lang, folders, QStringLiteral("f2"), [](std::optional<QString>) { return nothing(); }, [] {});
            EXPECT_TRUE(looks(move,
                              QString::fromLatin1(paper ? "cloud-move-dialog-paper" : "cloud-move-dialog") + suffix,
                              {{"moveRoot", {200, 40}}, {"moveFolder_f2", {200, 40}}, {"moveConfirm", {60, 30}}}));
        }

        QWidget *text = CloudDialogs::buildCreateTextFileDialog(
            false, lang, [](QString, QString) { return nothing(); }, [] {});
        // The button is fetched once and its state read after each change to the name: untouched,
        // then three spaces.
        auto *create = text->findChild<QAbstractButton *>(QStringLiteral("textFileCreate"));
        ASSERT_TRUE(create);
        EXPECT_FALSE(create->isEnabled()) << "Create waits for a name";
        text->findChild<QLineEdit *>(QStringLiteral("textFileName"))->setText(QStringLiteral("   "));
        EXPECT_FALSE(create->isEnabled()) << "spaces are no name";
        // Clears the spaces so that the picture shows the empty field.
        text->findChild<QLineEdit *>(QStringLiteral("textFileName"))->clear();
        EXPECT_TRUE(looks(text, "cloud-text-file-dialog" + suffix,
                          {{"textFileName", {150, 30}}, {"textFileContent", {200, 60}}, {"textFileCreate", {60, 30}}}));

        // The message is built with a sample file name, and the linked-file warning is passed as
        // well, since the picture expects both the message and the extra warning.
        QWidget *confirm = DeleteConfirmDialog::build(
            false, lang, SharedTexts::texts().filesDeleteConfirm(QStringLiteral("lecture-notes.pdf")),
            SharedTexts::texts().filesDeleteLinkedWarning());
        EXPECT_TRUE(
            looks(confirm, "cloud-delete-confirm" + suffix,
                  {{"deleteMessage", {100, 16}}, {"deleteExtraWarning", {150, 30}}, {"deleteConfirm", {60, 30}}}));
    }
}

}  // namespace
}  // namespace quillory::test
