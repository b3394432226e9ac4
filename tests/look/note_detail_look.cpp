// A note's page: while its guide is made, after a failure, its guide with a
// revealed answer and the three difficulty bands, a section being edited,
// the file drawer, and the guide on paper, in English and Arabic. Pictures
// are written when QUILLORY_SCREENSHOT_DIR is set.
#include <nlohmann/json.hpp>

#include "app_context.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/note_detail.h"
#include "features/notebooks/ui/section_card.h"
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

// Serves a single note, n1, in different states and checks how NoteDetail draws each of them. A
// test calls serve to store the reply and then open, which builds a new navigator, pushes the page
// and waits until it has left Loading. To show another state in the same test, the navigator is
// destroyed, started work is settled and the fixture is cleared before the next serve. SetUp
// creates no navigator, so a test can still change the theme before any widget exists.
class NoteDetailLook : public AppTest, public ::testing::WithParamInterface<const char *> {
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
    }
    void TearDown() override {
        // Also works when a test stops before open(): nav is then null and the loop in closeModals
        // does not run.
        closeModals();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        ToastService::hideCurrentToast();
        context().notebooks().noteProvider().resetForLogout();
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    std::string tr(const char *en, const char *arabic) const { return ar() ? arabic : en; }

    // Three sections with difficulties 3, 7 and 9, one for each band. Only the first has a
    // question, and their contents differ on purpose for the drawing: bold text with an inline
    // formula, a formula on its own line, and a list.
    nlohmann::json guide() const {
        return {{"title", tr("Motion", "الحركة")},
                {"sections",
                 {{{"title", tr("Newton's first law", "قانون نيوتن الأول")},
                   {"question", tr("What keeps a body moving?", "ما الذي يبقي الجسم متحركًا؟")},
                   {"content", tr("A body keeps its **velocity** unless a force acts: $F = ma$.",
                                  "يحافظ الجسم على **سرعته** ما لم تؤثر عليه قوة: $F = ma$.")},
                   {"difficulty", 3}},
                  {{"title", tr("Momentum", "كمية الحركة")},
                   {"content", tr("Momentum is mass times velocity.\n\n$$p = mv$$",
                                  "كمية الحركة هي الكتلة مضروبة في السرعة.\n\n$$p = mv$$")},
                   {"difficulty", 7}},
                  {{"title", tr("Collisions", "التصادمات")},
                   {"content", tr("- elastic\n- inelastic", "- مرنة\n- غير مرنة")},
                   {"difficulty", 9}}}}};
    }
    void serve(const char *status, bool withGuide, bool withFiles) {
        nlohmann::json note = {{"note_ugid", "n1"},
                               {"title", tr("Newton's laws of motion", "قوانين نيوتن للحركة")},
                               {"status", status},
                               {"guide_length", "full_review"},
                               {"note_theme", "physics"}};
        // The guide travels as a string holding JSON, not as a nested object, so the page has to
        // parse it a second time.
        if (withGuide) note["study_guide"] = guide().dump();
        // Without files the key is absent rather than an empty list. The first entry is 1572864
        // bytes, which is 1.5 * 1024 * 1024; the second is a link, with its address as the
        // filename and a size of 0.
        if (withFiles)
            note["files"] = {{{"file_ugid", "f1"},
                              {"original_filename", "mechanics-lecture.pdf"},
                              {"file_type", "pdf"},
                              {"file_size_bytes", 1572864}},
                             {{"file_ugid", "f2"},
                              {"original_filename", "https://youtu.be/abc"},
                              {"file_type", "youtube"},
                              {"file_size_bytes", 0}}};
        http.reply("GET", "/v1/note/n1", 200, nlohmann::json{{"data", note}}.dump());
    }
    NoteDetail &open() {
        // The provider outlives the navigator and each call opens the same id, so the selection is
        // dropped first; otherwise the note from an earlier state could still be there.
        context().notebooks().noteProvider().clearSelection();
        // Assignment builds the new navigator before it destroys the old one. Tests that open
        // twice call nav.reset() first, so that two pages never live side by side.
        nav = std::make_unique<Navigator>();
        nav->resize(720, 860);
        new OverlayHost(nav.get());
        nav->show();
        nav->push(new QWidget);
        detail = new NoteDetail(context().notebooks(), QStringLiteral("n1"));
        nav->push(detail);
        // Any state other than Loading ends the wait, the error state included. A timeout is
        // recorded but the page is still returned, so the tests check the exact state themselves.
        EXPECT_TRUE(waitUntil([&] { return detail->state() != NoteDetail::State::Loading; }));
        return *detail;
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, name, parts)) << name.toStdString();
    }
    void closeModals() {
        settleStartedWork();
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }

    QString lang;
    HttpFixture http;
    QByteArray _savedBase;
    std::unique_ptr<Navigator> nav;
    // Set by open() and not owned here. After nav.reset() it is stale until open() sets it again.
    NoteDetail *detail = nullptr;
};

TEST_P(NoteDetailLook, ProcessingErrorGuideEditingAndFiles) {
    serve("processing", false, false);
    open();
    EXPECT_EQ(detail->state(), NoteDetail::State::Processing);
    shot(QStringLiteral("note-detail-processing-") + lang,
         {{"noteDetailTitle", {100, 16}}, {"noteViewFiles", {60, 20}}, {"noteDetailProcessing", {300, 300}}});

    // The old page goes and its work settles before the replies change, so a late request from the
    // processing page cannot pick up the error reply.
    nav.reset();
    settleStartedWork();
    http.clear();
    serve("error", false, false);
    open();
    EXPECT_EQ(detail->state(), NoteDetail::State::Error);
    shot(QStringLiteral("note-detail-error-") + lang, {{"noteDetailError", {300, 300}}});

    nav.reset();
    settleStartedWork();
    http.clear();
    serve("complete", true, true);
    open();
    // These two are ASSERTs because the cards are indexed below; with fewer than two, the access
    // would be out of range.
    ASSERT_EQ(detail->state(), NoteDetail::State::Guide);
    ASSERT_EQ(detail->cards().size(), 3);
    detail->cards()[0]->toggleAnswer();
    shot(QStringLiteral("note-detail-guide-") + lang, {{"sectionNumber", {28, 28}},
                                                       {"sectionAnswerToggle", {60, 20}},
                                                       {"sectionAnswer", {100, 16}},
                                                       {"sectionDifficulty", {16, 16}},
                                                       {"sectionTutor", {50, 20}}});

    detail->cards()[1]->toggleEditing();
    shot(QStringLiteral("note-detail-editing-") + lang,
         {{"sectionEditor", {200, 60}}, {"sectionEditSave", {60, 30}}, {"sectionEditCancel", {40, 20}}});
    // Cancelled rather than saved: the fixture has a reply for reading the note, but none for
    // changing it.
    detail->cards()[1]->cancelEditing();

    detail->openFiles();
    shot(QStringLiteral("note-files-drawer-") + lang,
         {{"noteFilesDrawer", {300, 120}}, {"noteFileRow_f1", {200, 40}}, {"noteFileDelete", {30, 30}}});
}

TEST_P(NoteDetailLook, OnPaper) {
    // Set before open(), so that the page is built under this theme from the start. TearDown puts
    // the default theme back.
    context().themeProvider().setTheme(QStringLiteral("papercraft"));
    serve("complete", true, false);
    open();
    ASSERT_EQ(detail->cards().size(), 3);
    detail->cards()[0]->toggleAnswer();
    shot(QStringLiteral("note-detail-paper-") + lang, {{"sectionCard", {300, 100}}, {"sectionAnswer", {100, 16}}});
}

// Each test runs once per value; the index at the end of the test name tells them apart, /0 for
// English and /1 for Arabic.
INSTANTIATE_TEST_SUITE_P(Languages, NoteDetailLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
