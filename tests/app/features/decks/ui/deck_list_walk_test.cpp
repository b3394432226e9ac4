// About ten minutes of use of the whole app against the in-process stand-in,
// on the test's manual clock: decks opened, tabs switched back and forth,
// the window hidden and shown, the connection lost and found. The stand-in's
// request log counts the full deck-list fetches each step sends: the refresh
// points stay, and no step sends the same list fetch twice.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/home/ui/home.screen.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/navigator.h"
#include "utils/app_lifecycle.h"

namespace quillory::test {

namespace {

class DeckListWalkTest : public AppServerTest {
protected:
    // The log path has to be in the options before the server starts, because the fetch counts are
    // read from that log.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json decks = nlohmann::json::array();
        for (int i = 1; i <= 3; ++i) {
            nlohmann::json cards = nlohmann::json::array();
            // Card ids carry the deck number and the card number, from w1-c0 to w3-c3, so they are
            // unique across decks.
            for (int c = 0; c < 4; ++c)
                cards.push_back({{"card_ugid", "w" + std::to_string(i) + "-c" + std::to_string(c)},
                                 {"card_top", R"({"text":"Q"})"},
                                 {"card_bottom", R"({"text":"A"})"},
                                 {"card_position", 1}});
            decks.push_back({{"box_ugid", "walk-" + std::to_string(i)},
                             {"box_title", "Deck " + std::to_string(i)},
                             {"box_image", "math"},
                             {"box_theme", "math"},
                             {"cards", cards}});
        }
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.org"}, {"decks", decks}}})}});
        // The account is seeded before its session is taken up, and the app is created only later,
        // in the test, so it starts signed in.
        useSessionOf("ada@example.org");
    }
    // The app goes first, after its running work has settled, while the server and environment it
    // uses still exist. The lifecycle state is shared by the whole process, so it is put back to
    // Resumed in case a test stops while the window counts as hidden.
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
        AppServerTest::TearDown();
    }
    // Counts from the start of the log, so callers subtract an earlier count to get the share of
    // one step.
    int listFetches() const { return int(requestsSince(0).filter(QStringLiteral("GET /v1/box/list/all")).size()); }
    HomeScreen *home() { return shownWidget<HomeScreen>(*app); }
    void tapDeck(const QString &title) {
        QWidget *card = nullptr;
        // Cards may also exist on pages that are not showing, so only a visible one with the right
        // name is clicked.
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("deckCard")))
            if (w->isVisible() && w->accessibleName() == title) card = w;
        ASSERT_NE(card, nullptr) << title.toStdString();
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    }
    // Lets the step's requests go and come back, a minute of use.
    void settle(qint64 ms) {
        // The first wait lets the step's own requests finish in real time. Then the manual clock
        // jumps by the given time, which can make timers due, and the second wait lets the work
        // they start finish before anything is counted.
        settleStartedWork(std::chrono::milliseconds(300));
        _env.clock().advance(ms);
        settleStartedWork(std::chrono::milliseconds(300));
    }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(DeckListWalkTest, TenMinutesOfUseSendNoDeckListFetchTwice) {
    app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app->resize(1100, 780);
    app->show();
    app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
    // The walk starts only when the three seeded decks are visible, since the first step clicks
    // one of them.
    ASSERT_TRUE(waitUntil(
        [&] {
            int shown = 0;
            for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("deckCard"))) shown += w->isVisible();
            return shown == 3;
        },
        std::chrono::seconds(30)));
    settle(5'000);

    struct Step {
        const char *what;
        std::function<void()> run;
        qint64 thenMs;  // the time the user spends after it
    };
    ConnectionProvider &connection = app->context().connectionProvider();
    // The stays add up to 626 seconds of manual time, or 631 with the 5 seconds before the walk.
    // The two stays of 3 seconds bring the user back to the decks tab 6 seconds after the last
    // visit began, inside the 10 seconds that the step names.
    const std::vector<Step> steps = {
        {"open deck 1", [&] { tapDeck(QStringLiteral("Deck 1")); }, 60'000},
        {"open deck 2", [&] { tapDeck(QStringLiteral("Deck 2")); }, 60'000},
        {"planner tab", [&] { home()->updateIndex(HomeScreen::Planner); }, 30'000},
        {"decks tab again", [&] { home()->updateIndex(HomeScreen::Decks); }, 3'000},
        {"home tab", [&] { home()->updateIndex(HomeScreen::Dashboard); }, 3'000},
        {"decks tab within 10 s", [&] { home()->updateIndex(HomeScreen::Decks); }, 60'000},
        {"open deck 3", [&] { tapDeck(QStringLiteral("Deck 3")); }, 60'000},
        {"window hidden", [&] { AppLifecycle::instance().moveTo(AppLifecycleState::Hidden); }, 120'000},
        {"window shown", [&] { AppLifecycle::instance().moveTo(AppLifecycleState::Resumed); }, 30'000},
        {"connection lost", [&] { connection.setOnline(false); }, 30'000},
        {"connection back", [&] { connection.setOnline(true); }, 60'000},
        {"open deck 1 again", [&] { tapDeck(QStringLiteral("Deck 1")); }, 60'000},
        {"settings tab", [&] { home()->updateIndex(HomeScreen::Settings); }, 20'000},
        {"decks tab", [&] { home()->updateIndex(HomeScreen::Decks); }, 30'000},
    };
    // Fetches made while the app started are set apart here, so they are not charged to the first
    // step.
    const int atStart = listFetches();
    QStringList perStep;
    int previous = atStart;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        settle(s.thenMs);
        // The log only grows, so the difference from the previous count is what this step sent: 2
        // after 1 means one fetch. A failed expectation does not stop the loop, so the summary
        // still covers the whole walk.
        const int now = listFetches();
        perStep << QStringLiteral("%1: %2").arg(QString::fromLatin1(s.what)).arg(now - previous);
        EXPECT_LE(now - previous, 1) << "one fetch at most for one step";
        previous = now;
    }
    std::printf("[walk] deck-list fetches: %d at start, %d in the walk (%s)\n", atStart, previous - atStart,
                qPrintable(perStep.join(QStringLiteral(", "))));
    EXPECT_LE(atStart, 1) << "the readers at start share one fetch";
}

}  // namespace
}  // namespace quillory::test
