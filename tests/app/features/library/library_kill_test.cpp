// Adding a library deck across processes: the app killed while the reply of
// its add is lost (or never comes), then started again. The account holds the
// deck once with all its cards, or not at all, and no second add is sent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/features/library/library_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/home/ui/home.screen.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_module.h"
#include "features/library/ui/library_widget.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/stores/deck.store.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/preference_file.h"
#include "support/shown_widget.h"
#include "support/test_child.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

// Each variable marks a child process and carries its encoded session. The same test body runs in
// parent and child, and branches on which variable is set.
constexpr const char *kAddVariable = "QUILLORY_LIBRARY_KILL_ADD";
constexpr const char *kBackVariable = "QUILLORY_LIBRARY_KILL_BACK";

// Holds the helpers for both sides. The app and its preferences are filled in by startApp, which
// the child branches call, while the parent works on the server and leaves them null.
class LibraryKillTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void TearDown() override {
        if (app) {
            // Work already started is allowed to finish before the app goes, and the app goes
            // before the base tear-down because it was built on the environment's clock.
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }
    void startApp(const QByteArray &role, int tab) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        // The session has to be in use before the app is built, so that the app starts signed in.
        // The result is kept in the fixture to last as long as the app.
        childPreferences = session->use();
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        // A silent voice replaces the speech engine, so the test does not depend on one being
        // installed.
        app->context().library().setSpeechEngines([] { return std::make_unique<SilentVoice>(); });
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), tab);
        ASSERT_TRUE(waitUntil([&] { return shownWidget<HomeScreen>(*app) != nullptr; }, std::chrono::seconds(30)));
    }
    // The child's side: the deck's details open, "Add to Home" pressed.
    void addEverydaySpanish() {
        HomeScreen *home = shownWidget<HomeScreen>(*app);
        auto *tab = dynamic_cast<LibraryWidget *>(home->tabView(HomeScreen::Library));
        ASSERT_TRUE(tab);
        tab->catalogue().pickLanguage("English");
        // Both halves matter: a load that ends with no categories also clears the flag, and the
        // picks below need categories.
        ASSERT_TRUE(waitUntil([&] { return !tab->state().categories.empty() && !tab->state().isLoadingCategories; },
                              std::chrono::seconds(30)));
        tab->catalogue().pickCategory("Languages");
        tab->catalogue().pickSubject("Spanish 101");
        ASSERT_TRUE(waitUntil([&] { return !tab->state().sharedBoxes.empty() && !tab->state().isLoadingBoxes; },
                              std::chrono::seconds(30)));
        QWidget *details = nullptr;
        // Connected before openDetails, so that a view shown at once is not missed.
        QObject::connect(tab, &LibraryWidget::detailsShown, tab, [&](QWidget *view) { details = view; });
        tab->openDetails(tab->state().sharedBoxes[0]);
        ASSERT_TRUE(waitUntil([&] { return details != nullptr; }, std::chrono::seconds(30)));
        auto *add = details->findChild<QAbstractButton *>("libraryAddToHome");
        ASSERT_TRUE(add);
        add->click();
    }
    // The child's side after the restart: the library decks in the deck list,
    // and the cards each says it holds (its cards come when it is opened).
    QString heldLocally() {
        DeckStore store(app->context().database());
        int decks = 0;
        qint64 cards = 0;
        // The account's own deck shows that the deck list has come.
        EXPECT_TRUE(waitUntil(
            [&] {
                bool listed = false;
                // The predicate may run many times, so the count starts again on each pass;
                // otherwise one deck seen in two passes would read as two.
                decks = 0;
                for (const auto &box : await(store.getBoxes())) {
                    listed |= box.value("box_title", std::string()) == "My Own";
                    if (box.value("box_title", std::string()) == "Everyday Spanish") {
                        ++decks;
                        cards = box.value("total_cards_count", qint64(0));
                    }
                }
                return listed;
            },
            std::chrono::seconds(30)));
        // The parent searches the child's output for this exact wording, so the two must change
        // together.
        return QStringLiteral("decks %1 cards %2").arg(decks).arg(cards);
    }
    int addsSent() const { return int(requestsSince(0).filter("POST /v1/box/shared/library/download").size()); }
    // Asks the server's own database rather than an app. A COUNT query returns one row even when
    // nothing matches, so the row is read without a check.
    int decksHeld() {
        return int(std::get<std::int64_t>(
            server->services()
                .store
                ->queryOne("SELECT COUNT(*) FROM decks WHERE account_ugid = ? AND box_title = 'Everyday Spanish'",
                           {who.ugid})
                ->at(0)));
    }
    // The parent's side: the add killed under `outcome`, then the app back.
    void killAndRestart(const char *outcome, const char *expected) {
        qserver::applySeed(server->services(), libraryLookSeed());
        // The second seed gives the account a deck of its own, the marker heldLocally waits for.
        // Without it, "no library deck" could not be told from "list not loaded yet".
        qserver::applySeed(server->services(),
                           nlohmann::json::parse(R"({"accounts": [{"email": "ada@example.org", "decks": [
                               {"box_ugid": "own", "box_title": "My Own", "box_image": "math", "box_theme": "math",
                                "card_count": 2}]}]})"));
        who = signInWithGoogle("ada@example.org");
        const QString path = _env.tempRoot() + QStringLiteral("/library-kill/preferences.json");
        // Both children get the same preferences path, token and device id, so the second one is a
        // restart of the first and not a new installation.
        const ChildSession session = ChildSession::signedIn(path, who.token, who.deviceId);
        // Set before the child starts, so its first add already meets the fault.
        server->services().faults.set(
            {*qserver::parseFaultRule(std::string("POST /v1/box/shared/library/download ") + outcome)});
        TestChild adder(kAddVariable, session.encoded(), {.keepErrors = true});
        ASSERT_TRUE(adder.started());
        // Killing before this line appears could end the child before the button is pressed.
        ASSERT_TRUE(adder.waitForOutput("adding\n")) << adder.outputText();
        // Under "hang" there is no copy to wait for, so the kill follows at once.
        if (std::string(outcome) == "drop-reply") {
            // The copy is made; only its reply is lost.
            ASSERT_TRUE(waitUntil([&] { return addsSent() >= 1 && decksHeld() == 1; }, std::chrono::seconds(30)));
        }
        adder.kill();
        // The client may have sent it again on the closed connection, with the same key.
        const int sentBefore = addsSent();
        // With the fault lifted, a second add from the restarted app would go through and show up
        // in the counts below.
        server->services().faults.set({});
        TestChild back(kBackVariable, session.encoded(), {.keepErrors = true});
        ASSERT_TRUE(back.started());
        ASSERT_TRUE(back.waitForExit()) << back.outputText();
        // Searched for rather than compared, since the child's output may hold other lines too.
        EXPECT_NE(back.output().indexOf(expected), -1) << back.outputText();
        EXPECT_EQ(addsSent(), sentBefore) << "the restarted app sends no second add";
    }

    qserver::test::SignedIn who;
    // Declared before the app, so the app is destroyed first and its preferences outlast it.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
};

// One body plays three parts: without a role it is the parent, and with one it is the child that
// adds or the child that comes back. Each child branch returns before killAndRestart, or a child
// would start children of its own.
TEST_F(LibraryKillTest, AnAddWhoseReplyIsLostShowsTheDeckOnceAfterARestart) {
    if (const auto role = TestChild::role(kAddVariable)) {
        startApp(*role, HomeScreen::Library);
        addEverydaySpanish();
        // Said after the click, because the parent takes this word as leave to kill the process.
        TestChild::say(QStringLiteral("adding"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kBackVariable)) {
        startApp(*role, HomeScreen::Decks);
        TestChild::say(heldLocally());
        return;
    }
    killAndRestart("drop-reply", "decks 1 cards 14");
    EXPECT_EQ(decksHeld(), 1);
    // The join counts cards over all decks with this title, so a second full copy would give 28
    // and a partial one fewer than 14.
    const auto copied = server->services().store->queryOne(
        "SELECT COUNT(*) FROM deck_cards JOIN decks USING (box_ugid) WHERE decks.account_ugid = ? AND "
        "decks.box_title = 'Everyday Spanish'",
        {who.ugid});
    EXPECT_EQ(std::get<std::int64_t>(copied->at(0)), 14) << "the copy is whole";
}

// Here the add takes no effect on the server, so both the restarted app and the server's database
// must show no trace of the deck.
TEST_F(LibraryKillTest, AnAddThatNeverAnswersLeavesNoDeck) {
    if (const auto role = TestChild::role(kAddVariable)) {
        startApp(*role, HomeScreen::Library);
        addEverydaySpanish();
        TestChild::say(QStringLiteral("adding"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kBackVariable)) {
        startApp(*role, HomeScreen::Decks);
        TestChild::say(heldLocally());
        return;
    }
    killAndRestart("hang", "decks 0 cards 0");
    EXPECT_EQ(decksHeld(), 0);
}

}  // namespace
}  // namespace quillory::test
