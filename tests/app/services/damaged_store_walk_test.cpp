// A signed-in user's store with damaged pages, opened by the whole app
// against the in-process stand-in: set aside, the decks and cards back from
// the service, the queued answer sent once, one notice. Run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window; a picture is
// written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/test_sync.service.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "services/stores/test_action.store.h"
#include "store.h"
#include "support/look_check.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

// The test and the server share one process, so a check can read the server's own tables beside
// the local store.
class DamagedStoreWalkTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        const auto deck = [](const char *id, int cards) {
            return nlohmann::json{{"box_ugid", id},
                                  {"box_title", std::string("Deck ") + id},
                                  {"box_image", "math"},
                                  {"box_theme", "math"},
                                  {"card_count", cards}};
        };
        // d1 is small and supplies the card to answer. d2 has 1500 cards so that the local file
        // has well over 44 pages beyond its schema to damage.
        nlohmann::json account = {{"email", "ada@example.com"},
                                  {"decks", nlohmann::json::array({deck("d1", 5), deck("d2", 1500)})}};
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
        who = signInWithGoogle("ada@example.com");
        cards = call(who, "GET", "/v1/test/start/d1")["data"];
        // Set before any context is built, so the first sync and the later app both act as the
        // same signed-in user.
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    }
    void TearDown() override {
        // app is still null when an assertion stops the test early. Otherwise its started work
        // settles and it goes before the server is torn down.
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }

    // A missing row and a null answer both give an empty string, so a comparison with "know" holds
    // only once the answer has been stored on the server.
    std::string answerOf(const std::string &card) {
        const auto row =
            server->services().store->queryOne("SELECT answer FROM deck_test_cards WHERE card_ugid = ?", {card});
        return row && !qserver::isNull((*row)[0]) ? qserver::asText((*row)[0]) : std::string();
    }

    qserver::test::SignedIn who;
    nlohmann::json cards;
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(DamagedStoreWalkTest, FortyFourDamagedPagesAreSetAsideAndTheDecksComeBack) {
    const std::string card = cards.at(0).at("card_ugid").get<std::string>();
    QString path;
    qint64 firstDamaged = 0, pageSize = 0;
    {
        // Synced once, then an answer given offline waits in the queue.
        AppContext context;
        await(BoxSyncService(DeckStore(context.database()), context.api()).syncAll({}));
        ASSERT_EQ(await(DeckStore(context.database()).getCardsForBox("d2")).size(), 1500u);
        TestSyncService &queue = context.testSync();
        // Reporting offline keeps the answer in the local queue, so it is still unsent when the
        // file is damaged.
        queue.isOnline = [] { return false; };
        queue.recordAnswer("d1", QString::fromStdString(card), false, true, "s1");
        // recordAnswer is not awaited, so the row is polled for; closing earlier could lose it.
        ASSERT_TRUE(waitUntil([&] { return !await(TestActionRows(context.database()).getTestActions()).isEmpty(); }));
        auto db = await(context.database().database());
        path = db->path();
        // The pages after the schema's own: the cards, while the queues'
        // first pages stay readable.
        firstDamaged = db->scalar("SELECT max(rootpage) FROM sqlite_master").toLongLong() + 1;
        pageSize = db->scalar("PRAGMA page_size").toLongLong();
        // With firstDamaged at 21 the noise covers pages 21 to 64, and this asks for at least 65,
        // so the overwrite stays inside the file.
        ASSERT_GE(db->scalar("PRAGMA page_count").toLongLong(), firstDamaged + 44);
        context.database().closeAndReset();
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1: page 21 of 4096 bytes starts at byte 81920.
        ASSERT_TRUE(file.seek((firstDamaged - 1) * pageSize));
        QByteArray noise(44 * int(pageSize), '\0');
        // The same bytes on each run: 7, 138, 18 and so on, repeating after 251, so a failure can
        // be reproduced.
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 251);
        file.write(noise);
    }
    // Taken before the app starts, so requests made during setup are not counted below.
    const size_t from = logSize();

    QElapsedTimer stopwatch;
    stopwatch.start();
    app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"));
    QSignalSpy notices(&app->context().notices(), &Notices::error);
    app->resize(1100, 780);
    app->show();
    app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));

    const QDir dir = QFileInfo(path).absoluteDir();
    DeckStore decks(app->context().database());
    // The deck list reads well (its pages are intact); opening the big deck
    // reads its cards, which meets the damage.
    const auto back = [&] {
        // A read that throws means the store is not back yet, and the next poll tries again. The
        // cards are read first because that read meets the damage. All four conditions must hold
        // in one poll, since a fresh store may exist before its decks are synced or the answer is
        // sent.
        try {
            const bool cardsBack = await(decks.getCardsForBox("d2")).size() == 1500u;
            return !dir.entryList({"quillory.db.broken-*"}, QDir::Files).isEmpty() && cardsBack &&
                   await(decks.getBoxes()).size() == 2 && answerOf(card) == "know";
        } catch (const DatabaseException &) {
            return false;
        }
    };
    ASSERT_TRUE(waitUntil(back, std::chrono::seconds(45)));
    // Read before the remaining work settles, so the figure covers only the recovery.
    const qint64 took = stopwatch.elapsed();
    settleStartedWork();
    std::printf("[ damaged store ] decks back in %lld ms\n", static_cast<long long>(took));

    EXPECT_EQ(dir.entryList({"quillory.db.broken-*"}, QDir::Files).size(), 1);
    EXPECT_EQ(await(app->context().database().database())->scalar("PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(await(decks.getCardsForBox("d1")).size(), 5u);
    EXPECT_EQ(requestsSince(from).count("PUT /v1/test/card/know"), 1) << "the queued answer, once";
    // Fatal on a mismatch, because the next line reads the first notice.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), "The local data could not be opened.");
    EXPECT_TRUE(looksDrawn(*app, "damaged-store-home-en"));
}

}  // namespace
}  // namespace quillory::test
