// The session's own screens and the report in a real window, in English and
// Arabic: the saving screen, the empty study, the report at 70 %, 66 %, a
// perfect test with its confetti, new cards, the papercraft report, and the
// card side field showing an Arabic side with math. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/decks/test_sync.service.h"
#include "features/study/ui/confetti.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/report_dialog.h"
#include "l10n/texts/shared_texts.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/text.service.h"
#include "support/look_check.h"
#include "ui/overlay_host.h"
#include "widgets/common/multilingual_text_field.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Drives real screens and report dialogs against a seeded server and passes each finished window
// to looksDrawn, which gets a picture name and, by object name, sizes for the parts that matter.
// The suite runs once per language listed at the bottom, and GetParam supplies it. SetUp seeds the
// account and signs in; a test then goes through context(), directly or by way of open() or
// report(), so that language and theme are applied before a widget is built. Loading is
// asynchronous, so the tests wait for a state such as isLoading or "settled" before checking the
// picture.
class StudySessionLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        registerAppFonts();
        language = QString::fromLatin1(GetParam());
        SharedTexts::setCurrentLocale(language);
        // d1 is seeded with three cards, while e1 gives no card_count; the empty-study test relies
        // on e1 having nothing to show.
        nlohmann::json decks = nlohmann::json::array(
            {{{"box_ugid", "d1"}, {"box_title", "Verbs"}, {"box_theme", "english"}, {"card_count", 3}},
             {{"box_ugid", "e1"}, {"box_title", "Empty"}, {"box_theme", "math"}}});
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
        useSessionOf("ada@example.com");
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
    }
    void TearDown() override {
        // QPointer turns null when its object dies, so this does nothing for tests that opened no
        // module. The module was built on the context, so it goes before the base fixture is torn
        // down.
        delete module.data();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    // Language and theme are applied on the first call of a test; a later call with another theme
    // returns the context unchanged. A test that needs papercraft must therefore ask for it first.
    AppContext &context(const QString &theme = QStringLiteral("default")) {
        if (!_started) {
            _env.context().setInitialSettings(language, theme);
            _started = true;
        }
        return _env.context();
    }
    // The module is created without a parent and is deleted by the test or by TearDown. A second
    // call overwrites the pointer, so delete the earlier module first.
    MainModule *open(const QString &box, const QString &mode) {
        MainModule::Inputs inputs;
        inputs.boxUgid = box;
        inputs.mode = mode;
        inputs.close = [](bool) {};
        module = new MainModule(context(), inputs);
        module->resize(420, 760);
        module->show();
        return module;
    }
    // A screen-sized host with its own overlay, and the report over it once
    // every part has come in.
    QWidget *report(const char *json, ConfettiController *confetti, const QString &theme = "default") {
        context(theme);
        host = std::make_unique<QWidget>();
        host->setObjectName("reportHost");
        // The #reportHost selector keeps this background off the dialog and other children, which
        // must show their own theme.
        host->setStyleSheet(theme == "papercraft" ? "#reportHost { background: #f5ecd7; }"
                                                  : "#reportHost { background: #14121f; }");
        host->setAttribute(Qt::WA_StyledBackground);
        host->resize(420, 760);
        new OverlayHost(host.get());
        host->show();
        QWidget *dialog = ReportDialog::showReport(context(), host.get(), ordered_json::parse(json), confetti, [] {});
        // EXPECT is used because ASSERT cannot return from a function with a result. The wait
        // below tests the pointer again, and callers assert it before going on.
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(
            waitUntil([&] { return dialog && dialog->property("settled").toBool(); }, std::chrono::seconds(20)));
        return dialog;
    }
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + language; }

    QString language;
    bool _started = false;
    QPointer<MainModule> module;
    std::unique_ptr<QWidget> host;
};

TEST_P(StudySessionLook, SavingAndEmptyScreens) {
    call(signInWithGoogle("ada@example.com"), "GET", "/v1/test/start/d1");
    TestSyncService &queue = context().testSync();
    // Reporting offline keeps the finish for d1 in the queue. The module opened next then finds
    // the earlier session unsaved and stays on the saving screen long enough to be checked.
    queue.isOnline = [] { return false; };
    queue.enqueueFinish("d1", QStringLiteral("earlier"), 0, 0);
    ASSERT_TRUE(waitUntil([&] { return queue.hasQueuedFinish("d1"); }));
    open("d1", "Start");
    ASSERT_TRUE(waitUntil([&] { return module->isSavingPrevious(); }, std::chrono::seconds(20)));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*module, name("session-saving"), {{"savingText", {150, 20}}, {"savingRetry", {80, 36}}}));
    delete module.data();

    open("e1", "Study");
    // The queue is still offline here, but its finish belongs to d1, so e1 loads without waiting
    // for it.
    ASSERT_TRUE(waitUntil([&] { return !module->isLoading(); }, std::chrono::seconds(20)));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*module, name("session-no-cards"), {{"noCardsText", {100, 20}}}));
}

TEST_P(StudySessionLook, Reports) {
    // The percentages fit the two counts: (10 - 3) / 10 is 70%, (3 - 1) / 3 is 66.67% cut to 66%,
    // and (8 - 2) / 8 is 75% whatever updateCount says. The second array element comes both as an
    // object and as a bare 0.
    const struct {
        const char *picture;
        const char *report;
        const char *centre;
    } cases[] = {
        {"report-70", R"([{"countCarryTempOne":10,"countPositionOne":3},{"updateCount":0}])", "70%"},
        {"report-66", R"([{"countCarryTempOne":3,"countPositionOne":1},0])", "66%"},
        {"report-new-cards", R"([{"countCarryTempOne":8,"countPositionOne":2},{"updateCount":4}])", "75%"},
    };
    for (const auto &c : cases) {
        ConfettiController confetti(3000);
        QWidget *dialog = report(c.report, &confetti);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(confetti.isPlaying());
        EXPECT_TRUE(
            looksDrawn(*host, name(c.picture),
                       {{"reportDialog", {300, 380}}, {"reportChart", {100, 100}}, {"reportContinue", {200, 40}}}))
            << c.picture;
        // Drops this case's window before the confetti object, whose address the dialog was given,
        // goes out of scope.
        host.reset();
    }
}

TEST_P(StudySessionLook, PerfectReportWithConfettiInFlight) {
    // Emits for far longer than the dialog can take to settle on a busy
    // machine, so a burst is still in the air when the picture is taken.
    ConfettiController confetti(120000);
    QWidget *dialog = report(R"([{"countCarryTempOne":0,"countPositionOne":0},0])", &confetti);
    ASSERT_NE(dialog, nullptr);
    // Waits for a visible number of particles, since a picture taken right after the start could
    // show an empty confetti layer.
    ASSERT_TRUE(waitUntil([&] { return confetti.particles().size() >= 20; }));
    EXPECT_TRUE(confetti.isPlaying());
    EXPECT_TRUE(
        looksDrawn(*host, name("report-perfect"), {{"reportDialog", {300, 300}}, {"reportConfetti", {400, 700}}}));
}

TEST_P(StudySessionLook, PapercraftReport) {
    ConfettiController confetti(3000);
    QWidget *dialog = report(R"([{"countCarryTempOne":10,"countPositionOne":3}])", &confetti, "papercraft");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(looksDrawn(*host, name("report-papercraft"), {{"reportDialog", {300, 380}}}));
    // The dialog is grabbed instead of the host because the papercraft host is itself light: its
    // red is 0xf5, or 245, and would pass the check below even around a dark dialog.
    const QImage picture = dialog->grab().toImage();
    const QColor paper = picture.pixelColor(30, picture.height() / 2);
    EXPECT_GT(paper.red(), 200) << paper.name().toStdString();  // light paper, not the dark dialog
}

TEST_P(StudySessionLook, CardFieldPreviewOfAnArabicSideWithMath) {
    // Called for its effect: language and theme must be set before the field is built.
    context();
    QWidget page;
    page.setObjectName("fieldPage");
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet("#fieldPage { background: #2a273d; }");
    page.resize(420, 260);
    MultilingualTextField *field = TextService::buildTextField(
        QString::fromUtf8("مساحة الدائرة هي $\\pi r^2$ حيث r نصف القطر"), "Type here...", [](const QString &) {}, [] {},
        &page);
    field->setGeometry(10, 10, 400, 240);
    page.show();
    settleStartedWork();
    EXPECT_TRUE(field->isPreviewShown());
    // The direction follows the Arabic text, so it is right-to-left in the English run too.
    EXPECT_EQ(field->textDirection(), Qt::RightToLeft);
    EXPECT_TRUE(looksDrawn(page, name("card-field-preview"), {{"multilingualPreview", {200, 20}}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, StudySessionLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
