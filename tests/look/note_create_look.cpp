// Making a note: the type sheet, the wizard's three steps (files with the
// format chips, a refused link, the languages, the subjects) and its red
// bar after a failed upload, in English and Arabic. Pictures are written
// when QUILLORY_SCREENSHOT_DIR is set.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_context.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/add_note_wizard.h"
#include "features/notebooks/ui/note_type_sheet.h"
#include "features/notebooks/ui/notebook_look.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Walks the note type sheet and the AddNoteWizard through their stages on a Navigator and checks
// after each stage that named widgets are drawn. SetUp points the API at the HTTP fixture and
// pushes a plain base page, which gives the type sheet a current route to open from. The tests
// then push a wizard, move it with its own methods and call shot between moves. TearDown puts back
// the process-wide state, such as the environment variable, token, locale and motion override,
// since it outlives the test object.
class NoteCreateLook : public AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
        DatabaseService::instance().closeAndReset();
        context().localeProvider().setLocale(lang);
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(720, 820);
        new OverlayHost(nav.get());
        nav->show();
        auto *base = new QWidget;
        nav->push(base);
    }
    void TearDown() override {
        // The order matters: closeModals needs a living navigator, and the settling after
        // nav.reset() lets work already started finish while the token, base URL and fixture
        // server are still in place.
        closeModals();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        ToastService::hideCurrentToast();
        context().notebooks().noteProvider().resetForLogout();
        context().localeProvider().setLocale(QStringLiteral("en"));
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(300));
        EXPECT_TRUE(looksDrawn(*nav, name, parts)) << name.toStdString();
    }
    void closeModals() {
        settleStartedWork();
        // Ends when there is no navigator, no host or no modal left. The host is looked up again
        // on each turn, and the settling after close() gives the entry time to go before
        // topModal() is asked again.
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    QString file(const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is the same whatever the name, so the mp3 and jpg in these tests differ from
        // the pdf by extension alone. The QFile closes on return, so the caller gets a path to a
        // fully written file.
        f.write("%PDF-1.4 a small file\n");
        return path;
    }

    QString lang;
    HttpFixture http;
    QByteArray _savedBase;
    // Outlives the wizard, because TearDown destroys the navigator first; the files handed to the
    // wizard stay on disk until then.
    QTemporaryDir dir;
    std::unique_ptr<Navigator> nav;
};

TEST_P(NoteCreateLook, TheTypeSheetAndTheWizardsSteps) {
    QString chosen;
    // The callback writes to a local variable by reference, so the sheet must be closed before the
    // test body ends.
    showNoteTypeSheet(nav->currentRoute()->page(), NotebookLook::of(context()),
                      [&](const QString &type) { chosen = type; });
    shot(QStringLiteral("note-type-sheet-") + lang, {{"noteTypeSheet", {300, 300}},
                                                     {"noteType_full_review", {250, 60}},
                                                     {"noteType_treemap", {250, 60}},
                                                     {"noteType_example_learning", {250, 60}}});
    closeModals();
    EXPECT_TRUE(chosen.isEmpty()) << "dismissed: nothing handed on";

    auto *wizard = new AddNoteWizard(context().notebooks(), QStringLiteral("treemap"));
    nav->push(wizard);
    wizard->findChild<QLineEdit *>(QStringLiteral("noteWizardTitle"))
        ->setText(lang == QLatin1String("ar") ? QStringLiteral("الفصل الثالث") : QStringLiteral("Chapter 3"));
    wizard->addFiles({file(QStringLiteral("lecture-notes.pdf")), file(QStringLiteral("recording.mp3")),
                      file(QStringLiteral("board.jpg"))});
    shot(QStringLiteral("note-wizard-files-") + lang, {{"noteStepIndicator", {100, 20}},
                                                       {"noteFileTarget", {200, 80}},
                                                       {"noteFormatChips", {200, 20}},
                                                       {"noteFileRow2", {200, 30}},
                                                       {"noteWizardFooter", {200, 50}}});

    wizard->setSource(NoteDraft::Source::Link);
    // The text has a leading space and no scheme. The wizard must call it invalid and keep the
    // footer disabled, so that the step cannot be left with it.
    wizard->findChild<QLineEdit *>(QStringLiteral("noteWizardLink"))->setText(QStringLiteral(" youtu.be/abc"));
    EXPECT_TRUE(wizard->linkInvalid());
    EXPECT_FALSE(wizard->footerEnabled());
    shot(QStringLiteral("note-wizard-link-error-") + lang, {{"noteLinkBox", {200, 40}}, {"noteLinkError", {100, 10}}});

    // Back to the files, since the refused link blocks the footer. The title and the three files
    // are not entered again: the step must still accept what was given before the switch.
    wizard->setSource(NoteDraft::Source::Files);
    wizard->pressFooter();
    wizard->selectLanguage(QStringLiteral("de"));
    shot(QStringLiteral("note-wizard-languages-") + lang,
         {{"noteLanguagePill", {100, 30}}, {"noteLanguage_en", {100, 100}}, {"noteLanguage_ko", {100, 100}}});

    wizard->pressFooter();
    wizard->chooseSubject(QStringLiteral("math"));
    wizard->setCategory(QStringLiteral("science"));
    shot(QStringLiteral("note-wizard-subjects-") + lang, {{"noteSubjectPill", {100, 30}},
                                                          {"noteCategory_science", {60, 30}},
                                                          {"noteSubject_math", {100, 100}},
                                                          {"noteSubject_physics", {100, 100}}});
}

TEST_P(NoteCreateLook, AFailedUploadShowsTheRedBar) {
    http.reply("POST", "/v1/note", 200,
               R"({"data":{"note_ugid":"n9","title":"Chapter 3","status":"pending","guide_length":"treemap"}})");
    // Creating the note succeeds as n9 and only the upload is refused, with 413 (content too
    // large). That leaves an empty note on the server, which is why a DELETE reply is prepared as
    // well.
    http.reply("POST", "/v1/note/n9/files", 413, "{}");
    http.reply("DELETE", "/v1/note/n9", 200, R"({"message":"deleted"})");
    auto *wizard = new AddNoteWizard(context().notebooks(), QStringLiteral("treemap"));
    nav->push(wizard);
    wizard->findChild<QLineEdit *>(QStringLiteral("noteWizardTitle"))->setText(QStringLiteral("Chapter 3"));
    wizard->addFiles({file(QStringLiteral("lecture.pdf"))});
    wizard->pressFooter();
    wizard->pressFooter();
    wizard->chooseSubject(QStringLiteral("physics"));
    wizard->pressFooter();
    ASSERT_TRUE(waitUntil([&] { return nav->findChild<QWidget *>(QStringLiteral("noteSnackBar")) != nullptr; }));
    EXPECT_FALSE(wizard->isCreating());
    // Read as soon as the bar is found, without another wait, so the DELETE must have reached the
    // server before the bar appears. Exactly one is allowed: neither a leftover note nor a
    // repeated delete passes.
    EXPECT_EQ(http.requestCount("DELETE", "/v1/note/n9"), 1u);
    shot(QStringLiteral("note-wizard-failed-") + lang, {{"noteSnackBar", {200, 30}}, {"noteWizardFooter", {200, 50}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, NoteCreateLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
