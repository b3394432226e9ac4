// An AI card run in the whole app against the in-process stand-in, on the
// test's clocks: an empty deck's "ai_pdf" page and its wide wizard walked
// through, a PDF nobody here wrote (the fontconfig package's manual) picked
// in the file dialog, the parts line, the success card, the page
// closing and the cards in the deck; and a run whose page closed mid-way.
// The second test runs the first in a real window on the virtual display.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/ai/ai_module.h"
#include "features/ai/ui/ai_generation_page.h"
#include "features/ai/ui/generating_cards_dialog.h"
#include "features/ai/ui/tablet_ai_processor.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/home/ui/home.screen.h"
#include "l10n/app_localizations.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Tells the second test whether it is the parent or the child it started.
constexpr const char *kRealWindowVariable = "QUILLORY_AI_GENERATION_REAL_WINDOW";
constexpr std::chrono::milliseconds kLong(60'000);
constexpr const char *kManual = "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz";

// Runs the real app on two clocks that the test moves itself: the app's in _env and the service's
// in serverMs. Holding the service's clock still keeps a job at its current part for as long as a
// test wants to look at it.
class AiGenerationWindowTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &o) override {
        o.requestLogFile = requestLogPath();
        o.aiFiles.partMs = 1000;
        // Atomic, so the service may read the time from another thread while the test moves it.
        o.clockMs = [this] { return serverMs.load(); };
    }
    void SetUp() override {
        AppServerTest::SetUp();
        // A skip here still runs TearDown, but with no app created, which is why TearDown checks
        // for one.
        if (!QFile::exists(QLatin1String(kManual))) GTEST_SKIP() << "the fontconfig package's manual is missing";
        qserver::applySeed(
            server->services(),
            {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"},
                                                  {"decks", nlohmann::json::array({{{"box_ugid", "d1"},
                                                                                    {"box_title", "Fonts"},
                                                                                    {"box_image", "computer"},
                                                                                    {"box_theme", "computer"}},
                                                                                   {{"box_ugid", "d2"},
                                                                                    {"box_title", "More fonts"},
                                                                                    {"box_image", "computer"},
                                                                                    {"box_theme", "computer"}}})}}})}});
        useSessionOf("ada@example.com");
        pdf = _env.tempRoot() + QStringLiteral("/fontconfig-user.pdf");
        QProcess gunzip;
        gunzip.setStandardOutputFile(pdf);
        // Unpacks to standard output, which is sent to `pdf`, so the installed manual stays
        // untouched.
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QLatin1String(kManual)});
        ASSERT_TRUE(gunzip.waitForFinished());
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        // Both seeded decks must have arrived from the service before a page is opened on one of
        // them.
        ASSERT_TRUE(waitUntil([&] { return localCards("d1") == 0 && decksHere() == 2; }));
    }
    void TearDown() override {
        settleStartedWork();
        // Closes what is still open from the top down, letting each close finish before looking
        // for the next. The host is looked up again each round, and the loop ends at once when
        // there is no app.
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
        app.reset();
        AppServerTest::TearDown();
    }
    // Reads through a store of its own on the shared database, so it sees what was really saved
    // and not what a screen holds in memory.
    int decksHere() { return int(await(DeckStore(DatabaseService::instance()).getBoxes()).size()); }
    int localCards(const char *deck) {
        return int(await(DeckStore(DatabaseService::instance()).getCardsForBox(QLatin1String(deck))).size());
    }
    // Asks the service over its API with a separate sign-in, independent of the app's own session.
    int serverCards(const char *deck) {
        const auto who = signInWithGoogle("ada@example.com");
        return int(call(who, "GET", std::string("/v1/card/list/") + deck)["data"]["cardsList"].size());
    }
    // Opens the page the way a deck screen would, with a callback that counts how often the deck
    // is told to refresh.
    DialogHandlerBox *openPage(const char *deck) {
        DialogHandlerBox::Config config;
        config.type = QStringLiteral("ai_pdf");
        config.boxUgid = QLatin1String(deck);
        config.boxTheme = QStringLiteral("computer");
        config.onDone = [this] { ++refreshed; };
        auto *page = DialogHandlerBox::open(&app->navigator(), app->context().decks(), config);
        settleStartedWork();
        return page;
    }
    // Starts a run directly, without the wizard's steps, but with the page's own onDone and with
    // its module as parent, so closing the page affects it as it would a run from the wizard.
    AiGenerationPage *start(DialogHandlerBox *page, const char *deck) {
        AiGenerationInput in;
        in.boxUgid = QLatin1String(deck);
        in.boxTitle = QStringLiteral("Fonts");
        in.boxTheme = QStringLiteral("computer");
        in.contentType = QStringLiteral("pdf");
        in.cardCount = 20;
        in.uploadFile = pdf;
        in.onDone = page->config().onDone;
        // The close callback may come after the page has gone, so it holds a guarded pointer and
        // does nothing then.
        QPointer<DialogHandlerBox> host(page);
        return static_cast<AiGenerationPage *>(app->context().aiGeneration().generate(in, page->module(), [host] {
            if (host) host->closeHost();
        }));
    }
    // Moves the app's clock in steps, so each wait's poll goes out, and the
    // service's with it when `serverToo`.
    void pass(qint64 ms, bool serverToo = true, std::function<bool()> stop = {}) {
        // The service's clock moves by the full amount at once, even if `stop` ends the steps
        // below early.
        if (serverToo) serverMs += ms;
        // 100 ms at a time with work settled in between: pass(500) makes five steps. One big jump
        // would not leave room for a reply to arrive and the next wait to be armed. `stop` is
        // asked before each step.
        for (qint64 done = 0; done < ms && !(stop && stop()); done += 100) {
            _env.clock().advance(100);
            settleStartedWork(std::chrono::milliseconds(20));
        }
    }
    void wholeRun();

    std::atomic<std::int64_t> serverMs{kStart * 1000};
    std::unique_ptr<QuilloryApp> app;
    QString pdf;
    int refreshed = 0;
};

// The body of both tests, once on the test platform and once in a real window. The first half
// walks the wizard to a finished deck, the second closes the page while a run is still going.
void AiGenerationWindowTest::wholeRun() {
    const AppLocalizations &l = *AppLocalizations::current();
    // Guarded pointers throughout, because the page, its run and the dialogs delete themselves
    // while the test still looks at them.
    QPointer<DialogHandlerBox> page = openPage("d1");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->module());
    ASSERT_EQ(page->module()->objectName(), "aiFileProcessorModule");
    // The window's shorter side is 780: the wide wizard.
    QPointer<TabletAiProcessor> wizard = page->module()->findChild<TabletAiProcessor *>();
    ASSERT_TRUE(wizard && wizard->isVisible());
    // The one on screen: a step given up waits for its deletion hidden.
    const auto onScreen = [&]<typename W>(const char *name) -> W * {
        for (W *w : wizard->findChildren<W *>(QLatin1String(name)))
            if (w->isVisible()) return w;
        return nullptr;
    };
    const auto press = [&](const char *name) {
        // The widget type cannot be deduced from the name, so the lambda's template argument has
        // to be given through operator().
        auto *button = onScreen.operator()<QAbstractButton>(name);
        ASSERT_TRUE(button && button->isEnabled()) << name;
        button->click();
        settleStartedWork(std::chrono::milliseconds(20));
    };
    press("aiContentType-pdf");
    press("aiNext");
    press("aiSelectTile");
    // The desktop's file dialog, window-modal, given the manual.
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        dialog = app->findChild<QFileDialog *>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Typed into its name field, as a user may; its list fills on a thread.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(pdf);
    // The dialog needs a moment to take up the typed path. Accepting before that could return no
    // file or another one.
    ASSERT_TRUE(waitUntil([&] { return dialog->selectedFiles() == QStringList{pdf}; }));
    // accept() is protected in QFileDialog but public in QDialog, so it is called through the base
    // class. It is virtual, so the file dialog's own version still runs.
    static_cast<QDialog *>(dialog.data())->accept();
    ASSERT_TRUE(waitUntil([&] { return wizard->choices().selectedFile == pdf; }))
        << wizard->choices().selectedFile.value_or("none").toStdString() << " "
        << ToastService::currentMessage().toStdString() << " " << bool(dialog);
    EXPECT_EQ(wizard->summary(1), QStringLiteral("fontconfig-user.pdf"));
    // Takes steps 1 to 3 and arrives at step 4. The slider is set on step 3 before moving on, and
    // its 20 is the number of cards expected at the end.
    for (int step = 1; step <= 3; ++step) {
        if (step == 3) onScreen.operator()<QSlider>("aiCountSlider")->setValue(20);
        press("aiNext");
    }
    ASSERT_EQ(wizard->choices().currentStep, 4);
    press("aiNext");  // Generate
    QPointer<AiGenerationPage> run = wizard->findChild<AiGenerationPage *>();
    ASSERT_TRUE(run);
    ASSERT_TRUE(waitUntil([&] { return run && run->generatingDialog() && run->generatingDialog()->isVisible(); }));
    QPointer<GeneratingCardsDialog> generating = static_cast<GeneratingCardsDialog *>(run->generatingDialog());
    // The upload, then the first poll a second later: part 1 of 2.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only the app's clock moves, so polls go out while the service stays in its first
            // part and the line cannot skip ahead to part 2.
            pass(500, false);
            // Also ends when the dialog has gone, so a failed run is reported by the next ASSERT
            // with its toast instead of using up the minute.
            return !generating || generating->partsText() == l.aiPartsProgress(1, 2);
        },
        kLong));
    ASSERT_TRUE(generating) << "the run ended: " << ToastService::currentMessage().toStdString();
    auto *hint = generating->findChild<QLabel *>(QStringLiteral("generatingPartsHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), l.aiBigFileHint());
    // A real window is drawn differently from the test platform, so each has its own picture name.
    EXPECT_TRUE(looksDrawn(*app, QGuiApplication::platformName() == QLatin1String("xcb")
                                     ? QStringLiteral("ai-window-generating-real-en")
                                     : QStringLiteral("ai-window-generating-en")));

    const auto successShows = [&] { return run && run->successDialog() && run->successDialog()->isVisible(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            // Stops within one 100 ms step of the success card appearing. Running the full second
            // would eat into the card's 3.5 s, which the checks below measure.
            pass(1000, true, successShows);
            return successShows();
        },
        kLong));
    const int made = serverCards("d1");
    EXPECT_EQ(made, 20) << "cardCount sentences of the manual";
    EXPECT_EQ(localCards("d1"), made) << "the local card table holds them";
    EXPECT_TRUE(page) << "the page stays while the card shows";
    // At most a step of the clock went by since it opened.
    _env.clock().advance(3300);
    settleStartedWork();
    EXPECT_TRUE(page && page->isVisible());
    // At most 100 + 3,300 = 3,400 ms had gone by at the check above, and now it is at least 3,500,
    // so the card's time is up.
    _env.clock().advance(200);
    ASSERT_TRUE(waitUntil([&] { return !page || !page->isVisible(); }))
        << "the page closes after 3.5 s; " << refreshed << " " << ToastService::currentMessage().toStdString();
    EXPECT_EQ(ToastService::currentMessage(), l.aiFlashcardsAdded());
    EXPECT_EQ(refreshed, 1) << "the deck screen's refresh";

    // A page closed mid-run: the cards still arrive, nothing is shown.
    ToastService::hideCurrentToast();
    QPointer<DialogHandlerBox> second = openPage("d2");
    // A fresh deck and a second run, again held in its first part, so the page is certain to close
    // before any cards exist.
    QPointer<AiGenerationPage> secondRun = start(second, "d2");
    ASSERT_TRUE(waitUntil(
        [&] {
            pass(500, false);
            // A run that ended early leaves the loop here, and the ASSERT after it shows the toast
            // that explains why.
            if (!secondRun || !secondRun->generatingDialog()) return true;
            return static_cast<GeneratingCardsDialog *>(secondRun->generatingDialog())->partsText() ==
                   l.aiPartsProgress(1, 2);
        },
        kLong));
    ASSERT_TRUE(secondRun && secondRun->generatingDialog()) << ToastService::currentMessage().toStdString();
    // From here nothing on screen belongs to the run any more. It has to go on polling and store
    // the cards by itself.
    second->closeHost();
    ASSERT_TRUE(waitUntil([&] { return !second || !second->isVisible(); }));
    ASSERT_TRUE(waitUntil(
        [&] {
            // Now both clocks move, so the service can finish its parts and the polls can see it.
            pass(1000);
            return localCards("d2") == 20;
        },
        kLong));
    settleStartedWork();
    // The first run's toast was hidden before, so one found here would come from the second run.
    EXPECT_EQ(ToastService::currentToast(), nullptr);
    EXPECT_EQ(OverlayHost::of(&app->navigator())->topModal(), nullptr) << "no dialog";
    // Still the one refresh of the first run: a closed page is not told of the new cards.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(AiGenerationWindowTest, AManualBecomesCardsOfAnEmptyDeck) {
    wholeRun();
}

// The test starts a child process with the variable set. The child takes the first branch, runs
// wholeRun() on the xcb platform and returns, while the parent only waits for its result.
TEST_F(AiGenerationWindowTest, InARealWindowAManualBecomesCards) {
    if (TestChild::role(kRealWindowVariable)) {
        // Makes sure the child really got a window system, otherwise it would just repeat the
        // first test.
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        wholeRun();
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    TestChild child(kRealWindowVariable, "1", {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(child.started());
    // The child's failures are not the parent's, so its output is printed if it fails or takes
    // longer than three minutes.
    ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
}

}  // namespace
}  // namespace quillory::test
